// From a JPEG block's coefficients to samples: libjpeg's accurate integer inverse DCT (the
// Loeffler-Ligtenberg-Moschytz factorisation with 13-bit constants), so that both decoders
// of the program give the same samples.
#pragma once

#include <cstddef>
#include <cstdint>

namespace toolkit::jpeg {

// One block: quantised coefficients in natural order and their quantisation table, to 8 rows
// of 8 samples; rows are `stride` bytes apart and samples in a row `step` bytes apart.
void inverse_dct(const std::int16_t* coefficients, const std::uint16_t* quantisation,
                 std::uint8_t* out, std::ptrdiff_t stride, std::ptrdiff_t step);

}  // namespace toolkit::jpeg
