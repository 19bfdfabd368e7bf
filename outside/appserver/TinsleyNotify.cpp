/*
 * Turns a finished run into notices for the recipients listed in its stored request. NotifyRun
 * decodes the request, reads the list with ReadRecipients and builds one subject and text. Then,
 * as each recipient's flags ask, it stores a message, queues an SMS in the outbox or sends a mail
 * through SendMail. Texts are handled in UTF-8 and converted back to the job's code page before
 * they reach the store, and reading or sending problems come back as notes instead of being
 * raised.
 */
#include "outside/appserver/TinsleyNotify.h"

#include "outside/appserver/TinsleyRequest.h"
#include "platform/core/CodePages.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/data/Wire.h"
#include "platform/variant/Variant.h"

#include <algorithm>
#include <cstring>
#include <curl/curl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <memory>

namespace qz {

namespace {

// These are positions in a recipient's Msg flags: the first character asks for a server message,
// the second for an SMS and the third for a mail. Wants is false for a flag text too short to
// reach the position.
enum { kMessage = 0, kSms = 1, kMail = 2 };

// A missing attribute gives an empty text; libxml's copy is freed and the value is trimmed.
AnsiString Attr(xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value) return "";
    AnsiString text = reinterpret_cast<const char*>(value);
    xmlFree(value);
    return Trim(text);
}

// An address curl may put in the envelope and the header as it stands.
bool PlainAddress(const AnsiString& address) {
    // An address needs an '@' with text on both sides and must hold no spaces, control characters,
    // DEL or the listed punctuation. It then fits inside angle brackets without quoting and cannot
    // end a header line or add recipients; bytes above 127 pass.
    size_t at = address.find('@');
    if (at == AnsiString::npos || at == 0 || at + 1 == address.size()) return false;
    for (unsigned char c : address)
        if (c <= ' ' || c == 127 || std::strchr("<>,;:\"()[]\\", c)) return false;
    return true;
}

// A header text in UTF-8 as an encoded word.
AnsiString EncodedWord(const AnsiString& text) {
    static const char* const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    AnsiString out;
    for (size_t i = 0; i < text.size(); i += 3) {
        unsigned n = static_cast<unsigned char>(text[i]) << 16;
        if (i + 1 < text.size()) n |= static_cast<unsigned char>(text[i + 1]) << 8;
        if (i + 2 < text.size()) n |= static_cast<unsigned char>(text[i + 2]);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += i + 1 < text.size() ? alphabet[(n >> 6) & 63] : '=';
        out += i + 2 < text.size() ? alphabet[n & 63] : '=';
    }
    return "=?UTF-8?B?" + out + "?=";
}

struct TUpload {
    std::string data;
    size_t at = 0;
};

// This is curl's read callback. It copies at most size*count bytes from the current position, and
// returning 0 once everything is sent ends the upload.
size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* upload = static_cast<TUpload*>(user);
    size_t n = std::min(size * count, upload->data.size() - upload->at);
    std::memcpy(buffer, upload->data.data() + upload->at, n);
    upload->at += n;
    return n;
}

// Lines of a mail body end in CRLF; a line of a lone "." is kept from ending the data early by curl.
AnsiString MailLines(const AnsiString& text) {
    AnsiString out;
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n') out += "\r\n";
        else out += c;
    }
    return out;
}

AnsiString Utf8Of(const AnsiString& text, int codePage) {
    return AnsiToUtf8(text, codePage);
}

} // namespace

std::vector<TRecipient> ReadRecipients(const AnsiString& xml, int codePage) {
    std::vector<TRecipient> recipients;
    if (Trim(xml).empty() || Trim(xml) == "N") return recipients;
    // The text is in the job's code page, whatever its declaration says: read as UTF-8 once converted.
    const AnsiString utf8 = AnsiToUtf8(xml, codePage);
    // Network access and libxml's error output are off. The encoding argument overrides any
    // declaration, which matches the conversion above.
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(
        xmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8",
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root) throw Exception("the recipients list is no XML document");
    for (xmlNode* node = root->children; node; node = node->next) {
        // Only direct children of the root count, and only elements whose name starts with R;
        // entries without an ID are dropped.
        if (node->type != XML_ELEMENT_NODE || node->name[0] != 'R') continue;
        TRecipient r{Attr(node, "ID"), Attr(node, "Name"), Attr(node, "Mob"),
                     Attr(node, "Mail"), Attr(node, "Type"), Attr(node, "Msg")};
        if (!r.Id.empty()) recipients.push_back(r);
    }
    return recipients;
}

AnsiString SendMail(const TMailSettings& mail, const AnsiString& to, const AnsiString& subject,
                    const AnsiString& body) {
    // The checks run in this order and return the first reason; no connection is made until host,
    // recipient and sender all pass.
    if (mail.Host.empty()) return "no mail server is set ([Mail] Host of the server settings)";
    if (!PlainAddress(to)) return "the mail address '" + to + "' cannot be used";
    const AnsiString sender = mail.Sender.empty() ? AnsiString("rovanc@localhost") : mail.Sender;
    if (!PlainAddress(sender)) return "the sender '" + sender + "' of the server settings cannot be used";
    // Being a function-local static, curl's global setup runs once per process, on the first mail,
    // and a failure there is kept for every later mail.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!ready) return "the mail library cannot start";
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return "the mail library cannot start";
    TUpload upload;
    // The headers carry the addresses in angle brackets and the subject as an encoded word; the
    // body goes unencoded as 8bit UTF-8 and ends in CRLF.
    upload.data = "From: <" + sender + ">\r\nTo: <" + to + ">\r\nSubject: " + EncodedWord(subject) +
                  "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n"
                  "Content-Transfer-Encoding: 8bit\r\n\r\n" +
                  MailLines(body) + "\r\n";
    const AnsiString url = "smtp://" + mail.Host + ":" + IntToStr(mail.Port);
    const AnsiString from = "<" + sender + ">", rcpt = "<" + to + ">";
    curl_slist* rcpts = curl_slist_append(nullptr, rcpt.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_MAIL_RCPT, rcpts);
    curl_easy_setopt(curl.get(), CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(curl.get(), CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl.get(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    // The same limit bounds the whole transfer and the connection; a value of 0 leaves curl's
    // defaults.
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, static_cast<long>(mail.TimeoutSeconds));
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, static_cast<long>(mail.TimeoutSeconds));
    CURLcode rc = curl_easy_perform(curl.get());
    curl_slist_free_all(rcpts);
    if (rc != CURLE_OK) return "the mail to " + to + " was not sent: " + curl_easy_strerror(rc);
    return "";
}

std::vector<AnsiString> NotifyRun(TinsleyStore& store, const JobRecord& job, const RunRecord& run,
                                  const TMailSettings& mail, TDateTime now) {
    std::vector<AnsiString> notes;
    AnsiString list;
    try {
        WireReader reader(job.Request);
        Variant request = reader.Var();
        // Environment element 12 is read only when the environment reaches it and it is not an
        // array. Otherwise list stays empty and nobody is told.
        const Variant& env = request[0];
        if (VarArrayHighBound(env, 1) >= 12 && !VarIsArray(env[12])) list = VarToStr(env[12]);
    } catch (const std::exception& e) {
        notes.push_back(AnsiString("the recipients cannot be read: ") + e.what());
        return notes;
    }
    std::vector<TRecipient> recipients;
    try {
        recipients = ReadRecipients(list, job.CodePage);
    } catch (const std::exception& e) {
        notes.push_back(AnsiString("no one notified: ") + e.what());
        return notes;
    }
    if (recipients.empty()) return notes;

    const bool done = run.State == kRunDone;
    const AnsiString jobNo = IntToStr(job.JobNo), seq = IntToStr(run.Seq);
    // The subject, in UTF-8, names the job number, the programme converted from the job's code
    // page and the run's sequence. Any state other than done is worded as a failure.
    const AnsiString subject = "作业 " + jobNo + " (" + Utf8Of(job.Programme, job.CodePage) + ") 第 " + seq +
                               " 次运行" + (done ? "完成" : "失败");
    AnsiString text = subject;
    // The report path is added when there is one, and the run's message only for a failed run.
    if (!run.Report.empty()) text += ": " + Utf8Of(run.Report, job.CodePage);
    if (!done && !run.Message.empty()) text += ": " + Utf8Of(run.Message, job.CodePage);
    // Store rows get the text in the job's code page, while mail keeps the UTF-8 text.
    const AnsiString stored = Utf8ToAnsi(text, job.CodePage);

    for (const TRecipient& r : recipients) {
        const AnsiString who = r.Id + (r.Name.empty() ? AnsiString() : " (" + r.Name + ")");
        // Recipient fields were converted to UTF-8 when read, so the ID and mobile number go back
        // to the job's code page for the store.
        if (r.Wants(kMessage))
            store.AddMessage({Utf8ToAnsi(r.Id, job.CodePage), job.JobNo, run.Seq, now, stored, job.CodePage});
        if (r.Wants(kSms)) {
            if (r.Mobile.empty())
                notes.push_back("SMS to " + who + " skipped: no mobile number");
            else
                store.AddOutbox({Utf8ToAnsi(r.Mobile, job.CodePage), job.JobNo, run.Seq, now, stored, job.CodePage});
        }
        if (r.Wants(kMail)) {
            if (r.Mail.empty()) {
                notes.push_back("mail to " + who + " skipped: no mail address");
                continue;
            }
            // Mails are sent one after another on the calling thread, so a slow server delays the
            // recipients after it.
            AnsiString failure = SendMail(mail, r.Mail, subject, text);
            if (!failure.empty()) notes.push_back(failure);
        }
    }
    return notes;
}

} // namespace qz
