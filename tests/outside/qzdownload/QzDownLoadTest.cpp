// The update library: whether a local file is older than the server's stamp; the download of an archive
// from a path, a file:// or an http:// address, put in place only when it arrived whole; the unpacking of
// an archive over a folder, which leaves every old file when the archive is damaged or names a file
// outside the folder.
#include "UpdateFiles.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace update_files;

using TCompareFileToDown = int (*)(const char*, const char*);
using TQzDownLoadFileEx = int (*)(int, const char*, const char*, const char*, const char*, const char*,
                                  const char**, char*, int*, unsigned char);
using TUnZipFilesOrDir = int (*)(const char*, const char*, char*, int*);

// Makes the parent folders first, so a name inside a folder that is not there yet, such as
// Server/Update/ or Temp/, can be written. The stream truncates any existing file and, opened in
// binary, writes the bytes unchanged.
void WriteFile(const std::string& name, const std::string& text) {
    fs::create_directories(fs::path(name).parent_path());
    std::ofstream(name, std::ios::binary) << text;
}

// Goes through unsigned char because std::tolower is undefined for negative values other than EOF,
// which bytes above 0x7F would give. A path such as /tmp/QzDL_a1B2c3/Server becomes
// /tmp/qzdl_a1b2c3/server.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Bytes that do not repeat in a way that hides a misplaced block.
std::string Bytes(size_t n) {
    std::string s(n, '\0');
    unsigned x = 12345;
    // x is unsigned, so the multiply and add wrap modulo 2^32. Each byte is the top 8 bits of the
    // next x, and the fixed seed gives the same bytes for the same n in every run.
    for (char& c : s) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    return s;
}

// Every name below a folder, links not followed.
std::set<std::string> Tree(const std::string& dir) {
    std::set<std::string> names;
    // Names are relative to dir, such as doc/readme.txt, so the expected sets do not depend on the
    // temporary folder; the iterator's constructor throws std::filesystem::filesystem_error when
    // dir cannot be opened.
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it)
        names.insert(fs::relative(it->path(), dir).string());
    return names;
}

// An HTTP server on the loopback address that answers one path with a body and every other with 404.
class HttpServer {
public:
    HttpServer(std::string path, std::string body) : path_(std::move(path)), body_(std::move(body)) {
        // The address given with MHD_OPTION_SOCK_ADDR has port 0, so the system picks a free port,
        // which is read back below. The daemon answers on its own thread, which leaves the test
        // thread free to block inside the library's download. If the start fails, daemon_ stays
        // null and port_ stays 0.
        daemon_ = MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD, 0, nullptr, nullptr, &Answer, this,
                                   MHD_OPTION_SOCK_ADDR, Loopback(), MHD_OPTION_END);
        if (daemon_) port_ = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT)->port;
    }
    ~HttpServer() {
        // Stopping the daemon ends its thread before path_ and body_, which Answer reads through
        // this, are destroyed.
        if (daemon_) MHD_stop_daemon(daemon_);
    }
    // A copy would hold the same daemon and stop it a second time, while the daemon's callback
    // argument still points at the original.
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    static sockaddr* Loopback() {
        // Static, so the address handed to MHD_start_daemon outlives this call; every server
        // shares it, each call writes the same values into it, and the port is left zero.
        static sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return reinterpret_cast<sockaddr*>(&addr);
    }
    static MHD_Result Answer(void* self, MHD_Connection* connection, const char* url, const char*,
                             const char*, const char*, size_t*, void**) {
        auto* server = static_cast<HttpServer*>(self);
        // An exact, case-sensitive match on the path; any other path, such as /update/missing.zip,
        // gets an empty body with status 404.
        const bool found = server->path_ == url;
        const std::string& body = found ? server->body_ : std::string();
        // MHD_RESPMEM_MUST_COPY makes the daemon take its own copy, so the body need not outlive
        // this call.
        MHD_Response* response = MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()),
                                                                 MHD_RESPMEM_MUST_COPY);
        MHD_Result result =
            MHD_queue_response(connection, found ? MHD_HTTP_OK : MHD_HTTP_NOT_FOUND, response);
        // Queuing gave the connection its own reference to the response, so dropping this one does
        // not end the response before it is sent.
        MHD_destroy_response(response);
        return result;
    }

    std::string path_, body_;
    MHD_Daemon* daemon_ = nullptr;
    uint16_t port_ = 0;
};

// A server that answers one request with the head and body given, then closes the connection: a length
// it does not keep, or none at all.
class RawServer {
public:
    // The head strings end in \r\n, so the added \r\n is the blank line that ends the headers, and
    // the body follows at once.
    RawServer(std::string head, std::string body) : reply_(std::move(head) + "\r\n" + std::move(body)) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Binding to port 0 lets the system choose; getsockname stores the chosen port in port_
        // before the thread starts, so Url is usable as soon as the constructor returns.
        bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        listen(listener_, 1);
        thread_ = std::thread([this] { ServeOne(); });
    }
    ~RawServer() {
        // The join comes first: the thread returns after one reply, or after 10 s with no
        // connection, and only then is the listening socket closed.
        thread_.join();
        close(listener_);
    }
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;
    std::string Url() const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/update/rovancs.dll.zip";
    }

private:
    // Waits up to 10 s for one connection, then reads until the blank line that ends the request
    // head, until the peer closes, or until 10 s of silence. In any of those cases it sends the
    // whole reply, and the request itself is not examined. Closing right after the send is what
    // ends a body that has no Content-Length, and what cuts short a body shorter than its
    // announced length.
    void ServeOne() {
        pollfd p{listener_, POLLIN, 0};
        if (poll(&p, 1, 10000) != 1) return;
        int client = accept(listener_, nullptr, nullptr);
        if (client < 0) return;
        std::string request;
        char buf[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd c{client, POLLIN, 0};
            if (poll(&c, 1, 10000) != 1) break;
            ssize_t n = recv(client, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, static_cast<size_t>(n));
        }
        // MSG_NOSIGNAL turns a write to a peer that has already gone into an error return instead
        // of a SIGPIPE, which would end the whole test process.
        send(client, reply_.data(), reply_.size(), MSG_NOSIGNAL);
        close(client);
    }

    std::string reply_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
};

class QzDownLoad : public ::testing::Test {
protected:
    QzDownLoad() {
        // Google Test builds a fresh fixture for each test, so the library is loaded and unloaded
        // once per test. RTLD_NOW resolves every symbol at load, so an unresolved dependency fails
        // here rather than inside a call.
        library_ = dlopen(QZ_LIB_DIR "/QzDownLoad.so", RTLD_NOW | RTLD_LOCAL);
        if (library_) {
            compare_ = reinterpret_cast<TCompareFileToDown>(dlsym(library_, "CompareFileToDown"));
            download_ = reinterpret_cast<TQzDownLoadFileEx>(dlsym(library_, "QzDownLoadFileEx"));
            unzip_ = reinterpret_cast<TUnZipFilesOrDir>(dlsym(library_, "UnZipFilesOrDir"));
        }
        const char* tmp = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset. mkdtemp replaces the six X's with a unique suffix and
        // creates the folder; dir_ keeps a trailing slash so the tests can append names directly.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/QzDL_XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        dir_ = std::string(mkdtemp(name.data())) + "/";
    }
    ~QzDownLoad() override {
        fs::remove_all(dir_);
        if (library_) dlclose(library_);
    }
    // A failed ASSERT here skips the test body, so no test calls a null function pointer; dlerror
    // gives the loader's last message.
    void SetUp() override { ASSERT_TRUE(compare_ && download_ && unzip_) << dlerror(); }

    // Returns the library's answer unchanged; the tests expect 1 for a file to replace and 0
    // otherwise.
    int Compare(const std::string& stamp, const std::string& local) {
        return compare_(stamp.c_str(), local.c_str());
    }
    // The download as the module asks for it; reason gets the message buffer's text.
    int Download(const std::string& remote, const std::string& local, std::string& reason) {
        const char* info = "";
        char msg[256] = {};
        int code = 0;
        // Only remote and local change between calls, and code and info are not read afterwards.
        // msg starts zeroed, so a library that writes nothing leaves reason empty, and strnlen
        // stops at the buffer's 256 bytes even without a terminator.
        int result = download_(0, "", "Orvik", "60", remote.c_str(), local.c_str(), &info, msg, &code, 0);
        reason = std::string(msg, strnlen(msg, sizeof msg));
        return result;
    }
    // The library writes count through a pointer; callers preset it, for example to -1, so a value
    // that was never written shows.
    int Unzip(const std::string& zip, const std::string& target, std::string& reason, int& count) {
        char msg[256] = {};
        int result = unzip_(zip.c_str(), target.c_str(), msg, &count);
        reason = std::string(msg, strnlen(msg, sizeof msg));
        return result;
    }

    std::string dir_;

private:
    void* library_ = nullptr;
    TCompareFileToDown compare_ = nullptr;
    TQzDownLoadFileEx download_ = nullptr;
    TUnZipFilesOrDir unzip_ = nullptr;
};

TEST_F(QzDownLoad, ALocalFileMustBeReplacedWhenMissingOrOlderThanTheStamp) {
    const time_t t = 1700000000;
    const std::string so = dir_ + "Lib/ROVANCS.so";
    WriteFile(so, "old");
    // Each stamp is read against this change time: Stamp(t + 60) is one minute later and must
    // replace, while Stamp(t) is equal and must not.
    SetTime(so, t);
    struct Case {
        std::string local, stamp;
        int replace;
    };
    // replace is the expected result. substr(0, 8) keeps the YYYYMMDD part, and two days away its
    // midnight lies on the expected side of t in any time zone. A missing file is replaced even
    // when the stamp is empty.
    const Case cases[] = {
        {so, Stamp(t + 60), 1},
        {so, Stamp(t - 60), 0},
        {so, Stamp(t), 0},
        {so, Stamp(t + 2 * 86400).substr(0, 8), 1}, // a date alone is its midnight
        {so, Stamp(t - 2 * 86400).substr(0, 8), 0},
        // The library name stands for the file the loader opens.
        {dir_ + "Lib/ROVANCS.DLL", Stamp(t + 60), 1},
        {dir_ + "Lib/ROVANCS.DLL", Stamp(t - 60), 0},
        // A stamp that cannot be read replaces nothing that is there.
        {so, "", 0},
        {so, "2023-11-14", 0},
        {so, "20231314000000", 0},
        {dir_ + "Lib/MISSINGS.DLL", Stamp(t - 60), 1},
        {dir_ + "Lib/MISSINGS.DLL", "", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(Compare(c.stamp, c.local), c.replace) << c.local << " " << c.stamp;
}

TEST_F(QzDownLoad, TheWholeArchiveIsFetchedFromAPathOrAnAddress) {
    const std::string body = Bytes(300000);
    const std::string server = dir_ + "Server/Update/rovancs.dll.zip";
    WriteFile(server, body);
    HttpServer http("/update/rovancs.dll.zip", body);
    // The same archive comes from four sources. The lower-cased path also lowers the temporary
    // folder's name, so QzDL_ becomes qzdl_. The third source turns every / into \, as in
    // \tmp\QzDL_a1B2c3\Server\Update\rovancs.dll.zip.
    const std::string sources[] = {
        Lower(server), // asked in lower case: the parts are matched without regard to case
        "file://" + server,
        [&] {
            std::string s = server;
            for (char& c : s)
                if (c == '/') c = '\\';
            return s;
        }(),
        http.Url("/update/rovancs.dll.zip"),
    };
    const std::string local = dir_ + "Temp/ROVANCS.DLL.zip";
    for (const auto& source : sources) {
        // An older archive is put in place first, so a pass shows that it was replaced rather than
        // left.
        WriteFile(local, "an archive of before");
        std::string reason = "unchanged";
        EXPECT_EQ(Download(source, local, reason), 1) << source << ": " << reason;
        EXPECT_EQ(reason, "");
        // EXPECT_TRUE rather than EXPECT_EQ, so a mismatch does not print two 300000-byte strings.
        EXPECT_TRUE(ReadFile(local) == body) << source;
        // Only the target file remains in Temp after each download.
        EXPECT_EQ(Tree(dir_ + "Temp"), std::set<std::string>{"ROVANCS.DLL.zip"});
    }
}

TEST_F(QzDownLoad, AFailedDownloadSaysWhyAndLeavesTheOldArchive) {
    const std::string body = Bytes(200000);
    HttpServer http("/update/rovancs.dll.zip", body);
    // cut announces 200000 bytes and sends 1000 before closing. unknownLength sends the whole body
    // with no Content-Length, ending it only by closing, and must still fail.
    RawServer cut("HTTP/1.1 200 OK\r\nContent-Length: 200000\r\n", body.substr(0, 1000));
    RawServer unknownLength("HTTP/1.1 200 OK\r\nConnection: close\r\n", body);
    struct Case {
        std::string source, reason;
    };
    // Server is an empty folder, so Server/Update/rovancs.dll.zip is missing while Server itself
    // is a folder rather than a file.
    fs::create_directories(dir_ + "Server");
    // Two files whose names differ only in case, so a case-blind match could take either one.
    WriteFile(dir_ + "Twins/rovancs.dll.zip", body);
    WriteFile(dir_ + "Twins/ROVANCS.DLL.zip", body);
    const Case cases[] = {
        {dir_ + "Server/Update/rovancs.dll.zip", "cannot download file://"},
        {http.Url("/update/missing.zip"),
         "cannot download " + http.Url("/update/missing.zip") + ": the server answered 404"},
        {cut.Url(), "cannot download " + cut.Url() + ": "}, // and libcurl's words for it
        {unknownLength.Url(),
         "cannot download " + unknownLength.Url() + ": the server did not tell its length"},
        {dir_ + "Server", "not a file: " + dir_ + "Server"},
        // Names that differ only in case: neither is taken for the other.
        {dir_ + "Twins/rovancs.dll.zip", "names that differ only in case: " + dir_ + "Twins/rovancs.dll.zip"},
        {"update/rovancs.dll.zip", "not an absolute path or a URL: update/rovancs.dll.zip"},
    };
    const std::string local = dir_ + "Temp/ROVANCS.DLL.zip";
    for (const auto& c : cases) {
        WriteFile(local, "an archive of before");
        std::string reason;
        EXPECT_EQ(Download(c.source, local, reason), 0) << c.source;
        // rfind at 0 checks that reason starts with the expected text, which lets the cut case end
        // in libcurl's own words. Because reason must not end in a blank, a bare prefix ending in
        // ": " fails.
        EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
        EXPECT_NE(reason.back(), ' ') << reason;
        EXPECT_EQ(ReadFile(local), "an archive of before") << c.source;
        EXPECT_EQ(Tree(dir_ + "Temp"), std::set<std::string>{"ROVANCS.DLL.zip"}) << c.source;
    }
}

TEST_F(QzDownLoad, AnArchiveIsUnpackedOverTheFolder) {
    const std::string target = dir_ + "Lib/";
    WriteFile(target + "ROVANCS.so", "old library");
    chmod((target + "ROVANCS.so").c_str(), 0750);
    WriteFile(target + "other.txt", "stays");
    const std::string zip = dir_ + "rovancs.dll.zip";
    MakeZip(zip, {{"ROVANCS.so", "new library"}, {"doc/", ""}, {"doc/readme.txt", "read me"}});
    std::string reason = "unchanged";
    int count = -1;
    EXPECT_EQ(Unzip(zip, target, reason, count), 1) << reason;
    EXPECT_EQ(reason, "");
    // Two files are counted; the folder entry doc/ does not add to the count.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ReadFile(target + "ROVANCS.so"), "new library");
    // Masked with perms::all so that only the permission bits are compared: the replaced file
    // keeps the 0750 set before unpacking.
    EXPECT_EQ(fs::status(target + "ROVANCS.so").permissions() & fs::perms::all, fs::perms(0750));
    EXPECT_EQ(ReadFile(target + "doc/readme.txt"), "read me");
    // other.txt, which the archive does not contain, is left as it was.
    EXPECT_EQ(Tree(target), (std::set<std::string>{"ROVANCS.so", "doc", "doc/readme.txt", "other.txt"}));
    // A folder that is not there yet is made.
    EXPECT_EQ(Unzip(zip, dir_ + "New/Lib/", reason, count), 1) << reason;
    EXPECT_EQ(ReadFile(dir_ + "New/Lib/ROVANCS.so"), "new library");
}

TEST_F(QzDownLoad, ADamagedOrEscapingArchiveLeavesEveryOldFile) {
    const std::string target = dir_ + "Lib/";
    const std::string outside = dir_ + "Outside/";
    WriteFile(target + "ROVANCS.so", "old library");
    fs::create_directories(outside);
    // target/out links to Outside, so an entry under out/ would land outside the target through
    // the link.
    fs::create_directory_symlink(outside, target + "out");
    const std::string zip = dir_ + "rovancs.dll.zip";
    const std::string second = "the second entry of the archive";
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> entries;
        std::string damage; // "flip": one byte of the second entry; "cut": the archive's second half
    };
    // Most cases put a sound ROVANCS.so first, and that file must still read old library
    // afterwards, so even an entry that comes before the bad one is not applied.
    const Case cases[] = {
        {"up and out", {{"ROVANCS.so", "new"}, {"../evil.so", "x"}}, ""},
        {"up from a folder", {{"ROVANCS.so", "new"}, {"doc/../../evil.so", "x"}}, ""},
        {"absolute", {{"ROVANCS.so", "new"}, {dir_ + "evil.so", "x"}}, ""},
        {"backslashes", {{"ROVANCS.so", "new"}, {"..\\evil.so", "x"}}, ""},
        {"through a linked folder", {{"ROVANCS.so", "new"}, {"out/evil.so", "x"}}, ""},
        {"a bad CRC", {{"ROVANCS.so", "new"}, {"doc/readme.txt", second}}, "flip"},
        {"cut short", {{"ROVANCS.so", "new"}, {"doc/readme.txt", second}}, "cut"},
        {"not an archive", {}, "text"},
        {"only a folder", {{"doc/", ""}}, ""},
    };
    // Taken once: every case must leave exactly this tree, including the out link.
    const std::set<std::string> before = Tree(target);
    for (const auto& c : cases) {
        // An empty entry list stands for the not-an-archive case, which writes plain text instead.
        if (c.entries.empty()) {
            WriteFile(zip, "not a zip archive");
        } else {
            MakeZip(zip, c.entries);
        }
        std::string bytes = ReadFile(zip);
        if (c.damage == "flip") {
            // Entries are stored uncompressed, so the second entry's text appears as is in the
            // archive bytes and can be found.
            size_t at = bytes.find(second);
            ASSERT_NE(at, std::string::npos);
            // Offset 4 is the s of second; xor 0x20 turns it into S, so the stored CRC no longer
            // matches the data.
            bytes[at + 4] ^= 0x20;
        } else if (c.damage == "cut") {
            // Keeping half the bytes loses the end of the archive, where the zip format keeps its
            // central directory.
            bytes.resize(bytes.size() / 2);
        }
        WriteFile(zip, bytes);
        std::string reason;
        int count = -1;
        EXPECT_EQ(Unzip(zip, target, reason, count), 0) << c.what;
        EXPECT_NE(reason, "") << c.what;
        // count must be 0 even when the first entry was sound.
        EXPECT_EQ(count, 0) << c.what;
        EXPECT_EQ(ReadFile(target + "ROVANCS.so"), "old library") << c.what;
        EXPECT_EQ(Tree(target), before) << c.what << ": " << reason;
        // Nothing reached the linked folder, and nothing was written beside Lib, where both
        // ../evil.so and the absolute name would point.
        EXPECT_TRUE(fs::is_empty(outside)) << c.what;
        EXPECT_FALSE(fs::exists(dir_ + "evil.so")) << c.what;
    }
}

} // namespace
