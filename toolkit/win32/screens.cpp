/*
 * Finds the primary monitor's rectangle and the rectangle spanning all monitors in one monitor
 * enumeration, falling back to system metrics when that fails or finds no monitor at the origin.
 */
#include "toolkit/win32/screens.h"

#include <windows.h>

#include <algorithm>

namespace toolkit::win32 {
namespace {

// Shared across callbacks: any marks that desktop already holds a rectangle, and primary marks
// that the first monitor at the origin is recorded.
struct Found {
    Screens screens;
    bool any = false;
    bool primary = false;
};

BOOL CALLBACK add_monitor(HMONITOR, HDC, LPRECT area, LPARAM data) {
    auto& found = *reinterpret_cast<Found*>(data);
    const Rect r{area->left, area->top, area->right, area->bottom};
    Rect& desktop = found.screens.desktop;
    // For example, monitors (0,0,1920,1080) and (-1280,0,0,1024) widen the desktop to
    // (-1280,0,1920,1080).
    desktop = found.any ? Rect{std::min(desktop.left, r.left), std::min(desktop.top, r.top),
                               std::max(desktop.right, r.right), std::max(desktop.bottom, r.bottom)}
                        : r;
    found.any = true;
    // The primary monitor is the one at the origin.
    if (r.left == 0 && r.top == 0 && !found.primary) {
        found.screens.primary = r;
        found.primary = true;
    }
    // TRUE keeps the enumeration going to every monitor.
    return TRUE;
}

}  // namespace

Screens current_screens() {
    Found found;
    // One enumeration gives every monitor's area; the metrics give the same one by one.
    if (EnumDisplayMonitors(nullptr, nullptr, &add_monitor, reinterpret_cast<LPARAM>(&found)) &&
        found.any && found.primary)
        return found.screens;
    // Fallback: the primary screen size at the origin, and the virtual screen's origin and size.
    return {{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)},
            Rect::from_size(
                GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN))};
}

}  // namespace toolkit::win32
