/*
 * Builds a toolbar in code and fits it to what its host has set. loadView makes the view tree,
 * which owns the buttons while the controller keeps weak outlets to them; viewDidLoad then sets
 * the title font and the close label. At each appearance viewWillAppear reads the level and the
 * folder flag again and sets images, title frame and accessibility to match, so a changed level
 * shows at the next appearance. Taps pass through the two pressed methods to the host's handlers.
 */
#include "ui/assets/common/VoruzaCommonToolBarViewController.h"

#include "kit/utils/TWKUIUtilities.h"
#include "model/network/base/VoruzaKitResources.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "ui/assets/common/VoruzaCommonHelpers.h"
#include "ui/assets/common/VoruzaUXCommon.h"

#include <mutex>

namespace {

// Only a starting width: loadView lays its frames out against it, and the autoresizing masks carry
// them to the real width.
constexpr double kBarWidth = 1024;

// Without a bundle the key itself serves as the text.
std::string toolbarText(const std::shared_ptr<ns::Bundle>& bundle, const std::string& key)
{
    return bundle ? bundle->localizedString(key) : key;
}

// A missing picture becomes a null image, so callers can hand the result straight to setImage.
cg::Image toolbarImage(const std::string& name)
{
    return VoruzaUXCommon::imageNamed(name).value_or(cg::Image());
}

bool toolbarOnPad()
{
    return ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad;
}

} // namespace

std::shared_ptr<VoruzaCommonToolBarViewController> VoruzaCommonToolBarViewController::create()
{
    return make<VoruzaCommonToolBarViewController>();
}

void VoruzaCommonToolBarViewController::loadVoruzaFonts()
{
    static std::once_flag once;
    // Through the kit's resources front, which the application points at VoruzaUXCommon::loadCustomFont.
    std::call_once(once, [] {
        for (const char* name : {"VoruzaClean-Bold", "VoruzaClean-Light", "VoruzaClean-LightIt", "VoruzaClean-Regular"})
            VoruzaCommonResources::loadCustomFont(name);
    });
}

void VoruzaCommonToolBarViewController::loadView()
{
    const double h = VoruzaUXCommonNavigationBarPadHeight;
    auto root = ui::View::create({0, 0, kBarWidth, h});
    root->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    auto main = ui::View::create(root->bounds());
    main->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    main->setBackgroundColor(VoruzaCommonColorWithHexString::colorWithHexString("#2c2f31", 1));
    root->addSubview(main);

    auto left = ui::Button::buttonWithType(ui::ButtonType::Custom);
    left->setFrame({0, 0, 44, h});
    main->addSubview(left);
    auto center = ui::View::create({kBarWidth / 2 - 100, 0, 200, h});
    center->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin);
    main->addSubview(center);
    auto title = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // On the 1024 bar the title runs from 47 to 946, short of the close button at 974.
    title->setFrame({47, 0, kBarWidth - 125, h});
    title->setTitleColor(cg::Color{1, 1, 1, 1}, ui::ControlStateNormal);
    title->setTintColor(cg::Color{1, 1, 1, 1}); // the folder glyph in the title's white
    title->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    main->addSubview(title);
    auto right = ui::Button::buttonWithType(ui::ButtonType::Custom);
    right->setFrame({kBarWidth - 50, 0, 50, h});
    right->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin);
    main->addSubview(right);

    // The shared glyphs are drawn for light bars: here they take the bar's white.
    for (const auto& button : {left, right})
        button->setTintColor(cg::Color{1, 1, 1, 1});
    // The actions take a shared pointer to this controller, so it must already be owned by one, as
    // it is after create().
    auto self = std::static_pointer_cast<VoruzaCommonToolBarViewController>(shared_from_this());
    left->addAction(ui::ControlEventTouchUpInside, self, &VoruzaCommonToolBarViewController::leftButtonPressed);
    right->addAction(ui::ControlEventTouchUpInside, self, &VoruzaCommonToolBarViewController::rightButtonPressed);
    // The outlets are weak: main holds the buttons and root holds main, so setView has to take
    // root before the local pointers go.
    mainView_ = main;
    leftButton_ = left;
    centerView_ = center;
    titleButton_ = title;
    rightButton_ = right;
    setView(root);
}

void VoruzaCommonToolBarViewController::viewDidLoad()
{
    // The fonts come first because the title's lookup below wants one of them; without that face
    // the title takes the system font at the same size.
    loadVoruzaFonts();
    // A freshly loaded view starts with the close button shown, so a call to hideRightButton lasts
    // only when it comes after loading.
    hideRightButton_ = false;
    if (auto title = titleButton())
        title->titleLabel()->setFont(
            cg::Font::fontWithName("VoruzaClean-Light", 20).value_or(cg::Font::systemFont(20)));
    if (auto right = rightButton())
        right->setAccessibilityLabel(toolbarText(VoruzaKitResources::assetBrowserBundle(), "IDS_CAPTION_CLOSE"));
}

void VoruzaCommonToolBarViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    const auto common = VoruzaUXCommon::frameworkBundle();
    const double width = view()->bounds().width();
    auto left = leftButton();
    auto title = titleButton();
    // Levels other than 0 and 1 match neither branch and leave the left button and the title as
    // they were.
    if (left && title && navBarLevel_ == 0) {
        left->setImage(toolbarImage("navbar-qjlogo-light"), ui::ControlStateNormal,
                       ui::ImageRenderingMode::AlwaysOriginal);
        left->setAccessibilityLabel(toolbarText(common, "IDS_CAPTION_QJ_LOGO"));
        left->setUserInteractionEnabled(false); // the word mark is a picture, not a button
        left->setAccessibilityTraits(ui::AccessibilityTraitImage);
        ui::Rect frame = title->frame();
        title->setFrame({47, frame.minY(), width - 125, frame.height()});
        title->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Left);
        // Clears a folder glyph that an earlier appearance at level 1 may have left.
        title->setImage({}, ui::ControlStateNormal);
    } else if (left && title && navBarLevel_ == 1) {
        left->setImage(toolbarImage("navbar-back-arrow"), ui::ControlStateNormal,
                       ui::ImageRenderingMode::AlwaysTemplate);
        left->setAccessibilityLabel(toolbarText(common, "IDS_CAPTION_BACK"));
        // Undoes what level 0 set on the same button, since one bar can appear at both levels in
        // turn.
        left->setUserInteractionEnabled(true);
        left->setAccessibilityElementsHidden(false);
        left->setAccessibilityTraits(ui::AccessibilityTraitButton | ui::AccessibilityTraitImage);
        ui::Rect frame = title->frame();
        // Equal margins of 50 keep the title centred on the bar: at width 1024 it runs from 50 to
        // 974, where the close button starts.
        title->setFrame({50, frame.minY(), width - 100, frame.height()});
        title->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Center);
        if (shouldShowFolderImage_)
            title->setImage(toolbarImage("title-folder-image"), ui::ControlStateNormal,
                            ui::ImageRenderingMode::AlwaysTemplate);
    }
    if (toolbarOnPad() && !verticalSeparator_) {
        // One device pixel in points, 0.5 on a screen of scale 2. The line is that wide and stops
        // that far above the bar's bottom edge.
        const double pixel = 1 / ui::Screen::mainScreen()->scale();
        verticalSeparator_ = ui::View::create({width - 52, 0, pixel, VoruzaUXCommonNavigationBarPadHeight - pixel});
        verticalSeparator_->setBackgroundColor(VoruzaCommonColorWithHexString::colorWithHexString("#454849", 1));
        // The hide may have been asked for before the line existed.
        verticalSeparator_->setHidden(hideRightButton_);
        view()->addSubview(verticalSeparator_);
    }
    if (auto right = rightButton()) {
        right->setImage(toolbarImage("navbar-close"), ui::ControlStateNormal, ui::ImageRenderingMode::AlwaysTemplate);
        right->setHidden(hideRightButton_);
    }
}

void VoruzaCommonToolBarViewController::viewDidLayoutSubviews()
{
    ui::ViewController::viewDidLayoutSubviews();
    if (!toolbarOnPad() || !verticalSeparator_)
        return;
    ui::Rect frame = verticalSeparator_->frame();
    // No autoresizing mask is set on the line, so its x is worked out again at each layout: 972 on
    // a bar 1024 wide, two points before the close button.
    verticalSeparator_->setFrame({view()->bounds().width() - 52, 0, frame.width(), frame.height()});
}

void VoruzaCommonToolBarViewController::hideRightButton(bool hide)
{
    // The flag is stored as well as applied, because viewWillAppear sets the button from it again
    // and gives it to a separator made later.
    hideRightButton_ = hide;
    if (auto right = rightButton())
        right->setHidden(hide);
    if (verticalSeparator_)
        verticalSeparator_->setHidden(hide);
}

void VoruzaCommonToolBarViewController::setTitle(const std::string& title)
{
    view(); // the outlets come with the view
    if (auto button = titleButton()) {
        button->setTitle(title, ui::ControlStateNormal);
        button->setAccessibilityLabel(title);
    }
}

void VoruzaCommonToolBarViewController::leftButtonPressed(ui::Button& sender)
{
    // Called through a copy, so the handler may replace or clear leftHandler_ while it runs. With
    // none set the tap does nothing.
    if (auto handler = leftHandler_)
        handler(sender);
}

void VoruzaCommonToolBarViewController::rightButtonPressed(ui::Button& sender)
{
    // A copy here too, for a handler that changes rightHandler_ during the call.
    if (auto handler = rightHandler_)
        handler(sender);
}
