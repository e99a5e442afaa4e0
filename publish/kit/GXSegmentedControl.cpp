#include "publish/kit/GXSegmentedControl.h"

#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Touch.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/kit/base/FolivoColor.h"

#include <cmath>

const char* const kGXScrollingSegmentedControlSectionSeparator = "|";

namespace {

const cg::Color kNormalTitle{78 / 255.0, 82 / 255.0, 87 / 255.0, 1};
const cg::Color kDisabledTitle{218 / 255.0, 218 / 255.0, 218 / 255.0, 1};

} // namespace

std::shared_ptr<GXSegmentButton> GXSegmentButton::create()
{
    return make<GXSegmentButton>();
}

bool GXSegmentButton::continueTrackingWithTouch(ui::Touch& touch, ui::Event* event)
{
    location_ = touch.locationInView(this);
    previous_ = touch.previousLocationInView(this);
    return ui::Button::continueTrackingWithTouch(touch, event);
}

double GXSegmentedControl::segmentGap()
{
    return isPad() ? 50 : 20;
}

std::shared_ptr<GXSegmentedControl> GXSegmentedControl::create(const ui::Rect& frame,
                                                               const std::vector<std::string>& titles,
                                                               std::weak_ptr<GXSegmentedControlDelegate> delegate,
                                                               std::vector<std::string> selectorStrings)
{
    return create(frame, titles, defaultSegmentFont(), std::move(delegate), std::move(selectorStrings));
}

std::shared_ptr<GXSegmentedControl>
GXSegmentedControl::create(const ui::Rect& frame, const std::vector<std::string>& titles, const cg::Font& segmentFont,
                           std::weak_ptr<GXSegmentedControlDelegate> delegate, std::vector<std::string> selectorStrings)
{
    auto control = make<GXSegmentedControl>();
    control->delegate_ = std::move(delegate);
    control->selectorStrings_ = std::move(selectorStrings);
    control->build(frame.height(), titles, segmentFont);
    return control;
}

GXSegmentedControl::~GXSegmentedControl() = default;

void GXSegmentedControl::build(double height, const std::vector<std::string>& titles, const cg::Font& font)
{
    if (titles.empty()) {
        return;
    }
    selectedIndex_ = 0;
    const double gap = segmentGap();
    double x = 0;
    auto self = std::static_pointer_cast<GXSegmentedControl>(shared_from_this());
    std::weak_ptr<GXSegmentedControl> weak = self;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        // The title at the index equal to the number of names still gets a button, one that sends nothing.
        if (i > selectorStrings_.size()) {
            break;
        }
        auto button = GXSegmentButton::create();
        button->setTag(static_cast<long>(i));
        button->setTitle(titles[i], ui::ControlStateNormal);
        std::weak_ptr<GXSegmentButton> weakButton = button;
        selectionWatch_.push_back(button->addObserver("selected", [weak, weakButton](const std::string&, ns::Object&) {
            auto control = weak.lock();
            auto b = weakButton.lock();
            if (control && b) {
                control->buttonSelectionChanged(*b);
            }
        }));
        button->setTitleColor(kNormalTitle, ui::ControlStateNormal);
        button->setTitleColor(FolivoColor::folivoBlueColor(), ui::ControlStateHighlighted);
        button->setTitleColor(FolivoColor::folivoBlueColor(), ui::ControlStateSelected);
        button->setTitleColor(kDisabledTitle, ui::ControlStateDisabled);
        button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        button->setClipsToBounds(false);
        button->titleLabel()->setFont(font);
        button->addAction(ui::ControlEventTouchUpInside, self, &GXSegmentedControl::touchUpInsideAction);
        if (i == selectedIndex_) {
            button->setSelected(true);
        }
        if (titles[i] == kGXScrollingSegmentedControlSectionSeparator) {
            button->setEnabled(false);
        }
        cg::TextAttributes attributes;
        attributes.font = font;
        const double width = std::ceil(cg::AttributedString(titles[i], attributes).size().width);
        button->setFrame({x, 0, width, height});
        addSubview(button);
        x = button->frame().maxX() + gap;
        buttons_.push_back(button);
    }
    const double width = x - gap;
    lastSelected_ = buttons_[selectedIndex_];
    setFrame({0, 0, width, height});
    indicator_ = ui::View::create(
        {lastSelected_->frame().minX(), height - kIndicatorHeight, lastSelected_->frame().width(), kIndicatorHeight});
    indicator_->setBackgroundColor(FolivoColor::folivoBlueColor());
    addSubview(indicator_);
}

void GXSegmentedControl::buttonSelectionChanged(GXSegmentButton& button)
{
    if (dimming_) {
        return;
    }
    dimming_ = true;
    const ui::Button* kept = button.isSelected() ? &button : lastSelected_.get();
    dimAllButtonsExcept(kept);
    dimming_ = false;
}

void GXSegmentedControl::setSelectedIndex(std::size_t index)
{
    if (index >= buttons_.size()) {
        return; // past the buttons: a caller's mistake that changes nothing
    }
    auto button = buttons_[index];
    button->setSelected(true);
    lastSelected_ = button;
    setObservedValue("selectedIndex", selectedIndex_, static_cast<std::size_t>(button->tag()));
    if (!indicator_) {
        return;
    }
    const ui::Rect target(button->frame().minX(), bounds().height() - kIndicatorHeight, button->frame().width(),
                          kIndicatorHeight);
    auto line = indicator_;
    ui::View::animateWithDurationUsingSpringWithDamping(
        kLineSeconds, 0, 0.6, 0, ui::ViewAnimationOptionBeginFromCurrentState,
        [line, target] { line->setFrame(target); }, nullptr);
}

void GXSegmentedControl::setButtonTitleColor(cg::Color color, unsigned long state)
{
    for (const auto& button : buttons_) {
        button->setTitleColor(color, state);
    }
}

void GXSegmentedControl::setButtonTitleFont(const cg::Font& font)
{
    for (const auto& button : buttons_) {
        button->titleLabel()->setFont(font);
        button->setNeedsLayout();
    }
}

void GXSegmentedControl::dimAllButtonsExcept(const ui::Button* kept)
{
    for (const auto& button : buttons_) {
        if (button.get() != kept) {
            button->setSelected(false);
            button->setHighlighted(false);
        }
    }
}

void GXSegmentedControl::touchUpInsideAction(GXSegmentButton& button)
{
    auto keep = shared_from_this();
    setSelectedIndex(static_cast<std::size_t>(button.tag()));
    const auto tag = static_cast<std::size_t>(button.tag());
    if (tag >= selectorStrings_.size()) {
        return;
    }
    if (auto delegate = delegate_.lock(); delegate && delegate->respondsToSegmentMessage(selectorStrings_[tag])) {
        delegate->sendSegmentMessage(selectorStrings_[tag]);
    }
}

void GXSegmentedControl::tintColorDidChange()
{
    const cg::Color tint = tintColor();
    for (const auto& view : subviews()) {
        if (auto button = std::dynamic_pointer_cast<ui::Button>(view)) {
            button->setTitleColor(tint, ui::ControlStateHighlighted);
            button->setTitleColor(tint, ui::ControlStateSelected);
        }
    }
    if (indicator_) {
        indicator_->setBackgroundColor(tint);
    }
}
