// The program's own JPEG decoder: baseline, extended and progressive Huffman-coded pictures of
// 8-bit samples, grey, colour (YCbCr or RGB) or four-component (CMYK, YCCK).
//
// The Windows program decodes its title picture with it instead of with the system's imaging
// component, whose loading costs more than the decode itself. Its samples are those of
// libjpeg's accurate integer inverse DCT and colour conversion, so a picture at full colour
// resolution comes out the same, pixel for pixel, as the Linux program shows it; subsampled
// colour is spread over its pixels unfiltered.
#pragma once

#include <cstdint>
#include <span>

#include "pixel_buffer.h"

namespace toolkit {

// Pictures larger than this many pixels are refused before anything is allocated for them.
inline constexpr unsigned long long kMaxJpegPixels = 8192ULL * 8192ULL;

// Decodes a whole JPEG file held in memory into 0x00RRGGBB pixels. Throws std::runtime_error
// where the bytes are not a picture it reads whole: damaged or cut short, arithmetic-coded,
// lossless or hierarchical, 12-bit, too large.
Bitmap decode_jpeg_picture(std::span<const std::uint8_t> bytes);

}  // namespace toolkit
