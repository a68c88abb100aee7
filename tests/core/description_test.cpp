// The window description: its bindings resolve to the form's handlers, and the layout keeps
// the facts the look and the click rules rest on.
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

#include "fakes.h"

namespace {

// Constructing the form binds every listed button to a click handler and the picture to a
// mouse-down handler; it does not set the global Form1 pointer.
TEST(Description, EveryBindingResolvesToAHandler) {
    fakes::Menu m;
    for (const auto& b : m.form->buttons()) EXPECT_TRUE(b->on_click) << b->name();
    EXPECT_TRUE(m.form->picture().on_mouse_down);
    ASSERT_EQ(Form1, nullptr);  // only the shell sets it
}

// The published fields must be the very controls loaded from the description: the picture is
// checked by address and each button by its caption.
TEST(Description, FieldsReferToTheirControls) {
    fakes::Menu m;
    EXPECT_EQ(m.form->Image1, &m.form->picture());
    EXPECT_EQ(m.form->RzButton1->caption(), "Установить DirectX");
    EXPECT_EQ(m.form->RzButton7->caption(), "Установить Игру");
    EXPECT_EQ(m.form->RzButton2->caption(), "VELMORRA Car Upgrade");
}

// Bounds keep an exclusive right and bottom edge, so right - 1 is the last covered column: left
// 343 and last column 630 give a width of 288, and a right edge 10 short of the client makes the
// client 641 wide. RzButton7's last row and RzButton2's top row are both 413, so the two buttons
// share that row; RzButton1 starts 16 rows below RzButton2 and ends at 485.
TEST(Description, ButtonsSpanTheSameColumnsAndOverlapOnRow413) {
    fakes::Menu m;
    for (const auto& b : m.form->buttons()) {
        EXPECT_EQ(b->bounds().left, 343);
        EXPECT_EQ(b->bounds().right - 1, 630);
        EXPECT_EQ(m.form->client_size().width - b->bounds().right, 10);
    }
    EXPECT_EQ(m.form->RzButton7->bounds().bottom - 1, 413);
    EXPECT_EQ(m.form->RzButton2->bounds().top, 413);
    EXPECT_EQ(m.form->RzButton1->bounds().top - m.form->RzButton2->bounds().bottom, 16);
    EXPECT_EQ(m.form->RzButton1->bounds().bottom - 480, 5);
}

// Heights are kept negative as the description stores them: -13 for RzButton7 and RzButton2, and
// the smaller -11 for RzButton1.
TEST(Description, ButtonFontsAreBoldRussianAtTheirHeights) {
    fakes::Menu m;
    const std::array<std::pair<const toolkit::FlatButton*, int>, 3> heights{
        {{m.form->RzButton7, -13}, {m.form->RzButton2, -13}, {m.form->RzButton1, -11}}};
    for (const auto& [b, h] : heights) {
        EXPECT_EQ(b->font().height, h) << b->name();
        EXPECT_TRUE(b->font().bold);
        EXPECT_EQ(b->font().charset, toolkit::Charset::Russian);
        EXPECT_EQ(b->font().name, "MS Sans Serif");
    }
}

// A form whose published handlers lack one the description names.
class MissingHandlerForm : public toolkit::Form {
  public:
    // Builds from the shared description but resolves handler names through the override below, so
    // one chosen binding can be absent or of the wrong kind; load() runs in the constructor, so an
    // unresolved binding makes construction itself throw.
    MissingHandlerForm(const toolkit::FormServices& s, std::string_view missing, bool wrong_kind)
        : Form(form1_description(), s), missing_(missing), wrong_kind_(wrong_kind) {
        load();
    }

  protected:
    // Names ending in "Click" get a notify handler and all other names a mouse handler. The chosen
    // name gets nothing, or with wrong_kind_ a notify handler, which is the wrong kind only for
    // the mouse-down bindings.
    std::optional<toolkit::Method> find_method(std::string_view name) override {
        if (name == missing_) {
            if (!wrong_kind_) return std::nullopt;
            return toolkit::NotifyEvent([](toolkit::Component&) {});
        }
        if (name.ends_with("Click")) return toolkit::NotifyEvent([](toolkit::Component&) {});
        return toolkit::MouseEvent(
            [](toolkit::Component&, toolkit::MouseButton, toolkit::ShiftState, int, int) {});
    }

  private:
    // Views the test parameter, which refers to string literals that outlive the form.
    std::string_view missing_;
    bool wrong_kind_;
};

class UnresolvedBinding : public ::testing::TestWithParam<std::string_view> {};

// Only the two mouse-down names are tried with the wrong kind as well, because for the Click names
// the substituted notify handler is exactly the kind they bind to.
TEST_P(UnresolvedBinding, IsAnErrorAtLoad) {
    fakes::BoxText text;
    toolkit::PictureFormats formats;
    const toolkit::FormServices services{text, formats, 96, {0, 120, 215}};
    EXPECT_THROW(MissingHandlerForm(services, GetParam(), false), std::runtime_error);
    if (GetParam() == "Image1MouseDown" || GetParam() == "FormMouseDown") {
        EXPECT_THROW(MissingHandlerForm(services, GetParam(), true), std::runtime_error);
    }
}

INSTANTIATE_TEST_SUITE_P(Handlers, UnresolvedBinding,
                         ::testing::Values("FormMouseDown", "Image1MouseDown", "DXClick",
                                           "Game1Click", "Game2Click"));

// Matching these two names is what lets the form find a registered decoder under the description's
// class name.
TEST(Description, PictureIsOfTheJpegClassTheDecodersRegister) {
    EXPECT_EQ(form1_description().picture.picture_class, "TJPEGImage");
    EXPECT_EQ(toolkit::kJpegPictureClass, "TJPEGImage");
}

// With no formats registered, the picture stays 0 wide and painting still succeeds, leaving the
// buffer's starting black where the picture would be drawn.
TEST(Description, PictureOfAnUnregisteredClassStaysEmpty) {
    const toolkit::PictureFormats none;
    fakes::Menu m({.pictures = &none});
    EXPECT_EQ(m.form->picture().picture().width, 0);
    toolkit::PixelBuffer buffer(641, 499);
    m.form->paint(buffer, buffer.bounds(), true);
    EXPECT_EQ(buffer.at(100, 100), 0u);  // black shows where the picture would be
}

// The decoder counts its calls through a reference capture: construction decodes nothing, and
// three full paints decode once, so the bitmap is kept after the first paint.
TEST(Description, PictureIsDecodedOnceOnFirstPaint) {
    toolkit::PictureFormats formats;
    int decodes = 0;
    formats.register_format(toolkit::kJpegPictureClass, {"jpeg", "jpg"},
                            [&](std::span<const std::uint8_t>) {
                                ++decodes;
                                return fakes::test_picture();
                            });
    fakes::Menu m({.pictures = &formats});
    EXPECT_EQ(decodes, 0);
    toolkit::PixelBuffer buffer(641, 499);
    for (int i = 0; i < 3; ++i) m.form->paint(buffer, buffer.bounds(), true);
    EXPECT_EQ(decodes, 1);
}

// The decoder's working memory is gone before the first pixel is drawn, whatever the first
// paint is: the whole window, or only a button (which keyboard focus can ask for first).
TEST(Description, FirstPaintDecodesBeforeItDrawsAnything) {
    // The three first paints are the whole client, a band over RzButton2's rows 413 to 440 without
    // erase, and a 10 by 10 square inside the picture.
    struct Case {
        const char* what;
        toolkit::Rect area;
        bool erase;
    };
    const Case cases[] = {
        {"the whole window", {0, 0, 641, 499}, true},
        {"a button alone", {0, 413, 641, 441}, false},
        {"a corner of the picture", {10, 10, 20, 20}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        toolkit::PixelBuffer buffer(641, 499);
        // Starts at 99 rather than 0, so the check below also fails if the decoder never ran; the
        // decoder records how many pixels had been written at the moment it was called.
        std::size_t written_when_decoded = 99;
        toolkit::PictureFormats formats;
        formats.register_format(toolkit::kJpegPictureClass, {"jpeg", "jpg"},
                                [&](std::span<const std::uint8_t>) {
                                    written_when_decoded = buffer.pixels_written();
                                    return fakes::test_picture();
                                });
        fakes::Menu m({.pictures = &formats});
        m.form->paint(buffer, c.area, c.erase);
        EXPECT_EQ(written_when_decoded, 0u);
        EXPECT_GT(buffer.pixels_written(), 0u);
    }
}

// The decoder always throws; the paint must absorb the error, since an escaping exception fails
// the test, and leave black.
TEST(Description, UndecodablePictureShowsBlack) {
    toolkit::PictureFormats formats;
    formats.register_format(toolkit::kJpegPictureClass, {"jpg"},
                            [](std::span<const std::uint8_t>) -> toolkit::Bitmap {
                                throw std::runtime_error("corrupt");
                            });
    fakes::Menu m({.pictures = &formats});
    toolkit::PixelBuffer buffer(641, 499);
    m.form->paint(buffer, buffer.bounds(), true);
    EXPECT_EQ(buffer.at(100, 100), 0u);
}

}  // namespace
