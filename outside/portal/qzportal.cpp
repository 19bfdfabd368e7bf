// qzportal: the company portal's web service, on the loopback address only. It answers the operation
// "PORTAL.getAllUser" (named by the SOAPAction header of a POST) with the users of a users file, or
// with the status code it was told to fail with. Every request is checked to be XML; a log file may
// record who asked.
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <microhttpd.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Caps the stored request body at 1 MiB (1 << 20 = 1,048,576 bytes). A body that would grow past
// it is dropped and later answered with 413.
constexpr size_t kMaxRequest = 1 << 20;

// One line of the users file. The id is the text before the first tab and the name is everything
// after it, so "7\tAnna\tX" gives id "7" and name "Anna\tX".
struct TUser {
    std::string id, name;
};

struct TOptions {
    int port = 18090;
    std::string usersFile;
    std::string portFile;
    std::string logFile;
    std::string failCode;        // empty: answer with the users
    std::string failDescription; // of a failing answer
    int maxSeconds = 0;          // 0: until SIGINT or SIGTERM
};

// Reaches Handle through the daemon's cls pointer. The users are filled once, before the daemon
// starts, and are only read afterwards. logLock serializes Log's appends.
struct TService {
    TOptions options;
    std::vector<TUser> users;
    std::mutex logLock;
};

// Covers only the four characters that can break a double-quoted attribute, for example "a<b"
// becomes "a&lt;b". Apostrophes pass unchanged because every attribute written by Answer is
// double-quoted.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Appends to users without clearing them first, and returns false only when the file cannot be
// opened. A trailing CR is stripped so CRLF files work, blank and '#' lines are skipped, and a
// line without a tab gets an empty name.
bool ReadUsers(const std::string& file, std::vector<TUser>& users) {
    std::ifstream in(file);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        size_t tab = line.find('\t');
        users.push_back({line.substr(0, tab), tab == std::string::npos ? "" : line.substr(tab + 1)});
    }
    return true;
}

// The status travels in the Status element, not in the HTTP code. sqlcode is always empty, and an
// empty user list still yields an empty RecordSet.
std::string Answer(const std::string& code, const std::string& description, const std::vector<TUser>& users) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Response>\n  <Execution>\n"
                      "    <Status code=\"" +
                      Escaped(code) + "\" sqlcode=\"\" Description=\"" + Escaped(description) +
                      "\"/>\n  </Execution>\n  <ResponseContent>\n    <Document>\n      <RecordSet id=\"1\">\n";
    for (const TUser& u : users)
        xml += "        <Record>\n          <Field name=\"Id\" type=\"String\" value=\"" + Escaped(u.id) +
               "\"/>\n          <Field name=\"Name\" type=\"String\" value=\"" + Escaped(u.name) +
               "\"/>\n        </Record>\n";
    xml += "      </RecordSet>\n    </Document>\n  </ResponseContent>\n</Response>\n";
    return xml;
}

// The value of an attribute of the first element of that name; false when the request has none.
bool FindAttribute(xmlNode* node, const char* element, const char* attribute, std::string& value) {
    // Searches depth-first, checking a node's children before its next sibling, so the first match
    // in document order wins. An element that lacks the attribute still counts as found, with an
    // empty value.
    for (; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), element) == 0) {
            xmlChar* v = xmlGetProp(node, reinterpret_cast<const xmlChar*>(attribute));
            value = v ? reinterpret_cast<const char*>(v) : "";
            xmlFree(v);
            return true;
        }
        if (FindAttribute(node->children, element, attribute, value)) return true;
    }
    return false;
}

// Who asked: user, organization and language of a request; false for a text that is no request.
bool ReadRequest(const std::string& body, std::string& user, std::string& organization, std::string& language) {
    // XML_PARSE_NONET keeps libxml from fetching anything over the network, and the two silencing
    // flags keep parse errors off stderr. The int cast is safe because bodies are at most 1 MiB.
    xmlDoc* doc = xmlReadMemory(body.data(), static_cast<int>(body.size()), "request.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) return false;
    xmlNode* root = xmlDocGetRootElement(doc);
    // A Request root with an Authentication element is enough, even without a user attribute.
    // Organization and Locale are optional, and each stays empty when its element is missing.
    bool ok = root && std::strcmp(reinterpret_cast<const char*>(root->name), "Request") == 0 &&
              FindAttribute(root, "Authentication", "user", user);
    if (ok) {
        FindAttribute(root, "Organization", "name", organization);
        FindAttribute(root, "Locale", "language", language);
    }
    // The document is freed on both paths because the found values are already copied into
    // strings.
    xmlFreeDoc(doc);
    return ok;
}

// Does nothing without --log. Otherwise it reopens the file in append mode for each line, and a
// file that cannot be opened just loses that line.
void Log(TService& service, const std::string& line) {
    if (service.options.logFile.empty()) return;
    std::lock_guard<std::mutex> lock(service.logLock);
    std::ofstream(service.options.logFile, std::ios::app) << line << "\n";
}

// MHD_RESPMEM_MUST_COPY lets body be a temporary that dies on return. Destroying the response
// after queueing only drops this function's reference.
MHD_Result Reply(MHD_Connection* connection, unsigned status, const std::string& body) {
    MHD_Response* response =
        MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    MHD_add_response_header(response, "Content-Type", "text/xml; charset=UTF-8");
    MHD_Result result = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return result;
}

// Holds the state of one connection, created by the first call of Handle and deleted by Completed.
struct TRequest {
    std::string body;
    bool tooLarge = false;
};

MHD_Result Handle(void* cls, MHD_Connection* connection, const char*, const char* method, const char*,
                  const char* uploadData, size_t* uploadSize, void** state) {
    auto& service = *static_cast<TService*>(cls);
    // microhttpd calls Handle first with no data, and this call only creates the state without
    // replying. It then calls once per upload chunk, and finally once with *uploadSize 0, where
    // the reply is made.
    if (!*state) {
        *state = new TRequest;
        return MHD_YES;
    }
    auto* request = static_cast<TRequest*>(*state);
    // Setting *uploadSize to 0 tells microhttpd the chunk is consumed. Once tooLarge is set it
    // stays set, even if a smaller chunk is appended later.
    if (*uploadSize) {
        if (request->body.size() + *uploadSize > kMaxRequest)
            request->tooLarge = true;
        else
            request->body.append(uploadData, *uploadSize);
        *uploadSize = 0;
        return MHD_YES;
    }
    // The method is checked only after the upload ends, so a non-POST request still has its body
    // read first.
    if (std::strcmp(method, "POST") != 0) return Reply(connection, MHD_HTTP_METHOD_NOT_ALLOWED, "");
    if (request->tooLarge) return Reply(connection, 413, "");

    const char* header = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "SOAPAction");
    std::string operation = header ? header : "";
    // Strips one pair of enclosing quotes, so "\"PORTAL.getAllUser\"" becomes PORTAL.getAllUser. A
    // lone quote character stays as it is.
    if (operation.size() >= 2 && operation.front() == '"' && operation.back() == '"')
        operation = operation.substr(1, operation.size() - 2);
    std::string user, organization, language;
    // Every failure after the HTTP checks is answered with HTTP 200. The Status code carries the
    // outcome: 0 for users, 1 for an unknown operation, 2 for a body that is not a request, or the
    // --fail code.
    if (!ReadRequest(request->body, user, organization, language)) {
        Log(service, operation + "\t(no request)");
        return Reply(connection, MHD_HTTP_OK, Answer("2", "The request is no XML request", {}));
    }
    // Fields are separated by tabs and written without escaping. Every parsed request is logged
    // before its operation is checked.
    Log(service, operation + "\tuser=" + user + "\torganization=" + organization + "\tlanguage=" + language);
    if (operation != "PORTAL.getAllUser")
        return Reply(connection, MHD_HTTP_OK, Answer("1", "Unknown operation " + operation, {}));
    // --fail affects only PORTAL.getAllUser, since unknown operations were already answered with
    // code 1.
    if (!service.options.failCode.empty())
        return Reply(connection, MHD_HTTP_OK, Answer(service.options.failCode, service.options.failDescription, {}));
    return Reply(connection, MHD_HTTP_OK, Answer("0", "", service.users));
}

// Called when a request ends for any reason. Deleting a null state, when Handle never ran, is
// harmless.
void Completed(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
    delete static_cast<TRequest*>(*state);
    *state = nullptr;
}

void Usage() {
    std::fputs("usage: qzportal [--port N] [--users FILE] [--fail CODE [--description TEXT]]\n"
               "                [--port-file FILE] [--log FILE] [--max-seconds N]\n"
               "  --port N          port on 127.0.0.1 (18090; 0 chooses a free one)\n"
               "  --users FILE      the users, one a line: number, a tab, name (UTF-8)\n"
               "  --fail CODE       answer PORTAL.getAllUser with this status code and no users\n"
               "  --description T   the description of a failing answer\n"
               "  --port-file FILE  write the port listened on into FILE once listening\n"
               "  --log FILE        append a line a request: operation, user, organization, language\n"
               "  --max-seconds N   stop after N seconds\n",
               stderr);
}

// An unknown option, a missing value or a bad port returns false, and main then prints the usage
// and exits with 2. The value lambda consumes the following argument by advancing i.
bool ParseOptions(int argc, char** argv, TOptions& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string& target) {
            if (i + 1 >= argc) return false;
            target = argv[++i];
            return true;
        };
        std::string number;
        if (arg == "--port" && value(number)) {
            char* end = nullptr;
            long port = std::strtol(number.c_str(), &end, 10);
            // Demands the whole value be a number from 0 to 65535, so "80x" and "70000" are
            // refused.
            if (*end || port < 0 || port > 65535) return false;
            options.port = static_cast<int>(port);
        } else if (arg == "--max-seconds" && value(number)) {
            // atoi reads a non-number as 0, which means no time limit.
            options.maxSeconds = std::atoi(number.c_str());
        } else if (!((arg == "--users" && value(options.usersFile)) || (arg == "--fail" && value(options.failCode)) ||
                     (arg == "--description" && value(options.failDescription)) ||
                     (arg == "--port-file" && value(options.portFile)) || (arg == "--log" && value(options.logFile)))) {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    TService service;
    if (!ParseOptions(argc, argv, service.options)) {
        Usage();
        return 2;
    }
    // Without --users the service answers with an empty user list.
    if (!service.options.usersFile.empty() && !ReadUsers(service.options.usersFile, service.users)) {
        std::fprintf(stderr, "qzportal: cannot read %s\n", service.options.usersFile.c_str());
        return 1;
    }

    // Blocking SIGINT and SIGTERM before the daemon starts means its threads inherit the mask. The
    // signals then stay pending for sigwait or sigtimedwait below instead of ending the process.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(service.options.port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The socket address binds only to 127.0.0.1. One internal thread serves at most 32
    // connections, and an idle connection times out after 30 seconds.
    MHD_Daemon* daemon = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_ERROR_LOG, static_cast<uint16_t>(service.options.port), nullptr,
        nullptr, &Handle, &service, MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&address),
        MHD_OPTION_NOTIFY_COMPLETED, &Completed, nullptr, MHD_OPTION_CONNECTION_TIMEOUT, 30u,
        MHD_OPTION_CONNECTION_LIMIT, 32u, MHD_OPTION_END);
    if (!daemon) {
        std::fprintf(stderr, "qzportal: cannot listen on 127.0.0.1:%d\n", service.options.port);
        return 1;
    }
    // Asks for the bound port, which differs from the option when port 0 let the system choose a
    // free one.
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
    const int port = info ? info->port : service.options.port;
    if (!service.options.portFile.empty()) {
        // Writing to a .tmp file and renaming it means a reader polling for the port file never
        // sees a partial number.
        std::string temporary = service.options.portFile + ".tmp";
        std::ofstream(temporary) << port << "\n";
        std::rename(temporary.c_str(), service.options.portFile.c_str());
    }
    std::printf("qzportal: http://127.0.0.1:%d/portal\n", port);
    // The flush makes the address line appear at once even when stdout is a pipe.
    std::fflush(stdout);

    if (service.options.maxSeconds > 0) {
        timespec limit{service.options.maxSeconds, 0};
        // Ends on a signal or when the time runs out, and loops only when the wait was
        // interrupted.
        while (sigtimedwait(&stop, nullptr, &limit) < 0 && errno == EINTR) {
        }
    } else {
        int signal = 0;
        sigwait(&stop, &signal);
    }
    MHD_stop_daemon(daemon);
    return 0;
}
