// Zeroed blocks: which come from the large-memory source, that each goes back where it came
// from, and that pixel stores and surfaces start black.
#include "toolkit/core/large_memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <new>
#include <ostream>

#include "case_name.h"
#include "toolkit/core/pixel_buffer.h"

namespace {

using toolkit::kLargeBlockBytes;
using toolkit::LargeMemory;
using toolkit::PixelStore;
using toolkit::ZeroedBlock;

// A source that hands out zeroed heap blocks and keeps count of what is out.
struct CountingSource {
    // out maps each live block to its size so that release can check the pair; made counts
    // allocations; empty_handed makes allocate return null, as a source with nothing left would.
    static inline std::map<void*, std::size_t> out;
    static inline int made = 0;
    static inline bool empty_handed = false;

    static void* allocate(std::size_t bytes) {
        if (empty_handed) return nullptr;
        void* block = std::calloc(bytes, 1);
        out[block] = bytes;
        ++made;
        return block;
    }
    // ASSERT_NE returns from release on failure, so a block the source did not make is neither
    // erased nor freed.
    static void release(void* block, std::size_t bytes) {
        const auto it = out.find(block);
        ASSERT_NE(it, out.end()) << "released a block the source did not make";
        EXPECT_EQ(it->second, bytes) << "released with another size than it was made";
        out.erase(it);
        std::free(block);
    }
};

class LargeMemorySource : public ::testing::Test {
  protected:
    // Inline statics persist across tests, so they are reset here; the source is installed before
    // the body so every large block made in the body comes from it.
    void SetUp() override {
        CountingSource::out.clear();
        CountingSource::made = 0;
        CountingSource::empty_handed = false;
        toolkit::use_large_memory({CountingSource::allocate, CountingSource::release});
    }
    // The body's blocks are destroyed before TearDown, so anything still in out was never given
    // back.
    void TearDown() override {
        toolkit::use_large_memory({});
        EXPECT_TRUE(CountingSource::out.empty()) << "a block was not given back";
    }
};

bool all_zero(const void* data, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < bytes; ++i)
        if (p[i] != 0) return false;
    return true;
}

struct SizeCase {
    const char* what;
    std::size_t bytes;
    bool from_source;
};

// Lets gtest print a case by its description instead of its raw bytes.
void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.what;
}

class BlockSize : public LargeMemorySource, public ::testing::WithParamInterface<SizeCase> {};

// A block comes from the source exactly when its size is at least kLargeBlockBytes; zero bytes
// gives a null block and no allocation.
TEST_P(BlockSize, ComesFromTheSourceOnlyWhenLargeIsZeroedAndGoesBack) {
    const SizeCase& c = GetParam();
    {
        ZeroedBlock block(c.bytes);
        EXPECT_EQ(block.size(), c.bytes);
        EXPECT_EQ(CountingSource::made, c.from_source ? 1 : 0);
        if (c.bytes == 0) {
            EXPECT_EQ(block.data(), nullptr);
        } else {
            ASSERT_NE(block.data(), nullptr);
            EXPECT_TRUE(all_zero(block.data(), c.bytes));
            // Writing the last byte shows the block really spans the requested size.
            static_cast<unsigned char*>(block.data())[c.bytes - 1] = 1;  // writable to the end
        }
        EXPECT_EQ(CountingSource::out.size(), c.from_source ? 1u : 0u);
    }
    EXPECT_TRUE(CountingSource::out.empty());
}

// The cases straddle the threshold at kLargeBlockBytes - 1 and kLargeBlockBytes; the back buffer
// is 641 * 499 * 4 = 1,279,436 bytes and three megabytes is 3,145,728 bytes.
INSTANTIATE_TEST_SUITE_P(
    Sizes, BlockSize,
    ::testing::Values(SizeCase{"nothing", 0, false}, SizeCase{"one byte", 1, false},
                      SizeCase{"a byte short of large", kLargeBlockBytes - 1, false},
                      SizeCase{"just large", kLargeBlockBytes, true},
                      SizeCase{"a back buffer", 641u * 499u * 4u, true},
                      SizeCase{"three megabytes", 3u << 20, true}),
    [](const auto& test) { return cases::name_from(test.param.what); });

// A block remembers the source that made it: after switching to the heap, releasing from_counting
// still goes through the counting source, whose release checks it.
TEST_F(LargeMemorySource, ABlockGoesBackToTheSourceThatMadeItAfterTheSourceChanges) {
    ZeroedBlock from_counting(kLargeBlockBytes);
    toolkit::use_large_memory({});  // the heap from here on
    ZeroedBlock from_heap(kLargeBlockBytes);
    EXPECT_EQ(CountingSource::made, 1);
    from_counting = ZeroedBlock();  // released to the counting source, which checks it
    EXPECT_TRUE(CountingSource::out.empty());
}

// When the source returns null, the block falls back to a zeroed heap block that counting never
// sees.
TEST_F(LargeMemorySource, ASourceWithNothingToGiveLeavesItToTheHeap) {
    CountingSource::empty_handed = true;
    ZeroedBlock block(2 * kLargeBlockBytes);
    ASSERT_NE(block.data(), nullptr);
    EXPECT_TRUE(all_zero(block.data(), block.size()));
    EXPECT_TRUE(CountingSource::out.empty());
}  // the heap block must not be released to the source (its release would fail the test)

// A copy allocates a second block and copies the bytes; a move hands over the pointer and leaves
// the source block empty with size 0; move-assigning into copy releases copy's own block, leaving
// one out.
TEST_F(LargeMemorySource, CopiesAreBlocksOfTheirOwnAndMovesHandOverTheOne) {
    ZeroedBlock a(kLargeBlockBytes);
    static_cast<unsigned char*>(a.data())[5] = 42;
    ZeroedBlock copy(a);
    EXPECT_EQ(CountingSource::out.size(), 2u);
    EXPECT_NE(copy.data(), a.data());
    EXPECT_EQ(static_cast<unsigned char*>(copy.data())[5], 42);

    void* const held = a.data();
    ZeroedBlock moved(std::move(a));
    EXPECT_EQ(moved.data(), held);
    EXPECT_EQ(a.data(), nullptr);  // NOLINT: the moved-from block is empty
    EXPECT_EQ(a.size(), 0u);
    copy = std::move(moved);  // the copy's own block goes back now
    EXPECT_EQ(CountingSource::out.size(), 1u);
    const ZeroedBlock& same = copy;
    copy = same;  // assigning a block to itself keeps it
    EXPECT_EQ(copy.data(), held);
}

// A null allocate function means the heap even though a release function is set.
TEST_F(LargeMemorySource, AnUnsetSourceMeansTheHeap) {
    toolkit::use_large_memory({nullptr, CountingSource::release});
    ZeroedBlock block(kLargeBlockBytes);
    EXPECT_EQ(CountingSource::made, 0);
    EXPECT_NE(block.data(), nullptr);
}

// 600 * 600 pixels is large enough to take a source block, while reset(3) releases it and leaves
// three black pixels.
TEST_F(LargeMemorySource, PixelStoresStartBlackAndResetToBlack) {
    PixelStore store(600 * 600);
    EXPECT_EQ(store.size(), 600u * 600u);
    EXPECT_EQ(CountingSource::made, 1);
    for (toolkit::Pixel p : store) ASSERT_EQ(p, 0u);
    store[7] = 0x00FFFFFF;
    store.reset(3);
    EXPECT_EQ(store.size(), 3u);
    for (toolkit::Pixel p : store) EXPECT_EQ(p, 0u);
    EXPECT_TRUE(CountingSource::out.empty()) << "the large store went back at the reset";
    EXPECT_TRUE(PixelStore().empty());
}

// A count this large cannot be backed, so the store throws bad_alloc before it asks the source for
// anything.
TEST_F(LargeMemorySource, APixelCountBeyondMemoryThrowsWithoutAllocating) {
    EXPECT_THROW(PixelStore(std::numeric_limits<std::size_t>::max() / 2), std::bad_alloc);
    EXPECT_EQ(CountingSource::made, 0);
}

// The 641 by 499 surface takes one source block, while the 10 by 10 surface stays under the
// threshold and adds none.
TEST_F(LargeMemorySource, ASurfaceOfItsOwnTakesALargeBlockAndStartsBlack) {
    toolkit::PixelBuffer buffer(641, 499);
    EXPECT_EQ(CountingSource::made, 1);
    EXPECT_EQ(buffer.at(0, 0), 0u);
    EXPECT_EQ(buffer.at(640, 498), 0u);
    toolkit::PixelBuffer small(10, 10);
    EXPECT_EQ(CountingSource::made, 1);
}

}  // namespace
