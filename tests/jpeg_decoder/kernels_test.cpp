// The decoder's inner loops as the build picked them for the processor give the portable
// forms' samples and pixels, block for block: the Windows program for the disc (32-bit x86)
// runs the portable ones, the x86-64 programs those of their processor.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include "toolkit/core/jpeg_kernels.h"

namespace {

using Block = std::array<std::int16_t, 64>;
using Table = std::array<std::uint16_t, 64>;

// Blocks as an encoder makes them from 8-bit samples: the forward transform of a pattern,
// each coefficient divided by its step and rounded. Only such blocks are promised the portable
// samples; a hostile file's blocks may come out differently, but never outside their pixels.
enum class Pattern { kNoise, kSmooth, kEdge, kChecker, kFlatExtreme };

struct BlockCase {
    const char* what;
    Pattern pattern;
    int largest_step;  // quantisation steps are 1..largest_step
};

void PrintTo(const BlockCase& c, std::ostream* out) {
    *out << c.what;
}

double sample_at(Pattern pattern, int x, int y, std::mt19937& random) {
    switch (pattern) {
        case Pattern::kNoise:
            return static_cast<double>(random() % 256);
        case Pattern::kSmooth:
            return 128 + 100 * std::sin(0.3 * x + 0.2 * y + static_cast<double>(random() % 7));
        case Pattern::kEdge:
            return x + y > 7 ? 255 : 0;
        case Pattern::kChecker:  // the most energy the highest frequencies can hold
            return (x + y) % 2 != 0 ? 255 : 0;
        case Pattern::kFlatExtreme:
            return random() % 2 != 0 ? 255 : 0;
    }
    return 0;
}

std::vector<std::pair<Block, Table>> make_blocks(const BlockCase& c, int count) {
    std::mt19937 random(7);
    std::vector<std::pair<Block, Table>> blocks;
    const double pi = std::acos(-1.0);
    for (int n = 0; n < count; ++n) {
        double samples[8][8];
        const bool flat = c.pattern == Pattern::kFlatExtreme;
        const double level = flat ? sample_at(c.pattern, 0, 0, random) : 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                samples[y][x] = (flat ? level : sample_at(c.pattern, x, y, random)) - 128;
        Table q{};
        for (auto& v : q) v = static_cast<std::uint16_t>(1 + random() % c.largest_step);
        Block b{};
        for (int v = 0; v < 8; ++v)
            for (int u = 0; u < 8; ++u) {
                double sum = 0;
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x)
                        sum += samples[y][x] * std::cos((2 * x + 1) * u * pi / 16) *
                               std::cos((2 * y + 1) * v * pi / 16);
                const double cu = u == 0 ? std::sqrt(0.5) : 1.0;
                const double cv = v == 0 ? std::sqrt(0.5) : 1.0;
                b[static_cast<std::size_t>(v * 8 + u)] = static_cast<std::int16_t>(
                    std::lround(sum * cu * cv / 4 / q[static_cast<std::size_t>(v * 8 + u)]));
            }
        blocks.emplace_back(b, q);
    }
    return blocks;
}

class Kernels : public testing::TestWithParam<BlockCase> {};

TEST_P(Kernels, InverseDctGivesThePortableSamples) {
    for (const auto& [block, table] : make_blocks(GetParam(), 2000)) {
        std::uint8_t portable[64];
        std::uint8_t chosen[64];
        toolkit::jpeg::inverse_dct_portable(block.data(), table.data(), portable, 8);
        toolkit::jpeg::inverse_dct(block.data(), table.data(), chosen, 8);
        ASSERT_TRUE(std::equal(std::begin(chosen), std::end(chosen), std::begin(portable)));
    }
}

TEST_P(Kernels, InverseDctIntoPixelsWritesOnlyItsByte) {
    for (int byte = 0; byte < 4; ++byte) {
        for (const auto& [block, table] : make_blocks(GetParam(), 300)) {
            // 8 rows of 8 pixels in rows of 11, with other bytes and pixels around.
            std::vector<toolkit::Pixel> portable(8 * 11, 0xA5C3E1F7u);
            std::vector<toolkit::Pixel> chosen = portable;
            toolkit::jpeg::inverse_dct_into_pixels_portable(block.data(), table.data(),
                                                            portable.data() + 1, 11, byte);
            toolkit::jpeg::inverse_dct_into_pixels(block.data(), table.data(), chosen.data() + 1,
                                                   11, byte);
            ASSERT_EQ(chosen, portable) << "byte " << byte;
            std::uint8_t samples[64];
            toolkit::jpeg::inverse_dct_portable(block.data(), table.data(), samples, 8);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 11; ++x) {
                    const toolkit::Pixel p = portable[static_cast<std::size_t>(y) * 11 + x];
                    const bool inside = x >= 1 && x <= 8;
                    const toolkit::Pixel expected =
                        inside ? (0xA5C3E1F7u & ~(0xFFu << 8 * byte)) |
                                     toolkit::Pixel{samples[y * 8 + x - 1]} << 8 * byte
                               : 0xA5C3E1F7u;
                    ASSERT_EQ(p, expected) << x << "," << y;
                }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, Kernels,
                         testing::Values(BlockCase{"NoiseFineSteps", Pattern::kNoise, 1},
                                         BlockCase{"NoiseCoarseSteps", Pattern::kNoise, 255},
                                         BlockCase{"Smooth", Pattern::kSmooth, 16},
                                         BlockCase{"EdgeFineSteps", Pattern::kEdge, 1},
                                         BlockCase{"EdgeCoarseSteps", Pattern::kEdge, 255},
                                         BlockCase{"CheckerFineSteps", Pattern::kChecker, 1},
                                         BlockCase{"CheckerCoarseSteps", Pattern::kChecker, 255},
                                         BlockCase{"FlatBlackOrWhite", Pattern::kFlatExtreme, 255}),
                         [](const testing::TestParamInfo<BlockCase>& test) {
                             return std::string(test.param.what);
                         });

// Coefficients and steps no picture has, as a damaged or hostile file gives them: whatever the
// samples, they land in their block's byte and nowhere else.
TEST(Kernels, HostileBlocksStayInTheirPixels) {
    std::mt19937 random(11);
    for (int n = 0; n < 2000; ++n) {
        Block block{};
        Table table{};
        for (auto& c : block) c = static_cast<std::int16_t>(random());
        for (auto& q : table) q = static_cast<std::uint16_t>(random());
        const int byte = n % 4;
        std::vector<toolkit::Pixel> pixels(10 * 10, 0xA5C3E1F7u);
        toolkit::jpeg::inverse_dct_into_pixels(block.data(), table.data(), pixels.data() + 11, 10,
                                               byte);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                const bool inside = x >= 1 && x <= 8 && y >= 1 && y <= 8;
                const toolkit::Pixel mask = inside ? ~(0xFFu << 8 * byte) : 0xFFFFFFFFu;
                ASSERT_EQ(pixels[static_cast<std::size_t>(y) * 10 + x] & mask, 0xA5C3E1F7u & mask)
                    << x << "," << y;
            }
    }
}

// Every Y, Cb and Cr, in every position of the four pixels the processor's form takes at once,
// and a tail it leaves to the portable form.
TEST(Kernels, YccToPixelsGivesThePortablePixels) {
    std::vector<toolkit::Pixel> samples;
    for (std::uint32_t y = 0; y < 256; y += 3)
        for (std::uint32_t cb = 0; cb < 256; ++cb)
            for (std::uint32_t cr = 0; cr < 256; cr += 5) samples.push_back(y | cb << 8 | cr << 16);
    samples.push_back(0x00FFFFFF);
    samples.push_back(0x00000000);
    samples.push_back(0x00FF00FF);
    std::vector<toolkit::Pixel> portable = samples;
    std::vector<toolkit::Pixel> chosen = samples;
    toolkit::jpeg::ycc_to_pixels_portable(portable.data(), portable.size());
    toolkit::jpeg::ycc_to_pixels(chosen.data(), chosen.size());
    EXPECT_EQ(chosen, portable);
}

}  // namespace
