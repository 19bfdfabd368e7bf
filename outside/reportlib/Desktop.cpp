/*
 * Reads only environment variables: QZ_DISPLAY=headless wins over any display, and an empty
 * DISPLAY or WAYLAND_DISPLAY counts as absent.
 */
#include "outside/reportlib/Desktop.h"

#include <cstdlib>
#include <cstring>

namespace qz {

bool DesktopAvailable() {
    const char* display = std::getenv("QZ_DISPLAY");
    if (display && std::strcmp(display, "headless") == 0) return false;
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

} // namespace qz
