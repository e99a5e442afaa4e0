/*
 * Shows a colour wheel under an introduction and keeps track of the colour chosen on it. A pick
 * travels from the chooser's callback to the view, which stores it and passes it to its delegate,
 * the controller. Pen touches take a parallel path through the chooser's delegate interface. In
 * the other direction, setupPenColor() reads the connected pen's colour and pushes it down to the
 * wheel. While the page is on screen the controller also registers the chooser with the pen
 * manager and forces palm rejection on.
 */
#include "device/setup/VoruzaDevicePenSetupColorViewController.h"

#include "device/kit/core/VoruzaDeviceColor.h"
#include "device/kit/core/VoruzaDeviceFont.h"
#include "device/pen/VoruzaDevicePen.h"
#include "device/pen/VoruzaDevicePenManager.h"
#include "device/setup/VoruzaDevicePenSetupSupport.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Label.h"

#include <cmath>

namespace {

// Side of the square chooser; the layout centres it horizontally with this value.
constexpr double kWheelSide = 320;

// Goes through float first, so a value that is whole except for double rounding noise is not
// pushed down to the next lower number.
double penSetupColorFloor(double v)
{
    return std::floor(double(float(v)));
}

std::shared_ptr<ui::Label> makeIntroLabel(const char* key, const std::optional<cg::Font>& font)
{
    auto label = ui::Label::create();
    label->setBackgroundColor(ui::Color{0, 0, 0, 0});
    label->setTextColor(VoruzaDeviceColor::setupTintColorDark());
    // The same font goes to the label and into the text attributes: the text is drawn from the
    // attributes, while layoutSubviews() reads the label's font to work out line heights.
    const cg::Font f = font.value_or(cg::Font::systemFont(17));
    label->setFont(f);
    label->setLineBreakMode(cg::LineBreakMode::ByWordWrapping);
    label->setNumberOfLines(0);
    cg::TextAttributes attributes;
    attributes.font = f;
    cg::ParagraphStyle paragraph;
    paragraph.lineSpacing = 4;
    paragraph.alignment = cg::TextAlignment::Center;
    attributes.paragraphStyle = paragraph;
    label->setAttributedText(cg::AttributedString(VoruzaDevicePenSetupSupport::withShortName(key), attributes));
    label->setTextAlignment(cg::TextAlignment::Center);
    label->sizeToFit();
    return label;
}

} // namespace

// setUp() calls shared_from_this(), so it can run only once make() has put the view under a shared
// pointer, not from the constructor.
std::shared_ptr<VoruzaDevicePenSetupColorView> VoruzaDevicePenSetupColorView::create(const ui::Rect& frame)
{
    auto view = make<VoruzaDevicePenSetupColorView>();
    view->setFrame(frame);
    view->setUp();
    return view;
}

void VoruzaDevicePenSetupColorView::setUp()
{
    intro_ = makeIntroLabel("IDS_NIBBET_SETUP_COLOR_INTRO", VoruzaDeviceFont::standardFontMedium());
    addSubview(intro_);
    select_ = makeIntroLabel("IDS_NIBBET_SETUP_COLOR_SELECT", VoruzaDeviceFont::standardFontSmall());
    addSubview(select_);
    chooser_ = VoruzaDevicePenColorChooserView::create();
    auto self = std::static_pointer_cast<VoruzaDevicePenSetupColorView>(shared_from_this());
    chooser_->setDelegate(std::static_pointer_cast<VoruzaDevicePenColorChooserViewDelegate>(self));
    // The chooser is owned by this view and keeps the callback, so the capture is weak to avoid a
    // cycle.
    std::weak_ptr<VoruzaDevicePenSetupColorView> weak = self;
    chooser_->onColorChange([weak](const cg::Color& colour) {
        auto s = weak.lock();
        if (!s)
            return;
        // Stored before the delegate is told, so a delegate that asks the view for selectedColor()
        // already gets the new colour.
        s->selectedColor_ = colour;
        if (auto d = s->delegate_.lock())
            d->newColorSelected(colour);
    });
    addSubview(chooser_);
}

// Only the wheel changes here; selectedColor_ is left as it was, and a caller that wants both in
// step also calls setSelectedColor().
void VoruzaDevicePenSetupColorView::setColor(const std::optional<cg::Color>& colour)
{
    if (chooser_)
        chooser_->selectColor(colour);
}

void VoruzaDevicePenSetupColorView::penTouchBegan()
{
    if (auto d = delegate_.lock())
        d->penTouchBegan();
}

void VoruzaDevicePenSetupColorView::penTouchEnded()
{
    if (auto d = delegate_.lock())
        d->penTouchEnded();
}

void VoruzaDevicePenSetupColorView::layoutSubviews()
{
    ui::View::layoutSubviews();
    const double w = bounds().width();
    // Each frame depends on the one before it. With a line height of 20 the introduction is 50
    // high, so the wheel starts at 14 + 50 + 4 = 68.
    intro_->setFrame({20, 14, w - 40, 2.5 * cg::lineHeight(intro_->font())});
    chooser_->setFrame({penSetupColorFloor((w - kWheelSide) * 0.5),
                        intro_->frame().minY() + intro_->bounds().height() + 4, kWheelSide, kWheelSide});
    const double line = cg::lineHeight(select_->font());
    // Centres the hint on the wheel, so the chooser's frame must be set first. With the wheel's
    // centre at y 228 and a line height of 15, the label runs from 168 to 288; 60 left of the
    // middle matches its width of 120.
    select_->setFrame({penSetupColorFloor(w * 0.5) - 60, chooser_->center().y - penSetupColorFloor(4 * line), 120,
                       penSetupColorFloor(8 * line)});
}

std::shared_ptr<VoruzaDevicePenSetupColorViewController> VoruzaDevicePenSetupColorViewController::create()
{
    return make<VoruzaDevicePenSetupColorViewController>();
}

void VoruzaDevicePenSetupColorViewController::loadView()
{
    view_ = VoruzaDevicePenSetupColorView::create();
    view_->setDelegate(std::static_pointer_cast<VoruzaDevicePenSetupColorViewController>(shared_from_this()));
    setView(view_);
}

void VoruzaDevicePenSetupColorViewController::viewWillAppear(bool)
{
    auto manager = VoruzaDevicePenSetupSupport::penManager();
    if (!manager)
        return;
    // The old setting must be read before it is overwritten, because viewWillDisappear() puts it
    // back.
    savedPalmRejection_ = manager->enablePalmRejection();
    manager->setEnablePalmRejection(true);
    manager->registerView(view_->colorChooser());
}

void VoruzaDevicePenSetupColorViewController::viewWillDisappear(bool)
{
    auto manager = VoruzaDevicePenSetupSupport::penManager();
    if (!manager)
        return;
    // Undoes viewWillAppear() in reverse: the chooser is unregistered first, then the user's palm
    // rejection setting returns.
    manager->unregisterView(view_->colorChooser());
    manager->setEnablePalmRejection(savedPalmRejection_);
}

// No pen, or a pen without a colour, gives an empty optional, which replaces any earlier selection
// in the controller and the view and is passed to the wheel too.
void VoruzaDevicePenSetupColorViewController::setupPenColor()
{
    auto pen = VoruzaDevicePenSetupSupport::connectedPen();
    std::optional<cg::Color> colour;
    if (pen)
        colour = pen->identityColor();
    selectedColor_ = colour;
    if (colour)
        ns::logDebug(ns::format("Current color from pen is  %f, %f, %f, %f ...",
                                {colour->red, colour->green, colour->blue, colour->alpha}));
    else
        ns::logDebug("No color set on pen!");
    // view() makes the page load, and loadView() is what fills view_; without this the calls below
    // would go through a null pointer.
    if (!isViewLoaded())
        view();
    view_->setSelectedColor(colour);
    view_->setColor(colour);
}
