// The program's own JPEG decoder gives libjpeg's pixels, exactly, for every kind of picture it
// reads: the title picture, and pictures libjpeg makes in each process, colour space,
// sampling, restart interval and size.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "case_name.h"
#include "libjpeg_reference.h"
#include "toolkit/core/jpeg_decoder.h"

namespace {

using reference::Bytes;
using reference::Colour;
using reference::Encoding;
using reference::Scans;

// A file that cannot be opened reads as empty Bytes rather than throwing, which is why the title
// test asserts the result is not empty.
Bytes read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Pixel for pixel, naming the first that differs.
void expect_same_pixels(const Bytes& jpeg) {
    const reference::Decoded expected = reference::decode(jpeg);
    const toolkit::Bitmap actual = toolkit::decode_jpeg_picture(jpeg);
    // Sizes are checked first. A failed ASSERT returns from this helper, so the loop below never
    // indexes past either vector.
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    ASSERT_EQ(actual.pixels.size(), expected.pixels.size());
    std::size_t differing = 0;
    std::size_t first = 0;
    // Counts every differing pixel but keeps only the index of the first.
    for (std::size_t i = 0; i < expected.pixels.size(); ++i) {
        if (actual.pixels[i] == expected.pixels[i]) continue;
        if (differing++ == 0) first = i;
    }
    if (differing == 0) return;
    char text[120];
    // The row-major index splits into column and row by the width, so index 100 in a 48-wide
    // picture is 4,2.
    std::snprintf(text, sizeof text, "%zu pixels differ; the first at %zu,%zu: %06X, not %06X",
                  differing, first % static_cast<std::size_t>(expected.width),
                  first / static_cast<std::size_t>(expected.width), actual.pixels[first],
                  expected.pixels[first]);
    // ADD_FAILURE is not fatal, so the test still ends normally after the report.
    ADD_FAILURE() << text;
}

TEST(TitlePicture, DecodesToLibjpegsPixels) {
    const Bytes title = read_file(VELMORRA_TITLE_JPG);
    ASSERT_FALSE(title.empty());
    expect_same_pixels(title);
}

struct PictureCase {
    const char* what;
    Encoding how;
};

void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << c.what;
}

// Taking the Encoding by value lets a braced list of designated initialisers become an Encoding,
// with each field it leaves out keeping its default. For example, with({.luma_h = 2, .luma_v = 2})
// stays 48 x 32, YCbCr, quality 90 and sequential.
Encoding with(Encoding e) {
    return e;
}

class SamePixels : public testing::TestWithParam<PictureCase> {};

// Each case encodes its own picture with libjpeg, then compares both decoders on it.
TEST_P(SamePixels, AsLibjpeg) {
    expect_same_pixels(reference::encode(GetParam().how));
}

// Designated initialisers must name Encoding's fields in declaration order, hence .luma_h before
// .scans and .scans before .quality. The odd sizes leave MCUs partly filled: 17 x 9 at 4:2:0 takes
// 2 x 1 MCUs of 16 x 16, 33 x 65 at 4:2:2 takes 3 x 9 MCUs of 16 x 8, and one pixel at 4:2:0 is a
// single MCU that is nearly all padding. At 48 x 32 and 4:2:0 there are 6 MCUs, so a restart every
// 5 gives one marker.
INSTANTIATE_TEST_SUITE_P(
    Pictures, SamePixels,
    testing::Values(
        PictureCase{"baseline 4:4:4", with({})},
        PictureCase{"baseline 4:2:0", with({.luma_h = 2, .luma_v = 2})},
        PictureCase{"baseline 4:2:2", with({.luma_h = 2, .luma_v = 1})},
        PictureCase{"baseline 4:4:0", with({.luma_h = 1, .luma_v = 2})},
        PictureCase{"baseline 4:1:1", with({.luma_h = 4, .luma_v = 1})},
        PictureCase{"baseline 4:1:0", with({.luma_h = 4, .luma_v = 2})},
        PictureCase{"progressive 4:4:4", with({.scans = Scans::kProgressive})},
        PictureCase{"progressive 4:2:0",
                    with({.luma_h = 2, .luma_v = 2, .scans = Scans::kProgressive})},
        PictureCase{"title scans 4:4:4", with({.scans = Scans::kTitle})},
        PictureCase{"title scans 4:2:0", with({.luma_h = 2, .luma_v = 2, .scans = Scans::kTitle})},
        PictureCase{"DC terms in scans of their own", with({.scans = Scans::kOwnDcScans})},
        PictureCase{"grey baseline", with({.colour = Colour::kGrey})},
        PictureCase{"grey progressive",
                    with({.colour = Colour::kGrey, .scans = Scans::kProgressive})},
        PictureCase{"grey title scans", with({.colour = Colour::kGrey, .scans = Scans::kTitle})},
        PictureCase{"Adobe RGB", with({.colour = Colour::kAdobeRgb})},
        PictureCase{"RGB by identifiers", with({.colour = Colour::kRgbByIds})},
        PictureCase{"YCbCr by identifiers", with({.colour = Colour::kYccByIds})},
        PictureCase{"CMYK", with({.colour = Colour::kCmyk})},
        PictureCase{"CMYK progressive",
                    with({.colour = Colour::kCmyk, .scans = Scans::kProgressive})},
        PictureCase{"YCCK", with({.colour = Colour::kYcck})},
        PictureCase{"restart every MCU", with({.restart_interval = 1})},
        PictureCase{"restart every 5 MCUs 4:2:0",
                    with({.luma_h = 2, .luma_v = 2, .restart_interval = 5})},
        PictureCase{"restart every 3 MCUs progressive",
                    with({.scans = Scans::kProgressive, .restart_interval = 3})},
        PictureCase{"restart every 2 MCUs title scans",
                    with({.scans = Scans::kTitle, .restart_interval = 2})},
        PictureCase{"optimised Huffman tables", with({.optimise = true})},
        PictureCase{"optimised progressive",
                    with({.scans = Scans::kProgressive, .optimise = true})},
        PictureCase{"quality 1", with({.quality = 1})},
        PictureCase{"quality 100", with({.scans = Scans::kProgressive, .quality = 100})},
        PictureCase{"one pixel", with({.width = 1, .height = 1})},
        PictureCase{"one pixel 4:2:0", with({.width = 1, .height = 1, .luma_h = 2, .luma_v = 2})},
        PictureCase{"odd size 17 x 9 4:2:0",
                    with({.width = 17, .height = 9, .luma_h = 2, .luma_v = 2})},
        PictureCase{"odd size 33 x 65 progressive 4:2:2",
                    with({.width = 33, .height = 65, .luma_h = 2, .scans = Scans::kProgressive})},
        PictureCase{"tall 8 x 200", with({.width = 8, .height = 200, .scans = Scans::kTitle})},
        PictureCase{"wide 333 x 5 progressive",
                    with({.width = 333, .height = 5, .scans = Scans::kProgressive})},
        PictureCase{"title size baseline", with({.width = 640, .height = 480})},
        PictureCase{"title size title scans",
                    with({.width = 640, .height = 480, .scans = Scans::kTitle})}),
    [](const testing::TestParamInfo<PictureCase>& test) {
        // gtest test names may hold only letters, digits and underscores, so the descriptions,
        // with their spaces and colons, go through cases::name_from.
        return cases::name_from(test.param.what);
    });

}  // namespace
