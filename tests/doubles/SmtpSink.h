/*
 * Runs a small SMTP server on a loopback port picked by the kernel, with one background thread
 * that serves one client connection at a time. Each session reads CRLF-ended lines and answers by
 * the first four letters of each command. On DATA it collects lines until a lone "." and appends
 * the mail to the list under the mutex. Tests point a mail client at Port() and read what arrived
 * with Mails(). The destructor shuts the listener down so a blocked accept fails and the thread
 * can be joined.
 */
#pragma once
// A mail server for tests on the loopback address: speaks enough SMTP for a client to hand over mails
// (EHLO or HELO, MAIL FROM, RCPT TO, DATA, RSET, NOOP, QUIT) and keeps each mail received.
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qz::test {

struct SmtpMail {
    std::string from;
    std::vector<std::string> to;
    std::string data; // the message as sent, without the final "."
};

class SmtpSink {
public:
    SmtpSink() {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // Port 0 in addr lets the kernel choose a free port; if bind or listen fails, the
        // constructor returns with no thread and Port() reports 0.
        if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(listener_, 8) != 0) return;
        // Reads back the port the kernel assigned.
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~SmtpSink() {
        stop_ = true;
        // Shutting the listener down makes a blocked accept4 fail, so Serve returns. A session
        // still open ends only when its client leaves or the receive timeout fires.
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        if (thread_.joinable()) thread_.join();
    }
    SmtpSink(const SmtpSink&) = delete;
    SmtpSink& operator=(const SmtpSink&) = delete;

    int Port() const { return port_; }
    // Returns a copy taken under the lock, so a test can read it while the server thread appends.
    std::vector<SmtpMail> Mails() {
        std::lock_guard lock(mutex_);
        return mails_;
    }

private:
    void Serve() {
        while (!stop_) {
            int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) return;
            // A client that sends nothing for ten seconds makes read fail, which ends its session
            // instead of holding the thread.
            timeval timeout{10, 0};
            setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            Session(client);
            close(client);
        }
    }
    static void Send(int fd, const std::string& line) {
        std::string text = line + "\r\n";
        (void)!write(fd, text.data(), text.size());
    }
    // The next line without its CRLF; false when the client is gone.
    bool Line(int fd, std::string& buffer, std::string& line) {
        for (;;) {
            // Bytes after the CRLF stay in buffer for the next call, so several commands sent in
            // one write are not lost.
            size_t end = buffer.find("\r\n");
            if (end != std::string::npos) {
                line = buffer.substr(0, end);
                buffer.erase(0, end + 2);
                return true;
            }
            char chunk[4096];
            ssize_t n = read(fd, chunk, sizeof chunk);
            if (n <= 0) return false;
            buffer.append(chunk, n);
        }
    }
    static std::string Address(const std::string& line) {
        // Takes the text between the first '<' and the first '>': "MAIL FROM:<a@b>" gives "a@b",
        // and a line without brackets gives "".
        size_t from = line.find('<'), to = line.find('>');
        return from == std::string::npos || to == std::string::npos ? "" : line.substr(from + 1, to - from - 1);
    }
    void Session(int fd) {
        std::string buffer, line;
        SmtpMail mail;
        Send(fd, "220 sink ready");
        while (Line(fd, buffer, line)) {
            // Matching is case-insensitive on the first four characters, so "mail from:<x>" is
            // handled as MAIL.
            std::string verb = line.substr(0, 4);
            for (char& c : verb) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
            if (verb == "EHLO") {
                Send(fd, "250-sink");
                Send(fd, "250 8BITMIME");
            } else if (verb == "HELO" || verb == "NOOP") {
                Send(fd, "250 OK");
            } else if (verb == "RSET") {
                mail = {};
                Send(fd, "250 OK");
            } else if (verb == "MAIL") {
                // A new MAIL drops the sender, recipients and data of any earlier mail.
                mail = {};
                mail.from = Address(line);
                Send(fd, "250 OK");
            } else if (verb == "RCPT") {
                mail.to.push_back(Address(line));
                Send(fd, "250 OK");
            } else if (verb == "DATA") {
                Send(fd, "354 end with .");
                // A line starting ".." loses one dot, and lines are joined with "\n". If the
                // client leaves before the ".", the partial mail is still stored.
                while (Line(fd, buffer, line) && line != ".")
                    mail.data += (line.rfind("..", 0) == 0 ? line.substr(1) : line) + "\n";
                {
                    std::lock_guard lock(mutex_);
                    mails_.push_back(mail);
                }
                Send(fd, "250 queued");
            } else if (verb == "QUIT") {
                Send(fd, "221 bye");
                return;
            } else {
                Send(fd, "502 not here");
            }
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<SmtpMail> mails_;
};

} // namespace qz::test
