// A JPEG file as a list of marker segments, to be edited and put together again: the way the
// tests make damaged and unusual files from good ones.
#pragma once

#include <cstdint>
#include <vector>

namespace segments {

using Bytes = std::vector<std::uint8_t>;

struct Segment {
    int code = 0;  // the marker's second byte
    Bytes body;    // the bytes after the length
    Bytes data;    // after a scan header: the entropy-coded data, restart markers and all
};

// The segments between the start and the end of image.
std::vector<Segment> split(const Bytes& jpeg);
// Start of image, the segments with their lengths worked out anew, end of image.
Bytes join(const std::vector<Segment>& parts);

// The first segment with `code`, or null.
Segment* find(std::vector<Segment>& parts, int code);

}  // namespace segments
