// What the program's own JPEG decoder does with files it cannot or must not read: each is
// refused with its reason, and takes no memory with it; damage anywhere never takes the
// process down. A refused picture shows black in the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "case_name.h"
#include "counting_memory.h"
#include "libjpeg_reference.h"
#include "segments.h"
#include "toolkit/core/jpeg_decoder.h"

namespace {

using reference::Bytes;
using reference::Colour;
using reference::Encoding;
using reference::Scans;
using segments::Segment;

using counting::CountingSource;

// Every large block a decode takes comes back, whatever happens.
class DecoderMemory : public counting::DecoderMemory {
  protected:
    // The block list is checked before the base fixture's own TearDown runs, so a leak is reported
    // for the case that caused it, whether the decode returned or threw.
    void TearDown() override {
        EXPECT_TRUE(CountingSource::out.empty()) << "a large block was not given back";
        counting::DecoderMemory::TearDown();
    }
};

// The pictures the cases start from.
const Bytes& progressive() {
    // Each base picture is encoded on first use and then shared by every case that starts from it;
    // cases that change it work on a copy.
    static const Bytes b = reference::encode({.scans = Scans::kProgressive});
    return b;
}
// Title scans: the file is sent in several scans, and later cases pick scans 1 and 2 of it by
// index.
const Bytes& title_scans() {
    static const Bytes b = reference::encode({.scans = Scans::kTitle});
    return b;
}
const Bytes& baseline() {
    static const Bytes b = reference::encode({});
    return b;
}
// A restart interval of 2 puts restart markers into the scan data, which the out-of-order case
// rewrites.
const Bytes& with_restarts() {
    static const Bytes b = reference::encode({.restart_interval = 2});
    return b;
}

// The base picture with its segments changed by `edit`.
Bytes edited(const Bytes& base, const std::function<void(std::vector<Segment>&)>& edit) {
    // The file goes through a split, the edit and a join, so every edit works on whole marker
    // segments and their lengths are recomputed by the join rather than patched by hand.
    std::vector<Segment> parts = segments::split(base);
    edit(parts);
    return segments::join(parts);
}

// Returns the first frame header among the baseline, extended sequential and progressive codes
// (0xC0 to 0xC2). It throws std::logic_error, not std::runtime_error, so a case whose file has no
// such header fails the test instead of passing as a refusal.
Segment& frame(std::vector<Segment>& parts) {
    for (Segment& s : parts)
        if (s.code >= 0xC0 && s.code <= 0xC2) return s;
    throw std::logic_error("no frame header");
}

// The index-th scan.
Segment& scan(std::vector<Segment>& parts, int index) {
    // The index is counted down once per scan segment, so index 0 gives the first scan and index 2
    // the third; other segments leave it unchanged.
    for (Segment& s : parts)
        if (s.code == 0xDA && index-- == 0) return s;
    throw std::logic_error("no such scan");
}

// The first Huffman table segment, replaced by one table of `table_class` with these counts
// and symbols.
void replace_huffman(std::vector<Segment>& parts, int table_class, std::vector<std::uint8_t> counts,
                     std::vector<std::uint8_t> symbols) {
    // The class sits in the high nibble and table number 0 in the low one, so the segment ends up
    // holding a single table 0 of that class, whatever tables it held before.
    Segment* dht = segments::find(parts, 0xC4);
    dht->body = {static_cast<std::uint8_t>(table_class << 4)};
    // Callers give only the first few lengths; e.g. {3} grows to sixteen counts, three codes of
    // length 1 and none longer.
    counts.resize(16);
    dht->body.insert(dht->body.end(), counts.begin(), counts.end());
    dht->body.insert(dht->body.end(), symbols.begin(), symbols.end());
}

// One file the decoder must refuse, how to build it, and a piece of the refusal's message.
struct BadCase {
    const char* what;
    std::function<Bytes()> make;
    const char* reason;  // part of what the refusal says
};

// Lets the test framework print a case by its description.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.what;
}

class Refused : public DecoderMemory, public testing::WithParamInterface<BadCase> {};

// A decode that returns counts as a failure; one that throws std::runtime_error must carry the
// case's reason somewhere in its message.
TEST_P(Refused, WithItsReasonAndNoMemoryKept) {
    const Bytes bytes = GetParam().make();
    // The copy lets the test check afterwards that decoding a refused file left its bytes as they
    // were.
    const Bytes before = bytes;
    try {
        toolkit::decode_jpeg_picture(bytes);
        ADD_FAILURE() << "the picture was decoded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().reason), std::string::npos) << e.what();
    }
    EXPECT_EQ(bytes, before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Refused,
    testing::Values(
        BadCase{"empty", [] { return Bytes{}; }, "not a JPEG file"},
        BadCase{"a GIF", [] { return Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}; },
                "not a JPEG file"},
        BadCase{"start and end only",
                [] {
                    // Start and end of image with no segment between them.
                    return Bytes{0xFF, 0xD8, 0xFF, 0xD9};
                },
                "no picture data"},
        BadCase{"zeros", [] { return Bytes(4096, 0x00); }, "not a JPEG file"},
        BadCase{"start then ones",
                [] {
                    // After the start-of-image marker every byte is 0xFF, which can be read as
                    // fill before a marker that never comes.
                    Bytes b(4096, 0xFF);
                    b[1] = 0xD8;
                    return b;
                },
                "ends early"},
        BadCase{"twelve-bit samples",
                [] { return edited(baseline(), [](auto& p) { frame(p).body[0] = 12; }); },
                "only 8-bit"},
        BadCase{"height given after the data",
                [] {
                    return edited(baseline(), [](auto& p) {
                        // A height of 0 in the frame header means the height would arrive later in
                        // the file.
                        frame(p).body[1] = 0;
                        frame(p).body[2] = 0;
                    });
                },
                "height is given only after the data"},
        BadCase{"no width",
                [] {
                    return edited(baseline(), [](auto& p) {
                        // Bytes 3 and 4 of the frame header hold the width.
                        frame(p).body[3] = 0;
                        frame(p).body[4] = 0;
                    });
                },
                "no width"},
        BadCase{"two components",
                [] {
                    return edited(baseline(), [](auto& p) {
                        // Byte 5 is the component count; the body is cut to six header bytes and
                        // two three-byte component entries, so it is consistent in itself.
                        frame(p).body[5] = 2;
                        frame(p).body.resize(6 + 2 * 3);
                    });
                },
                "unsupported number of components"},
        BadCase{"sampling factor 0",
                [] { return edited(baseline(), [](auto& p) { frame(p).body[7] = 0x01; }); },
                "bad frame header"},
        BadCase{"sampling factor 5",
                [] { return edited(baseline(), [](auto& p) { frame(p).body[7] = 0x51; }); },
                "bad frame header"},
        BadCase{"quantisation table 4",
                [] { return edited(baseline(), [](auto& p) { frame(p).body[8] = 4; }); },
                "bad frame header"},
        BadCase{
            "one identifier twice",
            [] { return edited(baseline(), [](auto& p) { frame(p).body[9] = frame(p).body[6]; }); },
            "two components with one identifier"},
        BadCase{"fractional sampling",
                [] {
                    // Luminance sampled 3 by 1 and the next component 2 by 1, so the ratio between
                    // them is not a whole number.
                    return edited(baseline(), [](auto& p) {
                        frame(p).body[7] = 0x31;
                        frame(p).body[10] = 0x21;
                    });
                },
                "unsupported sampling"},
        BadCase{"lossless",
                [] { return edited(baseline(), [](auto& p) { frame(p).code = 0xC3; }); },
                "not supported"},
        BadCase{"hierarchical",
                [] { return edited(baseline(), [](auto& p) { frame(p).code = 0xC5; }); },
                "not supported"},
        BadCase{"arithmetic coded", [] { return reference::encode({.arithmetic = true}); },
                "not supported"},
        BadCase{
            "a second frame",
            [] { return edited(baseline(), [](auto& p) { p.insert(p.begin() + 1, frame(p)); }); },
            "more than one frame"},
        BadCase{"scan before the frame",
                [] {
                    return edited(baseline(), [](auto& p) {
                        // The scan is copied before the insert, since inserting may move the
                        // list's elements and leave a reference to them pointing nowhere.
                        Segment sos = scan(p, 0);
                        p.insert(p.begin(), sos);
                    });
                },
                "scan before the frame"},
        BadCase{"scan of an unknown component",
                [] { return edited(baseline(), [](auto& p) { scan(p, 0).body[1] = 99; }); },
                "unknown component"},
        BadCase{"one component twice in a scan",
                [] {
                    // The second component entry of the scan takes the first one's identifier.
                    return edited(baseline(),
                                  [](auto& p) { scan(p, 0).body[3] = scan(p, 0).body[1]; });
                },
                "bad scan header"},
        BadCase{"sequential scan of a band",
                [] {
                    return edited(baseline(), [](auto& p) {
                        // The second-to-last byte of a scan header is the band's end; 5 makes a
                        // baseline scan cover only a band instead of all 64 coefficients.
                        Segment& s = scan(p, 0);
                        s.body[s.body.size() - 2] = 5;
                    });
                },
                "bad scan header"},
        BadCase{"DC scan with an AC band",
                [] {
                    // Here the first scan of the progressive file is a DC scan, so giving it a
                    // band end of 5 mixes AC terms into it.
                    return edited(progressive(), [](auto& p) {
                        Segment& s = scan(p, 0);
                        s.body[s.body.size() - 2] = 5;
                    });
                },
                "bad progression"},
        BadCase{"AC scan of two components",
                [] {
                    // Scan 1 is turned into a scan of two components: its count goes to 2 and the
                    // component of scan 2 is added after the first entry, using tables 1 and 1.
                    return edited(title_scans(), [](auto& p) {
                        Segment& s = scan(p, 1);
                        s.body[0] = 2;
                        s.body.insert(s.body.begin() + 3, {scan(p, 2).body[1], 0x11});
                    });
                },
                "bad progression"},
        BadCase{"refinement that skips a bit",
                [] {
                    // The last byte holds the high bit in its high nibble and the low bit in its
                    // low one; 0x31 asks a refinement from bit 3 straight down to bit 1.
                    return edited(progressive(), [](auto& p) {
                        Segment& s = scan(p, 0);
                        s.body.back() = 0x31;
                    });
                },
                "bad progression"},
        BadCase{"low bit above 13",
                [] { return edited(progressive(), [](auto& p) { scan(p, 0).body.back() = 14; }); },
                "bad progression"},
        BadCase{"AC band before the DC terms",
                [] {
                    // The first scan is erased, so every remaining scan comes before the DC terms
                    // it should follow.
                    return edited(title_scans(), [](auto& p) {
                        for (auto it = p.begin(); it != p.end(); ++it)
                            if (it->code == 0xDA) {
                                p.erase(it);
                                break;
                            }
                    });
                },
                "bad progression"},
        BadCase{"band refined before it is sent",
                [] {
                    return edited(progressive(), [](auto& p) {
                        // libjpeg's second scan sends the luminance's first band.
                        int seen = 0;
                        // The && makes seen count scan segments only, so exactly the second scan
                        // is removed.
                        std::erase_if(
                            p, [&](const Segment& s) { return s.code == 0xDA && seen++ == 1; });
                    });
                },
                "bad progression"},
        BadCase{"Huffman table with too many codes",
                [] {
                    return edited(baseline(), [](auto& p) {
                        // Three codes of length 1, but only two codes of one bit exist.
                        replace_huffman(p, 0, {3}, {0, 1, 2});
                    });
                },
                "bad Huffman table"},
        BadCase{"Huffman code of all ones",
                [] {
                    // Two codes of length 1 are 0 and 1, and the code 1 is all ones.
                    return edited(baseline(), [](auto& p) { replace_huffman(p, 0, {2}, {0, 1}); });
                },
                "bad Huffman table"},
        BadCase{
            "DC symbol above 15",
            [] { return edited(baseline(), [](auto& p) { replace_huffman(p, 0, {1}, {16}); }); },
            "bad Huffman table"},
        BadCase{"Huffman table class 2",
                [] { return edited(baseline(), [](auto& p) { replace_huffman(p, 2, {1}, {0}); }); },
                "bad Huffman table"},
        BadCase{"Huffman table shorter than its counts",
                [] {
                    // Twenty bytes leave the class byte, the sixteen counts and only three
                    // symbols, fewer than the counts ask for.
                    return edited(baseline(),
                                  [](auto& p) { segments::find(p, 0xC4)->body.resize(20); });
                },
                "marker segment too short"},
        BadCase{"scan with an undefined Huffman table",
                [] { return edited(baseline(), [](auto& p) { scan(p, 0).body[2] = 0x33; }); },
                "no Huffman table"},
        BadCase{"undefined quantisation table",
                [] { return edited(baseline(), [](auto& p) { frame(p).body[8] = 3; }); },
                "no quantisation table"},
        BadCase{"quantisation table of precision 2",
                [] {
                    // The high nibble of the first byte is the precision; 0x20 asks for precision
                    // 2 for table 0.
                    return edited(baseline(),
                                  [](auto& p) { segments::find(p, 0xDB)->body[0] = 0x20; });
                },
                "bad quantisation table"},
        BadCase{"a second start of image",
                [] {
                    Bytes b = baseline();
                    // The inserted bytes follow the first start-of-image marker directly.
                    b.insert(b.begin() + 2, {0xFF, 0xD8});
                    return b;
                },
                "marker out of place"},
        BadCase{"restart markers missing",
                [] {
                    return edited(baseline(), [](auto& p) {
                        // An interval of one unit is declared, but the scan data holds no restart
                        // markers.
                        p.insert(p.begin(), Segment{0xDD, {0, 1}, {}});
                    });
                },
                "restart marker missing"},
        BadCase{"restart markers out of order",
                [] {
                    return edited(with_restarts(), [](auto& p) {
                        // Each 0xFF 0xD0 becomes 0xFF 0xD1, so the first restart marker found is
                        // not the one that should come first.
                        Bytes& d = scan(p, 0).data;
                        for (std::size_t i = 0; i + 1 < d.size(); ++i)
                            if (d[i] == 0xFF && d[i + 1] == 0xD0) d[i + 1] = 0xD1;
                    });
                },
                "restart marker missing"},
        BadCase{"restart interval of three bytes",
                [] {
                    return edited(baseline(), [](auto& p) {
                        // The body of a restart interval segment must be two bytes; this one has
                        // three.
                        p.insert(p.begin(), Segment{0xDD, {0, 1, 0}, {}});
                    });
                },
                "bad restart interval"},
        BadCase{"segment longer than the file",
                [] {
                    // A comment of 1000 bytes in a file of 40.
                    Bytes b(40, 'x');
                    // The length field 0x03E8 asks for 1000 bytes, while the file holds 40.
                    const std::uint8_t head[] = {0xFF, 0xD8, 0xFF, 0xFE, 0x03, 0xE8};
                    std::copy(std::begin(head), std::end(head), b.begin());
                    return b;
                },
                "ends early"},
        BadCase{"segment length 1",
                [] { return Bytes{0xFF, 0xD8, 0xFF, 0xFE, 0x00, 0x01, 0xFF, 0xD9}; }, "ends early"},
        BadCase{"no end of image",
                [] {
                    Bytes b = progressive();
                    // Dropping the last two bytes removes the end-of-image marker.
                    b.resize(b.size() - 2);
                    return b;
                },
                "ends early"},
        BadCase{"scan data cut short",
                [] {
                    return edited(baseline(), [](auto& p) {
                        Bytes& d = scan(p, 0).data;
                        d.resize(d.size() / 2);
                    });
                },
                "the data ends early"},
        BadCase{"progressive scan data cut short",
                [] {
                    return edited(title_scans(), [](auto& p) {
                        // Only a third of the third scan's data is kept.
                        Bytes& d = scan(p, 2).data;
                        d.resize(d.size() / 3);
                    });
                },
                "the data ends early"},
        BadCase{"a component without a scan",
                [] {
                    return edited(reference::encode({.scans = Scans::kOwnDcScans}), [](auto& p) {
                        // Offset 6 + 2 * 3 of the frame header is the identifier of the third
                        // component, since each component entry is three bytes.
                        const int last = frame(p).body[6 + 2 * 3];
                        // Every scan whose first component is that one is erased, so it never
                        // receives any data.
                        std::erase_if(p, [&](const Segment& s) {
                            return s.code == 0xDA && s.body[1] == last;
                        });
                    });
                },
                "a component has no data"},
        BadCase{"too many scans",
                [] {
                    return edited(
                        reference::encode({.width = 8, .height = 8, .colour = Colour::kGrey}),
                        [](auto& p) {
                            // A grey 8 by 8 picture keeps each copy small; the same scan is
                            // appended 1000 more times.
                            const Segment once = scan(p, 0);
                            for (int i = 0; i < 1000; ++i) p.push_back(once);
                        });
                },
                "too many scans"},
        BadCase{"65535 x 65535 pixels",
                [] {
                    return edited(baseline(), [](auto& p) {
                        // Bytes 1 to 4 hold the height and the width, so both become 65535, about
                        // 4.29 billion pixels in all.
                        for (int i = 1; i <= 4; ++i) frame(p).body[i] = 0xFF;
                    });
                },
                "too large"}),
    [](const testing::TestParamInfo<BadCase>& test) { return cases::name_from(test.param.what); });

// A refused picture too large to hold is refused before anything is made for it.
TEST_F(DecoderMemory, ATooLargePictureTakesNoMemory) {
    // The same 65535 by 65535 frame as the "too large" case above.
    const Bytes huge = edited(baseline(), [](auto& p) {
        for (int i = 1; i <= 4; ++i) frame(p).body[i] = 0xFF;
    });
    EXPECT_THROW(toolkit::decode_jpeg_picture(huge), std::runtime_error);
    // No block may be requested at all, not even one that is given back, so the size must be
    // checked before anything is made.
    EXPECT_TRUE(CountingSource::made.empty());
}

// What other decoders pass over, this one passes over too.
struct OddCase {
    // A file the decoder must accept, the clean picture it must decode as, and how the odd file is
    // built from it.
    const char* what;
    const Bytes& (*clean)();
    std::function<Bytes()> make;
};

void PrintTo(const OddCase& c, std::ostream* os) {
    *os << c.what;
}

class Accepted : public testing::TestWithParam<OddCase> {};

TEST_P(Accepted, DecodesAsTheCleanFile) {
    const toolkit::Bitmap clean = toolkit::decode_jpeg_picture(GetParam().clean());
    const toolkit::Bitmap odd = toolkit::decode_jpeg_picture(GetParam().make());
    // The sizes are asserted first, so std::equal never reads past the clean picture's pixels.
    ASSERT_EQ(odd.pixels.size(), clean.pixels.size());
    EXPECT_TRUE(std::equal(odd.pixels.begin(), odd.pixels.end(), clean.pixels.begin()));
}

INSTANTIATE_TEST_SUITE_P(
    Files, Accepted,
    testing::Values(OddCase{"comments and application data between scans", progressive,
                            [] {
                                return edited(progressive(), [](auto& p) {
                                    // A comment goes in before the last segment, and a 300-byte
                                    // application segment (0xEF) third from the front.
                                    p.insert(p.end() - 1, Segment{0xFE, {'h', 'i'}, {}});
                                    p.insert(p.begin() + 3, Segment{0xEF, Bytes(300, 7), {}});
                                });
                            }},
                    OddCase{"fill bytes before markers", progressive,
                            [] {
                                Bytes b = progressive();
                                // Extra 0xFF bytes after the start-of-image marker and again just
                                // before the end-of-image marker.
                                b.insert(b.begin() + 2, {0xFF, 0xFF, 0xFF});
                                b.insert(b.end() - 2, {0xFF, 0xFF});
                                return b;
                            }},
                    OddCase{"stray bytes between segments", progressive,
                            [] {
                                Bytes b = progressive();
                                // Three bytes that belong to no segment, right after the
                                // start-of-image marker.
                                b.insert(b.begin() + 2, {1, 2, 3});
                                return b;
                            }},
                    OddCase{"tables redefined after they are used", progressive,
                            [] {
                                return edited(progressive(), [](auto& p) {
                                    // Each component keeps the quantisation table of its first
                                    // scan.
                                    Segment dqt = *segments::find(p, 0xDB);
                                    // Every byte after the first becomes 1, and the copy goes in
                                    // before the last segment, so the pixels only match if the
                                    // earlier tables stay in force.
                                    for (std::size_t i = 1; i < dqt.body.size(); ++i)
                                        dqt.body[i] = 1;
                                    p.insert(p.end() - 1, dqt);
                                });
                            }},
                    OddCase{"a band sent twice", title_scans,
                            [] {
                                return edited(title_scans(), [](auto& p) {
                                    // A copy of scan 1 is appended after the last segment.
                                    Segment again = scan(p, 1);
                                    p.push_back(again);
                                });
                            }}),
    [](const testing::TestParamInfo<OddCase>& test) { return cases::name_from(test.param.what); });

// Damage inside a file may or may not be detectable; it must never take the process down, and
// whatever comes back has the size the frame says.
struct DamageCase {
    // A picture to damage, given as the settings for its encoding.
    const char* what;
    Encoding how;
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.what;
}

class Damaged : public DecoderMemory, public testing::WithParamInterface<DamageCase> {};

TEST_P(Damaged, IsRefusedOrDecodedNeverACrash) {
    const Bytes whole = reference::encode(GetParam().how);
    // The fixed seed makes the 400 rounds the same on every run.
    std::mt19937 random(2024);
    int refused = 0;
    for (int round = 0; round < 400; ++round) {
        Bytes bytes = whole;
        // round % 4 chooses the kind of damage, so each kind gets 100 rounds.
        switch (round % 4) {
            case 0:  // a few bytes anywhere
                // From 1 to 7 bytes, by round % 7; e.g. round 8 changes 1 + 1 = 2 bytes.
                for (int n = 0; n < 1 + round % 7; ++n)
                    bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
                break;
            case 1:  // one bit of the data
                // The index runs from size / 2 to size / 2 + size / 2 - 3, so the flip lands in
                // the second half but never in the last two bytes.
                bytes[bytes.size() / 2 + random() % (bytes.size() / 2 - 2)] ^=
                    static_cast<std::uint8_t>(1u << (random() % 8));
                break;
            case 2:  // cut anywhere
                // The new length is from 0 to size - 1, so the file is always shorter.
                bytes.resize(random() % bytes.size());
                break;
            case 3:  // a marker where there was data
                // The index runs from size / 3 to below size / 3 + size / 2, always inside the
                // file.
                bytes[bytes.size() / 3 + random() % (bytes.size() / 2)] = 0xFF;
                break;
        }
        try {
            const toolkit::Bitmap picture = toolkit::decode_jpeg_picture(bytes);
            // A picture that is returned must hold exactly width times height pixels.
            EXPECT_EQ(picture.pixels.size(),
                      static_cast<std::size_t>(picture.width) * picture.height);
        } catch (const std::runtime_error&) {
            ++refused;
        }
    }
    // At least one of the 400 damaged files must be refused.
    EXPECT_GT(refused, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, Damaged,
    testing::Values(
        DamageCase{"baseline 4:2:0 with restarts",
                   {.luma_h = 2, .luma_v = 2, .restart_interval = 3}},
        DamageCase{"progressive with refinement", {.scans = Scans::kProgressive}},
        DamageCase{"title scans with restarts", {.scans = Scans::kTitle, .restart_interval = 4}},
        DamageCase{"grey progressive", {.colour = Colour::kGrey, .scans = Scans::kProgressive}},
        DamageCase{"YCCK 4:1:1", {.colour = Colour::kYcck, .luma_h = 4}}),
    [](const testing::TestParamInfo<DamageCase>& test) {
        return cases::name_from(test.param.what);
    });

// How much memory a decode takes: the picture's pixels, and the coefficients only of a
// picture whose blocks are not complete after one scan each.
struct KeepingCase {
    // A picture to encode and the number of large blocks its decode should request.
    const char* what;
    Encoding how;
    std::size_t large_blocks;  // the picture's own, and its coefficients where they are kept
};

void PrintTo(const KeepingCase& c, std::ostream* os) {
    *os << c.what;
}

class Keeping : public DecoderMemory, public testing::WithParamInterface<KeepingCase> {};

TEST_P(Keeping, TakesThePictureAndOnlyTheCoefficientsThatMustWait) {
    const KeepingCase& c = GetParam();
    const Bytes jpeg = reference::encode(c.how);
    {
        const toolkit::Bitmap picture = toolkit::decode_jpeg_picture(jpeg);
        // The picture is still alive here, so its block is counted as made and as still out.
        ASSERT_EQ(CountingSource::made.size(), c.large_blocks);
        // The first block is the picture itself, one toolkit::Pixel per pixel.
        EXPECT_EQ(CountingSource::made[0], picture.pixels.size() * sizeof(toolkit::Pixel));
        if (c.large_blocks == 2) {
            // Three components of 64 coefficients of 16 bits a block.
            EXPECT_GE(CountingSource::made[1], std::size_t{3} * 2 * c.how.width * c.how.height);
        }
        // Every block but the picture's must already be back; the picture's goes back when it
        // leaves the scope, and TearDown then checks that none is out.
        EXPECT_EQ(CountingSource::out.size(), 1u) << "only the picture's block is still out";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, Keeping,
    testing::Values(
        KeepingCase{"baseline", {.width = 640, .height = 480}, 1},
        KeepingCase{"title scans", {.width = 640, .height = 480, .scans = Scans::kTitle}, 1},
        KeepingCase{
            "DC scans of their own", {.width = 640, .height = 480, .scans = Scans::kOwnDcScans}, 1},
        KeepingCase{
            "refinement scans", {.width = 640, .height = 480, .scans = Scans::kProgressive}, 2}),
    [](const testing::TestParamInfo<KeepingCase>& test) {
        return cases::name_from(test.param.what);
    });

}  // namespace
