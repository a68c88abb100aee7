// The decoder's inner loops in SSE2, which every x86-64 processor has: eight columns or rows
// of a block at a time in 16-bit lanes, their products summed in 32 bits. The arithmetic is
// that of the portable forms, rearranged so that each multiplier fits 16 bits; as long as the
// values fit their lanes, which every real 8-bit picture's do, the results are the same to
// the bit. Beyond that, where only a hostile file goes, they saturate instead.
#include <emmintrin.h>

#include "jpeg_kernels.h"

namespace toolkit::jpeg {
namespace {

constexpr int kConstBits = 13;
constexpr int kPass1Bits = 2;

// The portable transform's multipliers, scaled by 2^13.
constexpr int k0_298631336 = 2446;
constexpr int k0_390180644 = 3196;
constexpr int k0_541196100 = 4433;
constexpr int k0_765366865 = 6270;
constexpr int k0_899976223 = 7373;
constexpr int k1_175875602 = 9633;
constexpr int k1_501321110 = 12299;
constexpr int k1_847759065 = 15137;
constexpr int k1_961570560 = 16069;
constexpr int k2_053119869 = 16819;
constexpr int k2_562915447 = 20995;
constexpr int k3_072711026 = 25172;

// Two multipliers for the two 16-bit halves of each 32-bit lane, as _mm_madd_epi16 takes them.
inline __m128i pair(int low, int high) {
    return _mm_set1_epi32(static_cast<int>(static_cast<unsigned>(low) & 0xFFFF) |
                          static_cast<int>(static_cast<unsigned>(high) << 16));
}

// a * low + b * high for each of the four lanes that interleaving a and b gives.
struct Sums {
    __m128i lo;  // lanes 0-3
    __m128i hi;  // lanes 4-7
};

inline Sums madd(__m128i a, __m128i b, __m128i multipliers) {
    return {_mm_madd_epi16(_mm_unpacklo_epi16(a, b), multipliers),
            _mm_madd_epi16(_mm_unpackhi_epi16(a, b), multipliers)};
}

inline Sums add(Sums a, Sums b) {
    return {_mm_add_epi32(a.lo, b.lo), _mm_add_epi32(a.hi, b.hi)};
}

inline Sums sub(Sums a, Sums b) {
    return {_mm_sub_epi32(a.lo, b.lo), _mm_sub_epi32(a.hi, b.hi)};
}

// Adds `bias` and takes away the low `shift` bits, back to 16-bit lanes.
inline __m128i descale(Sums s, __m128i bias, int shift) {
    const __m128i count = _mm_cvtsi32_si128(shift);
    return _mm_packs_epi32(_mm_sra_epi32(_mm_add_epi32(s.lo, bias), count),
                           _mm_sra_epi32(_mm_add_epi32(s.hi, bias), count));
}

// The 1-D transform of eight columns (or rows) at once: in[i] holds input i of each, out[i]
// output i, scaled down by `shift` bits after adding `bias`.
[[gnu::always_inline]] inline void transform(const __m128i* in, __m128i* out, __m128i bias,
                                             int shift) {
    // Even part: tmp0/tmp1 from inputs 0 and 4, tmp2/tmp3 from the rotation of 2 and 6.
    const Sums tmp3 = madd(in[2], in[6], pair(k0_541196100 + k0_765366865, k0_541196100));
    const Sums tmp2 = madd(in[2], in[6], pair(k0_541196100, k0_541196100 - k1_847759065));
    const Sums tmp0 = madd(in[0], in[4], pair(1 << kConstBits, 1 << kConstBits));
    const Sums tmp1 = madd(in[0], in[4], pair(1 << kConstBits, -(1 << kConstBits)));
    const Sums tmp10 = add(tmp0, tmp3);
    const Sums tmp13 = sub(tmp0, tmp3);
    const Sums tmp11 = add(tmp1, tmp2);
    const Sums tmp12 = sub(tmp1, tmp2);

    // Odd part, on inputs 7, 5, 3, 1.
    const __m128i z3 = _mm_add_epi16(in[7], in[3]);
    const __m128i z4 = _mm_add_epi16(in[5], in[1]);
    const Sums z3r = madd(z3, z4, pair(k1_175875602 - k1_961570560, k1_175875602));
    const Sums z4r = madd(z3, z4, pair(k1_175875602, k1_175875602 - k0_390180644));
    const Sums o0 = add(madd(in[7], in[1], pair(k0_298631336 - k0_899976223, -k0_899976223)), z3r);
    const Sums o3 = add(madd(in[7], in[1], pair(-k0_899976223, k1_501321110 - k0_899976223)), z4r);
    const Sums o1 = add(madd(in[5], in[3], pair(k2_053119869 - k2_562915447, -k2_562915447)), z4r);
    const Sums o2 = add(madd(in[5], in[3], pair(-k2_562915447, k3_072711026 - k2_562915447)), z3r);

    out[0] = descale(add(tmp10, o3), bias, shift);
    out[7] = descale(sub(tmp10, o3), bias, shift);
    out[1] = descale(add(tmp11, o2), bias, shift);
    out[6] = descale(sub(tmp11, o2), bias, shift);
    out[2] = descale(add(tmp12, o1), bias, shift);
    out[5] = descale(sub(tmp12, o1), bias, shift);
    out[3] = descale(add(tmp13, o0), bias, shift);
    out[4] = descale(sub(tmp13, o0), bias, shift);
}

// Rows become columns.
[[gnu::always_inline]] inline void transpose(__m128i* m) {
    const __m128i a0 = _mm_unpacklo_epi16(m[0], m[1]);
    const __m128i a1 = _mm_unpackhi_epi16(m[0], m[1]);
    const __m128i a2 = _mm_unpacklo_epi16(m[2], m[3]);
    const __m128i a3 = _mm_unpackhi_epi16(m[2], m[3]);
    const __m128i a4 = _mm_unpacklo_epi16(m[4], m[5]);
    const __m128i a5 = _mm_unpackhi_epi16(m[4], m[5]);
    const __m128i a6 = _mm_unpacklo_epi16(m[6], m[7]);
    const __m128i a7 = _mm_unpackhi_epi16(m[6], m[7]);
    const __m128i b0 = _mm_unpacklo_epi32(a0, a2);
    const __m128i b1 = _mm_unpackhi_epi32(a0, a2);
    const __m128i b2 = _mm_unpacklo_epi32(a1, a3);
    const __m128i b3 = _mm_unpackhi_epi32(a1, a3);
    const __m128i b4 = _mm_unpacklo_epi32(a4, a6);
    const __m128i b5 = _mm_unpackhi_epi32(a4, a6);
    const __m128i b6 = _mm_unpacklo_epi32(a5, a7);
    const __m128i b7 = _mm_unpackhi_epi32(a5, a7);
    m[0] = _mm_unpacklo_epi64(b0, b4);
    m[1] = _mm_unpackhi_epi64(b0, b4);
    m[2] = _mm_unpacklo_epi64(b1, b5);
    m[3] = _mm_unpackhi_epi64(b1, b5);
    m[4] = _mm_unpacklo_epi64(b2, b6);
    m[5] = _mm_unpackhi_epi64(b2, b6);
    m[6] = _mm_unpacklo_epi64(b3, b7);
    m[7] = _mm_unpackhi_epi64(b3, b7);
}

// The transform of one block, each row's eight samples in the low 8 bytes of rows[r].
void transform_block(const std::int16_t* coefficients, const std::uint16_t* quantisation,
                     __m128i* rows) {
    __m128i m[8];
    __m128i ac = _mm_setzero_si128();
    for (int r = 0; r < 8; ++r) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coefficients + r * 8));
        const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(quantisation + r * 8));
        m[r] = _mm_mullo_epi16(c, q);
        ac = _mm_or_si128(ac, r == 0 ? _mm_srli_si128(c, 2) : c);
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(ac, _mm_setzero_si128())) == 0xFFFF) {
        // A flat block: every sample is the DC term's, as the full transform gives it.
        const auto dc = static_cast<std::uint32_t>(std::int32_t{coefficients[0]} * quantisation[0]);
        const std::int32_t v =
            static_cast<std::int32_t>((dc << kPass1Bits) + (1u << (kPass1Bits + 2))) >>
            (kPass1Bits + 3);
        const __m128i flat = _mm_set1_epi8(static_cast<char>(v < -128  ? 0
                                                             : v > 127 ? 255
                                                                       : v + 128));
        for (int r = 0; r < 8; ++r) rows[r] = flat;
        return;
    }
    // Columns, then rows; the second pass adds the middle grey with its rounding.
    __m128i w[8];
    transform(m, w, _mm_set1_epi32(1 << (kConstBits - kPass1Bits - 1)), kConstBits - kPass1Bits);
    transpose(w);
    transform(w, m,
              _mm_set1_epi32((1 << (kConstBits + kPass1Bits + 2)) +
                             (128 << (kConstBits + kPass1Bits + 3))),
              kConstBits + kPass1Bits + 3);
    transpose(m);
    // Held to 0..255.
    for (int r = 0; r < 8; ++r) rows[r] = _mm_packus_epi16(m[r], m[r]);
}

}  // namespace

void inverse_dct(const std::int16_t* coefficients, const std::uint16_t* quantisation,
                 std::uint8_t* out, std::ptrdiff_t stride) {
    __m128i rows[8];
    transform_block(coefficients, quantisation, rows);
    for (int r = 0; r < 8; ++r)
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + r * stride), rows[r]);
}

void inverse_dct_into_pixels(const std::int16_t* coefficients, const std::uint16_t* quantisation,
                             Pixel* out, std::ptrdiff_t pitch, int byte) {
    __m128i rows[8];
    transform_block(coefficients, quantisation, rows);
    const __m128i zero = _mm_setzero_si128();
    const __m128i shift = _mm_cvtsi32_si128(8 * byte);
    const __m128i keep =
        _mm_xor_si128(_mm_sll_epi32(_mm_set1_epi32(0xFF), shift), _mm_set1_epi32(-1));
    for (int r = 0; r < 8; ++r) {
        // Each sample widened to a pixel and moved to its byte; four pixels a store.
        const __m128i words = _mm_unpacklo_epi8(rows[r], zero);
        const __m128i halves[2] = {_mm_unpacklo_epi16(words, zero),
                                   _mm_unpackhi_epi16(words, zero)};
        for (int h = 0; h < 2; ++h) {
            auto* p = reinterpret_cast<__m128i*>(out + r * pitch + h * 4);
            _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(p), keep),
                                             _mm_sll_epi32(halves[h], shift)));
        }
    }
}

void ycc_to_pixels(Pixel* pixels, std::size_t count) {
    // JFIF's conversion in 16-bit fixed point: with x = Cr - 128 and y = Cb - 128,
    // red   = Y + (91881 x + 2^15) >> 16
    // green = Y + (-22554 y - 46802 x + 2^15) >> 16
    // blue  = Y + (116130 y + 2^15) >> 16
    // Multipliers past 16 bits are split into a shift and a 16-bit part.
    const __m128i byte = _mm_set1_epi32(0xFF);
    const __m128i high_half = _mm_set1_epi32(static_cast<int>(0xFFFF0000u));
    const __m128i centre = _mm_set1_epi16(128);
    const __m128i half = _mm_set1_epi32(1 << 15);
    const __m128i red = pair(0, 91881 - 65536);
    const __m128i green = pair(-22554, 65536 - 46802);
    const __m128i blue = pair(116130 - 2 * 65536, 0);
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        auto* p = reinterpret_cast<__m128i*>(pixels + i);
        const __m128i v = _mm_loadu_si128(p);
        const __m128i y = _mm_and_si128(v, byte);
        // Cb - 128 in the low half of each lane, Cr - 128 in the high half.
        const __m128i chroma =
            _mm_sub_epi16(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(v, 8), byte),
                                       _mm_and_si128(v, _mm_set1_epi32(0x00FF0000))),
                          centre);
        const __m128i cr_high = _mm_and_si128(chroma, high_half);  // (Cr - 128) << 16
        const __m128i cb_high = _mm_slli_epi32(chroma, 16);        // (Cb - 128) << 16
        const __m128i r = _mm_add_epi32(
            y, _mm_srai_epi32(
                   _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(chroma, red), cr_high), half), 16));
        const __m128i g = _mm_add_epi32(
            y, _mm_srai_epi32(
                   _mm_add_epi32(_mm_sub_epi32(_mm_madd_epi16(chroma, green), cr_high), half), 16));
        const __m128i b = _mm_add_epi32(
            y, _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(chroma, blue),
                                                          _mm_add_epi32(cb_high, cb_high)),
                                            half),
                              16));
        // Held to 0..255: red in bytes 0-3, blue in 4-7, green in 8-11.
        const __m128i clamped = _mm_packus_epi16(_mm_packs_epi32(r, b), _mm_packs_epi32(g, g));
        const __m128i bg =
            _mm_unpacklo_epi8(_mm_srli_si128(clamped, 4), _mm_srli_si128(clamped, 8));
        const __m128i r0 = _mm_unpacklo_epi8(clamped, zero);
        _mm_storeu_si128(p, _mm_unpacklo_epi16(bg, r0));
    }
    ycc_to_pixels_portable(pixels + i, count - i);
}

}  // namespace toolkit::jpeg
