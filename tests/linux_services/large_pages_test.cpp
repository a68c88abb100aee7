// Large blocks in large pages: aligned to one, zeroed, whole, and marked for the kernel.
#include "toolkit/x11/large_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>

namespace {

using toolkit::x11::kLargePageBytes;
using toolkit::x11::large_page_memory;

// What the kernel says of the mapping that holds `address`: the lines of its smaps entry.
std::string smaps_entry(const void* address) {
    // A mapping's entry starts at its address-range line and runs until the next mapping's range
    // line. The result is empty when no mapping holds the address.
    std::ifstream in("/proc/self/smaps");
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::string line, entry;
    bool inside = false;
    while (std::getline(in, line)) {
        unsigned long long from = 0, to = 0;
        // Two hex values and a dash are needed. Field lines such as "AnonHugePages:" can parse one
        // hex digit but never two values.
        if (std::sscanf(line.c_str(), "%llx-%llx ", &from, &to) == 2) {  // a mapping's first line
            if (inside) break;
            inside = at >= from && at < to;
        }
        if (inside) entry += line + "\n";
    }
    return entry;
}

// "[madvise]" or "[always]" when the kernel backs advised memory with large pages.
bool kernel_offers_large_pages() {
    // The active mode is the one shown in brackets.
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(in, modes);
    return modes.find("[always]") != std::string::npos ||
           modes.find("[madvise]") != std::string::npos;
}

struct SizeCase {
    const char* what;
    std::size_t bytes;
};

class LargePageBlock : public ::testing::TestWithParam<SizeCase> {};

TEST_P(LargePageBlock, IsAlignedZeroedWritableAndMarked) {
    const std::size_t bytes = GetParam().bytes;
    const toolkit::LargeMemory memory = large_page_memory();
    auto* block = static_cast<unsigned char*>(memory.allocate(bytes));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kLargePageBytes, 0u);
    // Whole large pages: the rounded-up end is part of the block too.
    const std::size_t whole = (bytes + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
    // The set drops repeated offsets, as for a one-byte block, where 0, bytes / 2 and bytes - 1
    // are all 0. Every offset must read zero before it is written.
    for (std::size_t at : std::set<std::size_t>{0, bytes / 2, bytes - 1, whole - 1}) {
        EXPECT_EQ(block[at], 0) << "at " << at;
        block[at] = 0xA5;
    }
    const std::string entry = smaps_entry(block);
    EXPECT_NE(entry.find("Size:"), std::string::npos) << "no mapping holds the block";
    if (kernel_offers_large_pages()) {
        const std::size_t field = entry.find("THPeligible:");
        ASSERT_NE(field, std::string::npos) << entry;
        // The value follows the 12-character field name "THPeligible:". It is checked only when
        // the kernel offers large pages.
        EXPECT_EQ(std::stoi(entry.substr(field + 12)), 1) << entry;
    }
    // The block is released with the same size it was allocated with. Afterwards no mapping may
    // hold its address.
    memory.release(block, bytes);
    EXPECT_EQ(smaps_entry(block).find("Size:"), std::string::npos) << "the block is still mapped";
}

INSTANTIATE_TEST_SUITE_P(Sizes, LargePageBlock,
                         ::testing::Values(SizeCase{"OneByte", 1},
                                           SizeCase{"OneMegabyte", std::size_t{1} << 20},
                                           SizeCase{"OnePage", kLargePageBytes},
                                           SizeCase{"OnePageAndAByte", kLargePageBytes + 1},
                                           SizeCase{"BackBuffer", 641u * 499u * 4u},
                                           SizeCase{"FiveMegabytes", std::size_t{5} << 20}),
                         [](const auto& test) { return std::string(test.param.what); });

TEST(LargePageMemory, NothingOrTooMuchGivesNoBlock) {
    const toolkit::LargeMemory memory = large_page_memory();
    // Zero bytes gives null. So do sizes too large to round up to a whole page, such as SIZE_MAX
    // and SIZE_MAX / 2 + 1.
    EXPECT_EQ(memory.allocate(0), nullptr);
    EXPECT_EQ(memory.allocate(SIZE_MAX), nullptr);
    EXPECT_EQ(memory.allocate(SIZE_MAX / 2 + 1), nullptr);
    memory.release(nullptr, 0);  // harmless
}

}  // namespace
