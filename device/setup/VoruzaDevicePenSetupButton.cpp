/*
 * Builds a composite button from two labels inside a container that takes no touches, with one
 * real button over them and another behind. create() sets the frame and then runs setUp(), which
 * makes the subviews that the other methods use. Text, arrow and alignment are only stored or set
 * on the labels; layoutSubviews() turns them into positions. addTarget() connects the caller's
 * action and the dimming of the labels to the front button, and optionally the action alone to the
 * full-size one behind.
 */
#include "device/setup/VoruzaDevicePenSetupButton.h"

#include "device/kit/core/VoruzaDeviceFont.h"
#include "device/kit/core/VoruzaDeviceHub.h"
#include "device/kit/core/VoruzaDeviceString.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"

#include <cmath>

namespace {

// Narrows to float before flooring, so a double a hair under a whole number counts as that number:
// 11.999999999 becomes 12.0f and stays 12, where a plain floor would give 11.
double floorF(double v)
{
    return std::floor(double(float(v)));
}

// Grows the rectangle outwards to whole coordinates so that nothing is cut off. With x 10.4 and
// width 20.2 the right edge is 30.6, so the result starts at 10 and is 31 - 10 = 21 wide.
ui::Rect integral(const ui::Rect& r)
{
    const double x0 = std::floor(r.minX()), y0 = std::floor(r.minY());
    return {x0, y0, std::ceil(r.maxX()) - x0, std::ceil(r.maxY()) - y0};
}

// Plain gives an empty string, which clears the arrow, while an unknown type gives null, which
// tells setNavigationType() to leave the label's text alone.
const char* arrowFor(long type)
{
    switch (type) {
    case VoruzaDevicePenSetupButton::Plain:
        return "";
    case VoruzaDevicePenSetupButton::Previous:
        return "<";
    case VoruzaDevicePenSetupButton::Next:
        return ">";
    default:
        return nullptr;
    }
}

} // namespace

std::shared_ptr<VoruzaDevicePenSetupButton> VoruzaDevicePenSetupButton::create(const ui::Rect& frame)
{
    auto button = make<VoruzaDevicePenSetupButton>();
    button->setFrame(frame);
    button->setUp();
    return button;
}

// The order of addSubview() calls sets the stacking: touchArea_ lies at the back, the labels'
// container above it and setupButton_ in front, so the front button gets the touches where the two
// buttons overlap.
void VoruzaDevicePenSetupButton::setUp()
{
    const unsigned long flexible = ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight;
    setAutoresizingMask(flexible);
    auto* hub = VoruzaDeviceHub::installed();
    // Without an installed hub the labels fall back to opaque black.
    const cg::Color accent = hub ? hub->accentColor() : cg::Color{0, 0, 0, 1};

    touchArea_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    touchArea_->setBackgroundColor(ui::Color{1, 1, 1, 0.01});
    addSubview(touchArea_);

    textView_ = ui::View::create();
    textView_->setUserInteractionEnabled(false);
    addSubview(textView_);
    navigationLabel_ = ui::Label::create();
    navigationLabel_->setFont(VoruzaDeviceFont::symbolFontLarge().value_or(cg::Font::systemFont(20)));
    navigationLabel_->setTextColor(accent);
    navigationLabel_->setAutoresizingMask(flexible);
    textView_->addSubview(navigationLabel_);
    textLabel_ = ui::Label::create();
    textLabel_->setFont(VoruzaDeviceFont::standardFontMedium().value_or(cg::Font::systemFont(17)));
    textLabel_->setTextColor(accent);
    textLabel_->setAutoresizingMask(flexible);
    textView_->addSubview(textLabel_);

    setupButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    setupButton_->setAutoresizingMask(flexible);
    addSubview(setupButton_);
    setNavigationType(Plain);
}

// The type is stored even when it has no arrow text. Which side the arrow goes on is decided
// later, in layoutSubviews(), from navigationType_.
void VoruzaDevicePenSetupButton::setNavigationType(long type)
{
    navigationType_ = type;
    if (const char* arrow = arrowFor(type); arrow && navigationLabel_)
        navigationLabel_->setText(std::string(arrow));
}

void VoruzaDevicePenSetupButton::setTextAlignment(long alignment)
{
    textAlignment_ = alignment;
    setNeedsLayout();
}

void VoruzaDevicePenSetupButton::setTitle(const std::string& title)
{
    if (!textLabel_)
        return;
    textLabel_->setText(title);
    textLabel_->sizeToFit();
    const cg::Size size = VoruzaDeviceString::sizeUsingFont(title, textLabel_->font());
    ui::Rect f = frame();
    // The autoresizing mask doubles as a switch here: an axis follows the measured title only
    // while its flexible flag is set. setUp() sets both flags, so by default both width and height
    // change; clearing one keeps that dimension of the frame.
    if (autoresizingMask() & ui::ViewAutoresizingFlexibleWidth)
        f.size.width = size.width;
    if (autoresizingMask() & ui::ViewAutoresizingFlexibleHeight)
        f.size.height = size.height;
    setFrame(f);
    setNeedsLayout();
}

void VoruzaDevicePenSetupButton::addTarget(ns::Selector action, TouchArea touchArea)
{
    if (!setupButton_)
        return;
    // setupButton_ belongs to this object and keeps the handlers, so a strong capture would form a
    // cycle and neither would be freed.
    std::weak_ptr<VoruzaDevicePenSetupButton> weak =
        std::static_pointer_cast<VoruzaDevicePenSetupButton>(shared_from_this());
    setupButton_->addTarget(ns::Selector(this, "buttonTouched:",
                                         [weak] {
                                             if (auto s = weak.lock())
                                                 s->buttonTouched();
                                         }),
                            ui::ControlEventTouchDown);
    const ns::Selector reset(this, "resetButton:", [weak] {
        if (auto s = weak.lock())
            s->resetButton();
    });
    setupButton_->addTarget(reset, ui::ControlEventTouchUpInside);
    setupButton_->addTarget(action, ui::ControlEventTouchUpInside);
    // A finger that slides off the button restores the labels without firing the action.
    setupButton_->addTarget(reset, ui::ControlEventTouchDragExit);
    // The area behind gets the action alone, so a tap there does not dim the labels. The selector
    // is moved only here, after its last other use.
    if (touchArea == TouchArea::Frame)
        touchArea_->addTarget(std::move(action), ui::ControlEventTouchUpInside);
}

void VoruzaDevicePenSetupButton::buttonTouched()
{
    navigationLabel_->setAlpha(0.5);
    textLabel_->setAlpha(0.5);
}

void VoruzaDevicePenSetupButton::resetButton()
{
    // The animation block holds its own references to the labels, so they outlive the animation
    // even if this button goes away meanwhile.
    auto arrow = navigationLabel_, text = textLabel_;
    ui::View::animateWithDuration(0.25, [arrow, text] {
        arrow->setAlpha(1);
        text->setAlpha(1);
    });
}

void VoruzaDevicePenSetupButton::layoutSubviews()
{
    ui::View::layoutSubviews();
    const double w = frame().width(), h = frame().height();
    navigationLabel_->sizeToFit();
    textLabel_->sizeToFit();
    // The offsets below use these fitted widths, so the text's frame is rounded to whole units
    // first. The final sizes come from the measured strings instead.
    textLabel_->setFrame(integral(textLabel_->frame()));
    const cg::Size text = VoruzaDeviceString::sizeUsingFont(textLabel_->text(), textLabel_->font());
    const cg::Size arrow = VoruzaDeviceString::sizeUsingFont(navigationLabel_->text(), navigationLabel_->font());
    double textX = 0, arrowX = 0;
    // Puts one label at 0 and the other behind it with a gap of 4. For Previous, a 12 wide arrow
    // moves the text to 16; for Plain both stay at 0.
    if (navigationType_ == Previous)
        textX = navigationLabel_->frame().width() + 4;
    else if (navigationType_ == Next)
        arrowX = textLabel_->frame().width() + 4;
    // Alignment moves the container as a whole, so the labels' own coordinates stay relative to
    // it. Left alignment keeps 0.
    double startX = 0;
    if (textAlignment_ == 2)
        startX = floorF(w - (text.width + arrow.width));
    else if (textAlignment_ == 1)
        startX = floorF((w - text.width + arrow.width) * 0.5);
    textView_->setFrame(integral({startX, 0, w, h}));
    textLabel_->setFrame(integral({textX, floorF((h - text.height) * 0.5), text.width, text.height}));
    navigationLabel_->setFrame(integral({arrowX, floorF((h - arrow.height) * 0.5), arrow.width, arrow.height}));
    touchArea_->setFrame(integral({0, 0, w, h}));
    // Must come last, since it reads the label frames set just above. It covers both labels and
    // the gap, and is at least as high as the container; touches beside it fall to touchArea_.
    setupButton_->setFrame(integral({startX, 0, navigationLabel_->frame().width() + textLabel_->frame().width() + 4,
                                     std::max(navigationLabel_->frame().height(), textView_->frame().height())}));
}
