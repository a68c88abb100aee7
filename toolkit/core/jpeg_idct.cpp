#include <algorithm>

#include "jpeg_kernels.h"

namespace toolkit::jpeg {
namespace {

// The multipliers, scaled by 2^13 and rounded.
constexpr int kConstBits = 13;
// The first pass keeps two more bits than whole numbers.
constexpr int kPass1Bits = 2;

// The arithmetic is 32-bit and wraps, as the machine's does: no real picture comes near the
// limits (its dequantised coefficients stay below about 3000), and a hostile one gets
// garbage samples instead of undefined behaviour.
using Wide = std::uint32_t;

constexpr Wide fix(double x) {
    return static_cast<Wide>(static_cast<std::int32_t>(x * (1 << kConstBits) + 0.5));
}

constexpr Wide k0_298631336 = fix(0.298631336);
constexpr Wide k0_390180644 = fix(0.390180644);
constexpr Wide k0_541196100 = fix(0.541196100);
constexpr Wide k0_765366865 = fix(0.765366865);
constexpr Wide k0_899976223 = fix(0.899976223);
constexpr Wide k1_175875602 = fix(1.175875602);
constexpr Wide k1_501321110 = fix(1.501321110);
constexpr Wide k1_847759065 = fix(1.847759065);
constexpr Wide k1_961570560 = fix(1.961570560);
constexpr Wide k2_053119869 = fix(2.053119869);
constexpr Wide k2_562915447 = fix(2.562915447);
constexpr Wide k3_072711026 = fix(3.072711026);

// Rounds away the low `n` bits of a signed value.
constexpr std::int32_t descale(Wide x, int n) {
    return static_cast<std::int32_t>(x + (Wide{1} << (n - 1))) >> n;
}

// The 1-D transform of one column or one row, before its final scaling: in(i) gives input
// i, out(i, v) takes output i.
template <typename In, typename Out>
inline void transform(In in, Out out) {
    // Even part.
    Wide z2 = in(2);
    Wide z3 = in(6);
    Wide z1 = (z2 + z3) * k0_541196100;
    const Wide tmp2 = z1 - z3 * k1_847759065;
    const Wide tmp3 = z1 + z2 * k0_765366865;
    const Wide d0 = in(0);
    const Wide d4 = in(4);
    const Wide tmp0 = (d0 + d4) << kConstBits;
    const Wide tmp1 = (d0 - d4) << kConstBits;
    const Wide tmp10 = tmp0 + tmp3;
    const Wide tmp13 = tmp0 - tmp3;
    const Wide tmp11 = tmp1 + tmp2;
    const Wide tmp12 = tmp1 - tmp2;

    // Odd part.
    Wide o0 = in(7);
    Wide o1 = in(5);
    Wide o2 = in(3);
    Wide o3 = in(1);
    z1 = o0 + o3;
    z2 = o1 + o2;
    z3 = o0 + o2;
    Wide z4 = o1 + o3;
    const Wide z5 = (z3 + z4) * k1_175875602;
    o0 *= k0_298631336;
    o1 *= k2_053119869;
    o2 *= k3_072711026;
    o3 *= k1_501321110;
    z1 *= -k0_899976223;
    z2 *= -k2_562915447;
    z3 = z3 * -k1_961570560 + z5;
    z4 = z4 * -k0_390180644 + z5;
    o0 += z1 + z3;
    o1 += z2 + z4;
    o2 += z2 + z3;
    o3 += z1 + z4;

    out(0, tmp10 + o3);
    out(7, tmp10 - o3);
    out(1, tmp11 + o2);
    out(6, tmp11 - o2);
    out(2, tmp12 + o1);
    out(5, tmp12 - o1);
    out(3, tmp13 + o0);
    out(4, tmp13 - o0);
}

// A result of the transform, about the middle grey, to a sample.
std::uint8_t to_sample(std::int32_t v) {
    return static_cast<std::uint8_t>(std::clamp(v + 128, 0, 255));
}

bool only_dc(const std::int16_t* coefficients) {
    for (int i = 1; i < 64; ++i)
        if (coefficients[i] != 0) return false;
    return true;
}

template <std::ptrdiff_t kStep>
void inverse_dct_stepped(const std::int16_t* coefficients, const std::uint16_t* quantisation,
                         std::uint8_t* out, std::ptrdiff_t stride) {
    if (only_dc(coefficients)) {
        // A flat block, common in smooth areas and in colour: every pass gives the same value.
        const auto dc = static_cast<Wide>(std::int32_t{coefficients[0]} * quantisation[0]);
        const std::uint8_t flat = to_sample(descale(dc << kPass1Bits, kPass1Bits + 3));
        for (int row = 0; row < 8; ++row)
            for (int i = 0; i < 8; ++i) out[row * stride + i * kStep] = flat;
        return;
    }
    Wide work[64];
    // Columns first, dequantising on the way.
    for (int column = 0; column < 8; ++column) {
        const std::int16_t* c = coefficients + column;
        const std::uint16_t* q = quantisation + column;
        Wide* w = work + column;
        if ((c[8] | c[16] | c[24] | c[32] | c[40] | c[48] | c[56]) == 0) {
            // A column with only its DC term is flat.
            const Wide dc = static_cast<Wide>(std::int32_t{c[0]} * q[0]) << kPass1Bits;
            for (int row = 0; row < 8; ++row) w[row * 8] = dc;
            continue;
        }
        transform([&](int row) { return static_cast<Wide>(std::int32_t{c[row * 8]} * q[row * 8]); },
                  [&](int row, Wide v) {
                      w[row * 8] = static_cast<Wide>(descale(v, kConstBits - kPass1Bits));
                  });
    }
    // Then rows, removing the first pass's extra bits and the transform's factor of 8.
    for (int row = 0; row < 8; ++row) {
        const Wide* w = work + row * 8;
        std::uint8_t* samples = out + row * stride;
        if ((w[1] | w[2] | w[3] | w[4] | w[5] | w[6] | w[7]) == 0) {
            const std::uint8_t flat = to_sample(descale(w[0], kPass1Bits + 3));
            for (int i = 0; i < 8; ++i) samples[i * kStep] = flat;
            continue;
        }
        transform([&](int i) { return w[i]; },
                  [&](int i, Wide v) {
                      samples[i * kStep] = to_sample(descale(v, kConstBits + kPass1Bits + 3));
                  });
    }
}

}  // namespace

void inverse_dct_portable(const std::int16_t* coefficients, const std::uint16_t* quantisation,
                          std::uint8_t* out, std::ptrdiff_t stride) {
    inverse_dct_stepped<1>(coefficients, quantisation, out, stride);
}

void inverse_dct_into_pixels_portable(const std::int16_t* coefficients,
                                      const std::uint16_t* quantisation, Pixel* out,
                                      std::ptrdiff_t pitch, int byte) {
    inverse_dct_stepped<sizeof(Pixel)>(coefficients, quantisation,
                                       reinterpret_cast<std::uint8_t*>(out) + byte,
                                       pitch * static_cast<std::ptrdiff_t>(sizeof(Pixel)));
}

}  // namespace toolkit::jpeg
