/*
 * Decodes a JPEG file with libjpeg into a Picture of packed 0xRRGGBB values, row by row, so that
 * tests can compare it pixel for pixel with what the X server returns. A file that cannot be
 * opened gives an empty Picture.
 */
#include "jpeg_picture.h"

#include <cstdio>
#include <memory>
// clang-format off
#include <jpeglib.h>
// clang-format on

namespace e2e {

Picture decode_jpeg_file(const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return {};
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file.get());
    jpeg_read_header(&cinfo, TRUE);
    // RGB output is chosen after the header is read and before decompression starts, so each
    // scanline holds exactly three samples per pixel, as the row buffer's size assumes.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    Picture p;
    p.width = static_cast<int>(cinfo.output_width);
    p.height = static_cast<int>(cinfo.output_height);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(p.width) * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        for (int x = 0; x < p.width; ++x) {
            const JSAMPLE* s = &row[static_cast<std::size_t>(x) * 3];
            // Red lands in bits 16-23: samples 0x12, 0x34 and 0x56 pack to 0x123456.
            p.pixels.push_back(static_cast<unsigned long>(s[0]) << 16 |
                               static_cast<unsigned long>(s[1]) << 8 | s[2]);
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return p;
}

}  // namespace e2e
