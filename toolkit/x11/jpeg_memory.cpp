// libjpeg's large blocks, through the library's own memory back end wrapped at link time
// (--wrap, see services.cmake).
//
// A progressive picture is decoded in full into coefficient arrays before any row comes
// out: for the 640 x 480 title picture, three arrays of 600 KiB. libjpeg says how much all
// its arrays need together before it makes them (jpeg_mem_available); when that is a large
// block, one block from the large-memory source holds them all, so the decode does not
// fault in 450 fresh pages one by one. Everything else comes from the library's back end,
// which is malloc.
//
// Everything is in memory, as the library's back end has it. Its JPEGMEM environment limit
// is not honoured, so the environment cannot make the picture fail; the decoder bounds a
// picture's size itself.
#include <cstdint>
#include <new>

#include "toolkit/core/large_memory.h"

// jpeglib.h uses FILE and size_t without including them.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

namespace {

// Room for libjpeg's headers and alignment around each array.
constexpr std::size_t kArenaSlack = 64 * 1024;
constexpr std::size_t kArenaAlignment = 64;

// The one block that serves the large requests of one decompressor at a time.
struct Arena {
    j_common_ptr owner = nullptr;
    toolkit::ZeroedBlock block;
    std::size_t used = 0;

    bool holds(const void* p) const {
        const auto* base = static_cast<const unsigned char*>(block.data());
        const auto* q = static_cast<const unsigned char*>(p);
        return base && q >= base && q < base + block.size();
    }
};

thread_local Arena arena;

}  // namespace

extern "C" {

void* __real_jpeg_get_large(j_common_ptr cinfo, std::size_t bytes);
void __real_jpeg_free_large(j_common_ptr cinfo, void* object, std::size_t bytes);
void __real_jpeg_mem_term(j_common_ptr cinfo);

void* __wrap_jpeg_get_large(j_common_ptr cinfo, std::size_t bytes) {
    if (arena.owner == cinfo && arena.block.size() - arena.used >= bytes) {
        void* piece = static_cast<unsigned char*>(arena.block.data()) + arena.used;
        arena.used += (bytes + kArenaAlignment - 1) / kArenaAlignment * kArenaAlignment;
        if (arena.used > arena.block.size()) arena.used = arena.block.size();
        return piece;
    }
    return __real_jpeg_get_large(cinfo, bytes);
}

void __wrap_jpeg_free_large(j_common_ptr cinfo, void* object, std::size_t bytes) {
    // Pieces of the arena go when the arena does.
    if (!arena.holds(object)) __real_jpeg_free_large(cinfo, object, bytes);
}

std::size_t __wrap_jpeg_mem_available(j_common_ptr cinfo, std::size_t, std::size_t max_bytes_needed,
                                      std::size_t) {
    if (!arena.owner && max_bytes_needed >= toolkit::kLargeBlockBytes &&
        max_bytes_needed <= SIZE_MAX - kArenaSlack) {
        try {
            arena.block = toolkit::ZeroedBlock(max_bytes_needed + kArenaSlack);
            arena.owner = cinfo;
            arena.used = 0;
        } catch (const std::bad_alloc&) {
            // The arrays then come from the heap one by one, or libjpeg reports no memory.
        }
    }
    return max_bytes_needed;
}

void __wrap_jpeg_mem_term(j_common_ptr cinfo) {
    if (arena.owner == cinfo) arena = Arena{};
    __real_jpeg_mem_term(cinfo);
}

}  // extern "C"
