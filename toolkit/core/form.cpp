// Loading a form from its description (controls built, events bound), finding its controls
// and stacking, and painting it; the keyboard and mouse rules live in form_keyboard.cpp and
// form_mouse.cpp.
#include "form.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "background_painter.h"
#include "button_painter.h"
#include "layout.h"

namespace toolkit {

PictureControl::PictureControl(std::string_view name, const PictureDecoder* decoder,
                               std::span<const std::uint8_t> data)
    : Control(name), decoder_(decoder), data_(data) {}

const Bitmap& PictureControl::picture() {
    // decoded_ is set before decoding, so a decoder that failed or gave nothing is never tried
    // again.
    if (!decoded_) {
        decoded_ = true;
        // A picture that cannot be decoded shows as nothing, like one of no known class.
        if (decoder_ && !data_.empty()) {
            try {
                bitmap_ = (*decoder_)(data_);
            } catch (const std::exception&) {
                bitmap_ = {};
            }
        }
    }
    return bitmap_;
}

FlatButton::FlatButton(std::string_view name, std::string_view caption, FontSpec font,
                       int tab_order)
    : Control(name), caption_(caption), font_(font), tab_order_(tab_order) {}

Form::Form(const FormDescription& description, const FormServices& services)
    : Component(description.form.name), description_(description), services_(services) {}

Form::~Form() = default;

void Form::load() {
    // Controls are built first, because binding events looks them up by name.
    build_controls();
    bind_events();
}

void Form::build_controls() {
    const FormDescription& d = description_;
    // The window font's height is scaled for the screen's pixels per inch. The height of "0" in
    // that font feeds the layout scaling.
    const FontSpec window_font{d.form.font.name, window_font_height(d, services_.pixels_per_inch),
                               d.form.font.bold, d.form.font.charset};
    const int measured = services_.text.measure(window_font, "0").height;
    const Layout layout = scale_layout(d, services_.pixels_per_inch, measured);
    client_size_ = layout.client;
    scaled_ = layout.scaled;

    // A description without picture data gives an empty span. The decoder may be null when the
    // picture class is not registered.
    const auto data =
        d.picture.picture_data ? d.picture.picture_data() : std::span<const std::uint8_t>{};
    picture_ = std::make_unique<PictureControl>(
        d.picture.name, services_.pictures.find(d.picture.picture_class), data);
    picture_->set_bounds(layout.picture);

    // Rebuilding replaces every button. layout.buttons and layout.button_font_heights are indexed
    // in step with d.buttons.
    buttons_.clear();
    for (std::size_t i = 0; i < d.buttons.size(); ++i) {
        const ButtonSettings& s = d.buttons[i];
        const FontSpec font{d.button_style.font_name, layout.button_font_heights[i],
                            d.button_style.bold, d.button_style.charset};
        auto button = std::make_unique<FlatButton>(s.name, s.caption, font, s.tab_order);
        button->set_bounds(layout.buttons[i]);
        button->set_caption_lines(
            lay_out_caption(services_.text, font, s.caption, layout.buttons[i]));
        buttons_.push_back(std::move(button));
    }
    // These lists hold raw pointers into buttons_, so they are worked out only after every button
    // exists. They must be worked out again whenever buttons_ changes.
    stacking_ = front_to_back();
    tab_order_ = tab_sequence();
    colours_ = resolve_colours();
}

void Form::bind_events() {
    for (const EventBinding& b : description_.bindings) {
        // The first handler that cannot be found throws; bindings made before it stay in place.
        std::optional<Method> method = find_method(b.handler);
        if (!method) throw std::runtime_error("Method '" + std::string(b.handler) + "' not found");
        // Any event kind other than Click is bound as a mouse-down.
        if (b.event == EventKind::Click)
            bind_click(b, *method);
        else
            bind_mouse_down(b, *method);
    }
}

void Form::bind_click(const EventBinding& b, const Method& method) {
    const auto* notify = std::get_if<NotifyEvent>(&method);
    FlatButton* button = find_button(b.component);
    // A click needs a NotifyEvent handler and a button with the component's name. Anything else
    // throws.
    if (!notify || !button)
        throw std::runtime_error("Method '" + std::string(b.handler) +
                                 "' does not fit OnClick of '" + std::string(b.component) + "'");
    button->on_click = *notify;
}

void Form::bind_mouse_down(const EventBinding& b, const Method& method) {
    const auto* mouse = std::get_if<MouseEvent>(&method);
    if (!mouse)
        throw std::runtime_error("Method '" + std::string(b.handler) +
                                 "' does not fit OnMouseDown");
    // Mouse-down is bound only to the form itself or to its picture; any other component name
    // throws.
    if (b.component == description_.form.name)
        on_mouse_down_ = *mouse;
    else if (b.component == description_.picture.name)
        picture_->on_mouse_down = *mouse;
    else
        throw std::runtime_error("No component '" + std::string(b.component) +
                                 "' with OnMouseDown");
}

FlatButton* Form::find_button(std::string_view name) const {
    for (const auto& b : buttons_)
        if (b->name() == name) return b.get();
    return nullptr;
}

// Listed names that match no button are skipped. Unlisted buttons follow in building order:
// buttons A, B, C with the list [C, A] give C, A, B.
std::vector<FlatButton*> Form::front_to_back() const {
    std::vector<FlatButton*> order;
    for (std::string_view name : description_.stacking_front_to_back)
        if (FlatButton* b = find_button(name)) order.push_back(b);
    // A button the stacking list forgets lies behind the listed ones.
    for (const auto& b : buttons_)
        if (std::find(order.begin(), order.end(), b.get()) == order.end()) order.push_back(b.get());
    return order;
}

std::vector<FlatButton*> Form::tab_sequence() const {
    std::vector<FlatButton*> seq;
    for (const auto& b : buttons_) seq.push_back(b.get());
    // The stable sort keeps buttons with equal tab orders in building order.
    std::stable_sort(seq.begin(), seq.end(), [](const FlatButton* a, const FlatButton* b) {
        return a->tab_order() < b->tab_order();
    });
    return seq;
}

// Nothing is found outside the client area. Inside it, the front-most button containing the point
// wins, then the picture; the bare form gives null.
Control* Form::control_at(Point p) const {
    if (!Rect{0, 0, client_size_.width, client_size_.height}.contains(p)) return nullptr;
    for (FlatButton* b : stacking_)
        if (b->bounds().contains(p)) return b;
    if (picture_ && picture_->bounds().contains(p)) return picture_.get();
    return nullptr;
}

void Form::invalidate(const FlatButton& button) {
    if (host_) host_->invalidate(button.bounds(), false);
    if (observer_) observer_->button_changed(button);
}

void Form::click(FlatButton& button) {
    // The button is invalidated both before and after the handler runs, so a repaint is asked for
    // on each side of the call.
    invalidate(button);
    if (button.on_click) button.on_click(button);
    invalidate(button);
}

void Form::preview_hot(FlatButton* button) {
    set_hot(button);
}

void Form::preview_pressed(FlatButton& button, bool pressed) {
    // A repaint is asked for only when set_pressed reports a change.
    if (button.state().set_pressed(pressed)) invalidate(button);
}

ButtonColours Form::resolve_colours() const {
    const ButtonStyle& s = description_.button_style;
    // Highlight comes from the services and WindowText is black. A fixed colour uses its own RGB
    // value.
    auto resolve = [this](ColorValue c) {
        switch (c.system) {
            case ColorValue::System::Highlight:
                return services_.highlight;
            case ColorValue::System::WindowText:
                return Rgb{0, 0, 0};
            case ColorValue::System::Fixed:
                break;
        }
        return Rgb::from_color_value(c.rgb);
    };
    return {resolve(s.colour), resolve(s.frame_colour), resolve(s.font_colour),
            resolve(s.hot_track_colour), resolve(s.highlight_colour)};
}

void Form::paint(PixelBuffer& target, const Rect& area, bool erase) {
    // Painting is limited to the area that lies in both the client area and the target. When
    // nothing is left, nothing is decoded or drawn.
    const Rect clip_area =
        area.intersect({0, 0, client_size_.width, client_size_.height}).intersect(target.bounds());
    if (clip_area.empty()) return;
    // The picture is decoded before anything is drawn, so that the decoder's working memory
    // is gone before the target's pages are first touched and the two are never resident
    // together.
    const Bitmap* picture = picture_ ? &picture_->picture() : nullptr;
    if (erase) {
        const Pixel background = Rgb::from_color_value(description_.form.colour.rgb).pixel();
        if (picture)
            paint_background(target, clip_area, picture_->bounds(), *picture, background);
        else
            target.fill(clip_area, background);
    }
    const auto& order = stacking_;
    // Buttons are painted back to front, with index 0 the front-most. Each button's clip excludes
    // every button in front of it, so overlapping parts are drawn only by the front button.
    for (std::size_t i = order.size(); i-- > 0;) {
        const FlatButton& b = *order[i];
        if (b.bounds().intersect(clip_area).empty()) continue;
        ClipRegion clip(clip_area);
        for (std::size_t front = 0; front < i; ++front) clip.exclude(order[front]->bounds());
        ButtonPaint paint;
        paint.bounds = b.bounds();
        paint.caption = b.caption_lines();
        paint.font = b.font();
        // The look depends on the button's own state and on whether it is current_.
        paint.look = b.state().look(current_ == &b);
        paint.focus_rect = description_.button_style.show_focus_rect && focused() == &b;
        paint.colours = colours_;
        paint_button(target, clip, services_.text, paint);
    }
}

}  // namespace toolkit
