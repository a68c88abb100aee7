// From a JPEG picture's component samples to pixels, with libjpeg's fixed-point colour
// conversion so that both decoders of the program give the same pixels.
#pragma once

#include <cstdint>

#include "geometry.h"

namespace toolkit::jpeg {

// The colour spaces a picture's components may be in.
enum class ColourSpace { kGrey, kYcc, kRgb, kCmyk, kYcck };

// How the samples lie in the pixels before conversion: component c's sample (x, y) of its
// own grid in byte c (in memory) of pixel (x, y). One sample covers `step_x[c]` by
// `step_y[c]` pixels.
struct SampleLayout {
    int components = 0;
    int step_x[4] = {1, 1, 1, 1};
    int step_y[4] = {1, 1, 1, 1};
};

// Replaces the samples by 0x00RRGGBB pixels, in place. `adobe_cmyk`: CMYK as Adobe writes
// it, inverted.
void samples_to_pixels(ColourSpace space, const SampleLayout& layout, Pixel* pixels, int width,
                       int height, bool adobe_cmyk);

}  // namespace toolkit::jpeg
