// QzDownLoad: keeps module files current.
//   CompareFileToDown  whether a local file is older than the server's copy;
//   QzDownLoadFileEx   fetches the copy's zip archive (libcurl) from an absolute path, a file:// URL or
//                      an http(s):// URL;
//   UnZipFilesOrDir    unpacks an archive over a folder (libzip).
// Texts are zero-terminated 8-bit strings; a message buffer holds 256 bytes and gets the reason of a
// failure; results are 1 or 0. Files are never half-written: each one goes to a new file of an
// unguessable name beside its target and is renamed over the target once it is complete.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <curl/curl.h>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zip.h>

#define QZ_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr size_t kMessageSize = 256;

void Say(char* msg, const std::string& text) {
    if (!msg) return;
    size_t n = std::min(text.size(), kMessageSize - 1);
    std::memcpy(msg, text.data(), n);
    msg[n] = '\0';
}

std::string Text(const char* s) {
    return s ? std::string(s) : std::string();
}

std::string Slashes(std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

bool StartsWithNoCase(const std::string& s, const char* prefix) {
    size_t n = std::strlen(prefix);
    return s.size() >= n && strncasecmp(s.c_str(), prefix, n) == 0;
}

bool EndsWithNoCase(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

std::string Folder(const std::string& path) {
    size_t at = path.rfind('/');
    if (at == std::string::npos) return ".";
    return at == 0 ? "/" : path.substr(0, at);
}

std::string LeafName(const std::string& path) {
    size_t at = path.rfind('/');
    return at == std::string::npos ? path : path.substr(at + 1);
}

// ---- Stamps

// A stamp is the local time of the server's copy, "YYYYMMDDHHNNSS" (or "YYYYMMDD" for midnight).
bool ParseStamp(const std::string& text, time_t& out) {
    if ((text.size() != 14 && text.size() != 8) ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    auto field = [&](size_t at, size_t n) {
        return at + n <= text.size() ? std::stoi(text.substr(at, n)) : 0;
    };
    std::tm tm{};
    tm.tm_year = field(0, 4) - 1900;
    tm.tm_mon = field(4, 2) - 1;
    tm.tm_mday = field(6, 2);
    tm.tm_hour = field(8, 2);
    tm.tm_min = field(10, 2);
    tm.tm_sec = field(12, 2);
    if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 ||
        tm.tm_min > 59 || tm.tm_sec > 59)
        return false;
    tm.tm_isdst = -1;
    out = std::mktime(&tm);
    return out != static_cast<time_t>(-1);
}

// The file a library name stands for: "X.dll" that is not there is the "X.so" the loader opens.
std::string LocalFile(const char* name) {
    std::string path = Slashes(Text(name));
    struct stat st {};
    if (EndsWithNoCase(path, ".dll") && stat(path.c_str(), &st) != 0) {
        std::string so = path.substr(0, path.size() - 4) + ".so";
        if (stat(so.c_str(), &st) == 0) return so;
    }
    return path;
}

// ---- Where the archive comes from

// The file an absolute path names, its parts matched without regard to ASCII case (the remote names come
// in lower case). Names that differ only in case are refused, so that no look-alike placed beside the
// right one can be taken for it; a part that cannot be listed or has no match is kept as it stands.
bool MatchIgnoringCase(const std::string& path, std::string& found, std::string& why) {
    found.clear();
    size_t at = 1;
    while (at <= path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(at, end - at);
        at = end + 1;
        if (part.empty() || part == ".") continue;
        std::unique_ptr<DIR, int (*)(DIR*)> dir(
            part == ".." ? nullptr : opendir(found.empty() ? "/" : found.c_str()), closedir);
        std::vector<std::string> matches;
        if (dir)
            while (dirent* e = readdir(dir.get()))
                if (strcasecmp(e->d_name, part.c_str()) == 0) matches.push_back(e->d_name);
        if (matches.size() > 1) {
            why = "names that differ only in case: " + found + "/" + part;
            return false;
        }
        found += "/" + (matches.empty() ? part : matches.front());
    }
    if (found.empty()) found = "/";
    return true;
}

std::string FileUrl(const std::string& path) {
    std::string url = "file://";
    size_t at = 1;
    while (at <= path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(at, end - at);
        char* escaped = curl_easy_escape(nullptr, part.c_str(), static_cast<int>(part.size()));
        url += "/" + Text(escaped);
        curl_free(escaped);
        at = end + 1;
    }
    return url;
}

// The URL libcurl fetches: http(s) addresses as they stand; an absolute path or a file:// URL as the
// file:// URL of the file it names. A server, when given, goes before a name that is neither.
bool SourceUrl(const std::string& server, const std::string& remote, std::string& url, bool& overHttp,
               std::string& why) {
    std::string name = remote;
    if (!server.empty() && !StartsWithNoCase(name, "http://") && !StartsWithNoCase(name, "https://") &&
        !StartsWithNoCase(name, "file://") && !name.empty() && name[0] != '/' && name[0] != '\\')
        name = server + (server.back() == '/' || server.back() == '\\' ? "" : "/") + name;
    overHttp = StartsWithNoCase(name, "http://") || StartsWithNoCase(name, "https://");
    if (overHttp) {
        url = name;
        return true;
    }
    std::string path;
    if (StartsWithNoCase(name, "file://")) {
        std::string rest = name.substr(7);
        if (StartsWithNoCase(rest, "localhost/")) rest = rest.substr(9);
        int n = 0;
        char* plain = curl_easy_unescape(nullptr, rest.c_str(), static_cast<int>(rest.size()), &n);
        path = plain ? std::string(plain, static_cast<size_t>(n)) : std::string();
        curl_free(plain);
        if (path.find('\0') != std::string::npos) path.clear();
    } else {
        path = Slashes(name);
    }
    if (path.empty() || path[0] != '/') {
        why = "not an absolute path or a URL: " + remote;
        return false;
    }
    std::string matched;
    if (!MatchIgnoringCase(path, matched, why)) return false;
    path = matched;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        why = "not a file: " + path;
        return false;
    }
    url = FileUrl(path);
    return true;
}

// ---- Download

struct Sink {
    FILE* file = nullptr;
    int error = 0;
};

size_t WriteTo(char* data, size_t size, size_t count, void* target) {
    auto* sink = static_cast<Sink*>(target);
    size_t n = size * count;
    if (std::fwrite(data, 1, n, sink->file) != n) {
        sink->error = errno ? errno : EIO;
        return 0;
    }
    return n;
}

// Fetches url into a new file beside target and renames it over target when complete.
bool Fetch(const std::string& url, bool overHttp, const std::string& target, long seconds,
           const std::string& agent, int& code, std::string& why) {
    std::string pattern = Folder(target) + "/." + LeafName(target) + ".XXXXXX";
    std::vector<char> temp(pattern.begin(), pattern.end());
    temp.push_back('\0');
    int fd = mkstemp(temp.data());
    if (fd < 0) {
        why = "cannot create a file beside " + target + ": " + std::strerror(errno);
        code = errno;
        return false;
    }
    Sink sink;
    sink.file = fdopen(fd, "wb");
    if (!sink.file) {
        close(fd);
        unlink(temp.data());
        why = "cannot write beside " + target;
        return false;
    }
    CURL* curl = curl_easy_init();
    CURLcode result = CURLE_FAILED_INIT;
    long status = 0;
    curl_off_t length = -1, received = 0;
    char error[CURL_ERROR_SIZE] = {};
    if (curl) {
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "file,http,https");
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, seconds);
        // A transfer that stalls for the same time is given up.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, seconds);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
        if (!agent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteTo);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
        result = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &received);
        curl_easy_cleanup(curl);
    }
    bool ok = result == CURLE_OK;
    code = static_cast<int>(result);
    if (!ok) {
        why = "cannot download " + url + ": " +
              (sink.error ? std::string(std::strerror(sink.error))
               : error[0] ? std::string(error)
                          : std::string(curl_easy_strerror(result)));
    } else if (overHttp && status != 200) {
        why = "cannot download " + url + ": the server answered " + std::to_string(status);
        code = static_cast<int>(status);
        ok = false;
    } else if (overHttp && length < 0) {
        why = "cannot download " + url + ": the server did not tell its length";
        ok = false;
    } else if (length >= 0 && received != length) {
        why = "cannot download " + url + ": got " + std::to_string(received) + " of " +
              std::to_string(length) + " bytes";
        ok = false;
    }
    if (ok && (std::fflush(sink.file) != 0 || fsync(fileno(sink.file)) != 0)) {
        why = "cannot write " + target + ": " + std::strerror(errno);
        ok = false;
    }
    if (std::fclose(sink.file) != 0 && ok) {
        why = "cannot write " + target + ": " + std::strerror(errno);
        ok = false;
    }
    if (ok && std::rename(temp.data(), target.c_str()) != 0) {
        why = "cannot replace " + target + ": " + std::strerror(errno);
        ok = false;
    }
    if (!ok) unlink(temp.data());
    return ok;
}

// ---- Unpacking

// An entry name that stays inside the folder: relative, "/" between parts, no empty, "." or ".." part.
// A trailing "/" marks a folder.
bool SafeEntryName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos) return false;
    std::string body = name.back() == '/' ? name.substr(0, name.size() - 1) : name;
    if (body.empty()) return false;
    size_t at = 0;
    while (at <= body.size()) {
        size_t end = body.find('/', at);
        if (end == std::string::npos) end = body.size();
        std::string part = body.substr(at, end - at);
        if (part.empty() || part == "." || part == "..") return false;
        at = end + 1;
    }
    return true;
}

// The folders of one unpacking, opened below the target without following links.
class Folders {
public:
    explicit Folders(int root) { fds_[""] = root; }
    ~Folders() {
        for (auto& [path, fd] : fds_) close(fd);
    }
    Folders(const Folders&) = delete;
    Folders& operator=(const Folders&) = delete;

    // The folder of a relative path ("a/b" for "a/b/c"), made when missing; -1 with errno when it cannot be.
    int For(const std::string& folder) {
        auto it = fds_.find(folder);
        if (it != fds_.end()) return it->second;
        size_t at = folder.rfind('/');
        int parent = For(at == std::string::npos ? std::string() : folder.substr(0, at));
        if (parent < 0) return -1;
        std::string leaf = at == std::string::npos ? folder : folder.substr(at + 1);
        if (mkdirat(parent, leaf.c_str(), 0755) == 0) {
            made_.emplace_back(parent, leaf);
        } else if (errno != EEXIST) {
            return -1;
        }
        int fd = openat(parent, leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) fds_[folder] = fd;
        return fd;
    }
    // Removes the folders made here, the deepest first.
    void RemoveMade() {
        for (auto it = made_.rbegin(); it != made_.rend(); ++it)
            unlinkat(it->first, it->second.c_str(), AT_REMOVEDIR);
    }

private:
    std::map<std::string, int> fds_;
    std::vector<std::pair<int, std::string>> made_;
};

struct Written {
    int folder;
    std::string temp, leaf, entry;
};

std::string RandomSuffix() {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[8] = {};
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(std::rand());
    std::string s;
    for (unsigned char b : bytes) s += letters[b % (sizeof letters - 1)];
    return s;
}

// The mode of the file an entry replaces; for a new file the archive's (never writable by others), or 0644.
mode_t ModeFor(zip_t* archive, zip_uint64_t index, int folder, const std::string& leaf) {
    struct stat st {};
    if (fstatat(folder, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
        return st.st_mode & 0777;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX && ((attributes >> 16) & 0777) != 0)
        return (attributes >> 16) & 0755;
    return 0644;
}

// Writes one entry to a new file in its folder and checks its size and CRC (libzip checks the CRC when
// the entry has been read to its end).
bool WriteEntry(zip_t* archive, zip_uint64_t index, const std::string& name, Folders& folders, Written& out,
                std::string& why) {
    size_t slash = name.rfind('/');
    out.leaf = slash == std::string::npos ? name : name.substr(slash + 1);
    out.entry = name;
    out.folder = folders.For(slash == std::string::npos ? std::string() : name.substr(0, slash));
    if (out.folder < 0) {
        why = "cannot make the folder of " + name + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (fstatat(out.folder, out.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
        why = "a folder stands where " + name + " goes";
        return false;
    }
    zip_stat_t info;
    zip_stat_init(&info);
    if (zip_stat_index(archive, index, 0, &info) != 0 || !(info.valid & ZIP_STAT_SIZE)) {
        why = "damaged archive: " + std::string(zip_strerror(archive));
        return false;
    }
    int fd = -1;
    for (int tries = 0; tries < 100 && fd < 0; ++tries) {
        out.temp = "." + out.leaf + "." + RandomSuffix();
        fd = openat(out.folder, out.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        out.temp.clear();
        why = "cannot create a file beside " + name + ": " + std::strerror(errno);
        return false;
    }
    zip_file_t* entry = zip_fopen_index(archive, index, 0);
    bool ok = entry != nullptr;
    if (!ok) why = "cannot read " + name + ": " + zip_strerror(archive);
    zip_uint64_t total = 0;
    char buf[65536];
    while (ok) {
        zip_int64_t n = zip_fread(entry, buf, sizeof buf);
        if (n < 0) {
            why = "damaged entry " + name + ": " + zip_file_strerror(entry);
            ok = false;
        } else if (n == 0) {
            break;
        } else {
            total += static_cast<zip_uint64_t>(n);
            for (zip_int64_t done = 0; ok && done < n;) {
                ssize_t w = write(fd, buf + done, static_cast<size_t>(n - done));
                if (w < 0 && errno == EINTR) continue;
                if (w <= 0) {
                    why = "cannot write " + name + ": " + std::strerror(errno);
                    ok = false;
                } else {
                    done += w;
                }
            }
        }
    }
    if (ok && total != info.size) {
        why = "damaged entry " + name + ": " + std::to_string(total) + " of " + std::to_string(info.size) +
              " bytes";
        ok = false;
    }
    if (entry && zip_fclose(entry) != 0 && ok) {
        why = "damaged entry " + name;
        ok = false;
    }
    if (ok && (fchmod(fd, ModeFor(archive, index, out.folder, out.leaf)) != 0 || fsync(fd) != 0)) {
        why = "cannot write " + name + ": " + std::strerror(errno);
        ok = false;
    }
    if (close(fd) != 0 && ok) {
        why = "cannot write " + name + ": " + std::strerror(errno);
        ok = false;
    }
    return ok;
}

// Every entry is written and checked before the first old file is replaced.
bool Unpack(const std::string& zipFile, const std::string& targetDir, int& count, std::string& why) {
    int error = 0;
    zip_t* archive = zip_open(zipFile.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        why = "damaged archive " + zipFile + ": " + zip_error_strerror(&e);
        zip_error_fini(&e);
        return false;
    }
    std::unique_ptr<zip_t, void (*)(zip_t*)> closing(archive, zip_discard);
    zip_int64_t entries = zip_get_num_entries(archive, 0);
    std::vector<std::pair<zip_uint64_t, std::string>> files, folders;
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char* raw = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        std::string name = Text(raw);
        if (!raw || !SafeEntryName(name)) {
            why = "refused entry name \"" + name + "\" in " + zipFile;
            return false;
        }
        (name.back() == '/' ? folders : files).emplace_back(static_cast<zip_uint64_t>(i), name);
    }
    if (files.empty()) {
        why = "no files in " + zipFile;
        return false;
    }
    std::string target = Slashes(targetDir);
    if (target.empty()) target = ".";
    for (size_t at = target.find('/', 1); at != std::string::npos; at = target.find('/', at + 1))
        mkdir(target.substr(0, at).c_str(), 0755);
    mkdir(target.c_str(), 0755);
    int root = open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
        why = "cannot open the folder " + target + ": " + std::strerror(errno);
        return false;
    }
    Folders dirs(root);
    bool ok = true;
    for (auto& [index, name] : folders)
        if (ok && dirs.For(name.substr(0, name.size() - 1)) < 0) {
            why = "cannot make the folder " + name + ": " + std::strerror(errno);
            ok = false;
        }
    std::vector<Written> written;
    for (auto& [index, name] : files) {
        if (!ok) break;
        Written w;
        ok = WriteEntry(archive, index, name, dirs, w, why);
        if (!w.temp.empty()) written.push_back(w);
    }
    for (Written& w : written) {
        if (ok && renameat(w.folder, w.temp.c_str(), w.folder, w.leaf.c_str()) != 0) {
            why = "cannot replace " + w.entry + ": " + std::strerror(errno);
            ok = false;
        }
        if (ok) {
            ++count;
        } else {
            unlinkat(w.folder, w.temp.c_str(), 0);
        }
    }
    if (!ok && count == 0) dirs.RemoveMade();
    return ok;
}

} // namespace

// 1 when the local file must be replaced: it is missing, or older than the stamp (the server copy's
// local time "YYYYMMDDHHNNSS"). A stamp that cannot be read replaces nothing that is there.
QZ_EXPORT int CompareFileToDown(const char* modify, const char* localFile) {
    try {
        struct stat st {};
        if (stat(LocalFile(localFile).c_str(), &st) != 0) return 1;
        time_t stamp = 0;
        if (!ParseStamp(Text(modify), stamp)) return 0;
        return st.st_mtime < stamp ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

// Fetches remoteFile to localFile. option: seconds to connect, and to wait for data before giving up
// (60 when it is not a number); tag: the User-Agent of HTTP requests; server: a base for a remote name
// that is neither a URL nor an absolute path. code gets libcurl's result (or the HTTP status); info is
// left alone. 1 when localFile now holds the whole archive; else 0 with the reason in msg and localFile
// as it was.
QZ_EXPORT int QzDownLoadFileEx(int mode, const char* server, const char* tag, const char* option,
                               const char* remoteFile, const char* localFile, const char** info, char* msg,
                               int* code, unsigned char flag) {
    try {
        Say(msg, "");
        int result = 0;
        std::string url, why;
        bool overHttp = false;
        const std::string target = Slashes(Text(localFile));
        if (target.empty() || target.back() == '/') {
            why = "no local file name";
        } else if (SourceUrl(Slashes(Text(server)), Text(remoteFile), url, overHttp, why)) {
            long seconds = std::strtol(Text(option).c_str(), nullptr, 10);
            if (seconds <= 0 || seconds > 3600) seconds = 60;
            if (Fetch(url, overHttp, target, seconds, Text(tag), result, why)) {
                if (code) *code = 0;
                return 1;
            }
        }
        if (code) *code = result ? result : -1;
        Say(msg, why);
    } catch (...) {
        Say(msg, "out of memory");
    }
    return 0;
}

// Unpacks zipFile into targetDir (made when missing), replacing files of the same names. Entry names
// that would leave the folder are refused. count gets the number of files written. 1 when every file
// was replaced; else 0 with the reason in msg, and with a damaged or refused archive no file is touched.
QZ_EXPORT int UnZipFilesOrDir(const char* zipFile, const char* targetDir, char* msg, int* count) {
    try {
        Say(msg, "");
        int written = 0;
        std::string why;
        bool ok = Unpack(Slashes(Text(zipFile)), Text(targetDir), written, why);
        if (count) *count = written;
        if (!ok) Say(msg, why);
        return ok ? 1 : 0;
    } catch (...) {
        Say(msg, "out of memory");
        return 0;
    }
}
