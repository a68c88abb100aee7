#include "toolkit/x11/large_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace toolkit::x11 {

namespace {

std::size_t rounded(std::size_t bytes) {
    return (bytes + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
}

void* allocate(std::size_t bytes) {
    if (bytes == 0 || bytes > SIZE_MAX / 2) return nullptr;
    const std::size_t size = rounded(bytes);
    // Map a large page more than needed, then unmap the ends so the block starts on a large
    // page's boundary: only whole aligned large pages can back it.
    const std::size_t mapped = size + kLargePageBytes;
    void* start = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) return nullptr;
    const auto first = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t aligned =
        (first + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
    if (aligned > first) munmap(start, aligned - first);
    const std::uintptr_t end = first + mapped;
    if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
    void* block = reinterpret_cast<void*>(aligned);
    // The first touch of each 2 MiB then costs one fault instead of 512. The block's unused
    // tail is never touched; a large page that holds some of it is resident in full, which
    // is the price. A kernel without large pages refuses the advice and keeps small ones.
    madvise(block, size, MADV_HUGEPAGE);
    return block;
}

void release(void* block, std::size_t bytes) {
    if (block) munmap(block, rounded(bytes));
}

}  // namespace

LargeMemory large_page_memory() {
    return {allocate, release};
}

}  // namespace toolkit::x11
