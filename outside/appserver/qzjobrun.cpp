// qzjobrun: runs one job for the server in a process of its own: loads the program's server-side
// module library, hands its controller the parameter array and writes the controller's message.
//   qzjobrun LIBRARY PARAMS-FILE RESULT-FILE [PARENT-PID]
// Exit status 0 when the run succeeded, 1 when it raised (the reason in RESULT-FILE), 2 on bad use.
#include "framework/SvrController.h"
#include "platform/core/CodePages.h"
#include "platform/core/Strings.h"
#include "platform/data/Wire.h"
#include "platform/os/Library.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <unistd.h>

using namespace qz;

namespace {

void WriteResult(const char* file, const AnsiString& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: qzjobrun LIBRARY PARAMS-FILE RESULT-FILE [PARENT-PID]\n");
        return 2;
    }
    // A worker does not outlive the server that started it.
    if (argc == 5) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (std::to_string(getppid()) != argv[4]) return 2;
    }
    const char* result = argv[3];
    try {
        std::ifstream in(argv[2], std::ios::binary);
        std::stringstream data;
        data << in.rdbuf();
        if (!in) throw std::runtime_error(std::string("cannot read ") + argv[2]);
        const std::string encoded = data.str();
        WireReader reader(encoded);
        Variant params = reader.Var();
        HMODULE library = LoadLibrary(argv[1]);
        if (!library) throw std::runtime_error("cannot load " + std::string(argv[1]) + ": " + LastLibraryError());
        auto get = reinterpret_cast<TGetSvrController>(GetProcAddress(library, GetSvrControllerName));
        if (!get) throw std::runtime_error(std::string(argv[1]) + " has no " + GetSvrControllerName);
        TSvrController* controller = get();
        if (!controller) throw std::runtime_error("the library gave no controller");
        AnsiString failure;
        try {
            controller->Run(params);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        AnsiString message;
        try {
            message = WideToAnsi(controller->Finish());
        } catch (const std::exception& e) {
            message = e.what();
        }
        delete controller;
        if (!failure.empty()) {
            WriteResult(result, message.empty() || message == failure ? failure : failure + "; " + message);
            return 1;
        }
        WriteResult(result, message);
        return 0;
    } catch (const std::exception& e) {
        WriteResult(result, e.what());
        return 1;
    }
}
