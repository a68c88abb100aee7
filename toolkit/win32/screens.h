// Where the screens are, asked of the system once: each question about the display costs a
// round to the window system, and under Wine a slow one.
#pragma once

#include "toolkit/core/geometry.h"

namespace toolkit::win32 {

struct Screens {
    Rect primary;  // the primary monitor, whose top left is the desktop's origin
    Rect desktop;  // every monitor together (the virtual screen)
};

Screens current_screens();

}  // namespace toolkit::win32
