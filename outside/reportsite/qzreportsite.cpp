// qzreportsite: the company's web-report site, on the loopback address only. GET
// /Server/ReportView.aspx answers the HTML report that the query's "MainTable" names, from the
// installation's report folder (or the folder given); a log file may record every query string asked.
#include "outside/reportlib/ReportFolder.h"

#include <microhttpd.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

namespace {

// This is the only path served; any other URL gets 404.
constexpr const char* kViewer = "/Server/ReportView.aspx";

struct TOptions {
    int port = 18091;
    std::string folder;
    std::string portFile;
    std::string logFile;
    int maxSeconds = 0; // 0: until SIGINT or SIGTERM
};

// Handed to every request as the daemon's callback argument. The mutex serializes appends to the
// log file.
struct TSite {
    TOptions options;
    std::mutex logLock;
};

// MUST_COPY makes libmicrohttpd take its own copy, so body may go away when Handle returns. Every
// answer, error pages included, is labelled as UTF-8 HTML.
MHD_Result Answer(MHD_Connection* connection, unsigned status, const std::string& body) {
    MHD_Response* response =
        MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    MHD_add_response_header(response, "Content-Type", "text/html; charset=utf-8");
    MHD_Result rc = MHD_queue_response(connection, status, response);
    MHD_destroy_response(response);
    return rc;
}

std::string Page(const std::string& title, const std::string& text) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body><p>" +
           text + "</p></body></html>\n";
}

// The raw query string of the request, as the log keeps it.
MHD_Result AddPair(void* cls, MHD_ValueKind, const char* key, const char* value) {
    // Rebuilds the parsed GET arguments as key=value pairs joined by '&'. A key without a value is
    // written bare.
    auto* line = static_cast<std::string*>(cls);
    *line += (line->empty() ? "" : "&") + std::string(key) + (value ? "=" + std::string(value) : "");
    return MHD_YES;
}

void Log(TSite& site, MHD_Connection* connection, const char* url, unsigned status) {
    if (site.options.logFile.empty()) return;
    std::string pairs;
    MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, &AddPair, &pairs);
    // The arguments are gathered before taking the lock, so only the file append is serialized.
    // The file is reopened in append mode for each line.
    std::lock_guard lock(site.logLock);
    std::ofstream(site.options.logFile, std::ios::app) << status << " " << url << "?" << pairs << "\n";
}

MHD_Result Handle(void* cls, MHD_Connection* connection, const char* url, const char* method, const char*,
                  const char*, size_t*, void**) {
    // The checks run in order: method, path, MainTable, file. The first one that fails sets the
    // status. Only a name that qz::IsReportName accepts is joined to the folder as name + ".html",
    // and that file is sent byte for byte.
    auto& site = *static_cast<TSite*>(cls);
    unsigned status = MHD_HTTP_OK;
    std::string body;
    if (std::strcmp(method, "GET") != 0 && std::strcmp(method, "HEAD") != 0) {
        status = MHD_HTTP_METHOD_NOT_ALLOWED;
        body = Page("405", "GET only");
    } else if (std::strcmp(url, kViewer) != 0) {
        status = MHD_HTTP_NOT_FOUND;
        body = Page("404", "No such page");
    } else {
        const char* table = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "MainTable");
        std::string name = table ? table : "";
        if (!qz::IsReportName(name)) {
            status = MHD_HTTP_BAD_REQUEST;
            body = Page("400", "MainTable names no report");
        } else {
            std::ifstream in(site.options.folder + name + ".html", std::ios::binary);
            if (!in) {
                status = MHD_HTTP_NOT_FOUND;
                body = Page("404", "报表不存在: " + name);
            } else {
                std::ostringstream text;
                text << in.rdbuf();
                body = text.str();
            }
        }
    }
    // Every request is logged with the status it is about to get, failed ones included.
    Log(site, connection, url, status);
    return Answer(connection, status, body);
}

void Usage() {
    std::fputs("usage: qzreportsite [--port N] [--folder DIR] [--port-file FILE] [--log FILE] [--max-seconds N]\n"
               "  --port N          port on 127.0.0.1 (18091; 0 chooses a free one)\n"
               "  --folder DIR      the reports (default: the report folder of the installation the registry names)\n"
               "  --port-file FILE  write the port listened on into FILE once listening\n"
               "  --log FILE        append the status, page and query string of every request\n"
               "  --max-seconds N   stop after N seconds (default: at SIGINT or SIGTERM)\n",
               stderr);
}

// Every option takes a value, so a trailing option without one, or any unknown word, fails the
// parse. Numbers must be whole decimal strings ("80x" fails the end-pointer check), and the port
// must lie within 0..65535.
bool ParseOptions(int argc, char** argv, TOptions& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) return false;
        std::string value = argv[++i];
        char* end = nullptr;
        if (arg == "--port" || arg == "--max-seconds") {
            long n = std::strtol(value.c_str(), &end, 10);
            if (*end || n < 0 || (arg == "--port" && n > 65535)) return false;
            (arg == "--port" ? options.port : options.maxSeconds) = static_cast<int>(n);
        } else if (arg == "--folder") {
            options.folder = value;
        } else if (arg == "--port-file") {
            options.portFile = value;
        } else if (arg == "--log") {
            options.logFile = value;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    TSite site;
    if (!ParseOptions(argc, argv, site.options)) {
        Usage();
        return 2;
    }
    // An explicit --folder wins. Otherwise the installation's report folder is used, and finding
    // neither ends the program with status 1.
    if (site.options.folder.empty()) site.options.folder = qz::ReportFolder();
    if (site.options.folder.empty()) {
        std::fprintf(stderr, "qzreportsite: no report folder (no installation in the registry, no --folder)\n");
        return 1;
    }
    // Handle appends the report name directly to the folder, so the folder must end in '/'.
    if (site.options.folder.back() != '/') site.options.folder += '/';

    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    // Blocked before the daemon starts its thread, which inherits this mask. SIGINT and SIGTERM
    // then stay pending for the wait in main instead of ending the process.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(site.options.port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    MHD_Daemon* daemon = MHD_start_daemon(
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_ERROR_LOG, static_cast<uint16_t>(site.options.port), nullptr,
        nullptr, &Handle, &site, MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&address),
        MHD_OPTION_CONNECTION_TIMEOUT, 30u, MHD_OPTION_CONNECTION_LIMIT, 32u, MHD_OPTION_END);
    if (!daemon) {
        std::fprintf(stderr, "qzreportsite: cannot listen on 127.0.0.1:%d\n", site.options.port);
        return 1;
    }
    // With --port 0 the system picks the port, so the bound port is read back from the daemon.
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
    const int port = info ? info->port : site.options.port;
    if (!site.options.portFile.empty()) {
        // Written under a temporary name and then renamed, so a reader polling for the port file
        // sees either no file or a complete line.
        std::string temporary = site.options.portFile + ".tmp";
        std::ofstream(temporary) << port << "\n";
        std::rename(temporary.c_str(), site.options.portFile.c_str());
    }
    std::printf("qzreportsite: http://127.0.0.1:%d%s (reports in %s)\n", port, kViewer, site.options.folder.c_str());
    // Flushed so that a caller reading through a pipe sees the address at once.
    std::fflush(stdout);

    if (site.options.maxSeconds > 0) {
        timespec limit{site.options.maxSeconds, 0};
        // Stops at the first signal or when the limit runs out. Only an interruption by some other
        // signal repeats the wait.
        while (sigtimedwait(&stop, nullptr, &limit) < 0 && errno == EINTR) {
        }
    } else {
        int signal = 0;
        sigwait(&stop, &signal);
    }
    MHD_stop_daemon(daemon);
    return 0;
}
