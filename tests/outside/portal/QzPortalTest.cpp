// The portal's web service stand-in as a client meets it: the users of its file for PORTAL.getAllUser,
// the status it was told to fail with, and the answers to requests it cannot serve.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <curl/curl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Runs qzportal in a child process with a users file in its own temporary folder, and reads the
// port it chose from the port file.
class PortalProcess {
public:
    explicit PortalProcess(std::vector<std::string> extra) {
        // The folder's name joins the process id with a per-process counter, e.g. qzportal-4242-1,
        // so portals running at once do not share files.
        static int made = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("qzportal-" + std::to_string(getpid()) + "-" + std::to_string(++made));
        std::filesystem::create_directories(dir_);
        // The file holds a comment line, a line ending in CR LF, an id and a name with XML-special
        // characters, and a blank line.
        std::ofstream(dir_ / "users.txt") << "# users\nP1\t周文华\r\nP&2\tA \"B\" <C>\n\n";
        // Port 0 lets the portal choose its port and write it to the port file; the caller's extra
        // arguments go after these.
        std::vector<std::string> args = {QZ_BIN_DIR "/qzportal", "--port", "0", "--users", (dir_ / "users.txt").string(),
                                         "--port-file", (dir_ / "port").string(), "--max-seconds", "60"};
        args.insert(args.end(), extra.begin(), extra.end());
        pid_ = fork();
        if (pid_ == 0) {
            std::vector<char*> argv;
            // The child builds argv from its own copy of args and exits with 127 if execv returns.
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        // Waits up to 100 × 50 ms = 5 s; if no port file appears, port_ stays 0.
        for (int i = 0; i < 100 && !std::filesystem::exists(dir_ / "port"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream(dir_ / "port") >> port_;
    }
    ~PortalProcess() {
        // SIGTERM stops the portal, waitpid reaps it, and only then is its folder removed.
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        std::filesystem::remove_all(dir_);
    }
    // The answer's status and body to a POST of the body with the operation as its SOAPAction.
    long Post(const std::string& operation, const std::string& body, std::string& answer) {
        CURL* curl = curl_easy_init();
        std::string url = "http://127.0.0.1:" + std::to_string(port_) + "/portal";
        std::string action = "SOAPAction: \"" + operation + "\"";
        curl_slist* headers = curl_slist_append(nullptr, action.c_str());
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
        // The unary + turns the lambda into a plain function pointer, which is the form this
        // variadic setopt needs; it appends each chunk to answer.
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* t) {
            static_cast<std::string*>(t)->append(d, s * n);
            return s * n;
        });
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
        long status = 0;
        if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
        return status;
    }

private:
    std::filesystem::path dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

const char* const kRequest = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Request><Access><Authentication "
                             "user=\"U1\" password=\"\"/><Organization name=\"C1\"/></Access></Request>";

// Both users come back in file order, and &, quotes and angle brackets are escaped as XML
// entities.
TEST(QzPortal, AllUsersComeFromTheUsersFileEscaped) {
    PortalProcess portal({});
    std::string answer;
    EXPECT_EQ(portal.Post("PORTAL.getAllUser", kRequest, answer), 200);
    EXPECT_NE(answer.find("<Status code=\"0\" sqlcode=\"\" Description=\"\"/>"), std::string::npos) << answer;
    EXPECT_NE(answer.find("<Field name=\"Id\" type=\"String\" value=\"P1\"/>\n          <Field name=\"Name\" "
                          "type=\"String\" value=\"周文华\"/>"),
              std::string::npos)
        << answer;
    EXPECT_NE(answer.find("value=\"P&amp;2\"/>\n          <Field name=\"Name\" type=\"String\" value=\"A "
                          "&quot;B&quot; &lt;C&gt;\"/>"),
              std::string::npos)
        << answer;
}

TEST(QzPortal, RequestsItCannotServeAnswerAStatusOtherThanZero) {
    // Started with --fail 7, the portal answers HTTP 200 with status code 7, the given description
    // and no records.
    PortalProcess failing({"--fail", "7", "--description", "Company not in the portal"});
    std::string answer;
    EXPECT_EQ(failing.Post("PORTAL.getAllUser", kRequest, answer), 200);
    EXPECT_NE(answer.find("<Status code=\"7\" sqlcode=\"\" Description=\"Company not in the portal\"/>"),
              std::string::npos)
        << answer;
    EXPECT_EQ(answer.find("<Record>"), std::string::npos);

    PortalProcess portal({});
    struct Case {
        const char *operation, *body, *status;
    } cases[] = {
        {"PORTAL.getAllUser", "<Request><Access><Authentication user=\"a\"b\"/></Access></Request>", "code=\"2\""},
        {"PORTAL.getAllUser", "<Other/>", "code=\"2\""},
        {"PORTAL.dropAll", kRequest, "code=\"1\" sqlcode=\"\" Description=\"Unknown operation PORTAL.dropAll\""},
    };
    // Each request it cannot serve still gets HTTP 200: a bad attribute or another root element
    // gives code 2, and an unknown operation gives code 1 with the operation named, all without
    // records.
    for (const Case& c : cases) {
        answer.clear();
        EXPECT_EQ(portal.Post(c.operation, c.body, answer), 200) << c.body;
        EXPECT_NE(answer.find(c.status), std::string::npos) << c.body << "\n" << answer;
        EXPECT_EQ(answer.find("<Record>"), std::string::npos) << c.body;
    }
}

} // namespace
