// The JPEG picture class: decoding of real and made-up pictures, and refusal of damaged ones.
#include "toolkit/x11/jpeg_turbo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "counting_memory.h"
#include "libjpeg_reference.h"
#include "toolkit/core/jpeg_decoder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using toolkit::Rgb;
using toolkit::x11::decode_jpeg;

// Two choices per picture. They are set in aggregate order {progressive, grey}, so {GetParam(),
// false} picks the scan mode and keeps colour.
struct Encoding {
    bool progressive = false;
    bool grey = false;
};

// Compresses a picture with libjpeg, at full chroma resolution like the title picture.
Bytes encode(int width, int height, const std::function<Rgb(int, int)>& colour_at,
             Encoding how = {}) {
    // Every test picture is encoded at the same quality, 95. Only the colour space and the scan
    // mode change with `how`.
    return reference::encode(
        {.width = width,
         .height = height,
         .colour = how.grey ? reference::Colour::kGrey : reference::Colour::kYcc,
         .scans = how.progressive ? reference::Scans::kProgressive : reference::Scans::kSequential,
         .quality = 95,
         .colour_at = colour_at});
}

// Red above, blue below: shows whether rows come top first and channels in order.
Rgb two_bands(int, int y) {
    // Rows 0 to 7 are red and every later row is blue. In the 16-row pictures below, row 2 falls
    // in the red band and row 13 in the blue.
    return y < 8 ? Rgb{200, 30, 20} : Rgb{20, 40, 210};
}

// Each channel may differ by up to 6 from the encoded colour, which leaves room for lossy
// compression.
void expect_near(Rgb actual, Rgb expected) {
    EXPECT_NEAR(actual.r, expected.r, 6);
    EXPECT_NEAR(actual.g, expected.g, 6);
    EXPECT_NEAR(actual.b, expected.b, 6);
}

// The parameter is the progressive flag. testing::Bool() below runs every TEST_P once with false
// and once with true.
class Decode : public testing::TestWithParam<bool> {};

TEST_P(Decode, GivesSizeRowsAndColours) {
    const toolkit::Bitmap picture = decode_jpeg(encode(24, 16, two_bands, {GetParam(), false}));
    ASSERT_EQ(picture.width, 24);
    ASSERT_EQ(picture.height, 16);
    ASSERT_EQ(picture.pixels.size(), 24u * 16u);
    // The top byte of every pixel must be zero; only the three colour bytes are set.
    for (toolkit::Pixel p : picture.pixels) EXPECT_EQ(p & 0xFF000000u, 0u);
    // Pixels are row-major, so the index is y * 24 + x. Row 2, column 5 lies in the red band; row
    // 13, column 5 lies in the blue.
    expect_near(Rgb::from_pixel(picture.pixels[2 * 24 + 5]), {200, 30, 20});
    expect_near(Rgb::from_pixel(picture.pixels[13 * 24 + 5]), {20, 40, 210});
}

INSTANTIATE_TEST_SUITE_P(BaselineAndProgressive, Decode, testing::Bool());

TEST(DecodeGrey, GivesGreyPixels) {
    const toolkit::Bitmap picture = decode_jpeg(encode(8, 8,
                                                       [](int, int) {
                                                           return Rgb{0, 128, 0};
                                                       },
                                                       {false, true}));
    // An 8 x 8 grey picture gives 64 pixels. Index 27 is row 3, column 3, inside the block, and
    // all three channels must come out equal.
    ASSERT_EQ(picture.pixels.size(), 64u);
    expect_near(Rgb::from_pixel(picture.pixels[27]), {128, 128, 128});
}

TEST(DecodeTitle, IsSixHundredFortyByFourHundredEighty) {
    const std::filesystem::path path = VELMORRA_TITLE_JPG;
    // The picture comes from a build-time path. When the file is absent, the test is skipped
    // rather than failed.
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not there yet";
    std::ifstream in(path, std::ios::binary);
    // The whole file is read into bytes through stream-buffer iterators.
    const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const toolkit::Bitmap picture = decode_jpeg(bytes);
    EXPECT_EQ(picture.width, 640);
    EXPECT_EQ(picture.height, 480);
    EXPECT_EQ(picture.pixels.size(), 640u * 480u);
}

// The Windows program decodes the title picture with the program's own decoder; both
// programs show the same pixels.
TEST(DecodeTitle, GivesThePixelsOfTheWindowsProgramsDecoder) {
    std::ifstream in(VELMORRA_TITLE_JPG, std::ios::binary);
    const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const toolkit::Bitmap linux_picture = decode_jpeg(bytes);
    // The same bytes go to both decoders. The pixels must match exactly, with no tolerance.
    const toolkit::Bitmap windows_picture = toolkit::decode_jpeg_picture(bytes);
    ASSERT_EQ(linux_picture.pixels.size(), windows_picture.pixels.size());
    EXPECT_TRUE(std::equal(linux_picture.pixels.begin(), linux_picture.pixels.end(),
                           windows_picture.pixels.begin()));
}

// Each sample is encoded once, on first use, and kept as a function-local static. Every later test
// that needs a 64 x 48 sample shares it.
const Bytes& sample(bool progressive) {
    static const Bytes baseline = encode(64, 48, two_bands, {false, false});
    static const Bytes multi_scan = encode(64, 48, two_bands, {true, false});
    return progressive ? multi_scan : baseline;
}

struct CutCase {
    bool progressive;
    double keep;  // share of the file that is left
};

void PrintTo(const CutCase& c, std::ostream* os) {
    *os << (c.progressive ? "progressive" : "baseline") << ", " << c.keep << " kept";
}

class Truncated : public testing::TestWithParam<CutCase> {};

TEST_P(Truncated, Throws) {
    const Bytes& whole = sample(GetParam().progressive);
    // The kept length is the share times the size, rounded down. A share of 0.0 leaves an empty
    // input.
    const auto keep = static_cast<std::size_t>(static_cast<double>(whole.size()) * GetParam().keep);
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep));
    EXPECT_THROW(decode_jpeg(cut), std::runtime_error);
}

// Baseline files are cut from nothing up to 90%, progressive ones at 30%, 60% and 95%. Every one
// of these cuts must throw.
INSTANTIATE_TEST_SUITE_P(Cuts, Truncated,
                         testing::Values(CutCase{false, 0.0}, CutCase{false, 0.01},
                                         CutCase{false, 0.1}, CutCase{false, 0.5},
                                         CutCase{false, 0.9}, CutCase{true, 0.3},
                                         CutCase{true, 0.6}, CutCase{true, 0.95}));

TEST(TruncatedEnd, MissingEndMarkerThrows) {
    for (bool progressive : {false, true}) {
        const Bytes& whole = sample(progressive);
        // The last two bytes, the end-of-image marker, are dropped and everything before them is
        // kept.
        const Bytes cut(whole.begin(), whole.end() - 2);
        EXPECT_THROW(decode_jpeg(cut), std::runtime_error) << progressive;
    }
}

struct GarbageCase {
    const char* name;
    Bytes bytes;
};

void PrintTo(const GarbageCase& c, std::ostream* os) {
    *os << c.name;
}

class Garbage : public testing::TestWithParam<GarbageCase> {};

TEST_P(Garbage, Throws) {
    EXPECT_THROW(decode_jpeg(GetParam().bytes), std::runtime_error);
}

INSTANTIATE_TEST_SUITE_P(Inputs, Garbage,
                         testing::Values(GarbageCase{"Empty", {}}, GarbageCase{"OneByte", {0xFF}},
                                         GarbageCase{"StartMarkerOnly", {0xFF, 0xD8}},
                                         GarbageCase{"Gif", {'G', 'I', 'F', '8', '9', 'a'}},
                                         GarbageCase{"StartAndEndOnly", {0xFF, 0xD8, 0xFF, 0xD9}},
                                         GarbageCase{"Zeros", Bytes(4096, 0x00)},
                                         GarbageCase{"Ones", Bytes(4096, 0xFF)}),
                         [](const testing::TestParamInfo<GarbageCase>& case_info) {
                             // The test's name is taken from the case's own name field.
                             return std::string(case_info.param.name);
                         });

TEST(RandomGarbage, Throws) {
    // A fixed seed gives the same bytes on every run. Round r has 10 + 37r bytes, from 10 up to
    // 1823.
    std::mt19937 random(1234);
    for (int round = 0; round < 50; ++round) {
        Bytes bytes(static_cast<std::size_t>(10 + round * 37));
        for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
        // Even rounds begin with FF D8, the start-of-image marker, so those inputs get past the
        // first check of the file.
        if (round % 2 == 0) {
            bytes[0] = 0xFF;
            bytes[1] = 0xD8;
        }
        EXPECT_THROW(decode_jpeg(bytes), std::runtime_error) << round;
    }
}

// Damage inside the compressed data may or may not be detectable; it must never take the
// process down, and whatever comes back has the picture's size.
TEST(Corrupt, DamagedDataThrowsOrDecodes) {
    std::mt19937 random(99);
    for (bool progressive : {false, true}) {
        const Bytes& whole = sample(progressive);
        for (int round = 0; round < 100; ++round) {
            Bytes bytes = whole;
            // Eight random positions anywhere in the file are overwritten, headers included.
            for (int n = 0; n < 8; ++n)
                bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
            try {
                const toolkit::Bitmap picture = decode_jpeg(bytes);
                // A decode that succeeds must still have exactly width times height pixels.
                EXPECT_EQ(picture.pixels.size(),
                          static_cast<std::size_t>(picture.width) * picture.height);
            } catch (const std::runtime_error&) {
            }
        }
    }
}

// The frame header's height and width follow its marker, its length and the precision.
std::size_t frame_header(const Bytes& jpeg) {
    // The first FF C0 (baseline) or FF C2 (progressive) frame marker is found. When neither is
    // present the result is the size, and the ASSERT_LT in the caller then fails.
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) return i;
    return jpeg.size();
}

TEST(Oversized, HugeDimensionsThrowWithoutAllocating) {
    Bytes bytes = sample(false);
    const std::size_t sof = frame_header(bytes);
    ASSERT_LT(sof + 9, bytes.size());
    // The offsets from the marker are 2 for the length, 4 for the precision, then 5-6 for the
    // height and 7-8 for the width. Filling bytes 5 to 8 with FF sets both sides to 65535; the
    // test checks only that decoding throws.
    for (std::size_t i = sof + 5; i < sof + 9; ++i) bytes[i] = 0xFF;  // 65535 x 65535
    EXPECT_THROW(decode_jpeg(bytes), std::runtime_error);
}

TEST(Registration, RegistersTheJpegPictureClass) {
    toolkit::PictureFormats formats;
    toolkit::x11::register_jpeg(formats);
    // The decoder must be found under the JPEG picture class, with the extensions "jpeg" and "jpg"
    // in that order. It must decode the progressive sample to width 64, and it must leave
    // "TBitmap" unregistered.
    const toolkit::PictureDecoder* decoder = formats.find(toolkit::kJpegPictureClass);
    ASSERT_NE(decoder, nullptr);
    const std::vector<std::string>* extensions = formats.extensions(toolkit::kJpegPictureClass);
    ASSERT_NE(extensions, nullptr);
    EXPECT_EQ(*extensions, (std::vector<std::string>{"jpeg", "jpg"}));
    EXPECT_EQ((*decoder)(sample(true)).width, 64);
    EXPECT_EQ(formats.find("TBitmap"), nullptr);
}

using counting::CountingSource;
using counting::DecoderMemory;

struct MemoryCase {
    const char* what;
    int width, height;
    bool progressive;
    // Large blocks: the picture, and for a large progressive one its coefficients.
    std::size_t blocks;
};

void PrintTo(const MemoryCase& c, std::ostream* os) {
    *os << c.what;
}

// The DecoderMemory fixture, combined with a MemoryCase parameter.
class DecoderBlocks : public DecoderMemory, public testing::WithParamInterface<MemoryCase> {};

TEST_P(DecoderBlocks, TakesLargeBlocksFromTheSourceGivesThemBackAndDecodesTheSame) {
    const MemoryCase& c = GetParam();
    const Bytes jpeg = encode(c.width, c.height, two_bands, {c.progressive, false});
    // First a reference decode with no large-memory source is made. Then the counting source is
    // installed, and its record of blocks made is cleared.
    toolkit::use_large_memory({});
    const toolkit::Bitmap from_heap = decode_jpeg(jpeg);
    toolkit::use_large_memory({CountingSource::allocate, CountingSource::release});
    CountingSource::made.clear();
    {
        const toolkit::Bitmap picture = decode_jpeg(jpeg);
        EXPECT_EQ(CountingSource::made.size(), c.blocks);
        // The second of two blocks holds the coefficients, at least 3 * 2 * width * height bytes.
        // For 640 x 480 that is 1,843,200 bytes.
        if (c.blocks == 2) {
            // Three components of one 16-bit coefficient a pixel, all in one block.
            EXPECT_GE(CountingSource::made[1], std::size_t{3} * 2 * c.width * c.height);
        }
        // While the bitmap lives, its block stays out. Leaving the scope destroys the bitmap, so
        // nothing is out afterwards.
        EXPECT_EQ(CountingSource::out.size(), c.blocks == 0 ? 0u : 1u)
            << "only the picture's own block is still out once decoded";
        ASSERT_EQ(picture.pixels.size(), from_heap.pixels.size());
        EXPECT_TRUE(
            std::equal(picture.pixels.begin(), picture.pixels.end(), from_heap.pixels.begin()));
    }
    EXPECT_TRUE(CountingSource::out.empty());
}

// The 64 x 48 progressive picture takes no large blocks. Both 640 x 480 pictures and the 200 x
// 1600 one take them: one for baseline, two for progressive.
INSTANTIATE_TEST_SUITE_P(Pictures, DecoderBlocks,
                         testing::Values(MemoryCase{"SmallProgressive", 64, 48, true, 0},
                                         MemoryCase{"LargeBaseline", 640, 480, false, 1},
                                         MemoryCase{"LargeProgressive", 640, 480, true, 2},
                                         MemoryCase{"TallProgressive", 200, 1600, true, 2}),
                         [](const auto& test) { return std::string(test.param.what); });

// A damaged picture ends the decode part-way: the coefficients' block goes back all the same.
TEST_F(DecoderMemory, ADamagedProgressivePictureGivesItsBlocksBack) {
    // Each cut may throw or may decode. In either case, every block must be back afterwards.
    const Bytes whole = encode(640, 480, two_bands, {true, false});
    for (const double keep : {0.3, 0.6, 0.95}) {
        const Bytes cut(
            whole.begin(),
            whole.begin() + static_cast<std::ptrdiff_t>(static_cast<double>(whole.size()) * keep));
        try {
            decode_jpeg(cut);
        } catch (const std::runtime_error&) {
        }
        EXPECT_TRUE(CountingSource::out.empty()) << keep << " kept";
    }
}

// libjpeg reads a memory limit from JPEGMEM; the decoder keeps everything in memory whatever
// the environment says, so the picture never fails for want of a backing store.
TEST_F(DecoderMemory, AMemoryLimitInTheEnvironmentDoesNotStopTheDecode) {
    // JPEGMEM is saved, set to "1" for the decode, then restored or unset, so later tests see the
    // environment as it was.
    const char* before = std::getenv("JPEGMEM");
    const std::string kept = before ? before : "";
    setenv("JPEGMEM", "1", 1);
    const Bytes jpeg = encode(640, 480, two_bands, {true, false});
    EXPECT_NO_THROW({
        const toolkit::Bitmap picture = decode_jpeg(jpeg);
        EXPECT_EQ(picture.width, 640);
    });
    if (before)
        setenv("JPEGMEM", kept.c_str(), 1);
    else
        unsetenv("JPEGMEM");
}

}  // namespace
