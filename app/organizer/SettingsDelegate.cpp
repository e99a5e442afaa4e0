/*
 * Connects the settings panel to the rest of the application. The delegate passes the panel's
 * actions on to the root view host and to the sync and account commands, and its one piece of
 * state is a flag for the app catalogue. The data class answers the panel's questions from shared
 * models, with a neutral value where a model is absent. The backing-up view is an overlay that the
 * delegate puts on the root view; it follows the account through observers and removes itself on
 * sign-out or cancel.
 */
#include "app/organizer/SettingsDelegate.h"

#include "app/analytics/AnalyticService.h"
#include "app/core/base/RootViewHost.h"
#include "app/model/AppDataConstants.h"
#include "app/model/Model.h"
#include "app/model/ViewConstants.h"
#include "app/organizer/coaching/TutorialUtils.h"
#include "app/organizer/base/CoachingCommands.h"
#include "app/organizer/base/OrganizerConstants.h"
#include "app/sync/SyncCommands.h"
#include "imagepanel/MYRActivityIndicatorView.h"
#include "kit/Localization.h"
#include "kit/TWKAssetContext.h"
#include "kit/account/TWKAccountCommands.h"
#include "kit/account/TWKAccountModel.h"
#include "kit/account/TWKFolivoUser.h"
#include "kit/utils/TWKNetwork.h"
#include "kit/utils/TWKUIUtilities.h"
#include "model/network/VoruzaCloudManager.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/Log.h"
#include "platform/ui/controls/BezierPath.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/View.h"
#include "sharedui/OGQFolivoUser.h"
#include "sharedui/rows/OGQSettingsMenuDescriptionCell.h"
#include "sharedui/OGQZoomTransitions.h"
#include "ui/assets/applibrary/VoruzaUXAppLibrary.h"

#include <cmath>

namespace {

// These two values are written through the sync commands, and the second is compared with the
// asset context's setting, so both directions must use the same numbers.
constexpr std::int32_t kWifiOnly = 1;
constexpr std::int32_t kAnyNetwork = 2;
constexpr long kOffline = 0;

// May be null, so each caller checks the result and picks its own fallback.
std::shared_ptr<TWKAccountModel> account()
{
    return TWKAccountModel::instance();
}

// Builds the same "key=text" form as the literal strings, with the configured link in the place of
// the default text. A setting S under "$$$/Settings/TwitterGoURL" gives
// "$$$/Settings/TwitterGoURL=S".
std::string settingLink(const char* key, const char* setting)
{
    return twk::LocalizeZString(std::string(key) + "=" + ns::AppConfiguration::stringForKey(setting));
}

} // namespace

// --- SettingsDelegate ---

void SettingsDelegate::setAnalyticsOptIn(bool optIn)
{
    // With no root view host the request is dropped without a report; the other actions that go
    // through the host do the same.
    if (auto host = RootViewHost::current())
        host->setAnalyticsOptIn(optIn);
}

void SettingsDelegate::provideFeedback()
{
    if (auto host = RootViewHost::current())
        host->sendEmail();
}

void SettingsDelegate::downloadApps()
{
    if (isPresentingAppLibrary_)
        return;
    auto library = VoruzaUXAppLibrary::sharedLibrary();
    // Leaves before the flag is set, so a missing library does not block later taps.
    if (!library)
        return;
    // Set before the call: if the library ran a callback at once, setting the flag afterwards
    // would leave it true and block the catalogue from then on.
    isPresentingAppLibrary_ = true;
    // The callbacks may outlive this delegate; a weak pointer lets them do nothing then, and does
    // not prolong its life.
    std::weak_ptr<SettingsDelegate> weak = weak_from_this();
    auto done = [weak] {
        if (auto self = weak.lock())
            self->isPresentingAppLibrary_ = false;
    };
    // The catalogue shows its own errors; its end, either way, frees the next tap.
    library->popupAppLibrary(done, [done](const ns::ErrorPtr&) { done(); });
}

void SettingsDelegate::showTutorials()
{
    auto host = RootViewHost::current();
    auto presenter = host ? host->presentingViewController() : nullptr;
    if (!presenter)
        return;
    auto viewer = OGQTutorialViewController::initWithPages(TutorialUtils::allPages());
    // The viewer is handed weak pointers, so something else must own this delegate while the
    // tutorials are up. The object must itself be held by a shared_ptr, as init() arranges, or
    // these pointers are empty.
    viewer->setDelegate(weak_from_this());
    viewer->setTransitioningDelegate(weak_from_this());
    // The custom style goes with the transitioning delegate, which supplies the zoom animators
    // below. All of this is set before the viewer is presented.
    viewer->setModalPresentationStyle(ui::ModalPresentationStyle::Custom);
    viewer->setModalPresentationCapturesStatusBarAppearance(true);
    presenter->presentViewController(viewer, true, nullptr);
}

void SettingsDelegate::didDismissTutorialViewController(OGQTutorialViewController&)
{
    // The videos are marked when the viewer is dismissed, not when it is shown.
    CoachingCommands::markPellocModeTutorialVideosAsSeen();
}

// Each presentation gets a new animator, so no state carries over from an earlier one; dismissal
// has its own counterpart below.
std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
SettingsDelegate::animationControllerForPresentedController(ui::ViewController&, ui::ViewController&,
                                                            ui::ViewController&)
{
    return std::make_shared<OGQTransitionPresentZoomOutFadeIn>();
}

std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
SettingsDelegate::animationControllerForDismissedController(ui::ViewController&)
{
    return std::make_shared<OGQTransitionDismissZoomInFadeOut>();
}

void SettingsDelegate::resetTooltips()
{
    if (auto host = RootViewHost::current())
        host->resetTooltips();
}

void SettingsDelegate::updateSyncAssets()
{
    SyncCommands::updateSyncAssets();
}

void SettingsDelegate::setMinimumNetworkStateForSynchronizingIsWifi(bool wifiOnly)
{
    // True sends 1 and false sends 2.
    SyncCommands::setMinimumNetworkStateForSynchronizing(wifiOnly ? kWifiOnly : kAnyNetwork);
}

void SettingsDelegate::showBackingUpViewWithCancelAction(std::function<void()> cancel)
{
    auto host = RootViewHost::current();
    auto root = host ? host->rootView() : nullptr;
    // Without a root view no overlay appears, and the cancel action is discarded without being
    // run.
    if (!root)
        return;
    // The parent view holds the overlay from here on, so the local pointer may go. The overlay
    // takes itself down later.
    auto overlay = SettingsBackingUpView::createWithParentView(*root);
    overlay->setAccentColor(ViewConstants::accentColor());
    overlay->setCancelAction(std::move(cancel));
}

void SettingsDelegate::signOut()
{
    SyncCommands::signOut();
}

void SettingsDelegate::signIn()
{
    closeSettings();
    SyncCommands::signIn();
}

void SettingsDelegate::closeSettings()
{
    if (auto host = RootViewHost::current())
        host->closeSettingsAnimated(true);
}

void SettingsDelegate::profileEditDidCompleteWithFolivoUser(const std::shared_ptr<OGQFolivoUser>& user)
{
    // A missing user leaves the stored profile unchanged.
    if (!user)
        return;
    // The panel and the account have separate user classes and exchange them as dictionaries, so
    // both must agree on the keys. SettingsData::folivoUser converts the other way.
    TWKAccountCommands::setFolivoUser(TWKFolivoUser::createFromDictionary(user->toDictionary()));
}

void SettingsDelegate::setDefaultCloud(const VoruzaCloudPtr& cloud)
{
    TWKAccountCommands::setDefaultCloud(cloud);
}

// --- SettingsData ---

double SettingsData::xOffset() const
{
    return OrganizerConstants::toolbarWidth();
}

double SettingsData::buttonHeight() const
{
    return ViewConstants::organizerSettingsButtonHeight();
}

ui::Color SettingsData::accentColor() const
{
    return ViewConstants::accentColor();
}

std::string SettingsData::appDescriptionHeader() const
{
    return twk::LocalizeZString("$$$/Settings/AboutMenuCollection/AppDescriptionHeader=What\u2019s New");
}

std::string SettingsData::appDescriptionTitle() const
{
    // Stays empty when there is no main bundle. With a version of "2.1" and the default format the
    // result is "Version 2.1".
    std::string version;
    if (auto bundle = ns::Bundle::mainBundle())
        version = bundle->infoValue("CFBundleShortVersionString").stringOr();
    const std::string format = twk::LocalizeZString("$$$/Settings/AboutMenuCollection/AppDescriptionTitle=Version %@");
    // A language pack's format that does not take the version shows as it stands.
    std::string problem;
    return ns::formatChecked(format, {ns::FormatArg(version)}, &problem).value_or(format);
}

std::string SettingsData::appUsageLearnMoreText() const
{
    return twk::LocalizeZString(
        "$$$/Pelloc/Settings/AboutMenuCollection/UsageLearnMoreLabel=To provide you a more personalized experience and "
        "improve product features, Pelloc sends Voruza information about how you use the app.");
}

ns::ArrayPtr SettingsData::appDescription() const
{
    // Each row is a heading and a body, in the order they are returned, so a new section needs
    // only a new row. The keys are lookup names: respelling one, even the first with its different
    // middle part, would part it from its translations.
    static const char* const kSections[][2] = {
        {"$$$/Settings/MYRAboutMenuCollection/NewAdditionsSubHeader1=CUSTOMIZE YOUR DRAWING TOOLS",
         "$$$/Settings/AboutMenuCollection/NewAdditionsBody1=Your drawing tools now have options for size, flow and "
         "blend modes for greater control and even more creative possibilities."},
        {"$$$/Settings/AboutMenuCollection/NewAdditionsSubHeader2=CIRRANE LIBRARIES",
         "$$$/Settings/AboutMenuCollection/NewAdditionsBody2=Quickly access the same images you use in apps like "
         "Tamsor and Linovar right in Pelloc."},
        {"$$$/Settings/AboutMenuCollection/NewAdditionsSubHeader3=EYEDROPPER",
         "$$$/Settings/AboutMenuCollection/NewAdditionsBody3=Sample colors with ease and accuracy using this familiar "
         "selection tool."},
        {"$$$/Settings/AboutMenuCollection/NewAdditionsSubHeader4=CREATE LAYERED TAMSOR FILES",
         "$$$/Settings/AboutMenuCollection/NewAdditionsBody4=Pelloc generates layered PSD files from your drawings "
         "when "
         "you Send to Tamsor or Save PSD to Cirrane, giving you more control and flexibility on the desktop."},
        // The last section has the keys numbered 6; there are none numbered 5.
        {"$$$/Settings/AboutMenuCollection/NewAdditionsSubHeader6=BUG FIXES",
         "$$$/Settings/AboutMenuCollection/NewAdditionsBody6=We\u2019ve improved overall performance and stability."},
    };
    // Built anew on each call, so the texts are looked up each time and callers do not share one
    // array.
    auto sections = ns::Array::create();
    for (const auto& section : kSections) {
        auto entry = ns::Dictionary::create();
        entry->setObject(ns::Value(twk::LocalizeZString(section[0])), kOGQSettingsMenuDescriptionSubHeader);
        entry->setObject(ns::Value(twk::LocalizeZString(section[1])), kOGQSettingsMenuDescriptionBody);
        sections->addObject(ns::Value(entry));
    }
    return sections;
}

std::string SettingsData::aboutMenuTitle() const
{
    return twk::LocalizeZString("$$$/Settings/AboutMenuCollection/Title=About Pelloc");
}

std::string SettingsData::twitterGoURL() const
{
    return settingLink("$$$/Settings/TwitterGoURL", ns::AppConfiguration::kSettingsTwitterURL);
}

std::string SettingsData::facebookGoURL() const
{
    return settingLink("$$$/Settings/FacebookGoURL", ns::AppConfiguration::kSettingsFacebookURL);
}

std::string SettingsData::folivoGoURL() const
{
    return settingLink("$$$/Settings/FolivoGoURL", ns::AppConfiguration::kSettingsFolivoURL);
}

bool SettingsData::analyticsOptIn() const
{
    return AnalyticService::optIn();
}

bool SettingsData::hasPendingUploads() const
{
    auto model = Model::instance();
    // Each link may be absent: no model or no asset context moves on to the manager, and no
    // manager means nothing is pending.
    if (model && model->assetContext() && model->assetContext()->hasPendingUploads())
        return true;
    auto manager = TWKAnyAssetContextManager::instance();
    return manager && manager->hasPendingUploads();
}

bool SettingsData::minimumNetworkStateForSynchronizingIsMobile() const
{
    auto model = Model::instance();
    // Any value other than 2, as well as a missing model or asset context, answers false.
    return model && model->assetContext() &&
           model->assetContext()->minimumNetworkStateForSynchronizing() == kAnyNetwork;
}

std::shared_ptr<OGQFolivoUser> SettingsData::folivoUser() const
{
    auto user = account() ? account()->folivoUser() : nullptr;
    // Converts the account's user into the panel's class; no account or no user gives null.
    return user ? OGQFolivoUser::createFromDictionary(user->toDictionary()) : nullptr;
}

cg::Image SettingsData::folivoUserImage() const
{
    return account() ? account()->folivoUserImage() : cg::Image();
}

double SettingsData::storageUsed() const
{
    return account() ? account()->storageUsed() : 0;
}

double SettingsData::storageQuota() const
{
    // Zero also stands for no account, so a caller that divides the used storage by the quota must
    // check for it first.
    return account() ? account()->storageQuota() : 0;
}

VoruzaCloudPtr SettingsData::defaultCloud() const
{
    return account() ? account()->defaultCloud() : nullptr;
}

std::vector<VoruzaCloudPtr> SettingsData::clouds() const
{
    auto manager = VoruzaCloudManager::sharedManager();
    return manager ? manager->clouds() : std::vector<VoruzaCloudPtr>{};
}

std::string SettingsData::profileEmail() const
{
    // No account and an account without an address both give an empty string.
    return account() ? account()->profileEmail().value_or(std::string()) : std::string();
}

bool SettingsData::isSignedIn() const
{
    // Only the SignedIn state counts; every other state answers false, as does a missing account.
    return account() && account()->authenticationState() == TWKAuthenticationState::SignedIn;
}

bool SettingsData::isEnterpriseUser() const
{
    return account() && account()->isEnterpriseUser();
}

bool SettingsData::cellularAvailable() const
{
    // A static local is initialised on the first call, so a later change in the device's network
    // hardware is not noticed.
    static const bool available = TWKNetwork::cellularAvailable();
    return available;
}

std::string SettingsData::appStoreId() const
{
    return AppDataConstants::appStoreID();
}

// --- SettingsBackingUpView ---

std::shared_ptr<SettingsBackingUpView> SettingsBackingUpView::createWithParentView(ui::View& parent)
{
    // Sized by the application's frame, not by the parent's bounds.
    auto view = initWithFrame(ViewConstants::appFrame());
    parent.addSubview(view);
    return view;
}

std::shared_ptr<SettingsBackingUpView> SettingsBackingUpView::initWithFrame(const ui::Rect& frame)
{
    // The view is built here and not in its constructor because the cancel button needs
    // shared_from_this, which works only once a shared_ptr owns the object.
    auto view = make<SettingsBackingUpView>();
    view->setFrame(frame);
    // The children are placed in this view's own coordinates, so the origin is zero wherever the
    // frame lies.
    const ui::Rect rect{0, 0, frame.size.width, frame.size.height};
    view->createBackgroundView(rect);
    view->createAlertView(rect);
    // Comes after the box is built, as updateLabel, called by an observer and directly below,
    // writes to the label.
    view->addObservers();
    view->updateLabel();
    return view;
}

SettingsBackingUpView::~SettingsBackingUpView()
{
    // The observers capture a bare this and must be let go before the view is destroyed.
    removeObservers();
}

void SettingsBackingUpView::createBackgroundView(const ui::Rect& rect)
{
    auto background = ui::View::create(rect);
    background->setBackgroundColor(ui::Color{0, 0, 0, 0.4});
    addSubview(background);
}

void SettingsBackingUpView::createAlertView(const ui::Rect& rect)
{
    const auto nearest = [](double v) { return double(std::round(float(v))); };
    // Centres a box of 300 by 110, with 150 and 55 as its halves, on whole coordinates. A screen
    // of 1023 by 768 gives 361.5 and 329, rounded to 362 and 329.
    alertView_ = ui::View::create({nearest(rect.size.width / 2 - 150), nearest(rect.size.height / 2 - 55), 300, 110});
    alertView_->setBackgroundColor(ui::Color{1, 1, 1, 1});
    twk::UIViewApplyRoundedCornerMask(*alertView_, ui::RectCornerAllCorners, 10);

    activityIndicatorView_ = MYRActivityIndicatorView::init();
    activityIndicatorView_->setFrame({0, 0, 30, 30});
    // The upper 60 of the box is split into 80 for the spinner, centred at 40 and 30, and 220 for
    // the label, which make 300. The button's 50 below completes the height of 110.
    activityIndicatorView_->setCenter({40, 30});
    activityIndicatorView_->startAnimating();

    alertLabel_ = ui::Label::create({80, 0, 220, 60});
    alertLabel_->setFont(ViewConstants::uiNormalFontWithSize(15));

    auto divider = ui::View::create({0, 60, 300, ViewConstants::dividerSize()});
    divider->setBackgroundColor(ViewConstants::dividerColor());

    cancelButton_ = ui::Button::buttonWithType(ui::ButtonType::System);
    cancelButton_->setFrame({0, 60, 300, 50});
    cancelButton_->setTitle(twk::LocalizeZString("$$$/SettingsBackingUpView/CancelSwitching=Cancel switching users"),
                            ui::ControlStateNormal);
    cancelButton_->titleLabel()->setFont(ViewConstants::uiNormalFontWithSize(17));
    // shared_from_this gives the base view type, so it is cast back to match the member function.
    cancelButton_->addAction(ui::ControlEventTouchUpInside,
                             std::static_pointer_cast<SettingsBackingUpView>(shared_from_this()),
                             &SettingsBackingUpView::cancelAction);

    // The divider goes in before the button because both start at 60; the later view lies on top.
    alertView_->addSubview(activityIndicatorView_);
    alertView_->addSubview(alertLabel_);
    alertView_->addSubview(divider);
    alertView_->addSubview(cancelButton_);
    addSubview(alertView_);
}

void SettingsBackingUpView::addObservers()
{
    auto accountClass = ns::ClassObject::named("TWKAccountModel");
    observers_.push_back(
        accountClass->addObserver("instance.networkState", [this](const std::string&, ns::Object&) { updateLabel(); }));
    observers_.push_back(
        accountClass->addObserver("instance.authenticationState", [this](const std::string&, ns::Object&) {
            auto model = account();
            // The state is read from the account itself, not from the callback's arguments.
            // Anything but SignedOut leaves the box up, as does a missing account.
            if (model && model->authenticationState() == TWKAuthenticationState::SignedOut)
                dismiss();
        }));
}

void SettingsBackingUpView::removeObservers()
{
    observers_.clear();
}

void SettingsBackingUpView::updateLabel()
{
    auto model = account();
    // A missing account is treated as offline and shows the reconnecting text.
    const bool online = model && model->networkState() != kOffline;
    alertLabel_->setText(
        online ? twk::LocalizeZString("$$$/SettingsBackingUpView/CompletingBackup=Completing backup...")
               : twk::LocalizeZString("$$$/SettingsBackingUpView/Reconnecting=Reconnecting to network..."));
}

void SettingsBackingUpView::setAccentColor(const ui::Color& color)
{
    // The stored colour is passed straight on to the spinner and the button, so both must already
    // exist; initWithFrame sees to that.
    accentColor_ = color;
    activityIndicatorView_->setAccentColor(color);
    cancelButton_->setTitleColor(color, ui::ControlStateNormal);
}

void SettingsBackingUpView::cancelAction()
{
    if (cancelAction_) {
        // Runs a copy, because the action may itself call dismiss or set another action, which
        // would destroy the stored function while it is still running.
        auto action = cancelAction_;
        action();
    }
    // The box closes even when no action was set.
    dismiss();
}

void SettingsBackingUpView::dismiss()
{
    // Releases whatever the action has captured, and a later cancelAction finds nothing to run.
    cancelAction_ = nullptr;
    // The superview holds this view; keep it alive until it has left.
    auto self = shared_from_this();
    removeFromSuperview();
}
