/*
 * Hands out zeroed memory: blocks of kLargeBlockBytes or more come from a replaceable large-memory
 * source, and the rest, or any the source refuses, come from calloc. Each ZeroedBlock keeps the
 * release function that matches where its block came from, so switching sources leaves existing
 * blocks unaffected.
 */
#include "large_memory.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace toolkit {

namespace {

void* heap_allocate(std::size_t bytes) {
    // calloc takes large blocks fresh from the system, already zero, without touching them.
    return std::calloc(bytes, 1);
}

void heap_release(void* block, std::size_t) {
    std::free(block);
}

LargeMemory& source() {
    static LargeMemory current{heap_allocate, heap_release};
    return current;
}

}  // namespace

// A source missing either function is refused and the heap pair is put back, so the functions that
// later calls use are never null.
void use_large_memory(const LargeMemory& s) {
    if (s.allocate && s.release)
        source() = s;
    else
        source() = {heap_allocate, heap_release};
}

const LargeMemory& large_memory() {
    return source();
}

ZeroedBlock::ZeroedBlock(std::size_t bytes) {
    // A zero-byte block holds no memory and never throws.
    if (bytes == 0) return;
    if (bytes >= kLargeBlockBytes) {
        const LargeMemory& large = source();
        data_ = large.allocate(bytes);
        // Keeping the release with the block sends it back to this source even after
        // use_large_memory switches to another.
        release_ = large.release;
    }
    if (!data_) {
        // No large block to be had: the heap may still have one.
        data_ = heap_allocate(bytes);
        release_ = heap_release;
    }
    if (!data_) throw std::bad_alloc();
    size_ = bytes;
}

ZeroedBlock::~ZeroedBlock() {
    if (data_) release_(data_, size_);
}

ZeroedBlock::ZeroedBlock(const ZeroedBlock& other) : ZeroedBlock(other.size_) {
    if (size_) std::memcpy(data_, other.data_, size_);
}

ZeroedBlock& ZeroedBlock::operator=(const ZeroedBlock& other) {
    if (this != &other) *this = ZeroedBlock(other);
    return *this;
}

ZeroedBlock::ZeroedBlock(ZeroedBlock&& other) noexcept
    : data_(other.data_), size_(other.size_), release_(other.release_) {
    other.data_ = nullptr;
    other.size_ = 0;
    other.release_ = nullptr;
}

ZeroedBlock& ZeroedBlock::operator=(ZeroedBlock&& other) noexcept {
    if (this != &other) {
        if (data_) release_(data_, size_);
        data_ = other.data_;
        size_ = other.size_;
        release_ = other.release_;
        other.data_ = nullptr;
        other.size_ = 0;
        other.release_ = nullptr;
    }
    return *this;
}

// The division guards count * sizeof(Pixel) against overflow: a count too large throws
// std::bad_alloc before anything is allocated.
PixelStore::PixelStore(std::size_t count)
    : block_(count <= std::numeric_limits<std::size_t>::max() / sizeof(Pixel)
                 ? count * sizeof(Pixel)
                 : throw std::bad_alloc()),
      count_(count) {}

}  // namespace toolkit
