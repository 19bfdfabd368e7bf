// QzBrowser.so: the browser behind "InternetExplorer.Application". It keeps the window's place, size
// and bars as they are set, and Navigate opens the address in a browser window of that size without
// menu, address and tool bars (Chromium's application window when it is installed, the desktop's
// browser otherwise), started without a shell when there is a desktop; it prints the address it opens.
#include "outside/reportlib/Desktop.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Strings.h"
#include "platform/os/System.h"
#include "platform/variant/Dispatch.h"
#include "platform/variant/Export.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sys/wait.h>
#include <thread>

namespace qz {

namespace {

constexpr const char* kProgId = "InternetExplorer.Application";

AnsiString Chromium() {
    for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
        if (FileExists(path)) return path;
    return "";
}

class TBrowser : public TAutoObject {
public:
    TBrowser() {
        for (const char* name : {"Visible", "left", "top", "height", "width", "menubar", "addressbar", "toolbar"})
            RegisterProperty(
                name, [this, name] { return settings_[UpperCase(name)]; },
                [this, name](const Variant& v) { settings_[UpperCase(name)] = v; });
        RegisterMethod("Navigate", [this](DispArgs& a) {
            Navigate(VarToStr(a[0]));
            return Variant();
        });
    }

private:
    int Setting(const char* name, int fallback) {
        Variant v = settings_[UpperCase(name)];
        return VarIsEmpty(v) ? fallback : v.AsInteger();
    }

    void Navigate(const AnsiString& address) {
        AnsiString scheme = LowerCase(address.substr(0, address.find(':')));
        if (scheme != "http" && scheme != "https")
            throw EOleError("The browser opens web addresses only: " + address);
        int left = Setting("left", 0), top = Setting("top", 0);
        int width = Setting("width", 1024), height = Setting("height", 720);
        std::printf("browser: %s (%dx%d at %d,%d)\n", address.c_str(), width, height, left, top);
        std::fflush(stdout);
        if (!DesktopAvailable()) return;
        AnsiString chromium = Chromium();
        int pid = chromium.empty()
                      ? StartProcess("xdg-open", {address})
                      : StartProcess(chromium, {"--app=" + address, "--window-size=" + IntToStr(width) + "," +
                                                                        IntToStr(height),
                                                "--window-position=" + IntToStr(left) + "," + IntToStr(top)});
        if (pid <= 0) throw EOleError("The browser cannot be started");
        std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    }

    std::map<AnsiString, Variant> settings_;
};

} // namespace

} // namespace qz

QZ_EXPORT qz::IDispatchObject* QzCreateObject(const char* progId) {
    if (!qz::SameText(progId, qz::kProgId)) return nullptr;
    qz::IDispatchObject* object = new qz::TBrowser();
    object->AddRef();
    return object;
}
