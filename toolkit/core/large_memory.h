// Zeroed blocks of memory, and where the large ones come from.
//
// The back buffer and the decoded picture are the program's only big blocks, a megabyte or
// more each. Touched page by page, their first use is a fault per 4 KiB page, which on a
// virtual machine is most of the time from start to first frame. A backend can hand out
// large blocks its own way (in large pages, say) by setting the large-memory source.
#pragma once

#include <cstddef>

#include "geometry.h"

namespace toolkit {

// A block counts as large from here on.
inline constexpr std::size_t kLargeBlockBytes = std::size_t{1} << 20;

struct LargeMemory {
    // `bytes` of zeroed memory, or null when there are none; the block stays untouched
    // until its owner writes to it.
    void* (*allocate)(std::size_t bytes) = nullptr;
    void (*release)(void* block, std::size_t bytes) = nullptr;
};

// Large blocks made from now on come from `source`; those made before still go back where
// they came from. Without a call, they come from the C heap.
void use_large_memory(const LargeMemory& source);
const LargeMemory& large_memory();

// A fixed number of zeroed bytes: from the large-memory source when large, from the C heap
// otherwise. Throws std::bad_alloc when there is no memory.
class ZeroedBlock {
  public:
    ZeroedBlock() = default;
    explicit ZeroedBlock(std::size_t bytes);
    ~ZeroedBlock();
    ZeroedBlock(const ZeroedBlock& other);
    ZeroedBlock& operator=(const ZeroedBlock& other);
    ZeroedBlock(ZeroedBlock&& other) noexcept;
    ZeroedBlock& operator=(ZeroedBlock&& other) noexcept;

    void* data() const { return data_; }
    std::size_t size() const { return size_; }

  private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
    void (*release_)(void*, std::size_t) = nullptr;
};

// A picture's or a surface's pixels: `count` of them, all zero (black) at first.
class PixelStore {
  public:
    PixelStore() = default;
    explicit PixelStore(std::size_t count);

    // Drops the pixels and holds `count` zero pixels instead.
    void reset(std::size_t count) { *this = PixelStore(count); }

    Pixel* data() { return static_cast<Pixel*>(block_.data()); }
    const Pixel* data() const { return static_cast<const Pixel*>(block_.data()); }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    Pixel& operator[](std::size_t i) { return data()[i]; }
    const Pixel& operator[](std::size_t i) const { return data()[i]; }
    Pixel* begin() { return data(); }
    Pixel* end() { return data() + count_; }
    const Pixel* begin() const { return data(); }
    const Pixel* end() const { return data() + count_; }

  private:
    ZeroedBlock block_;
    std::size_t count_ = 0;
};

}  // namespace toolkit
