// A JPEG file decoded by libjpeg, as the Linux program shows it: what the menu under Wine
// must show of its title picture.
#pragma once

#include <string>
#include <vector>

namespace e2e {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned long> pixels;  // 0xRRGGBB, row by row
};

// Empty where the file cannot be read.
Picture decode_jpeg_file(const std::string& path);

}  // namespace e2e
