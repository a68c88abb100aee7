// The entropy-coded data of a JPEG scan: Huffman tables, the bit reader with its byte
// stuffing and markers, and the decoding of one block's coefficients in each kind of scan.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace toolkit::jpeg {

// Every decoding error ends here: the picture is refused whole.
[[noreturn]] void fail(const char* why);

// Zigzag position to the coefficient's place in a row-major 8 x 8 block.
extern const std::array<std::uint8_t, 64> kNaturalOrder;

class HuffmanTable {
  public:
    // Codes up to this long are found with one look-up.
    static constexpr int kLookBits = 9;

    // `counts[i]` codes of length i + 1, their symbols in code order; `dc` for a table of DC
    // differences. Refuses counts that do not make a prefix code with the all-ones code left
    // out, as every encoder leaves it, and DC symbols that are no bit count.
    void define(std::span<const std::uint8_t, 16> counts, std::span<const std::uint8_t> symbols,
                bool dc);
    bool defined() const { return defined_; }

  private:
    friend class BitReader;
    // The next kLookBits bits to (length << 8 | symbol); 0 where the code is longer.
    std::array<std::uint16_t, 1 << kLookBits> fast_{};
    // For AC tables, where a code and its value's bits fit the next kLookBits bits together:
    // (value << 16 | run << 8 | their length); 0 elsewhere.
    std::array<std::int32_t, 1 << kLookBits> fast_ac_{};
    // Per length: codes below limit_ have this length; their symbol is at code + offset_.
    std::array<std::int32_t, 17> limit_{};
    std::array<std::int32_t, 17> offset_{};
    std::array<std::uint8_t, 256> symbols_{};
    bool defined_ = false;
};

// Reads the bits of entropy-coded data, from `begin` up to the first marker or `end`. Past
// that it reads zeros and counts them, so a unit can be checked once it is decoded.
class BitReader {
  public:
    BitReader(const std::uint8_t* begin, const std::uint8_t* end) : next_(begin), end_(end) {}

    // The next Huffman-coded symbol.
    int decode(const HuffmanTable& table) {
        if (count_ < 16) fill();
        const std::uint16_t entry = table.fast_[peek(HuffmanTable::kLookBits)];
        if (entry != 0) {
            drop(entry >> 8);
            return entry & 0xFF;
        }
        return decode_long(table);
    }
    // The next AC coefficient of a band, from an AC table: `run` zeros, then this value. A
    // value of 0 ends the band, with `run` the category of the count of bands it ends (0..14),
    // or is sixteen zeros (`run` 15).
    int decode_ac(const HuffmanTable& table, int& run) {
        // Room for the longest code and the longest value without refilling in between.
        if (count_ < 32) fill();
        const std::int32_t entry = table.fast_ac_[peek(HuffmanTable::kLookBits)];
        if (entry != 0) {
            drop(entry & 0xFF);
            run = (entry >> 8) & 0xF;
            return entry >> 16;
        }
        const int rs = decode(table);
        run = rs >> 4;
        return extend(rs & 15);
    }
    // `n` bits (0..16) as an unsigned number.
    int bits(int n) {
        if (n == 0) return 0;
        if (count_ < n) fill();
        const int v = static_cast<int>(peek(n));
        drop(n);
        return v;
    }
    // `n` bits as a signed magnitude of category `n`, as DC differences and AC values are sent.
    int extend(int n) {
        const int v = bits(n);
        return n != 0 && v < (1 << (n - 1)) ? v - (1 << n) + 1 : v;
    }
    bool bit() { return bits(1) != 0; }

    // Whether the reads so far went past the entropy-coded data.
    bool overran() const { return count_ < padding_; }
    // Takes the restart marker RSTn that must follow here, after any bits left in the last
    // byte; refuses anything else.
    void restart(int n);
    // Where the next marker after the data starts.
    const std::uint8_t* marker() const;

  private:
    std::uint32_t peek(int n) const { return static_cast<std::uint32_t>(acc_ >> (64 - n)); }
    void drop(int n) {
        acc_ <<= n;
        count_ -= n;
    }
    void fill();
    int decode_long(const HuffmanTable& table);

    const std::uint8_t* next_;
    const std::uint8_t* end_;
    std::uint64_t acc_ = 0;  // the next count_ bits, from the top
    int count_ = 0;
    int padding_ = 0;  // how many of the last bits in acc_ are zeros read past the data
    bool at_marker_ = false;
};

// The first byte of the next marker at or after `p` (fill bytes skipped), or `end`.
const std::uint8_t* find_marker(const std::uint8_t* p, const std::uint8_t* end);

// One block's coefficients, zigzag-decoded into natural order, for each kind of scan. `dc` is
// the component's running DC prediction; `eob_run` the scan's count of blocks left with no
// more coefficients in its band.
struct BandScan {
    int start = 0;  // the band of coefficients, zigzag positions start..end
    int end = 63;
    int low_bit = 0;  // successive approximation: the bit position this scan sends
};

void decode_sequential(BitReader& in, const HuffmanTable& dc_table, const HuffmanTable& ac_table,
                       int& dc, std::int16_t* block);
void decode_dc_first(BitReader& in, const HuffmanTable& dc_table, int low_bit, int& dc,
                     std::int16_t* block);
void decode_dc_refine(BitReader& in, int low_bit, std::int16_t* block);
void decode_ac_first(BitReader& in, const HuffmanTable& ac_table, const BandScan& band,
                     int& eob_run, std::int16_t* block);
void decode_ac_refine(BitReader& in, const HuffmanTable& ac_table, const BandScan& band,
                      int& eob_run, std::int16_t* block);

}  // namespace toolkit::jpeg
