// Large blocks in the kernel's large pages where it has them.
#pragma once

#include "toolkit/core/large_memory.h"

namespace toolkit::x11 {

// The size of one large page on x86-64.
inline constexpr std::size_t kLargePageBytes = std::size_t{2} << 20;

// Blocks rounded up to whole large pages, aligned to one, and marked for the kernel to back
// with large pages (transparent huge pages). Where the kernel does not, they are ordinary
// pages that are touched only when used.
LargeMemory large_page_memory();

}  // namespace toolkit::x11
