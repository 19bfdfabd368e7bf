// qzhost: the reference host. Loads the module, asks it for a controller, gives it the host's
// application object and a notification handler, creates the module's window with the host
// parameters, shows it modally, and prints the notifications and the outcome.
#include "outside/host/CompanyDb.h"
#include "outside/host/ControllerSlots.h"
#include "outside/host/HostServices.h"
#include "platform/core/CodePages.h"
#include "platform/core/StringList.h"
#include "platform/core/Strings.h"
#include "platform/display/Display.h"
#include "platform/display/ScriptParser.h"
#include "platform/os/Library.h"
#include "platform/os/System.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <iterator>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qz;

namespace {

// Written to standard output for --help and to standard error after an unknown argument.
void Usage(FILE* out) {
    std::fprintf(
        out,
        "usage: qzhost [--module PATH] [--params user,company,db,hostwindow,reserved] [--headless]\n"
        "              [--press BUTTON] [--screenshot FILE] [--script FILE] [--action N]\n"
        "  --module PATH      the module to load (default: ../lib/RovanC.so beside this program)\n"
        "  --params LIST      host parameters, comma separated; fewer than five are passed as given\n"
        "  --headless         no windows: modal windows are answered by pressing a button\n"
        "  --press BUTTON     the button pressed on the module's window when headless (default btnCancel)\n"
        "  --screenshot FILE  write a PNG of the module's window once it is shown\n"
        "  --script FILE      run the session script FILE (- for standard input) on the module's window;\n"
        "                     exit status 3 when a line fails or an expectation does not hold\n"
        "  --action N         once the window is shown, send it host command N (0 check, 1 or 2 submit,\n"
        "                     3 design, 4 query) with an empty condition set\n"
        "  --portal           switch the company's portal on; its web service (qzportal) runs beside the\n"
        "                     host, as it does whenever the company database has the portal on\n");
}

// The portal's web service beside the host while the company database switches the portal on: qzportal
// of the host's folder on the port of a loopback address, unless something answers there already.
class THostPortal {
public:
    // Opening the company database creates it with its demo data when it does not exist yet. Here
    // it is opened only for the portal settings and closed again before the module runs. A failure
    // is printed and leaves the host running without a portal.
    THostPortal(const AnsiString& companyDb, const AnsiString& hostDir, bool switchOn) {
        AnsiString url;
        try {
            TCompanyDb db(companyDb);
            if (switchOn) db.SetPortalEnabled(true);
            if (!db.PortalEnabled()) return;
            url = db.PortalUrl();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "qzhost: the portal settings: %s\n", e.what());
            return;
        }
        const AnsiString prefix = "http://127.0.0.1:";
        if (url.compare(0, prefix.size(), prefix) != 0) return;
        int port = StrToIntDef(url.substr(prefix.size(), url.find('/', prefix.size()) - prefix.size()), 0);
        // An unreadable port (0), one out of range, or one where something already answers leaves
        // pid_ at -1, so neither the wait below nor the destructor acts.
        if (port <= 0 || port > 65535 || Answers(port)) return;
        AnsiString program = hostDir + "qzportal", users = hostDir + "../share/qz/portal-users.txt",
                   portText = IntToStr(port);
        // When fork fails, pid_ is -1 and the host goes on without the service.
        pid_ = fork();
        if (pid_ == 0) {
            // Its own messages are not the host's.
            int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0) dup2(quiet, STDOUT_FILENO);
            execl(program.c_str(), program.c_str(), "--port", portText.c_str(), "--users", users.c_str(),
                  static_cast<char*>(nullptr));
            // Reached only when execl fails. _exit leaves the parent's copied stdio buffers and
            // exit handlers alone.
            _exit(127);
        }
        // Ready when it answers.
        for (int i = 0; pid_ > 0 && i < 100 && !Answers(port); ++i) usleep(20000);
    }
    // portalService lives inside main's try block, so this runs after the controller is deleted.
    // It also runs when an exception leaves that block. The child is terminated and then reaped.
    ~THostPortal() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    THostPortal(const THostPortal&) = delete;
    THostPortal& operator=(const THostPortal&) = delete;

private:
    // One connection attempt to the loopback port. It is true only when something accepts.
    static bool Answers(int port) {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool answers = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(s);
        return answers;
    }
    pid_t pid_ = -1;
};

// The host command sent once the window has been shown (--action); -1 for none.
int hostAction = -1;

// The host command payload: the action and an empty condition set of the window.
Variant HostCommand(int action) {
    // Each of the two condition lists is a zero-length array with bounds 0..-1. The payload is
    // [Empty, [action, [true, [list, list]]]].
    Variant conditions = VarArrayOf({VarArrayCreate({0, -1}, varVariant), VarArrayCreate({0, -1}, varVariant)});
    return VarArrayOf({Variant(), VarArrayOf({action, VarArrayOf({true, conditions})})});
}

// Each code is flushed as soon as it is printed, so it stays in order with the lines the module
// prints.
void OnNotify(void*, int code, TDLLBaseController* controller) {
    std::printf("notify 0x%x\n", code);
    std::fflush(stdout);
    if (code == 0x110 && hostAction >= 0) {
        int action = hostAction;
        // hostAction is cleared before the call, so the command is sent once even when
        // ExecuteCommand raises further notifications.
        hostAction = -1;
        int rc = CallSlot<int, const Variant&>(controller, slotExecuteCommand, HostCommand(action));
        std::printf("ExecuteCommand=%d\n", rc);
        std::fflush(stdout);
    }
}

// The host parameter array: strings, the host window as an integer, the reserved value as given.
Variant HostParams(const AnsiString& list) {
    TStringList items;
    AnsiString rest = list;
    // Empty items are kept. The default "ADMIN,DEMO,DEMODB,0," gives five items, the last of them
    // empty. An empty list gives one empty item.
    while (true) {
        size_t comma = rest.find(',');
        items.Add(rest.substr(0, comma));
        if (comma == AnsiString::npos) break;
        rest.erase(0, comma + 1);
    }
    // Item 3 becomes an integer: "0", or a text that is not a number, gives 0. The others are
    // turned from UTF-8 into the company's code page. A list of fewer than four items has no
    // integer element.
    Variant params = VarArrayCreate({0, items.Count() - 1}, varVariant);
    for (int i = 0; i < items.Count(); ++i)
        params[i] = i == 3 ? Variant(StrToIntDef(items[i], 0)) : Variant(Utf8ToAnsi(items[i]));
    return params;
}

// The text of a script file, or of standard input for "-"; false with the reason when unreadable.
bool ReadScript(const AnsiString& file, AnsiString& text, AnsiString& why) {
    // The script is read in binary, so its bytes reach ParseScript unchanged. "-" reads all of
    // standard input.
    std::ostringstream buf;
    if (file == "-") {
        buf << std::cin.rdbuf();
    } else {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            // The reason comes from errno as the failed open left it.
            why = std::strerror(errno);
            return false;
        }
        buf << in.rdbuf();
        if (in.bad()) {
            why = "read error";
            return false;
        }
    }
    text = buf.str();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // The default module, the catalogue and the company database all lie relative to the folder of
    // this program.
    AnsiString hostDir = ExtractFilePath(GetHostFileName());
    AnsiString module = hostDir + "../lib/RovanC.so";
    AnsiString params = "ADMIN,DEMO,DEMODB,0,";
    AnsiString press = "btnCancel";
    AnsiString screenshot;
    AnsiString scriptFile;
    bool headless = false;
    bool portal = false;
    for (int i = 1; i < argc; ++i) {
        AnsiString arg = argv[i];
        // An option that needs a value but comes last falls through to the unknown-argument
        // branch, which exits with status 2.
        bool hasValue = i + 1 < argc;
        if (arg == "--module" && hasValue)
            module = argv[++i];
        else if (arg == "--params" && hasValue)
            params = argv[++i];
        else if (arg == "--press" && hasValue)
            press = argv[++i];
        else if (arg == "--screenshot" && hasValue)
            screenshot = argv[++i];
        else if (arg == "--script" && hasValue)
            scriptFile = argv[++i];
        else if (arg == "--action" && hasValue) {
            // The default of -1 makes a non-number fail the same test as a negative number. Either
            // one stops with status 2.
            hostAction = StrToIntDef(argv[++i], -1);
            if (hostAction < 0) {
                std::fprintf(stderr, "qzhost: --action takes a number from 0, not '%s'\n", argv[i]);
                return 2;
            }
        } else if (arg == "--headless")
            headless = true;
        else if (arg == "--portal")
            portal = true;
        else if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        } else {
            std::fprintf(stderr, "qzhost: unknown argument '%s'\n", arg.c_str());
            Usage(stderr);
            return 2;
        }
    }
    // The display of the module's windows: headless when asked or when there is no display.
    if (headless || (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")))
        setenv("QZ_DISPLAY", "headless", 1);
    // The host's own windows (lookups, dates), before the settings of the module's window: nobody
    // answers them headless, and the module's script and screenshot are not theirs.
    InstallDisplay();
    // These are set after InstallDisplay, so they govern the module's windows and not the host's
    // own windows.
    setenv("QZ_HEADLESS_PRESS", press.c_str(), 1);
    setenv("QZ_LOG_DIALOGS", "1", 1);
    // The script is parsed before the module is loaded, so a syntax error exits with status 3
    // without running anything.
    if (!scriptFile.empty()) {
        AnsiString text, why;
        if (!ReadScript(scriptFile, text, why)) {
            std::fprintf(stderr, "qzhost: cannot read the script %s: %s\n", scriptFile.c_str(), why.c_str());
            return 2;
        }
        try {
            ParseScript(text);
        } catch (const EScriptError& e) {
            std::printf("script line %d: %s\n", e.Line, AnsiToUtf8(e.what()).c_str());
            return 3;
        }
        setenv("QZ_SCRIPT_TEXT", text.c_str(), 1);
        // The status is cleared so that a value inherited from the environment is not read as this
        // run's outcome at the end.
        unsetenv("QZ_SCRIPT_STATUS");
    }
    if (!screenshot.empty()) setenv("QZ_SCREENSHOT", screenshot.c_str(), 1);

    HMODULE lib = LoadLibrary(module);
    if (!lib) {
        std::fprintf(stderr, "qzhost: cannot load %s: %s\n", module.c_str(), LastLibraryError().c_str());
        return 1;
    }
    using GetControllerFn = TDLLBaseController* (*)();
    auto getController = reinterpret_cast<GetControllerFn>(GetProcAddress(lib, "GetController"));
    if (!getController) {
        std::fprintf(stderr, "qzhost: %s exports no GetController\n", module.c_str());
        return 1;
    }

    int rc = 0;
    try {
        // The host object and the notification handler are given to the controller before
        // CreateForm, because the module may use them while it builds its window. The portal is
        // already running by then.
        TDLLBaseController* controller = getController();
        THostOptions options;
        options.catalogueFile = hostDir + "../share/qz/catalogue.ini";
        options.companyDb = CompanyDbLocation(hostDir + "../share/qz/");
        THostPortal portalService(options.companyDb, hostDir, portal);
        controller->HostObject = CreateHostApplication(options);
        controller->OnNotify = TNotifyHostEvent{&OnNotify, nullptr};

        int created = CallSlot<int, const Variant&>(controller, slotCreateForm, HostParams(params));
        // A non-zero result is only printed. The window is still shown when the form was not
        // freed.
        if (created != 0) std::printf("CreateForm=%d\n", created);
        Variant modalResult;
        // IsFormFreed is asked before ShowModal and again before FreeForm, so a form the module
        // has already freed is neither shown nor freed again.
        if (!CallSlot<bool>(controller, slotIsFormFreed))
            CallSlot<void, Variant&>(controller, slotShowModal, modalResult);
        if (!CallSlot<bool>(controller, slotIsFormFreed)) CallSlot<void>(controller, slotFreeForm);
        std::printf("ResultCode=%d\n", controller->ResultCode);
        std::printf("ResultValue=%s\n", AnsiToUtf8(VarToStr(controller->ResultValue)).c_str());
        // The host's reference to the application object is dropped before the controller is
        // deleted.
        controller->HostObject.Clear();
        delete controller;
        if (!scriptFile.empty()) {
            // A missing status means the window never ran the script. Any status other than "ok"
            // means a line failed or an expectation did not hold, and either case gives exit
            // status 3.
            const char* status = std::getenv("QZ_SCRIPT_STATUS");
            if (!status) std::printf("script: the module's window was not shown; nothing was run\n");
            if (!status || std::strcmp(status, "ok") != 0) rc = 3;
        }
    } catch (const std::exception& e) {
        // Messages are in the company's code page and are turned into UTF-8 for the terminal. This
        // includes the database's EOleError raised from THostPortal's callers or the host
        // services.
        std::fprintf(stderr, "qzhost: %s\n", AnsiToUtf8(e.what()).c_str());
        rc = 1;
    }
    return rc;
}
