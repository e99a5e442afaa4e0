#include "publish/kit/GXTextInputBar.h"

#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/kit/GXGrowableTextView.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/kit/base/GXStringUtilities.h"

#include <algorithm>

namespace {

constexpr double kTitleLeft = 12;
constexpr double kTitleRight = 9;
constexpr double kButtonExtra = 10;
constexpr double kBoxMargin = 8;

cg::Color withAlpha(cg::Color color, double alpha)
{
    color.alpha = alpha;
    return color;
}

} // namespace

std::shared_ptr<GXTextInputBar> GXTextInputBar::create(const ui::Rect& frame)
{
    auto bar = make<GXTextInputBar>();
    bar->setOpaque(false);
    bar->setFrame(frame);
    bar->build(frame);
    return bar;
}

void GXTextInputBar::build(const ui::Rect& frame)
{
    const bool pad = isPad();
    const double pixel = 1 / ui::Screen::mainScreen()->scale();
    setTranslatesAutoresizingMaskIntoConstraints(false);
    if (pad) {
        setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin);
    }
    background_ = ui::View::create(bounds());
    background_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    background_->setBackgroundColor(withAlpha(FolivoColor::folivoContentBackgroundColor(), 0.5));
    addSubview(background_);
    hairline_ = ui::View::create({0, 0, frame.width(), pixel});
    hairline_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    hairline_->setBackgroundColor(FolivoColor::folivoDarkHairlineColor());
    addSubview(hairline_);

    sendButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    sendButton_->setFrame({0, 0, 0, 44});
    if (pad) {
        sendButton_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin |
                                         ui::ViewAutoresizingFlexibleTopMargin);
    }
    sendButton_->setTitle(GXLocalizedStringFromBundle("IDS_FOLIVOSDK_TEXT_INPUT_BAR_DEFAULT_SEND_BUTTON_TITLE", "Send",
                                                      GXKitBundle::bundle()),
                          ui::ControlStateNormal);
    sendButton_->setTitleColor(FolivoColor::folivoBlueColor(), ui::ControlStateNormal);
    sendButton_->setTitleColor(cg::Color{142 / 255.0, 142 / 255.0, 147 / 255.0, 0.5}, ui::ControlStateDisabled);
    sendButton_->titleLabel()->setFont(cg::Font::boldSystemFont(16));
    sendButton_->setTitleEdgeInsets({0, kTitleLeft, 0, kTitleRight});
    sendButton_->setEnabled(false);

    textFieldBgView_ = ui::View::create();
    if (pad) {
        textFieldBgView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    }
    textFieldBgView_->layer()->setBorderWidth(pixel);
    textFieldBgView_->layer()->setBorderColor(FolivoColor::folivoLightHairlineColor());
    textFieldBgView_->layer()->setCornerRadius(5);
    textFieldBgView_->layer()->setMasksToBounds(true);
    addSubview(textFieldBgView_);

    textField_ = GXGrowableTextView::create();
    if (pad) {
        textField_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleRightMargin);
    }
    textField_->setTextColor(FolivoColor::folivoContentTitleColor());
    textField_->setFont(cg::Font::systemFont(13));
    textField_->setEnablesReturnKeyAutomatically(true);
    textFieldBgView_->addSubview(textField_);
    textField_->setPlaceholderOffset({6, 7});
    addSubview(sendButton_);

    // Every sender is heard; each handler keeps to the bar's own text view.
    auto& center = ns::NotificationCenter::defaultCenter();
    notices_.push_back(center.addObserver(GXTextViewDidResizeNotification, nullptr,
                                          [this](const ns::Notification& n) { textFieldDidAutoResize(n); }));
    for (const char* name : {ui::TextViewTextDidBeginEditingNotification, ui::TextViewTextDidChangeNotification}) {
        notices_.push_back(
            center.addObserver(name, nullptr, [this](const ns::Notification& n) { textFieldTextDidChange(n); }));
    }
}

void GXTextInputBar::layoutSubviews()
{
    ui::NavigationBar::layoutSubviews();
    const ui::Rect b = bounds();
    const std::string title = sendButton_->titleForState(ui::ControlStateNormal).value_or("");
    cg::TextAttributes attributes;
    attributes.font = sendButton_->titleLabel()->font();
    const double width = cg::AttributedString(title, attributes).size().width + kTitleLeft + kTitleRight + kButtonExtra;
    const ui::Rect button = sendButton_->frame();
    sendButton_->setFrame({b.width() - width, button.minY(), width, button.height()});
    const ui::Rect box = textFieldBgView_->frame();
    textFieldBgView_->setFrame(
        {kBoxMargin, kBoxMargin, b.width() - width - kBoxMargin, std::max(kMinimumBoxHeight, box.height())});
    textField_->setFrame({0, 0, textFieldBgView_->bounds().width(), textFieldBgView_->bounds().height()});
}

void GXTextInputBar::textFieldDidAutoResize(const ns::Notification& notification)
{
    if (notification.object != static_cast<const void*>(textField_.get()) || !textField_->shouldAutoResize()) {
        return;
    }
    const double height = textField_->frame().height();
    if (prevTextFieldHeight_ == 0) {
        prevTextFieldHeight_ = height;
    }
    const double delta = height - prevTextFieldHeight_;
    prevTextFieldHeight_ = height;
    const ui::Rect f = frame();
    setFrame({f.minX(), f.minY(), f.width(), f.height() + delta});
    const ui::Rect box = textFieldBgView_->frame();
    textFieldBgView_->setFrame({box.minX(), box.minY(), box.width(), box.height() + delta});
    const ui::Rect button = sendButton_->frame();
    sendButton_->setFrame({button.minX(), bounds().height() - button.height(), button.width(), button.height()});
    invalidateIntrinsicContentSize();
}

void GXTextInputBar::textFieldTextDidChange(const ns::Notification& notification)
{
    if (notification.object != static_cast<const void*>(textField_.get())) {
        return;
    }
    sendButton_->setEnabled(!GXStringUtilities::isWhitespaceAndNewlinesString(textField_->text()));
}
