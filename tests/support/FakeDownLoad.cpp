// The update library for tests of its caller: records every call with its arguments and answers as told.
#include "FakeDownLoad.h"

#include <cstring>

#define QZ_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

FakeDownLoad state;

std::string Text(const char* s) {
    return s ? s : "(null)";
}

bool Fails(int& failures) {
    if (failures == 0) return false;
    if (failures > 0) --failures;
    return true;
}

} // namespace

QZ_EXPORT FakeDownLoad* FakeDownLoadState() {
    return &state;
}

QZ_EXPORT int CompareFileToDown(const char* modify, const char* localFile) {
    state.calls.push_back("CompareFileToDown(" + Text(modify) + "|" + Text(localFile) + ")");
    return state.compare;
}

QZ_EXPORT int QzDownLoadFileEx(int mode, const char* server, const char* tag, const char* option,
                               const char* remoteFile, const char* localFile, const char** info, char* msg,
                               int* code, unsigned char flag) {
    state.calls.push_back("QzDownLoadFileEx(" + std::to_string(mode) + "|" + Text(server) + "|" + Text(tag) +
                          "|" + Text(option) + "|" + Text(remoteFile) + "|" + Text(localFile) + "|" +
                          (info && *info && !**info ? "\"\"" : "?") + "|" + std::to_string(flag) + ")");
    if (!Fails(state.downloadFailures)) return 0x100 | 1;
    // A false answer whose upper bytes are set: only the low byte counts.
    std::strcpy(msg, "no route to the server");
    *code = 7;
    return 0x100;
}

QZ_EXPORT int UnZipFilesOrDir(const char* zipFile, const char* targetDir, char* msg, int* count) {
    state.calls.push_back("UnZipFilesOrDir(" + Text(zipFile) + "|" + Text(targetDir) + ")");
    if (!Fails(state.unzipFailures)) return 1;
    std::memset(msg, 'x', 256); // a full buffer without its zero byte
    *count = 0;
    return 0;
}
