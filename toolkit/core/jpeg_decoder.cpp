// The markers of a JPEG file, its frame and scans, and the way from coefficients to pixels.
//
// The file is first indexed: its marker segments, and for each scan where its entropy-coded
// data ends. Knowing every scan in advance tells, for each component, whether a block's
// coefficients are final as soon as one scan has decoded it: in a sequential picture they
// always are, and in a progressive one they are when a component's only AC scan sends its
// whole band at full precision after its DC terms, as the title picture is written. Such a
// block goes through the inverse DCT at once and keeps no coefficients beyond its DC term.
// Other components keep all their coefficients until the end. Either way the samples land
// in the picture's own pixels, component c in byte c, and are converted to colour there:
// no memory beyond the picture and the coefficients that must wait.
#include "jpeg_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "jpeg_colour.h"
#include "jpeg_entropy.h"
#include "jpeg_kernels.h"
#include "large_memory.h"

namespace toolkit {
namespace {

using jpeg::fail;

// Far more scans than any encoder writes (a progressive file has about ten), so that a
// hostile file cannot take all the time there is.
constexpr int kMaxScans = 1000;
constexpr int kMaxBlocksInMcu = 10;

constexpr int kStartOfImage = 0xD8;
constexpr int kEndOfImage = 0xD9;
constexpr int kStartOfScan = 0xDA;

// One marker segment: its code and the bytes after its length; for a scan, also the
// entropy-coded data that follows, restart markers included.
struct MarkerSegment {
    int code = 0;
    std::span<const std::uint8_t> body;
    std::span<const std::uint8_t> data;
};

bool is_restart(const std::uint8_t* marker) {
    return marker[1] >= 0xD0 && marker[1] <= 0xD7;
}

// Every segment up to the end of image, with the data of each scan; refuses a file that
// ends before.
std::vector<MarkerSegment> index_segments(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* p = bytes.data();
    const std::uint8_t* const end = p + bytes.size();
    if (end - p < 2 || p[0] != 0xFF || p[1] != kStartOfImage) fail("not a JPEG file");
    p += 2;
    std::vector<MarkerSegment> segments;
    for (;;) {
        const std::uint8_t* m = jpeg::find_marker(p, end);
        if (end - m < 2) fail("the file ends early");
        const int code = m[1];
        if (code == kEndOfImage) return segments;
        if (code == kStartOfImage || is_restart(m) || code == 0x01) fail("marker out of place");
        if (end - m < 4) fail("the file ends early");
        const std::size_t length = static_cast<std::size_t>(m[2] << 8 | m[3]);
        if (length < 2 || static_cast<std::size_t>(end - m - 2) < length)
            fail("the file ends early");
        MarkerSegment segment{code, {m + 4, length - 2}, {}};
        p = m + 2 + length;
        if (code == kStartOfScan) {
            const std::uint8_t* data_end = jpeg::find_marker(p, end);
            while (end - data_end >= 2 && is_restart(data_end))
                data_end = jpeg::find_marker(data_end + 2, end);
            segment.data = {p, data_end};
            p = data_end;
        }
        segments.push_back(segment);
    }
}

// The bytes of one marker segment, read with bounds checks.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : p_(bytes.data()), left_(bytes.size()) {}
    int byte() {
        if (left_ == 0) fail("marker segment too short");
        --left_;
        return *p_++;
    }
    int word() {
        const int high = byte();
        return high << 8 | byte();
    }
    std::span<const std::uint8_t> take(std::size_t n) {
        if (left_ < n) fail("marker segment too short");
        std::span<const std::uint8_t> s(p_, n);
        p_ += n;
        left_ -= n;
        return s;
    }
    bool starts_with(std::string_view text) const {
        return left_ >= text.size() && std::memcmp(p_, text.data(), text.size()) == 0;
    }
    std::size_t left() const { return left_; }

  private:
    const std::uint8_t* p_;
    std::size_t left_;
};

// What a scan header says.
struct ScanHeader {
    int count = 0;
    std::array<int, 4> ids{};
    std::array<int, 4> tables{};  // DC table << 4 | AC table
    int start = 0;                // the band, zigzag positions start..end
    int end = 0;
    int high_bit = 0;  // successive approximation: the bit sent before, and this one
    int low_bit = 0;
};

ScanHeader read_scan_header(std::span<const std::uint8_t> body) {
    Reader r(body);
    ScanHeader h;
    h.count = r.byte();
    if (h.count < 1 || h.count > 4) fail("bad scan header");
    for (int i = 0; i < h.count; ++i) {
        h.ids[i] = r.byte();
        h.tables[i] = r.byte();
        if ((h.tables[i] >> 4) > 3 || (h.tables[i] & 15) > 3) fail("bad scan header");
        for (int j = 0; j < i; ++j)
            if (h.ids[j] == h.ids[i]) fail("bad scan header");
    }
    h.start = r.byte();
    h.end = r.byte();
    const int approximation = r.byte();
    h.high_bit = approximation >> 4;
    h.low_bit = approximation & 15;
    if (r.left() != 0) fail("bad scan header");
    return h;
}

enum class ScanKind { kSequential, kDcFirst, kDcRefine, kAcFirst, kAcRefine };

ScanKind scan_kind(const ScanHeader& h, bool progressive) {
    if (!progressive) {
        if (h.start != 0 || h.end != 63 || h.high_bit != 0 || h.low_bit != 0)
            fail("bad scan header");
        return ScanKind::kSequential;
    }
    // A DC scan may hold several components; an AC scan one band of one component.
    const bool dc = h.start == 0;
    if ((dc && h.end != 0) || (!dc && (h.end < h.start || h.end > 63 || h.count != 1)) ||
        (h.high_bit != 0 && h.high_bit != h.low_bit + 1) || h.low_bit > 13)
        fail("bad progression");
    if (dc) return h.high_bit == 0 ? ScanKind::kDcFirst : ScanKind::kDcRefine;
    return h.high_bit == 0 ? ScanKind::kAcFirst : ScanKind::kAcRefine;
}

// How a component's coefficients are kept while the scans come in.
enum class Keeping {
    kNone,  // sequential, in one scan: each block is final as it is decoded
    kDc,    // progressive: DC terms until the one AC scan that completes each block
    kAll,   // every coefficient until the end of the picture
};

struct Component {
    int id = 0;
    int h = 1;  // sampling factors
    int v = 1;
    int table = 0;                                 // quantisation table
    std::array<std::uint16_t, 64> quantisation{};  // natural order, taken at its first scan
    bool has_quantisation = false;
    int samples_wide = 0;  // the component's grid
    int samples_high = 0;
    int blocks_wide = 0;  // blocks that hold samples of the picture
    int blocks_high = 0;
    int stride = 0;  // blocks stored a row: whole MCUs
    Keeping keeping = Keeping::kAll;
    int last_scan = -1;     // the index of the last scan that holds the component
    std::size_t first = 0;  // its first coefficient in the coefficient array
    // Progressive: per coefficient, the lowest bit known so far, -1 while none is.
    std::array<std::int8_t, 64> known_bit{};
    int dc = 0;  // DC prediction within a scan
};

class Decoder {
  public:
    explicit Decoder(std::span<const std::uint8_t> bytes) : segments_(index_segments(bytes)) {}

    Bitmap decode() {
        for (const MarkerSegment& segment : segments_) {
            Reader r(segment.body);
            read_segment(segment, r);
        }
        if (scans_ == 0) fail("no picture data");
        for (const Component& c : components_)
            if (!c.has_quantisation) fail("a component has no data");
        // What could not be finished scan by scan.
        for (std::size_t i = 0; i < components_.size(); ++i) {
            const Component& c = components_[i];
            if (c.keeping != Keeping::kAll) continue;
            for (int row = 0; row < c.blocks_high; ++row)
                for (int column = 0; column < c.blocks_wide; ++column)
                    put_block(static_cast<int>(i), column, row, stored(c, column, row));
        }
        jpeg::SampleLayout layout;
        layout.components = static_cast<int>(components_.size());
        for (std::size_t i = 0; i < components_.size(); ++i) {
            const Component& c = components_[i];
            layout.step_x[i] = max_h_ / c.h;
            layout.step_y[i] = max_v_ / c.v;
        }
        jpeg::samples_to_pixels(colour_space(), layout, picture_.pixels.data(), width_, height_,
                                adobe_transform_ >= 0);
        return std::move(picture_);
    }

  private:
    void read_segment(const MarkerSegment& segment, Reader& r) {
        switch (segment.code) {
            case 0xC0:  // baseline
            case 0xC1:  // extended sequential
                return read_frame(r, false);
            case 0xC2:
                return read_frame(r, true);
            case 0xC3:
            case 0xC5:
            case 0xC6:
            case 0xC7:
            case 0xC9:
            case 0xCA:
            case 0xCB:
            case 0xCD:
            case 0xCE:
            case 0xCF:
                fail("lossless, hierarchical and arithmetic-coded pictures are not supported");
            case 0xC4:
                return read_huffman_tables(r);
            case 0xDB:
                return read_quantisation_tables(r);
            case 0xDD:
                if (r.left() != 2) fail("bad restart interval");
                restart_interval_ = r.word();
                return;
            case kStartOfScan:
                return read_scan(read_scan_header(segment.body), segment.data);
            case 0xDC:
                fail("the height is given only after the data");
            case 0xE0:
                if (r.left() >= 14 && r.starts_with(std::string_view("JFIF\0", 5))) jfif_ = true;
                return;
            case 0xEE:
                if (r.left() >= 12 && r.starts_with("Adobe")) {
                    r.take(11);
                    adobe_transform_ = r.byte();
                }
                return;
            default:
                return;  // other application data and comments
        }
    }

    void read_frame(Reader& r, bool progressive) {
        if (!components_.empty()) fail("more than one frame");
        progressive_ = progressive;
        if (r.byte() != 8) fail("only 8-bit samples are supported");
        height_ = r.word();
        width_ = r.word();
        const int count = r.byte();
        if (height_ == 0) fail("the height is given only after the data");
        if (width_ == 0) fail("no width");
        const auto pixels = static_cast<unsigned long long>(width_) * height_;
        if (pixels > kMaxJpegPixels) fail("the picture is too large");
        if (count != 1 && count != 3 && count != 4) fail("unsupported number of components");
        for (int i = 0; i < count; ++i) {
            Component c;
            c.id = r.byte();
            const int sampling = r.byte();
            c.h = sampling >> 4;
            c.v = sampling & 15;
            c.table = r.byte();
            if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4 || c.table > 3) fail("bad frame header");
            for (const Component& other : components_)
                if (other.id == c.id) fail("two components with one identifier");
            c.known_bit.fill(-1);
            components_.push_back(c);
        }
        if (r.left() != 0) fail("bad frame header");

        for (const Component& c : components_) {
            max_h_ = std::max(max_h_, c.h);
            max_v_ = std::max(max_v_, c.v);
        }
        // Each sample covers a whole number of pixels, as with every encoder in use.
        for (const Component& c : components_)
            if (max_h_ % c.h != 0 || max_v_ % c.v != 0) fail("unsupported sampling");
        mcus_wide_ = (width_ + 8 * max_h_ - 1) / (8 * max_h_);
        mcus_high_ = (height_ + 8 * max_v_ - 1) / (8 * max_v_);
        for (Component& c : components_) {
            // A component's grid: the picture's size scaled by its share, rounded up.
            c.samples_wide = (width_ * c.h + max_h_ - 1) / max_h_;
            c.samples_high = (height_ * c.v + max_v_ - 1) / max_v_;
            c.blocks_wide = (c.samples_wide + 7) / 8;
            c.blocks_high = (c.samples_high + 7) / 8;
            c.stride = mcus_wide_ * c.h;
        }
        picture_.width = width_;
        picture_.height = height_;
        picture_.pixels.reset(static_cast<std::size_t>(pixels));
        plan_keeping();
    }

    // Decides from all the file's scans how each component's coefficients are kept, and
    // makes room for those that are.
    void plan_keeping() {
        std::vector<ScanHeader> scans;
        for (const MarkerSegment& s : segments_)
            if (s.code == kStartOfScan) scans.push_back(read_scan_header(s.body));
        std::size_t coefficients = 0;
        for (Component& c : components_) {
            int count = 0;
            bool only_dc_before = true;
            for (std::size_t s = 0; s < scans.size(); ++s) {
                const ScanHeader& h = scans[s];
                if (std::find(h.ids.begin(), h.ids.begin() + h.count, c.id) ==
                    h.ids.begin() + h.count)
                    continue;
                if (c.last_scan >= 0 && scans[c.last_scan].start != 0) only_dc_before = false;
                c.last_scan = static_cast<int>(s);
                ++count;
            }
            const ScanHeader* last = c.last_scan >= 0 ? &scans[c.last_scan] : nullptr;
            if (!progressive_ && count == 1) {
                c.keeping = Keeping::kNone;
            } else if (progressive_ && count > 1 && only_dc_before && last->start == 1 &&
                       last->end == 63 && last->high_bit == 0 && last->low_bit == 0) {
                c.keeping = Keeping::kDc;
            } else {
                c.keeping = Keeping::kAll;
            }
            c.first = coefficients;
            coefficients +=
                static_cast<std::size_t>(c.stride) * mcus_high_ * c.v * coefficients_per_block(c);
        }
        coefficients_ = ZeroedBlock(coefficients * sizeof(std::int16_t));
    }

    static std::size_t coefficients_per_block(const Component& c) {
        return c.keeping == Keeping::kAll ? 64 : c.keeping == Keeping::kDc ? 1 : 0;
    }

    // A block's kept coefficients: all 64, or its DC term alone.
    std::int16_t* stored(const Component& c, int column, int row) const {
        return static_cast<std::int16_t*>(coefficients_.data()) + c.first +
               (static_cast<std::size_t>(row) * c.stride + column) * coefficients_per_block(c);
    }

    // A block's samples into the picture, in its component's byte of each pixel; blocks that
    // only pad the last MCUs are dropped.
    void put_block(int index, int column, int row, const std::int16_t* coefficients) {
        const Component& c = components_[index];
        if (column >= c.blocks_wide || row >= c.blocks_high) return;
        const int x0 = column * 8;
        const int y0 = row * 8;
        Pixel* at = picture_.pixels.data() + static_cast<std::ptrdiff_t>(y0) * width_ + x0;
        if (x0 + 8 <= c.samples_wide && y0 + 8 <= c.samples_high) {
            jpeg::inverse_dct_into_pixels(coefficients, c.quantisation.data(), at, width_, index);
            return;
        }
        // A block over the grid's edge: only what lies inside.
        std::uint8_t samples[64];
        jpeg::inverse_dct(coefficients, c.quantisation.data(), samples, 8);
        const int wide = std::min(8, c.samples_wide - x0);
        const int high = std::min(8, c.samples_high - y0);
        auto* bytes = reinterpret_cast<std::uint8_t*>(at) + index;
        const std::ptrdiff_t pitch = static_cast<std::ptrdiff_t>(width_) * sizeof(Pixel);
        for (int y = 0; y < high; ++y)
            for (int x = 0; x < wide; ++x)
                bytes[y * pitch + x * static_cast<std::ptrdiff_t>(sizeof(Pixel))] =
                    samples[y * 8 + x];
    }

    void read_quantisation_tables(Reader& r) {
        while (r.left() > 0) {
            const int pq_tq = r.byte();
            const int precision = pq_tq >> 4;
            const int index = pq_tq & 15;
            if (precision > 1 || index > 3) fail("bad quantisation table");
            std::array<std::uint16_t, 64>& table = quantisation_[index];
            for (int k = 0; k < 64; ++k)
                table[jpeg::kNaturalOrder[k]] =
                    static_cast<std::uint16_t>(precision ? r.word() : r.byte());
            has_quantisation_[index] = true;
        }
    }

    void read_huffman_tables(Reader& r) {
        while (r.left() > 0) {
            const int tc_th = r.byte();
            const int table_class = tc_th >> 4;
            const int index = tc_th & 15;
            if (table_class > 1 || index > 3) fail("bad Huffman table");
            const std::span<const std::uint8_t> counts = r.take(16);
            std::size_t total = 0;
            for (std::uint8_t c : counts) total += c;
            const std::span<const std::uint8_t> symbols = r.take(total);
            (table_class == 0 ? dc_tables_ : ac_tables_)[index].define(counts.first<16>(), symbols,
                                                                       table_class == 0);
        }
    }

    void read_scan(const ScanHeader& h, std::span<const std::uint8_t> data) {
        if (components_.empty()) fail("scan before the frame");
        const int scan = scans_++;
        if (scans_ > kMaxScans) fail("too many scans");
        const ScanKind kind = scan_kind(h, progressive_);
        std::array<int, 4> in_scan{};
        int blocks_in_mcu = 0;
        for (int i = 0; i < h.count; ++i) {
            auto found = std::find_if(components_.begin(), components_.end(),
                                      [&](const Component& c) { return c.id == h.ids[i]; });
            if (found == components_.end()) fail("scan of an unknown component");
            in_scan[i] = static_cast<int>(found - components_.begin());
            blocks_in_mcu += found->h * found->v;
        }
        if (h.count > 1 && blocks_in_mcu > kMaxBlocksInMcu) fail("bad scan header");
        if (h.count > static_cast<int>(components_.size())) fail("bad scan header");

        jpeg::BandScan band{h.start, h.end, h.low_bit};
        std::array<const jpeg::HuffmanTable*, 4> dc_tables{};
        std::array<const jpeg::HuffmanTable*, 4> ac_tables{};
        // Whether this scan completes each block of the component as it decodes it.
        std::array<bool, 4> finishing{};
        for (int i = 0; i < h.count; ++i) {
            Component& c = components_[in_scan[i]];
            if (!c.has_quantisation) {
                // A component is dequantised with the table in force at its first scan,
                // whatever later segments redefine.
                if (!has_quantisation_[c.table]) fail("no quantisation table");
                c.quantisation = quantisation_[c.table];
                c.has_quantisation = true;
            }
            if (progressive_) note_progression(c, band, h.high_bit);
            dc_tables[i] = &dc_tables_[h.tables[i] >> 4];
            ac_tables[i] = &ac_tables_[h.tables[i] & 15];
            const bool needs_dc = kind == ScanKind::kSequential || kind == ScanKind::kDcFirst;
            const bool needs_ac = kind == ScanKind::kSequential || kind == ScanKind::kAcFirst ||
                                  kind == ScanKind::kAcRefine;
            if ((needs_dc && !dc_tables[i]->defined()) || (needs_ac && !ac_tables[i]->defined()))
                fail("no Huffman table");
            finishing[i] =
                c.keeping == Keeping::kNone || (c.keeping == Keeping::kDc && c.last_scan == scan);
            c.dc = 0;
        }

        jpeg::BitReader in(data.data(), data.data() + data.size());
        int eob_run = 0;
        std::int16_t scratch[64];
        const auto decode_unit = [&](int i, int column, int row) {
            Component& c = components_[in_scan[i]];
            if (finishing[i]) {
                std::fill_n(scratch, 64, std::int16_t{0});
                if (kind == ScanKind::kSequential) {
                    jpeg::decode_sequential(in, *dc_tables[i], *ac_tables[i], c.dc, scratch);
                } else {
                    scratch[0] = *stored(c, column, row);
                    jpeg::decode_ac_first(in, *ac_tables[i], band, eob_run, scratch);
                }
                return put_block(in_scan[i], column, row, scratch);
            }
            std::int16_t* b = stored(c, column, row);
            switch (kind) {
                case ScanKind::kSequential:
                    std::fill_n(b, 64, std::int16_t{0});
                    return jpeg::decode_sequential(in, *dc_tables[i], *ac_tables[i], c.dc, b);
                case ScanKind::kDcFirst:
                    return jpeg::decode_dc_first(in, *dc_tables[i], band.low_bit, c.dc, b);
                case ScanKind::kDcRefine:
                    return jpeg::decode_dc_refine(in, band.low_bit, b);
                case ScanKind::kAcFirst:
                    return jpeg::decode_ac_first(in, *ac_tables[i], band, eob_run, b);
                case ScanKind::kAcRefine:
                    return jpeg::decode_ac_refine(in, *ac_tables[i], band, eob_run, b);
            }
        };
        // One component alone is sent block by block over its own grid; several together
        // MCU by MCU, each MCU with every component's h x v blocks.
        const bool interleaved = h.count > 1;
        const Component& first = components_[in_scan[0]];
        const int units_wide = interleaved ? mcus_wide_ : first.blocks_wide;
        const int units_high = interleaved ? mcus_high_ : first.blocks_high;
        int until_restart = restart_interval_;
        int next_restart = 0;
        for (int row = 0; row < units_high; ++row) {
            for (int column = 0; column < units_wide; ++column) {
                if (restart_interval_ != 0 && until_restart-- == 0) {
                    in.restart(next_restart);
                    next_restart = (next_restart + 1) & 7;
                    until_restart = restart_interval_ - 1;
                    for (int i = 0; i < h.count; ++i) components_[in_scan[i]].dc = 0;
                    eob_run = 0;
                }
                if (!interleaved) {
                    decode_unit(0, column, row);
                } else {
                    for (int i = 0; i < h.count; ++i) {
                        const Component& c = components_[in_scan[i]];
                        for (int y = 0; y < c.v; ++y)
                            for (int x = 0; x < c.h; ++x)
                                decode_unit(i, column * c.h + x, row * c.v + y);
                    }
                }
                if (in.overran()) fail("the data ends early");
            }
        }
    }

    // Each scan must send the bits that follow those already known, and AC bands only once
    // the DC term is known.
    static void note_progression(Component& c, const jpeg::BandScan& band, int high_bit) {
        if (band.start > 0 && c.known_bit[0] < 0) fail("bad progression");
        for (int k = band.start; k <= band.end; ++k) {
            const int expected = c.known_bit[k] < 0 ? 0 : c.known_bit[k];
            if (high_bit != expected) fail("bad progression");
            c.known_bit[k] = static_cast<std::int8_t>(band.low_bit);
        }
    }

    jpeg::ColourSpace colour_space() const {
        switch (components_.size()) {
            case 1:
                return jpeg::ColourSpace::kGrey;
            case 3:
                if (jfif_) return jpeg::ColourSpace::kYcc;
                if (adobe_transform_ >= 0)
                    return adobe_transform_ == 0 ? jpeg::ColourSpace::kRgb
                                                 : jpeg::ColourSpace::kYcc;
                // No marker says: the identifiers 'R', 'G', 'B' do.
                if (components_[0].id == 'R' && components_[1].id == 'G' &&
                    components_[2].id == 'B')
                    return jpeg::ColourSpace::kRgb;
                return jpeg::ColourSpace::kYcc;
            default:
                return adobe_transform_ == 2 ? jpeg::ColourSpace::kYcck : jpeg::ColourSpace::kCmyk;
        }
    }

    std::vector<MarkerSegment> segments_;
    std::array<std::array<std::uint16_t, 64>, 4> quantisation_{};
    std::array<bool, 4> has_quantisation_{};
    std::array<jpeg::HuffmanTable, 4> dc_tables_;
    std::array<jpeg::HuffmanTable, 4> ac_tables_;
    int restart_interval_ = 0;
    bool jfif_ = false;
    int adobe_transform_ = -1;  // -1 without an Adobe marker

    bool progressive_ = false;
    int width_ = 0;
    int height_ = 0;
    std::vector<Component> components_;
    int max_h_ = 1;
    int max_v_ = 1;
    int mcus_wide_ = 0;
    int mcus_high_ = 0;
    ZeroedBlock coefficients_;
    int scans_ = 0;
    Bitmap picture_;
};

}  // namespace

Bitmap decode_jpeg_picture(std::span<const std::uint8_t> bytes) {
    return Decoder(bytes).decode();
}

}  // namespace toolkit
