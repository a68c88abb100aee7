// The decoder's two inner loops: the inverse DCT of a block and the colour conversion of
// full-resolution YCbCr. Each has a portable form, and the build picks the one for the
// processor (jpeg_kernels_*.cpp); every form gives the same samples and pixels, those of
// libjpeg's accurate integer DCT and its fixed-point colour conversion.
#pragma once

#include <cstddef>
#include <cstdint>

#include "geometry.h"

namespace toolkit::jpeg {

// One block: quantised coefficients in natural order and their quantisation table, to 8 rows
// of 8 samples `stride` bytes apart. The transform is the Loeffler-Ligtenberg-Moschytz
// factorisation with 13-bit constants.
void inverse_dct(const std::int16_t* coefficients, const std::uint16_t* quantisation,
                 std::uint8_t* out, std::ptrdiff_t stride);
// The same into byte `byte` (in memory) of 8 rows of 8 pixels, rows `pitch` pixels apart;
// the pixels' other bytes stay.
void inverse_dct_into_pixels(const std::int16_t* coefficients, const std::uint16_t* quantisation,
                             Pixel* out, std::ptrdiff_t pitch, int byte);

// `count` pixels whose bytes in memory hold Y, Cb, Cr (and one unused) become 0x00RRGGBB.
void ycc_to_pixels(Pixel* pixels, std::size_t count);

// The portable forms, in plain C++.
void inverse_dct_portable(const std::int16_t* coefficients, const std::uint16_t* quantisation,
                          std::uint8_t* out, std::ptrdiff_t stride);
void inverse_dct_into_pixels_portable(const std::int16_t* coefficients,
                                      const std::uint16_t* quantisation, Pixel* out,
                                      std::ptrdiff_t pitch, int byte);
void ycc_to_pixels_portable(Pixel* pixels, std::size_t count);

}  // namespace toolkit::jpeg
