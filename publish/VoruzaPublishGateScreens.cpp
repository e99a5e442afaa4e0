/*
 * Two full screens that stand before publishing, one for a user signed in with an enterprise ID
 * and one for an address still to be verified, built on a common base. Each is made by create(),
 * which sets the title, then builds its views once in viewDidLoad and places them in
 * viewWillLayoutSubviews from top to bottom, every part starting from the bottom edge of the one
 * above. A screen has two exits: goClose runs dismissBlock_, and dismissThenSucceed takes the
 * screen down and then runs successBlock_. The buttons' enabled state doubles as the guard against
 * repeated taps.
 */
#include "publish/VoruzaPublishGateScreens.h"

#include "model/auth/base/VoruzaAuthUserProfile.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "publish/VoruzaPublish.h"
#include "publish/VoruzaPublishTitleView.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXKitConstants.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/kit/lists/GXButton.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// Takes channels from 0 to 255 and gives an opaque colour with channels from 0 to 1: rgb(32, 152,
// 245) becomes about 0.125, 0.596, 0.961.
constexpr ui::Color rgb(int r, int g, int b)
{
    return {r / 255.0, g / 255.0, b / 255.0, 1};
}

constexpr ui::Color kButtonBlue = rgb(32, 152, 245);
constexpr ui::Color kButtonBorderBlue = rgb(19, 125, 207);
constexpr double kButtonHeight = 45;
constexpr double kButtonGap = 9;

std::string gateText(const char* key, const char* english)
{
    return GXLocalizedStringFromBundle(key, english, VoruzaPublish::bundle());
}

// If the named face is not available, the system font of the same size stands in, so callers
// always get a usable font.
cg::Font kitFont(const char* face, double size)
{
    return cg::Font::fontWithName(face, size).value_or(cg::Font::systemFont(size));
}

// The width of one physical pixel in points: 0.5 on a screen of scale 2, a third on one of scale
// 3. makeRounded uses it to draw the thinnest crisp border.
double devicePixel()
{
    return 1 / ui::Screen::mainScreen()->scale();
}

std::shared_ptr<ui::Label> makeLabel(ui::View& into, const std::string& words, cg::Font font, ui::Color color)
{
    auto label = ui::Label::create();
    label->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    label->setText(words);
    label->setFont(std::move(font));
    label->setTextColor(color);
    // Zero lets the label take as many lines as it needs. placeFitted depends on this: with a
    // fixed count a long translation would be cut instead of making the label taller.
    label->setNumberOfLines(0);
    label->setLineBreakMode(cg::LineBreakMode::ByWordWrapping);
    label->setTextAlignment(cg::TextAlignment::Center);
    into.addSubview(label);
    return label;
}

// The kit's button of the gates: the title in a face of 14 points, side insets, 3-point corners.
std::shared_ptr<GXButton> makeButton(ui::View& into, const std::string& title, ui::Color titleColor, const char* face,
                                     double sideInset)
{
    auto button = GXButton::create();
    button->setTitle(title, ui::ControlStateNormal);
    button->setTitleColor(titleColor, ui::ControlStateNormal);
    button->titleLabel()->setFont(kitFont(face, 14));
    button->setContentEdgeInsets({0, sideInset, 0, sideInset});
    into.addSubview(button);
    return button;
}

void makeRounded(GXButton& button, ui::Color border)
{
    button.layer()->setCornerRadius(3);
    // Clipping keeps the button's contents inside the rounded corners.
    button.setClipsToBounds(true);
    button.layer()->setBorderWidth(devicePixel());
    button.layer()->setBorderColor(border);
}

// The label at y across the width: wrapped to fit, then given the whole width again.
void placeFitted(ui::View& view, double y, double width)
{
    // The width must be in place before sizeToFit, since it decides where the text wraps and so
    // how high the label becomes. Fitting may also narrow the view to its text. Without the width
    // being restored, a text 180 wide in a space of 300 would be centred around 90 instead of 150,
    // because the frame starts at 0.
    view.setFrame({0, y, width, 0});
    view.sizeToFit();
    ui::Rect frame = view.frame();
    frame.size.width = width;
    view.setFrame(frame);
}

// Sized to fit at the button height.
ui::Size fittedButton(ui::View& button)
{
    button.sizeToFit();
    return {button.frame().width(), kButtonHeight};
}

} // namespace

// Shared parts.

void VoruzaPublishGateViewController::applyPublishTitle()
{
    const bool short_ = VoruzaPublish::sharedInstance().isFolivoApp() || !isPad();
    setTitle(short_ ? gateText("IDS_FOLIVOSDK_PUBLISH_WRAPPER_TITLE_FOR_FOLIVO_APPS", "Publish")
                    : gateText("IDS_FOLIVOSDK_PUBLISH_WRAPPER_TITLE", "Publish on Folivo"));
}

// The screen does not dismiss itself here; that is up to the owner's block. Without a block the
// tap has no effect.
void VoruzaPublishGateViewController::goClose()
{
    if (dismissBlock_)
        dismissBlock_();
}

// Uses shared_from_this, so it can be called only once a shared pointer owns the screen, not from
// a constructor. The Close action holds the screen weakly because the screen itself owns the
// button through its navigation item.
void VoruzaPublishGateViewController::setupNavigationBar()
{
    std::weak_ptr<VoruzaPublishGateViewController> weak =
        std::static_pointer_cast<VoruzaPublishGateViewController>(shared_from_this());
    navigationItem()->setLeftBarButtonItem(
        ui::BarButtonItem::createWithTitle(gateText("IDS_FOLIVOSDK_PUBLISH_CLOSE", "Close"),
                                           ui::BarButtonItemStyle::Plain, ns::Selector(this, "goClose", [weak] {
                                               if (auto self = weak.lock())
                                                   self->goClose();
                                           })));
    navigationItem()->setTitleView(createPublishTitleView(title()));
}

// wrapperView_ is null until this has run. The layout methods test for that and return early, as
// the labels and buttons they place do not exist before then either.
void VoruzaPublishGateViewController::createWrapperView()
{
    wrapperView_ = ui::View::create();
    wrapperView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    view()->addSubview(wrapperView_);
}

void VoruzaPublishGateViewController::dismissThenSucceed()
{
    // The presented controller is the navigation controller holding this screen.
    ui::ViewController* top = this;
    // Climbs through the containers to the outermost one, because that is the controller whose
    // presenter can be asked to dismiss it.
    while (top->parentViewController())
        top = top->parentViewController();
    ui::ViewController* presenter = top->presentingViewController();
    std::weak_ptr<VoruzaPublishGateViewController> weak =
        std::static_pointer_cast<VoruzaPublishGateViewController>(shared_from_this());
    // successBlock_ runs only if the screen still exists when the dismissal has finished; the
    // callback does not keep it alive.
    auto succeed = [weak] {
        auto self = weak.lock();
        if (self && self->successBlock_)
            self->successBlock_();
    };
    // With a presenter, success is reported after the closing animation, so the owner can present
    // something else without running into it. A screen that was not presented has nothing to close
    // and reports at once, before this method returns.
    if (presenter)
        presenter->dismissViewControllerAnimated(true, std::move(succeed));
    else
        succeed();
}

// Enterprise warning.

std::shared_ptr<VoruzaPublishProfileEnterpriseWarningViewController>
VoruzaPublishProfileEnterpriseWarningViewController::create()
{
    auto screen = make<VoruzaPublishProfileEnterpriseWarningViewController>();
    screen->applyPublishTitle();
    return screen;
}

void VoruzaPublishProfileEnterpriseWarningViewController::viewDidLoad()
{
    GXViewController::viewDidLoad();
    const bool pad = isPad();
    view()->setBackgroundColor(FolivoColor::sdkBackgroundColor());
    setupNavigationBar();
    createWrapperView();
    warningImageView_ = ui::ImageView::create(ui::imageNamed("icon_warning.png", GXKitBundle::bundle()));
    warningImageView_->sizeToFit();
    wrapperView_->addSubview(warningImageView_);
    titleLabel_ = makeLabel(*wrapperView_,
                            gateText("IDS_FOLIVOSDK_PUBLISH_ENTERPRISE_WARNING_VIEW_HEADER",
                                     "You are currently signed\nin with an Enterprise ID"),
                            kitFont("VoruzaClean-Light", pad ? 29 : 23), FolivoColor::sdkTextColor());
    // The pad text carries its own line breaks, fitted to the wide layout. The phone has a
    // separate string without them and leaves the wrapping to the label.
    descriptionLabel_ = makeLabel(
        *wrapperView_,
        pad ? gateText("IDS_FOLIVOSDK_PUBLISH_ENTERPRISE_WARNING_VIEW_DESCRIPTION",
                       "You can use Folivo to publish work as part of a\nteam, but will lose access to your portfolio "
                       "if you leave\nyour organization.")
            : gateText("IDS_FOLIVOSDK_PUBLISH_ENTERPRISE_WARNING_VIEW_DESCRIPTION_PHONE",
                       "You can use Folivo to publish work as part of a team, but will lose access to your portfolio "
                       "if you leave your organization."),
        kitFont("VoruzaClean-Regular", pad ? 17 : 14), rgb(187, 196, 200));
    auto self = std::static_pointer_cast<VoruzaPublishProfileEnterpriseWarningViewController>(shared_from_this());
    continueButton_ = makeButton(*wrapperView_,
                                 gateText("IDS_FOLIVOSDK_PUBLISH_ENTERPRISE_WARNING_CONTINUE_BUTTON_TITLE", "CONTINUE"),
                                 rgb(255, 255, 255), "VoruzaClean-Regular", 20);
    continueButton_->setBackgroundColor(kButtonBlue);
    makeRounded(*continueButton_, kButtonBorderBlue);
    continueButton_->addAction(ui::ControlEventTouchUpInside, self,
                               &VoruzaPublishProfileEnterpriseWarningViewController::goContinue);
    cancelButton_ =
        makeButton(*wrapperView_, gateText("IDS_FOLIVOSDK_PUBLISH_ENTERPRISE_WARNING_CANCEL_BUTTON_TITLE", "Cancel"),
                   kButtonBlue, "VoruzaClean-Regular", 20);
    cancelButton_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    // goClose is a member of the base class, so the target is cast to the base to match the
    // method's type. Cancel and the bar's Close button thereby do the same thing.
    cancelButton_->addAction(ui::ControlEventTouchUpInside,
                             std::static_pointer_cast<VoruzaPublishGateViewController>(self),
                             &VoruzaPublishGateViewController::goClose);
}

// Works out all frames anew on each pass, so rotation and size changes need no extra handling. The
// order matters: each top is read from the frame set just before it.
void VoruzaPublishProfileEnterpriseWarningViewController::viewWillLayoutSubviews()
{
    GXViewController::viewWillLayoutSubviews();
    if (!wrapperView_)
        return;
    const bool pad = isPad();
    const ui::Rect bounds = view()->bounds();
    const double margin = pad ? 40 : 25;
    wrapperView_->setFrame({margin, 0, bounds.width() - 2 * margin, bounds.height()});
    const double W = wrapperView_->frame().width();
    auto* navigation = navigationController();
    const double barHeight = navigation ? navigation->navigationBar()->frame().height() : 0;
    // The view's height excludes the bars, so they are added back to judge the whole screen. With
    // a 44-point bar and a 20-point status bar, a view of 416 gives 480 and counts as short; one
    // of 504 gives exactly 568 and does not. Short screens get a higher icon and smaller gaps.
    const bool shortScreen = bounds.height() + barHeight + GXStatusHeight() < 568;
    const double iconTop = pad ? (isLandscape(*view()) ? 82 : 142) : (shortScreen ? 25 : 50);
    const ui::Size icon = warningImageView_->image().size();
    warningImageView_->setFrame({std::floor((W - icon.width) * 0.5), iconTop, icon.width, icon.height});
    placeFitted(*titleLabel_, warningImageView_->frame().maxY() + (shortScreen ? 20 : 31), W);
    placeFitted(*descriptionLabel_, titleLabel_->frame().maxY() + (shortScreen ? 12 : 22), W);
    // Both buttons are 280 wide and centred in the wrapper. On a phone 375 points wide the wrapper
    // is 375 - 50 = 325, and x is 22.5 rounded down to 22, which keeps the edges on whole points.
    const double x = std::floor((W - 280) * 0.5);
    const double continueTop = descriptionLabel_->frame().maxY() + (pad ? 42 : 26);
    (void)fittedButton(*continueButton_); // the width is fixed below; fitting keeps the title laid out
    continueButton_->setFrame({x, continueTop, 280, kButtonHeight});
    (void)fittedButton(*cancelButton_); // likewise
    cancelButton_->setFrame({x, continueButton_->frame().maxY() + kButtonGap, 280, kButtonHeight});
}

void VoruzaPublishProfileEnterpriseWarningViewController::goContinue()
{
    // A second tap while the screen leaves acts not.
    if (!continueButton_->isEnabled())
        return;
    // Cancel is switched off too, so the user cannot ask to close while the screen is already
    // leaving with success. Neither button is enabled again.
    continueButton_->setEnabled(false);
    cancelButton_->setEnabled(false);
    // Stored before the dismissal starts, so the list already holds the ID when successBlock_
    // runs.
    addVoruzaIDToIgnoredDefaults();
    dismissThenSucceed();
}

// Adds the current user's ID to the stored list of those who have accepted the warning. The list
// is kept per ID, so another account on the same device is not covered by it. Without a profile
// nothing is written, and goContinue carries on all the same.
void VoruzaPublishProfileEnterpriseWarningViewController::addVoruzaIDToIgnoredDefaults()
{
    auto manager = VoruzaUXAuthManager::sharedManager();
    auto profile = manager ? manager->userProfile() : nullptr;
    if (!profile)
        return;
    auto defaults = ns::UserDefaults::standardUserDefaults();
    auto stored = defaults->arrayForKey(VoruzaPublishEnterpriseWarningIgnored);
    // The stored array is not changed in place: the ID goes into a deep copy, which then replaces
    // the whole entry. The first time there is no entry, and a new array is started.
    auto list = stored ? stored->deepCopy() : ns::Array::create();
    list->addObject(ns::Value(profile->voruzaID));
    defaults->setObject(ns::Value(list), VoruzaPublishEnterpriseWarningIgnored);
    // A failed write keeps the list in memory for this launch; the next write carries it.
    (void)defaults->synchronize();
}

// Validation.

std::shared_ptr<VoruzaPublishProfileNotValidatedViewController> VoruzaPublishProfileNotValidatedViewController::create()
{
    auto screen = make<VoruzaPublishProfileNotValidatedViewController>();
    screen->applyPublishTitle();
    return screen;
}

void VoruzaPublishProfileNotValidatedViewController::viewDidLoad()
{
    GXViewController::viewDidLoad();
    const bool pad = isPad();
    view()->setBackgroundColor(FolivoColor::sdkBackgroundColor());
    setupNavigationBar();
    createWrapperView();
    verifyImageView_ = ui::ImageView::create(ui::imageNamed("icon_verify.png", GXKitBundle::bundle()));
    verifyImageView_->sizeToFit();
    wrapperView_->addSubview(verifyImageView_);
    titleLabel_ = makeLabel(*wrapperView_,
                            gateText("IDS_FOLIVOSDK_PUBLISH_UNVERIFIED_USER_VIEW_HEADER", "Verify Your Email Address"),
                            kitFont("VoruzaClean-Light", pad ? 29 : 23), FolivoColor::sdkTextColor());
    auto manager = VoruzaUXAuthManager::sharedManager();
    auto profile = manager ? manager->userProfile() : nullptr;
    const std::string format = gateText("IDS_FOLIVOSDK_PUBLISH_UNVERIFIED_USER_VIEW_DESCRIPTION",
                                        "Before publishing, please confirm your account.\nA verification link has been "
                                        "emailed to %@.");
    std::string described = format;
    // The placeholder is replaced by hand, and only its first occurrence. A translation without it
    // is shown as it stands, and with no profile the address is simply left blank.
    if (const auto at = described.find("%@"); at != std::string::npos)
        described.replace(at, 2, profile ? profile->email : std::string());
    descriptionLabel_ = makeLabel(*wrapperView_, described, kitFont("VoruzaClean-Light", pad ? 17 : 14),
                                  FolivoColor::sdkSecondaryTextColor());
    auto self = std::static_pointer_cast<VoruzaPublishProfileNotValidatedViewController>(shared_from_this());
    resendEmailButton_ = makeButton(
        *wrapperView_, gateText("IDS_FOLIVOSDK_PUBLISH_UNVERIFIED_USER_VIEW_RESEND_EMAIL_BUTTON_TITLE", "RESEND EMAIL"),
        rgb(255, 255, 255), "VoruzaClean-Light", 38);
    resendEmailButton_->setBackgroundColor(kButtonBlue);
    makeRounded(*resendEmailButton_, kButtonBorderBlue);
    resendEmailButton_->addAction(ui::ControlEventTouchUpInside, self,
                                  &VoruzaPublishProfileNotValidatedViewController::goResendEmail);
    reverifyButton_ = makeButton(
        *wrapperView_, gateText("IDS_FOLIVOSDK_PUBLISH_UNVERIFIED_USER_VIEW_REVERIFY_BUTTON_TITLE", "OK, I VERIFIED"),
        kButtonBlue, "VoruzaClean-Light", 38);
    reverifyButton_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    makeRounded(*reverifyButton_, kButtonBlue);
    reverifyButton_->addAction(ui::ControlEventTouchUpInside, self,
                               &VoruzaPublishProfileNotValidatedViewController::goReverify);
    // Created idle; it is started when one of the two buttons begins its wait.
    activityView_ = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::Gray);
    wrapperView_->addSubview(activityView_);
}

// As on the enterprise screen, each frame builds on the one above it, so the calls must keep their
// order. What differs is that the two buttons stand side by side or stacked, depending on the
// room.
void VoruzaPublishProfileNotValidatedViewController::viewWillLayoutSubviews()
{
    GXViewController::viewWillLayoutSubviews();
    if (!wrapperView_)
        return;
    const bool pad = isPad();
    const ui::Rect bounds = view()->bounds();
    const double m = pad ? 40 : 20;
    wrapperView_->setFrame({m, 0, bounds.width() - 2 * m, bounds.height()});
    const double W = wrapperView_->frame().width();
    const ui::Size image = verifyImageView_->image().size();
    verifyImageView_->setFrame({std::floor((W - image.width) * 0.5), pad ? 142.0 : 91.0, image.width, image.height});
    placeFitted(*titleLabel_, verifyImageView_->frame().maxY() + 31, W);
    placeFitted(*descriptionLabel_, titleLabel_->frame().maxY() + 9, W);
    const double y = descriptionLabel_->frame().maxY() + (pad ? 45 : 26);
    const ui::Size first = fittedButton(*resendEmailButton_);
    const ui::Size second = fittedButton(*reverifyButton_);
    // Both buttons get one width: the wider of the two titles, but at least 160 on a pad and 280
    // on a phone.
    const double B = std::max({first.width, second.width, pad ? 160.0 : 280.0});
    // Side by side needs more than two widths plus the gap. A pad 768 wide has W = 688 against 2 *
    // 160 + 9 = 329, so the pair starts at x 179 and the second button at 348. A phone 375 wide
    // has W = 335 against 569, so the buttons are stacked; turned to a width of 667 it has 627,
    // and they fit next to each other.
    if (W > 2 * B + kButtonGap) {
        const double x = std::floor((W - (2 * B + kButtonGap)) * 0.5);
        resendEmailButton_->setFrame({x, y, B, kButtonHeight});
        reverifyButton_->setFrame({x + B + kButtonGap, y, B, kButtonHeight});
    } else {
        // Stacked buttons use a fixed width of 200 and ignore the one measured above. The second
        // starts 54 points below the first, the button height plus the gap.
        const double x = std::floor((W - 200) * 0.5);
        resendEmailButton_->setFrame({x, y, 200, kButtonHeight});
        reverifyButton_->setFrame({x, y + kButtonHeight + kButtonGap, 200, kButtonHeight});
    }
    // In both arrangements no button reaches lower than reverifyButton_, so the spinner can hang
    // 30 points below it without overlapping.
    activityView_->setFrame({0, reverifyButton_->frame().maxY() + 30, W, 40});
}

// Runs the given member function after three seconds on the main queue, where views may be
// touched. The wait does not keep the screen alive: if it is closed and released in the meantime,
// the step is dropped. No handle is kept, so a wait that has started cannot be called off.
void VoruzaPublishProfileNotValidatedViewController::afterWait(
    void (VoruzaPublishProfileNotValidatedViewController::*step)())
{
    std::weak_ptr<VoruzaPublishProfileNotValidatedViewController> weak =
        std::static_pointer_cast<VoruzaPublishProfileNotValidatedViewController>(shared_from_this());
    ns::dispatch::after(std::chrono::seconds(3), ns::dispatch::mainQueue(), [weak, step] {
        if (auto self = weak.lock())
            ((*self).*step)();
    });
}

void VoruzaPublishProfileNotValidatedViewController::goResendEmail()
{
    // The disabled button is the only record that a wait is running. didResendEmail enables it
    // again, so it can be used once more after three seconds.
    if (!resendEmailButton_->isEnabled())
        return; // still waiting
    activityView_->startAnimating();
    resendEmailButton_->setEnabled(false);
    afterWait(&VoruzaPublishProfileNotValidatedViewController::didResendEmail);
}

void VoruzaPublishProfileNotValidatedViewController::didResendEmail()
{
    resendEmailButton_->setEnabled(true);
    activityView_->stopAnimating();
}

void VoruzaPublishProfileNotValidatedViewController::goReverify()
{
    if (!reverifyButton_->isEnabled())
        return; // already leaving
    activityView_->startAnimating();
    // Unlike the resend button this one stays disabled, because the step after the wait leaves the
    // screen. This prevents a second tap from starting a second dismissal.
    reverifyButton_->setEnabled(false);
    afterWait(&VoruzaPublishProfileNotValidatedViewController::didReverify);
}

// Leaves the same way as goContinue on the enterprise screen: first the dismissal, then
// successBlock_.
void VoruzaPublishProfileNotValidatedViewController::didReverify()
{
    dismissThenSucceed();
}
