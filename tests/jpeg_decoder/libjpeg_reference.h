// libjpeg as the reference: it makes the test pictures and decodes them the way the Linux
// program does, so that the program's own decoder can be held to the same pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "toolkit/core/geometry.h"

namespace reference {

using Bytes = std::vector<std::uint8_t>;

enum class Colour {
    kYcc,       // YCbCr with a JFIF marker, as cameras and the title picture write it
    kGrey,      // one component
    kAdobeRgb,  // RGB, said by an Adobe marker
    kRgbByIds,  // RGB with no marker, said by the component identifiers 'R', 'G', 'B'
    kYccByIds,  // YCbCr with no marker, component identifiers 1, 2, 3
    kCmyk,      // four components, Adobe's inverted CMYK
    kYcck,      // four components, Adobe's YCCK
};

enum class Scans {
    kSequential,
    kProgressive,  // libjpeg's ten-scan script, with successive approximation
    kTitle,        // the title picture's: all DC terms, then each component's AC whole
    kOwnDcScans,   // the title's, but each component's DC term in a scan of its own
};

// A picture with smooth and sharp parts and noise, so that every kind of coefficient turns up.
toolkit::Rgb test_colour(int x, int y);

struct Encoding {
    int width = 48;
    int height = 32;
    Colour colour = Colour::kYcc;
    int luma_h = 1;  // sampling factors of the first component; the others are 1 x 1
    int luma_v = 1;
    Scans scans = Scans::kSequential;
    bool optimise = false;  // Huffman tables made for the picture instead of the standard's
    bool arithmetic = false;
    int quality = 90;
    int restart_interval = 0;                                       // in MCUs
    std::function<toolkit::Rgb(int, int)> colour_at = test_colour;  // grey takes green
};

Bytes encode(const Encoding& how);

struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<toolkit::Pixel> pixels;
};

// libjpeg's pixels with its accurate integer DCT; subsampled colour spread unfiltered.
Decoded decode(const Bytes& jpeg);

}  // namespace reference
