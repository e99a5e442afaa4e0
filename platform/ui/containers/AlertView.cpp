/*
 * Shows a title, a message, optional text fields and buttons in a box in a window of its own, and
 * tells a delegate which button ended it. show() hides the alerts below, lists this one and has
 * buildWindow() lay out the box; hide() takes it off the list and brings back the one beneath. A
 * user's tap fades the window and reports did-dismiss afterwards, while dismissal by code removes
 * the window at once and makes all its delegate calls before returning. Both need visible_ to be
 * set, so one showing ends once.
 */
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/controls/TextField.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"

#include <algorithm>

namespace ui {

namespace {

constexpr double kWidth = 270;
constexpr double kButtonHeight = 44;
// A button's title keeps this far from the box's sides, and shrinks to that width down to this scale before its
// middle gives way: an application's name (the share sheet's Open In chooser) is read whole, never cut at the edges.
constexpr double kButtonTitleMargin = 12;
// A stacked title has 270 - 24 = 246 points and one of a side-by-side pair 135 - 24 = 111. The 17
// point font may shrink to 10.2 before the middle is cut.
constexpr double kButtonTitleMinimumScale = 0.6;
constexpr double kFade = 0.2;
const Color kButtonColor{0, 0.478, 1, 1};

// Ordered by showing, so the last entry is the alert on screen. The strong references keep a shown
// alert alive without its caller.
std::vector<std::shared_ptr<AlertView>>& shownAlerts()
{
    static std::vector<std::shared_ptr<AlertView>> alerts;
    return alerts;
}

std::shared_ptr<View> hairline(const Rect& frame)
{
    auto line = View::create(frame);
    line->setBackgroundColor(Color{0, 0, 0, 0.2});
    // The line takes no touches, which leaves them to the button it borders.
    line->setUserInteractionEnabled(false);
    return line;
}

} // namespace

std::shared_ptr<AlertView> AlertView::create(std::string title, std::string message,
                                             std::weak_ptr<AlertViewDelegate> delegate, std::string cancelButtonTitle,
                                             std::vector<std::string> otherButtonTitles)
{
    std::shared_ptr<AlertView> alert(new AlertView());
    alert->title_ = std::move(title);
    alert->message_ = std::move(message);
    alert->delegate_ = std::move(delegate);
    // The cancel button comes first here, unlike in an ActionSheet, where it is last. Without one
    // the other buttons start at 0.
    if (!cancelButtonTitle.empty()) {
        alert->cancelButtonIndex_ = 0;
        alert->buttonTitles_.push_back(std::move(cancelButtonTitle));
    }
    for (auto& t : otherButtonTitles) {
        alert->buttonTitles_.push_back(std::move(t));
    }
    return alert;
}

std::string AlertView::buttonTitleAtIndex(long index) const
{
    if (index < 0 || index >= numberOfButtons()) {
        return {};
    }
    return buttonTitles_[static_cast<size_t>(index)];
}

long AlertView::addButtonWithTitle(std::string title)
{
    buttonTitles_.push_back(std::move(title));
    return numberOfButtons() - 1;
}

Rect AlertView::buttonFrameAtIndex(long index) const
{
    // Checked against the buttons built, not the titles: a title added while the alert shows has
    // no button until the window is built again.
    if (!window_ || index < 0 || index >= long(buttons_.size())) {
        return {};
    }
    return buttons_[std::size_t(index)]->convertRectToView(buttons_[std::size_t(index)]->bounds(), window_.get());
}

// Lays the box out from top to bottom with y as the running height. The box gets its frame at the
// end, when y has become its full height.
void AlertView::buildWindow()
{
    const Rect screen = Screen::mainScreen()->bounds();
    const double pixel = 1 / Screen::mainScreen()->scale();
    window_ = Window::create(screen);
    window_->setWindowLevel(WindowLevelAlert);
    window_->setDimsWindowsBelow(true);
    window_->setBackgroundColor(Color{0, 0, 0, 0.4});
    window_->setOpaque(false);
    auto box = View::create();
    box->setBackgroundColor(Color{1, 1, 1, 1});
    box->layer()->setCornerRadius(13);
    box->setClipsToBounds(true);

    double y = 20;
    // An empty text adds neither a label nor a gap. Otherwise the text is measured at 270 - 32 =
    // 238 points wide and only the height is taken, so the label keeps the full width and its
    // lines stay centred.
    auto addText = [&](const std::string& text, const cg::Font& font) {
        if (text.empty()) {
            return;
        }
        auto label = Label::create();
        label->setText(text);
        label->setFont(font);
        label->setNumberOfLines(0);
        // Wrapped in full: a truncating mode would measure, and so show, the first line only.
        label->setLineBreakMode(LineBreakMode::ByWordWrapping);
        label->setTextAlignment(cg::TextAlignment::Center);
        const Size fit = label->sizeThatFits({kWidth - 32, 0});
        label->setFrame({16, y, kWidth - 32, fit.height});
        box->addSubview(label);
        y += fit.height + 4;
    };
    addText(title_, cg::Font::boldSystemFont(17));
    addText(message_, cg::Font::systemFont(13));
    for (const auto& field : textFields_) {
        y += 8;
        const Rect f = field->frame();
        // A field keeps its own left margin and height if they are positive, and its width follows
        // from the margin. One made as {10, 0, 250, 24} stays 24 high and gets 270 - 20 = 250
        // points; its y is replaced.
        const double x = f.minX() > 0 ? f.minX() : 10;
        const double height = f.height() > 0 ? f.height() : 31;
        field->setFrame({x, y, kWidth - 2 * x, height});
        box->addSubview(field);
        y += height;
    }
    y += 16;

    // Indexed by button, not by position on screen. The null places are filled below, as both
    // layouts make each button once.
    buttons_.assign(buttonTitles_.size(), nullptr);
    auto makeButton = [&](long index, const Rect& frame) {
        auto button = Button::buttonWithType(ButtonType::Custom);
        button->setFrame(frame);
        button->setTitle(buttonTitles_[std::size_t(index)], ControlStateNormal);
        button->setTitleColor(kButtonColor, ControlStateNormal);
        button->titleLabel()->setFont(index == cancelButtonIndex_ ? cg::Font::boldSystemFont(17)
                                                                  : cg::Font::systemFont(17));
        button->setContentEdgeInsets({0, kButtonTitleMargin, 0, kButtonTitleMargin});
        button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        button->titleLabel()->setMinimumScaleFactor(kButtonTitleMinimumScale);
        button->titleLabel()->setLineBreakMode(LineBreakMode::ByTruncatingMiddle);
        button->setAccessibilityLabel(buttonTitles_[std::size_t(index)]);
        // The alert owns the button through buttons_, so its handler must not own the alert.
        std::weak_ptr<AlertView> weak = shared_from_this();
        button->addTarget(ns::Selector(button.get(), "alertButtonTapped",
                                       [weak, index] {
                                           if (auto self = weak.lock()) {
                                               self->userTappedButton(index);
                                           }
                                       }),
                          ControlEventTouchUpInside);
        box->addSubview(button);
        buttons_[std::size_t(index)] = button;
    };
    const long n = numberOfButtons();
    if (n == 2) {
        // Side by side, the cancel button on the left.
        const long left = cancelButtonIndex_ >= 0 ? cancelButtonIndex_ : 0, right = 1 - left;
        box->addSubview(hairline({0, y, kWidth, pixel}));
        box->addSubview(hairline({kWidth / 2, y, pixel, kButtonHeight}));
        makeButton(left, {0, y, kWidth / 2, kButtonHeight});
        makeButton(right, {kWidth / 2, y, kWidth / 2, kButtonHeight});
        y += kButtonHeight;
    } else {
        // Stacked, the cancel button last.
        std::vector<long> order;
        // The order on screen differs from the numbering: with cancel at 0 and others at 1 and 2,
        // the rows are 1, 2, 0, and each button still reports its own index.
        for (long i = 0; i < n; ++i) {
            if (i != cancelButtonIndex_) {
                order.push_back(i);
            }
        }
        if (cancelButtonIndex_ >= 0) {
            order.push_back(cancelButtonIndex_);
        }
        for (long index : order) {
            box->addSubview(hairline({0, y, kWidth, pixel}));
            makeButton(index, {0, y, kWidth, kButtonHeight});
            y += kButtonHeight;
        }
    }
    // Centred in the screen: on one of 320 by 480, a box 200 high goes to x = 25, y = 140. The
    // flexible margins then keep it centred at the same size when the window's bounds change.
    box->setFrame(
        {screen.minX() + (screen.width() - kWidth) / 2, screen.minY() + (screen.height() - y) / 2, kWidth, y});
    box->setAutoresizingMask(ViewAutoresizingFlexibleLeftMargin | ViewAutoresizingFlexibleRightMargin |
                             ViewAutoresizingFlexibleTopMargin | ViewAutoresizingFlexibleBottomMargin);
    window_->addSubview(box);
}

void AlertView::setAlertViewStyle(AlertViewStyle style)
{
    style_ = style;
    // A field already present is kept, so choosing this style twice does not add a second one. The
    // default style drops all the fields, including those given to addTextField().
    if (style == AlertViewStyle::PlainTextInput && textFields_.empty()) {
        auto field = TextField::create({10, 0, kWidth - 20, 31});
        field->setBorderStyle(TextBorderStyle::RoundedRect);
        textFields_.push_back(std::move(field));
    } else if (style == AlertViewStyle::Default) {
        textFields_.clear();
    }
}

void AlertView::addTextField(std::shared_ptr<TextField> field)
{
    if (field) {
        textFields_.push_back(std::move(field));
    }
}

std::shared_ptr<TextField> AlertView::textFieldAtIndex(long index) const
{
    return index >= 0 && index < long(textFields_.size()) ? textFields_[std::size_t(index)] : nullptr;
}

void AlertView::show()
{
    if (visible_) {
        return;
    }
    visible_ = true;
    auto& alerts = shownAlerts();
    // One alert shows at a time: the newest, over the others.
    for (const auto& other : alerts) {
        if (other->window_) {
            other->window_->setHidden(true);
        }
    }
    alerts.push_back(shared_from_this());
    buildWindow();
    window_->setHidden(false);
}

// Updates the list and the flag but leaves this alert's own window to the caller, which fades or
// removes it. With A, B and C shown, hiding C brings back B; hiding B leaves C on screen.
void AlertView::hide()
{
    // The list may hold the last reference to this alert.
    auto self = shared_from_this();
    auto& alerts = shownAlerts();
    alerts.erase(std::remove(alerts.begin(), alerts.end(), self), alerts.end());
    visible_ = false;
    if (!alerts.empty() && alerts.back()->window_) {
        alerts.back()->window_->setHidden(false);
    }
}

void AlertView::userTappedButton(long index)
{
    if (!visible_) {
        return;
    }
    auto self = shared_from_this();
    // Comes before the delegate calls, so a second tap is ignored and an alert shown by the
    // delegate is placed over the right ones.
    hide();
    if (auto d = delegate()) {
        d->alertViewClickedButtonAtIndex(*this, index);
        d->alertViewWillDismissWithButtonIndex(*this, index);
    }
    // The veil and the box fade; the window goes, and did-dismiss comes, when they have.
    auto window = window_;
    // The fading buttons stay on screen for a while and must not take another tap.
    window->setUserInteractionEnabled(false);
    // The completion holds the alert and its window, since the list has already let go of the
    // alert and nobody else may own it.
    View::animateWithDuration(
        kFade, [window] { window->setAlpha(0); },
        [self, window, index](bool) {
            window->setHidden(true);
            // Shown again during the fade, the alert has a new window by now; the comparison keeps
            // this older completion from dropping it and its buttons.
            if (self->window_ == window) {
                self->window_.reset();
                self->buttons_.clear();
            }
            if (auto d = self->delegate()) {
                d->alertViewDidDismissWithButtonIndex(*self, index);
            }
        });
}

// The animation flag is ignored: the window goes at once. It is gone before the delegate is told,
// so buttonFrameAtIndex() gives an empty rectangle during these calls unless the delegate shows
// the alert again.
void AlertView::dismissWithClickedButtonIndex(long index, bool)
{
    if (!visible_) {
        return;
    }
    auto self = shared_from_this();
    hide();
    if (window_) {
        window_->setHidden(true);
        window_.reset();
        buttons_.clear();
    }
    if (auto d = delegate()) {
        d->alertViewClickedButtonAtIndex(*this, index);
        d->alertViewWillDismissWithButtonIndex(*this, index);
        d->alertViewDidDismissWithButtonIndex(*this, index);
    }
}

std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts()
{
    // A copy, so dismissing alerts while walking it does not disturb the loop.
    return shownAlerts();
}

} // namespace ui
