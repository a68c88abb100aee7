/*
 * Makes test pictures with libjpeg and decodes them back as reference pixels. encode turns an
 * Encoding into compressor settings: component count and colour space from the Colour, then
 * quality, sampling factors, coding, restart interval and last a scan script from set_scans. It
 * writes rows drawn from colour_at into a memory buffer, which it copies out. decode reads a file
 * from memory row by row, as RGB or as CMYK that it folds into RGB. test_colour is the picture
 * used when an Encoding keeps its default.
 */
#include "libjpeg_reference.h"

#include <cstdio>  // jpeglib.h uses FILE and size_t without including them
#include <cstdlib>
// clang-format off
#include <jpeglib.h>
// clang-format on

namespace reference {

toolkit::Rgb test_colour(int x, int y) {
    // A hash for noise that is the same on every run.
    std::uint32_t h =
        static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    // Two multiplies and a shift-xor scramble the position. The top five bits give 0..31, so the
    // noise runs from -16 to 15; at 0,0 the hash is 0 and the noise is -16.
    h = (h ^ (h >> 13)) * 1274126177u;
    const int noise = static_cast<int>(h >> 27) - 16;
    const auto clamp = [](int v) {
        return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    };
    // These are stripes in cells 11 wide and 7 high, wherever the sum of the cell indices is a
    // multiple of 5, for example x 0..10 with y 0..6. Blue x*5 wraps modulo 256, so x 55 gives 19.
    if ((x / 11 + y / 7) % 5 == 0) return {255, 255, static_cast<std::uint8_t>(x * 5)};  // edges
    return {clamp(x * 5 + noise), clamp(255 - y * 6 + noise), clamp((x * y) % 256 + noise)};
}

namespace {

void set_scans(jpeg_compress_struct& cinfo, Scans scans) {
    // Scan scripts live as long as the compressor uses them.
    static jpeg_scan_info title[4];
    static jpeg_scan_info own_dc[6];
    switch (scans) {
        case Scans::kSequential:
            return;
        case Scans::kProgressive:
            jpeg_simple_progression(&cinfo);
            return;
        case Scans::kTitle: {
            const int n = cinfo.num_components;
            // One interleaved DC scan covers all n components at full precision (Ss = Se = 0, no
            // approximation), then one scan per component carries AC 1..63. Three components give
            // four scans.
            title[0] = {n, {0, 1, 2, 3}, 0, 0, 0, 0};
            for (int c = 0; c < n; ++c) title[1 + c] = {1, {c}, 1, 63, 0, 0};
            cinfo.scan_info = title;
            cinfo.num_scans = 1 + n;
            return;
        }
        case Scans::kOwnDcScans: {
            const int n = cinfo.num_components;
            for (int c = 0; c < n; ++c) {
                // DC of component c goes to slot c and its AC to slot n+c, so every DC scan comes
                // first. Three components give six scans.
                own_dc[c] = {1, {c}, 0, 0, 0, 0};
                own_dc[n + c] = {1, {c}, 1, 63, 0, 0};
            }
            cinfo.scan_info = own_dc;
            cinfo.num_scans = 2 * n;
            return;
        }
    }
}

}  // namespace

Bytes encode(const Encoding& how) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(how.width);
    cinfo.image_height = static_cast<JDIMENSION>(how.height);
    const bool four = how.colour == Colour::kCmyk || how.colour == Colour::kYcck;
    const bool grey = how.colour == Colour::kGrey;
    cinfo.input_components = four ? 4 : grey ? 1 : 3;
    cinfo.in_color_space = four ? JCS_CMYK : grey ? JCS_GRAYSCALE : JCS_RGB;
    // jpeg_set_defaults needs the input colour space set first and resets everything changed
    // below, so it goes in between. set_scans runs last because it reads num_components, which
    // these calls set.
    jpeg_set_defaults(&cinfo);
    switch (how.colour) {
        case Colour::kAdobeRgb:
            jpeg_set_colorspace(&cinfo, JCS_RGB);
            break;
        case Colour::kRgbByIds:
            jpeg_set_colorspace(&cinfo, JCS_RGB);
            cinfo.write_Adobe_marker = FALSE;
            break;
        case Colour::kYccByIds:
            cinfo.write_JFIF_header = FALSE;
            break;
        case Colour::kYcck:
            jpeg_set_colorspace(&cinfo, JCS_YCCK);
            break;
        default:
            break;
    }
    // force_baseline TRUE keeps every quantisation step within 1..255, so even quality 1 stays
    // baseline.
    jpeg_set_quality(&cinfo, how.quality, TRUE);
    for (int c = 0; c < cinfo.num_components; ++c) {
        // Only the first component takes the given factors. For example, luma_h 2 and luma_v 2
        // give 4:2:0 with a 16 x 16 MCU.
        cinfo.comp_info[c].h_samp_factor = c == 0 ? how.luma_h : 1;
        cinfo.comp_info[c].v_samp_factor = c == 0 ? how.luma_v : 1;
    }
    cinfo.optimize_coding = how.optimise ? TRUE : FALSE;
    cinfo.arith_code = how.arithmetic ? TRUE : FALSE;
    cinfo.restart_interval = static_cast<unsigned>(how.restart_interval);
    set_scans(cinfo, how.scans);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(how.width) * 4);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < how.width; ++x) {
            const toolkit::Rgb c = how.colour_at(x, y);
            JSAMPLE* s = &row[static_cast<std::size_t>(x) * cinfo.input_components];
            if (grey) {
                s[0] = c.g;
            } else if (four) {
                s[0] = c.r;
                s[1] = c.g;
                s[2] = c.b;
                // Rgb has three channels, so the fourth is made from the position: x 10, y 2 gives
                // 255 - 32 = 223.
                s[3] = static_cast<JSAMPLE>(255 - (x * 3 + y) % 256);
            } else {
                s[0] = c.r;
                s[1] = c.g;
                s[2] = c.b;
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // jpeg_mem_dest pointed out at a buffer the library allocated with malloc and set size once
    // compression finished. That buffer is copied here and then freed.
    Bytes bytes(out, out + size);
    std::free(out);
    return bytes;
}

Decoded decode(const Bytes& jpeg) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Four components come out as CMYK and all others as RGB, so each pixel is read from three or
    // four samples.
    const bool four = cinfo.num_components == 4;
    cinfo.out_color_space = four ? JCS_CMYK : JCS_RGB;
    cinfo.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&cinfo);
    Decoded d;
    d.width = static_cast<int>(cinfo.output_width);
    d.height = static_cast<int>(cinfo.output_height);
    d.pixels.resize(static_cast<std::size_t>(d.width) * d.height);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(d.width) * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        const auto y = static_cast<std::size_t>(cinfo.output_scanline);
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        for (int x = 0; x < d.width; ++x) {
            const JSAMPLE* s = &row[static_cast<std::size_t>(x) * (four ? 4 : 3)];
            toolkit::Rgb c{s[0], s[1], s[2]};
            if (four) {
                // As the Linux program shows it: Adobe's CMYK is inverted.
                const auto ink = [&](int i) -> unsigned {
                    return cinfo.saw_Adobe_marker ? s[i] : 255u - s[i];
                };
                const auto mul = [](unsigned a, unsigned b) {
                    // This is the rounded product over 255: ink 128 under K 128 gives (16384 +
                    // 127) / 255 = 64.
                    return static_cast<std::uint8_t>((a * b + 127) / 255);
                };
                c = {mul(ink(0), ink(3)), mul(ink(1), ink(3)), mul(ink(2), ink(3))};
            }
            d.pixels[y * d.width + x] = c.pixel();
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return d;
}

}  // namespace reference
