#include "device/ui/VoruzaDevicePenSettingWritingStyleViewController.h"

#include "device/kit/core/VoruzaDeviceBundleManager.h"
#include "device/kit/core/VoruzaDeviceColor.h"
#include "device/kit/core/VoruzaDeviceFont.h"
#include "device/kit/core/VoruzaDeviceHub.h"
#include "device/kit/core/VoruzaDeviceWritingStylePictures.h"
#include "device/pen/VoruzaDevicePen.h"
#include "device/pen/VoruzaDevicePenManager.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/controls/Switch.h"

#include <string>

namespace {

const ui::Color& kPenSettingWritingStyleViewControllerBand = VoruzaDevicePenSettingPageStyle::kBand;
const ui::Color& kPenSettingWritingStyleViewControllerRule = VoruzaDevicePenSettingPageStyle::kRule;
const ui::Color& kPenSettingWritingStyleViewControllerText = VoruzaDevicePenSettingPageStyle::kText;
constexpr unsigned long kHorizontalOnly = 36;

std::shared_ptr<VoruzaDevicePen> connectedPen()
{
    auto* hub = VoruzaDeviceHub::installed();
    auto manager = hub ? hub->penManager() : nullptr;
    return manager ? manager->connectedPen() : nullptr;
}

unsigned long supportedStyles()
{
    auto pen = connectedPen();
    return pen ? pen->penSupportedWritingStyles() : 0;
}

cg::Color accent()
{
    auto* hub = VoruzaDeviceHub::installed();
    return hub ? hub->accentColor() : VoruzaDeviceColor::defaultAccentColor();
}

ca::LayerPtr band(ca::Layer& parent, const ui::Color& colour)
{
    auto layer = ca::Layer::create();
    layer->setBackgroundColor(colour);
    parent.addSublayer(layer);
    return layer;
}

constexpr const auto& kPictures = VoruzaDeviceWritingStylePictures::kPictures;

} // namespace

std::shared_ptr<VoruzaDevicePenSettingWritingStyleView> VoruzaDevicePenSettingWritingStyleView::create()
{
    auto view = make<VoruzaDevicePenSettingWritingStyleView>();
    view->setUp();
    return view;
}

void VoruzaDevicePenSettingWritingStyleView::setUp()
{
    setBackgroundColor(ui::Color{1, 1, 1, 1});
    const unsigned long supported = supportedStyles();
    const std::size_t n = supported == 0 ? 0 : supported == kHorizontalOnly ? 2 : 6;

    auto bar = VoruzaDevicePenSettingPageStyle::addTitleBar(*this, "IDS_NIBBET_SETTING_WRITING_STYLE_TITLE");
    navBar_ = bar.bar;
    navBarLine_ = bar.line;
    title_ = bar.title;

    palmIcon_ = ui::ImageView::create();
    addSubview(palmIcon_);
    palmLabel_ = ui::Label::create();
    const std::string palmText = VoruzaDeviceBundleManager::localizedString("IDS_NIBBET_SETTING_PALM_REJECTION");
    palmLabel_->setText(palmText);
    if (auto font = VoruzaDeviceFont::standardFontMedium())
        palmLabel_->setFont(*font);
    addSubview(palmLabel_);
    palmSwitch_ = ui::Switch::create();
    palmSwitch_->setAccessibilityLabel(palmText);
    addSubview(palmSwitch_);
    backButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    backButton_->setImage(VoruzaDeviceBundleManager::getImage("navbar_backarrow"), ui::ControlStateNormal,
                          cg::ImageRenderingMode::AlwaysTemplate);
    addSubview(backButton_);

    separator_ = band(*layer(), kPenSettingWritingStyleViewControllerBand);
    if (n) {
        separator2_ = band(*layer(), kPenSettingWritingStyleViewControllerBand);
        line2_ = band(*layer(), kPenSettingWritingStyleViewControllerRule);
        line3_ = band(*layer(), kPenSettingWritingStyleViewControllerRule);
    }
    line_ = band(*layer(), kPenSettingWritingStyleViewControllerRule);
    if (n)
        centerDivider_ = band(*layer(), kPenSettingWritingStyleViewControllerRule);
    if (n > 2) {
        topDivider_ = band(*layer(), kPenSettingWritingStyleViewControllerRule);
        bottomDivider_ = band(*layer(), kPenSettingWritingStyleViewControllerRule);
    }

    std::weak_ptr<VoruzaDevicePenSettingWritingStyleView> weak =
        std::static_pointer_cast<VoruzaDevicePenSettingWritingStyleView>(shared_from_this());
    for (std::size_t i = 0; i < n; ++i) {
        const auto& picture = kPictures[i];
        auto button = VoruzaDeviceWritingStylePictures::makeButton(picture, this, [weak](ui::Button& b) {
            if (auto s = weak.lock())
                s->writingStyleButtonPressed(b);
        });
        addSubview(button);
        buttons_.push_back(button);
        styles_.push_back(picture.style);
    }
    enablePalmRejection(true);
    updateAccentColor();
}

unsigned long VoruzaDevicePenSettingWritingStyleView::styleOfButton(const ui::Button& button) const
{
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].get() == &button)
            return styles_[i];
    return 0;
}

void VoruzaDevicePenSettingWritingStyleView::writingStyleButtonPressed(ui::Button& button)
{
    if (button.isSelected())
        return;
    const unsigned long style = styleOfButton(button);
    setWritingStyle(style);
    if (auto d = delegate())
        d->newWritingStyleSpecified(style);
}

void VoruzaDevicePenSettingWritingStyleView::setWritingStyle(unsigned long style)
{
    writingStyle_ = style;
    updateButtons();
}

void VoruzaDevicePenSettingWritingStyleView::updateButtons()
{
    const unsigned long shown = writingStyle_ == 0 ? 4 : writingStyle_;
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setSelected(styles_[i] == shown);
}

void VoruzaDevicePenSettingWritingStyleView::enablePalmRejection(bool enable)
{
    palmIcon_->setImage(VoruzaDeviceBundleManager::getImage("palmRejectionIconActive")
                            .imageWithRenderingMode(cg::ImageRenderingMode::AlwaysTemplate));
    palmLabel_->setTextColor(
        enable
            ? kPenSettingWritingStyleViewControllerText
            : VoruzaDeviceColor::colorWithHexString(std::string("0xbdbdbd")).value_or(cg::Color{0.74, 0.74, 0.74, 1}));
    palmSwitch_->setEnabled(enable);
}

void VoruzaDevicePenSettingWritingStyleView::updateAccentColor()
{
    const auto colour = accent();
    backButton_->setTintColor(colour);
    for (auto& button : buttons_)
        button->setTintColor(colour);
    palmIcon_->setTintColor(colour);
    palmSwitch_->setOnTintColor(colour);
}

void VoruzaDevicePenSettingWritingStyleView::layoutSubviews()
{
    ui::View::layoutSubviews();
    updateAccentColor();
    const double w = bounds().size.width;
    const double rows = double(buttons_.size() / 2);
    navBar_->setFrame({0, 0, w, 44});
    navBarLine_->setFrame({0, 44 - 0.5, w, 0.5});
    title_->setFrame({6, 0, w - 12, 44});
    backButton_->setFrame({-20, 0, 80, 44});
    palmIcon_->setFrame({10, 54, 24, 24});
    palmLabel_->setFrame({46, 44, w - 40, 44});
    palmSwitch_->setFrame({w - 66, 51, 60, 30});
    line_->setFrame({0, 90, w, 0.5});
    separator_->setFrame({0, 90, w, 10});
    if (line2_)
        line2_->setFrame({0, 100, w, 0.5});
    const double tops[] = {106, 106, 246, 246, 386, 386};
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setFrame({i % 2 == 0 ? 15 : w - 155, tops[i], 140, 140});
    if (topDivider_)
        topDivider_->setFrame({0, 246, w, 0.5});
    if (bottomDivider_)
        bottomDivider_->setFrame({0, 386, w, 0.5});
    if (centerDivider_)
        centerDivider_->setFrame({bounds().minX() + bounds().width() / 2, 100, 0.5, 140 * rows + 6});
    if (line3_)
        line3_->setFrame({0, 140 * rows + 112, w, 0.5});
    if (separator2_)
        separator2_->setFrame({0, 140 * rows + 112, w, 10});
}

// The page controller.

std::shared_ptr<VoruzaDevicePenSettingWritingStyleViewController>
VoruzaDevicePenSettingWritingStyleViewController::create()
{
    auto controller = make<VoruzaDevicePenSettingWritingStyleViewController>();
    controller->setTitle(VoruzaDeviceBundleManager::localizedString("IDS_NIBBET_SETTING_WRITING_STYLE_TITLE"));
    return controller;
}

void VoruzaDevicePenSettingWritingStyleViewController::loadView()
{
    view_ = VoruzaDevicePenSettingWritingStyleView::create();
    std::weak_ptr<VoruzaDevicePenSettingWritingStyleViewController> weak =
        std::static_pointer_cast<VoruzaDevicePenSettingWritingStyleViewController>(shared_from_this());
    view_->backButton()->addTarget(ns::Selector(this, "backButtonTapHandler",
                                                [weak] {
                                                    if (auto s = weak.lock())
                                                        s->backButtonTapHandler();
                                                }),
                                   ui::ControlEventTouchUpInside);
    view_->palmRejectionSwitch()->addTarget(ns::Selector(this, "palmRejectionSwitchChanged",
                                                         [weak] {
                                                             if (auto s = weak.lock())
                                                                 s->palmRejectionSwitchChanged();
                                                         }),
                                            ui::ControlEventValueChanged);
    setView(view_);
}

void VoruzaDevicePenSettingWritingStyleViewController::viewWillAppear(bool)
{
    auto* hub = VoruzaDeviceHub::installed();
    auto manager = hub ? hub->penManager() : nullptr;
    view_->palmRejectionSwitch()->setOn(manager && manager->enablePalmRejection());
    if (auto pen = connectedPen())
        view_->setWritingStyle(pen->penWritingStyle());
    view_->setDelegate(std::static_pointer_cast<VoruzaDevicePenSettingWritingStyleViewController>(shared_from_this()));
}

void VoruzaDevicePenSettingWritingStyleViewController::palmRejectionSwitchChanged()
{
    auto* hub = VoruzaDeviceHub::installed();
    if (auto manager = hub ? hub->penManager() : nullptr)
        manager->setEnablePalmRejection(view_->palmRejectionSwitch()->isOn());
}

void VoruzaDevicePenSettingWritingStyleViewController::newWritingStyleSpecified(unsigned long writingStyle)
{
    if (auto pen = connectedPen())
        pen->setWritingStyle(writingStyle, true, nullptr, nullptr);
}

void VoruzaDevicePenSettingWritingStyleViewController::backButtonTapHandler()
{
    if (auto* navigation = navigationController())
        navigation->popToRootViewControllerAnimated(true);
}

ui::Size VoruzaDevicePenSettingWritingStyleViewController::invalidatePopoverSize()
{
    const unsigned long supported = supportedStyles();
    const ui::Size size{333, supported == 0 ? 100.0 : supported == kHorizontalOnly ? 262.0 : 542.0};
    setPreferredContentSize(size);
    return size;
}
