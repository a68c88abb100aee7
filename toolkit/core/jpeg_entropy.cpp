#include "jpeg_entropy.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace toolkit::jpeg {

void fail(const char* why) {
    throw std::runtime_error(std::string("The picture cannot be decoded: ") + why);
}

const std::array<std::uint8_t, 64> kNaturalOrder = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

void HuffmanTable::define(std::span<const std::uint8_t, 16> counts,
                          std::span<const std::uint8_t> symbols, bool dc) {
    std::size_t total = 0;
    for (std::uint8_t c : counts) total += c;
    if (total > symbols_.size() || total != symbols.size()) fail("bad Huffman table");
    // A DC symbol is the bit count of a difference, at most 15 for 8-bit samples.
    if (dc)
        for (std::uint8_t symbol : symbols)
            if (symbol > 15) fail("bad Huffman table");

    *this = HuffmanTable{};
    std::int32_t code = 0;
    std::int32_t index = 0;
    for (int length = 1; length <= 16; ++length) {
        const int count = counts[length - 1];
        // Every code must fit its length, and a code of all ones would be ambiguous with the
        // fill bits before a marker.
        if (code + count >= std::int32_t{1} << length) fail("bad Huffman table");
        offset_[length] = index - code;
        for (int i = 0; i < count; ++i, ++code, ++index) {
            const std::uint8_t symbol = symbols[index];
            symbols_[index] = symbol;
            if (length <= kLookBits) {
                // Every look-up value that starts with this code.
                const int shift = kLookBits - length;
                const auto entry = static_cast<std::uint16_t>(length << 8 | symbol);
                for (int fill = 0; fill < 1 << shift; ++fill) fast_[(code << shift) | fill] = entry;
                // With the value's bits after the code, where they fit too.
                const int size = symbol & 15;
                if (!dc && size != 0 && length + size <= kLookBits) {
                    const int rest = shift - size;
                    for (int bits = 0; bits < 1 << size; ++bits) {
                        const int value = bits < 1 << (size - 1) ? bits - (1 << size) + 1 : bits;
                        const auto packed =
                            static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << 16 |
                                                      static_cast<std::uint32_t>(symbol >> 4) << 8 |
                                                      static_cast<std::uint32_t>(length + size));
                        for (int fill = 0; fill < 1 << rest; ++fill)
                            fast_ac_[(code << shift) | (bits << rest) | fill] = packed;
                    }
                }
            }
        }
        limit_[length] = code;
        code <<= 1;
    }
    defined_ = true;
}

void BitReader::fill() {
    // As many whole bytes as fit, in one go, where none of them is 0xFF.
    if (count_ <= 56 && end_ - next_ >= 8) {
        const int n = (64 - count_) / 8;
        std::uint64_t word;
        std::memcpy(&word, next_, 8);
        // The bytes of the word that are 0xFF, in memory order from the lowest; a flag can be
        // wrong only above a right one.
        const std::uint64_t inverted = ~word;
        std::uint64_t all_ones = (inverted - 0x0101010101010101u) & word & 0x8080808080808080u;
        if (n < 8) all_ones &= (std::uint64_t{1} << (8 * n)) - 1;
        if (all_ones == 0) {
            const std::uint64_t in_order = __builtin_bswap64(word);
            const std::uint64_t whole =
                n == 8 ? in_order : in_order & ~(~std::uint64_t{0} >> (8 * n));
            acc_ |= whole >> count_;
            count_ += 8 * n;
            next_ += n;
            return;
        }
    }
    while (count_ <= 56) {
        // Most bytes are plain data.
        if (next_ < end_ && *next_ != 0xFF) {
            acc_ |= static_cast<std::uint64_t>(*next_++) << (56 - count_);
            count_ += 8;
            continue;
        }
        std::uint32_t byte = 0;
        bool real = false;
        if (!at_marker_ && next_ < end_) {
            if (*next_ != 0xFF) {
                byte = *next_++;
                real = true;
            } else if (end_ - next_ >= 2 && next_[1] == 0x00) {
                byte = 0xFF;  // a stuffed data byte
                next_ += 2;
                real = true;
            } else {
                at_marker_ = true;
            }
        }
        if (!real) padding_ += 8;
        acc_ |= static_cast<std::uint64_t>(byte) << (56 - count_);
        count_ += 8;
    }
}

int BitReader::decode_long(const HuffmanTable& table) {
    for (int length = HuffmanTable::kLookBits + 1; length <= 16; ++length) {
        const auto code = static_cast<std::int32_t>(peek(length));
        if (code < table.limit_[length]) {
            drop(length);
            return table.symbols_[code + table.offset_[length]];
        }
    }
    fail("bad Huffman code");
}

const std::uint8_t* find_marker(const std::uint8_t* p, const std::uint8_t* end) {
    for (; p < end; ++p) {
        p = static_cast<const std::uint8_t*>(
            std::memchr(p, 0xFF, static_cast<std::size_t>(end - p)));
        if (!p) return end;
        // Fill bytes: any number of 0xFF before the marker's code.
        const std::uint8_t* q = p;
        while (q + 1 < end && q[1] == 0xFF) ++q;
        if (q + 1 >= end) return end;
        if (q[1] != 0x00) return q;
        p = q + 1;  // a stuffed data byte
    }
    return end;
}

const std::uint8_t* BitReader::marker() const {
    return find_marker(next_, end_);
}

void BitReader::restart(int n) {
    // What is left of the last byte is padding; bytes between it and the marker are not
    // data of any unit and are passed over, as other decoders do.
    const std::uint8_t* m = marker();
    if (end_ - m < 2 || m[1] != 0xD0 + n) fail("restart marker missing");
    next_ = m + 2;
    acc_ = 0;
    count_ = 0;
    padding_ = 0;
    at_marker_ = false;
}

void decode_sequential(BitReader& in, const HuffmanTable& dc_table, const HuffmanTable& ac_table,
                       int& dc, std::int16_t* block) {
    // The prediction wraps as the stored coefficient does; no real picture comes near.
    dc = static_cast<std::int16_t>(dc + in.extend(in.decode(dc_table)));
    block[0] = static_cast<std::int16_t>(dc);
    for (int k = 1; k < 64;) {
        int run = 0;
        const int value = in.decode_ac(ac_table, run);
        if (value == 0) {
            if (run != 15) break;  // end of block
            k += 16;
            continue;
        }
        k += run;
        if (k > 63) fail("coefficient out of the block");
        block[kNaturalOrder[k++]] = static_cast<std::int16_t>(value);
    }
}

void decode_dc_first(BitReader& in, const HuffmanTable& dc_table, int low_bit, int& dc,
                     std::int16_t* block) {
    dc = static_cast<std::int16_t>(dc + in.extend(in.decode(dc_table)));
    block[0] = static_cast<std::int16_t>(dc * (1 << low_bit));
}

void decode_dc_refine(BitReader& in, int low_bit, std::int16_t* block) {
    if (in.bit()) block[0] = static_cast<std::int16_t>(block[0] | (1 << low_bit));
}

void decode_ac_first(BitReader& in, const HuffmanTable& ac_table, const BandScan& band,
                     int& eob_run, std::int16_t* block) {
    if (eob_run > 0) {
        --eob_run;
        return;
    }
    for (int k = band.start; k <= band.end; ++k) {
        int run = 0;
        const int value = in.decode_ac(ac_table, run);
        if (value == 0) {
            if (run != 15) {
                // This block and the next (2^run + bits - 1) end here.
                eob_run = (1 << run) + in.bits(run) - 1;
                return;
            }
            k += 15;  // sixteen zeros
            continue;
        }
        k += run;
        if (k > band.end) fail("coefficient out of the band");
        block[kNaturalOrder[k]] = static_cast<std::int16_t>(value * (1 << band.low_bit));
    }
}

namespace {

// A correction bit for a coefficient already known to be non-zero: it gains the scan's bit
// on the side of its sign.
void refine(BitReader& in, std::int16_t& coefficient, int bit) {
    if (in.bit() && (coefficient & bit) == 0)
        coefficient =
            static_cast<std::int16_t>(coefficient >= 0 ? coefficient + bit : coefficient - bit);
}

}  // namespace

void decode_ac_refine(BitReader& in, const HuffmanTable& ac_table, const BandScan& band,
                      int& eob_run, std::int16_t* block) {
    const int bit = 1 << band.low_bit;
    int k = band.start;
    if (eob_run == 0) {
        for (; k <= band.end; ++k) {
            const int rs = in.decode(ac_table);
            int run = rs >> 4;
            int value = 0;
            if ((rs & 15) != 0) {
                // A coefficient that becomes non-zero in this scan is always +-1 at its bit.
                if ((rs & 15) != 1) fail("bad refinement");
                value = in.bit() ? bit : -bit;
            } else if (run != 15) {
                eob_run = (1 << run) + in.bits(run);  // counts this block too
                break;
            }
            // Pass `run` zero coefficients, refining the non-zero ones in between, and stop
            // on the zero that takes the new value (or after sixteen zeros).
            for (; k <= band.end; ++k) {
                std::int16_t& c = block[kNaturalOrder[k]];
                if (c != 0) {
                    refine(in, c, bit);
                } else if (run-- == 0) {
                    break;
                }
            }
            if (value != 0) {
                if (k > band.end) fail("coefficient out of the band");
                block[kNaturalOrder[k]] = static_cast<std::int16_t>(value);
            }
        }
    }
    if (eob_run > 0) {
        // The rest of the band has no new coefficients, only corrections.
        for (; k <= band.end; ++k) {
            std::int16_t& c = block[kNaturalOrder[k]];
            if (c != 0) refine(in, c, bit);
        }
        --eob_run;
    }
}

}  // namespace toolkit::jpeg
