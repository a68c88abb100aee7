/*
 * Cuts a JPEG into its marker segments and puts them back together. split starts after the two
 * start-of-image bytes and stops at end of image, keeping each segment's code and body. A
 * start-of-scan segment also keeps the entropy-coded bytes that follow it, restart markers
 * included. join writes the start marker, then each segment with a length worked out from its
 * body, any scan data, and finally the end marker. find returns a pointer to the first segment
 * with a code, or null, so that segment can be changed before join.
 */
#include "segments.h"

#include <stdexcept>

namespace segments {

std::vector<Segment> split(const Bytes& jpeg) {
    std::vector<Segment> parts;
    std::size_t i = 2;  // past the start of image
    while (i + 1 < jpeg.size()) {
        if (jpeg[i] != 0xFF) throw std::invalid_argument("not a marker");
        const int code = jpeg[i + 1];
        if (code == 0xD9) break;
        // The length counts its own two bytes, so 0x0043 gives a 65-byte body.
        const std::size_t length = static_cast<std::size_t>(jpeg[i + 2] << 8 | jpeg[i + 3]);
        Segment s;
        s.code = code;
        s.body.assign(jpeg.begin() + static_cast<std::ptrdiff_t>(i + 4),
                      jpeg.begin() + static_cast<std::ptrdiff_t>(i + 2 + length));
        i += 2 + length;
        if (code == 0xDA) {
            // Up to the next marker that is neither a stuffed 0xFF nor a restart marker.
            const std::size_t start = i;
            while (i + 1 < jpeg.size() && !(jpeg[i] == 0xFF && jpeg[i + 1] != 0x00 &&
                                            !(jpeg[i + 1] >= 0xD0 && jpeg[i + 1] <= 0xD7)))
                ++i;
            s.data.assign(jpeg.begin() + static_cast<std::ptrdiff_t>(start),
                          jpeg.begin() + static_cast<std::ptrdiff_t>(i));
        }
        parts.push_back(std::move(s));
    }
    return parts;
}

Bytes join(const std::vector<Segment>& parts) {
    Bytes out{0xFF, 0xD8};
    for (const Segment& s : parts) {
        const std::size_t length = s.body.size() + 2;
        out.insert(out.end(),
                   {0xFF, static_cast<std::uint8_t>(s.code), static_cast<std::uint8_t>(length >> 8),
                    static_cast<std::uint8_t>(length & 0xFF)});
        out.insert(out.end(), s.body.begin(), s.body.end());
        out.insert(out.end(), s.data.begin(), s.data.end());
    }
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

Segment* find(std::vector<Segment>& parts, int code) {
    for (Segment& s : parts)
        if (s.code == code) return &s;
    return nullptr;
}

}  // namespace segments
