#pragma once
// Whether the outside parts may open windows on the user's desktop: not when the session runs
// headless (QZ_DISPLAY=headless) or there is no display.
namespace qz {

bool DesktopAvailable();

} // namespace qz
