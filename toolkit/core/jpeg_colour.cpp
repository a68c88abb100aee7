#include "jpeg_colour.h"

#include <array>
#include <cstddef>

#include "jpeg_kernels.h"

namespace toolkit::jpeg {
namespace {

// JFIF's conversion in 16-bit fixed point, as a table for each chroma term.
constexpr int kScaleBits = 16;
constexpr std::int32_t kHalf = std::int32_t{1} << (kScaleBits - 1);

constexpr std::int32_t fix(double x) {
    return static_cast<std::int32_t>(x * (1 << kScaleBits) + 0.5);
}

struct ChromaTables {
    std::array<std::int32_t, 256> cr_red{};
    std::array<std::int32_t, 256> cb_blue{};
    std::array<std::int32_t, 256> cr_green{};  // scaled; summed with cb_green, then shifted
    std::array<std::int32_t, 256> cb_green{};
};

constexpr ChromaTables make_tables() {
    ChromaTables t;
    for (int i = 0; i < 256; ++i) {
        const std::int32_t x = i - 128;
        t.cr_red[i] = (fix(1.40200) * x + kHalf) >> kScaleBits;
        t.cb_blue[i] = (fix(1.77200) * x + kHalf) >> kScaleBits;
        t.cr_green[i] = -fix(0.71414) * x;
        t.cb_green[i] = -fix(0.34414) * x + kHalf;
    }
    return t;
}

constexpr ChromaTables kTables = make_tables();

// Sample values from -256 to 511 held to 0..255 by one look-up, as the sums below need.
struct ClampTable {
    std::array<std::uint8_t, 768> values{};
};

constexpr ClampTable make_clamp() {
    ClampTable t;
    for (int i = 0; i < 768; ++i)
        t.values[i] = static_cast<std::uint8_t>(i < 256 ? 0 : i > 511 ? 255 : i - 256);
    return t;
}

constexpr ClampTable kClamp = make_clamp();

inline Pixel ycc_to_pixel(int y, int cb, int cr) {
    const std::uint8_t* limit = kClamp.values.data() + 256;
    const Pixel r = limit[y + kTables.cr_red[cr]];
    const Pixel g = limit[y + ((kTables.cb_green[cb] + kTables.cr_green[cr]) >> kScaleBits)];
    const Pixel b = limit[y + kTables.cb_blue[cb]];
    return r << 16 | g << 8 | b;
}

std::uint8_t mul255(unsigned a, unsigned b) {
    return static_cast<std::uint8_t>((a * b + 127) / 255);
}

// One pixel from its components' samples.
Pixel to_pixel(ColourSpace space, const std::uint8_t* s, bool adobe_cmyk) {
    switch (space) {
        case ColourSpace::kGrey:
            return Pixel{s[0]} * 0x010101u;
        case ColourSpace::kYcc:
            return ycc_to_pixel(s[0], s[1], s[2]);
        case ColourSpace::kRgb:
            return Pixel{s[0]} << 16 | Pixel{s[1]} << 8 | Pixel{s[2]};
        case ColourSpace::kCmyk:
        case ColourSpace::kYcck:
            break;
    }
    unsigned ink[4] = {s[0], s[1], s[2], s[3]};
    if (space == ColourSpace::kYcck) {
        // The first three are YCbCr of the complements of cyan, magenta and yellow.
        const Pixel rgb = ycc_to_pixel(s[0], s[1], s[2]);
        ink[0] = 255u - (rgb >> 16 & 0xFF);
        ink[1] = 255u - (rgb >> 8 & 0xFF);
        ink[2] = 255u - (rgb & 0xFF);
    }
    // Adobe writes CMYK inverted; without its marker the values are plain ink.
    if (!adobe_cmyk)
        for (unsigned& i : ink) i = 255u - i;
    return Pixel{mul255(ink[0], ink[3])} << 16 | Pixel{mul255(ink[1], ink[3])} << 8 |
           Pixel{mul255(ink[2], ink[3])};
}

}  // namespace

void ycc_to_pixels_portable(Pixel* pixels, std::size_t count) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pixels);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* s = bytes + i * 4;
        pixels[i] = ycc_to_pixel(s[0], s[1], s[2]);
    }
}

void samples_to_pixels(ColourSpace space, const SampleLayout& layout, Pixel* pixels, int width,
                       int height, bool adobe_cmyk) {
    auto* bytes = reinterpret_cast<std::uint8_t*>(pixels);
    const auto count = static_cast<std::size_t>(width) * height;
    bool subsampled = false;
    for (int c = 0; c < layout.components; ++c)
        subsampled |= layout.step_x[c] != 1 || layout.step_y[c] != 1;
    if (!subsampled) {
        if (space == ColourSpace::kYcc) return ycc_to_pixels(pixels, count);
        for (std::size_t i = 0; i < count; ++i)
            pixels[i] = to_pixel(space, bytes + i * 4, adobe_cmyk);
        return;
    }
    // A subsampled component's sample lies at or before every pixel it covers, so going
    // backwards each pixel is written only after the samples it holds have been read.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = width - 1; x >= 0; --x) {
            std::uint8_t s[4] = {};
            for (int c = 0; c < layout.components; ++c) {
                const std::size_t at =
                    static_cast<std::size_t>(y / layout.step_y[c]) * width + x / layout.step_x[c];
                s[c] = bytes[at * 4 + c];
            }
            pixels[static_cast<std::size_t>(y) * width + x] = to_pixel(space, s, adobe_cmyk);
        }
    }
}

}  // namespace toolkit::jpeg
