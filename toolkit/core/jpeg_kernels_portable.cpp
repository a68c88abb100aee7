// The decoder's inner loops where the build has no faster form for the processor.
#include "jpeg_kernels.h"

namespace toolkit::jpeg {

void inverse_dct(const std::int16_t* coefficients, const std::uint16_t* quantisation,
                 std::uint8_t* out, std::ptrdiff_t stride) {
    inverse_dct_portable(coefficients, quantisation, out, stride);
}

void inverse_dct_into_pixels(const std::int16_t* coefficients, const std::uint16_t* quantisation,
                             Pixel* out, std::ptrdiff_t pitch, int byte) {
    inverse_dct_into_pixels_portable(coefficients, quantisation, out, pitch, byte);
}

void ycc_to_pixels(Pixel* pixels, std::size_t count) {
    ycc_to_pixels_portable(pixels, count);
}

}  // namespace toolkit::jpeg
