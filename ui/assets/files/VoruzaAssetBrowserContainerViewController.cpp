/*
 * Hosts the asset browser's screens: it builds one child controller per offered source, keeps them
 * for its lifetime in an asset map and a library map, and shows one at a time in
 * mainViewContainer_. Two toolbar buttons switch between the asset side and the library side, and
 * a popup picks the source within the asset side. A choice runs through didSelectSourceType, which
 * applies the navigation controller's filter and stores the result, and then showComponent, which
 * swaps the child and rebuilds the navigation bar. Which side is showing and which source was last
 * used live in VoruzaCommonLearnedSettings, so layout, switching and reappearance read them from
 * there. Scenes have to be registered before the view loads, and notifications are handled only
 * between viewWillAppear and viewWillDisappear.
 */
#include "ui/assets/files/VoruzaAssetBrowserContainerViewController.h"
#include "ui/assets/files/VoruzaFileBrowserGridViewController.h"
#include "ui/assets/files/VoruzaFileBrowserListViewController.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/objects/Value.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/containers/PopoverController.h"
#include "platform/ui/containers/Storyboard.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/VoruzaAssetBrowserNavigationController.h"
#include "ui/assets/VoruzaAssetBrowserPages.h"
#include "ui/assets/libraries/VoruzaDesignLibraryCollectionViewController.h"
#include "ui/assets/VoruzaFileBrowserAssetSelectionState.h"
#include "ui/assets/VoruzaUXAssetBrowser.h"
#include "ui/assets/VoruzaUXDesignLibraryBrowser.h"
#include "ui/assets/packages/VoruzaAppPackageCollectionViewController.h"
#include "ui/assets/packages/VoruzaUXAppPackageBrowser.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/files/VoruzaFileBrowserContainerViewController.h"
#include "ui/assets/files/VoruzaBrowserScreenTexts.h"
#include "ui/assets/files/VoruzaUXFileBrowser.h"
#include "ui/assets/files/VoruzaFileBrowserMoreMenu.h"
#include "ui/assets/grid/VoruzaAssetBrowserCollectionViewController.h"

#include <algorithm>
#include <cmath>

namespace {

using voruza::browser::browserText;
using voruza::browser::commonText;
using voruza::browser::lightFont;

// kBlue marks the selected toolbar button and its underline, kGrey the other button and the pad
// title. The offline banner repeats the grey's three components with its own alpha of 0.95, so a
// new grey has to be entered there too.
const ui::Color kGrey{63 / 255.0, 76 / 255.0, 86 / 255.0, 1};
const ui::Color kBlue{32 / 255.0, 152 / 255.0, 245 / 255.0, 1};
constexpr double kToolbarHeight = 44;
constexpr double kOfflineBannerHeight = 30;
constexpr double kPopupWidth = 230;
constexpr double kBannerSlide = 0.3;
constexpr double kComponentFade = 0.5;
constexpr double kDimmingFade = 0.25;
constexpr const char kAccountMenuScene[] = "VoruzaCommonAccountViewController";

// A component whose scene this program lacks is left out; each missing scene is said once.
std::shared_ptr<ui::ViewController> component(const std::string& what,
                                              const std::function<std::shared_ptr<ui::ViewController>()>& make)
{
    // Turns an exception from the factory into a null result, so one source that can't be made
    // doesn't stop the rest from loading. Only std::exception and its subclasses are caught. A
    // factory that returns null passes through without a log line, and callers check for null
    // either way.
    try {
        return make();
    } catch (const std::exception& error) {
        // Static, so the list lasts across calls and across browser instances. It is keyed by the
        // text in what: the three package sources all pass "packages", so if all three fail only
        // the first failure is logged.
        static std::vector<std::string> told;
        if (std::find(told.begin(), told.end(), what) == told.end()) {
            told.push_back(what);
            ns::log(ns::LogLevel::Warning, "asset browser: no " + what + " component: " + error.what());
        }
        return nullptr;
    }
}

// The photo collections live above this library; their storyboard is reached by its name.
std::shared_ptr<ui::ViewController> photoCollections()
{
    // The photo bundle is a directory inside the SDK's resource bundle. Without that outer bundle
    // the storyboard lookup goes ahead with a null bundle, and an exception thrown from here is
    // caught by component(), which leaves photos out.
    auto kit = VoruzaUXCommon::sdkResourcesBundle();
    auto bundle = kit ? ns::Bundle::bundleWithPath(kit->resourcePath() + "/PhotoBrowser.bundle") : nullptr;
    const bool pad = ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad;
    return ui::Storyboard::storyboardWithName(pad ? VoruzaAssetBrowserContainerViewController::kPhotoStoryboardPad
                                                  : VoruzaAssetBrowserContainerViewController::kPhotoStoryboardPhone,
                                              bundle)
        ->instantiateViewControllerWithIdentifier(VoruzaAssetBrowserContainerViewController::kPhotoCollectionsScene);
}

// Makes a text key from an address, so that a start and a stop of the spinner can be matched:
// address 8000 becomes "0x1f40". The key doesn't keep the requester alive, and the pointer is
// never followed.
std::string pointerText(const void* requester)
{
    return ns::format("0x%llx",
                      {ns::FormatArg(static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(requester)))});
}

} // namespace

// The context menu.

std::shared_ptr<VoruzaAssetBrowserContextMenu>
VoruzaAssetBrowserContextMenu::showPopoverAtPoint(cg::Point point, const std::shared_ptr<ui::View>& inView,
                                                  const std::shared_ptr<ui::View>& withContentView,
                                                  std::weak_ptr<ui::PopoverViewDelegate> delegate)
{
    // The menu starts with an empty frame and leaves its placing to showAtPoint. The delegate is
    // attached only after the menu is up, so a delegate call made during showAtPoint would find
    // none set.
    auto menu = ui::View::make<VoruzaAssetBrowserContextMenu>();
    menu->setFrame({0, 0, 0, 0});
    menu->showAtPoint(point, inView, withContentView);
    menu->setDelegate(std::move(delegate));
    return menu;
}

// The container.

std::shared_ptr<VoruzaAssetBrowserContainerViewController> VoruzaAssetBrowserContainerViewController::create()
{
    return make<VoruzaAssetBrowserContainerViewController>();
}

// Has to run before a container loads its view: initBrowserComponents asks for the file browser by
// kContainerScene, and a scene that can't be made is simply dropped from the screen. The factories
// are stored here and run later, when a scene is asked for.
void VoruzaAssetBrowserContainerViewController::registerScenes()
{
    VoruzaUXAssetBrowserImpl::registerScene(kScene, [] { return create(); });
    VoruzaAssetBrowserCollectionViewController::registerNibs();
    VoruzaFileBrowserMoreToolbarButtonViewController::registerScene();
    VoruzaFileBrowserGridViewController::registerScene();
    VoruzaFileBrowserListViewController::registerScene();
    VoruzaUXFileBrowser::registerScene(VoruzaUXFileBrowser::kContainerScene,
                                       [] { return VoruzaFileBrowserContainerViewController::create(); });
    VoruzaAppPackageCollectionViewController::registerScenes();
}

// Relies on shared_from_this, so the controller must already be owned by a shared_ptr. It can't be
// called from a constructor.
std::shared_ptr<VoruzaAssetBrowserContainerViewController> VoruzaAssetBrowserContainerViewController::self()
{
    return std::static_pointer_cast<VoruzaAssetBrowserContainerViewController>(shared_from_this());
}

std::shared_ptr<ui::ViewController> VoruzaAssetBrowserContainerViewController::containerViewController()
{
    return self();
}

// Builds the view tree in code and settles the stacking order. The frames given here are
// provisional, since layoutMain recomputes them on every layout pass. Texts, fonts and button
// actions follow in viewDidLoad.
void VoruzaAssetBrowserContainerViewController::loadView()
{
    auto root = ui::View::create(ui::Screen::mainScreen()->bounds());
    root->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    root->setBackgroundColor(ui::Color{1, 1, 1, 1});
    mainViewContainer_ = ui::View::create(root->bounds());
    root->addSubview(mainViewContainer_);
    topToolbar_ = ui::View::create({0, 0, root->bounds().width(), kToolbarHeight});
    topToolbar_->setBackgroundColor(ui::Color{1, 1, 1, 1});
    topToolbarButtons_ = ui::View::create(topToolbar_->bounds());
    assetsButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    librariesButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    topToolbarButtons_->addSubview(assetsButton_);
    topToolbarButtons_->addSubview(librariesButton_);
    topToolbar_->addSubview(topToolbarButtons_);
    // Created without a size, because its height is a single screen pixel that viewDidLoad works
    // out from the screen's scale.
    separator_ = ui::View::create();
    separator_->setBackgroundColor(ui::Color{0.8, 0.8, 0.8, 1});
    topToolbar_->addSubview(separator_);
    root->addSubview(topToolbar_);
    offlineBanner_ = ui::View::create({0, 0, root->bounds().width(), kOfflineBannerHeight});
    offlineBanner_->setBackgroundColor(ui::Color{63 / 255.0, 76 / 255.0, 86 / 255.0, 0.95});
    offlineBanner_->setHidden(true);
    offlineBannerLabel_ = ui::Label::create();
    offlineBannerLabel_->setTextColor(ui::Color{1, 1, 1, 1});
    offlineBannerLabel_->setTextAlignment(cg::TextAlignment::Center);
    offlineBanner_->addSubview(offlineBannerLabel_);
    // Directly below the toolbar and above the main container. At an offset of 0 the 30-point
    // banner lies wholly behind the 44-point toolbar, so moving it down makes it slide out from
    // under the toolbar and over the content.
    root->insertSubviewBelow(offlineBanner_, topToolbar_.get());
    setView(root);
}

void VoruzaAssetBrowserContainerViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    // The handlers below are held by items and buttons that this controller owns, so they capture
    // it weakly. A strong capture would form a cycle and the controller would never be freed.
    std::weak_ptr<VoruzaAssetBrowserContainerViewController> weak = self();
    const bool hideButtons = VoruzaCommonLearnedSettings::shouldHideAllNavigationBarButtonsInAssetBrowser();
    if (!hideButtons) {
        closeItem_ = ui::BarButtonItem::createWithTitle(browserText("IDS_CAPTION_CLOSE"), ui::BarButtonItemStyle::Plain,
                                                        ns::Selector(this, "closeToolbarButtonHandler", [weak] {
                                                            if (auto me = weak.lock())
                                                                me->dismissAssetBrowser();
                                                        }));
        navigationItem()->setLeftBarButtonItem(closeItem_);
    }
    // Comes before everything that depends on which components exist: the title's wording, the
    // files component's title view, the toolbar's visibility and the choice of side all read the
    // two maps filled here.
    initBrowserComponents();
    makeTitleView();

    // The count covers only components that were really made. One asset source plus the libraries
    // gives no toolbar, and neither do five asset sources without libraries. mainTop_ then drops
    // to 0 so the content takes the toolbar's place.
    const bool toolbar = assetComponents_.size() >= 2 && !libraryComponents_.empty();
    if (!toolbar) {
        topToolbar_->setHidden(true);
        mainTop_ = 0;
    } else {
        mainTop_ = kToolbarHeight;
    }

    bool showLibraries = VoruzaCommonLearnedSettings::IsShowingDesignLibrary();
    // With nothing but libraries to show, the stored side is overruled, and the local flag changes
    // with it so that the button colours and the first component agree.
    if (assetComponents_.empty() && !libraryComponents_.empty()) {
        showLibraries = true;
        VoruzaCommonLearnedSettings::setIsShowingDesignLibrary(true);
    }
    // These two branches correct the stored side but leave the local flag alone. If libraries were
    // stored and none could be made, the showComponent call at the end finds nothing, and
    // viewWillAppear then reads the corrected setting and selects an asset source.
    if (!showLibraries && assetComponents_.empty())
        VoruzaCommonLearnedSettings::setIsShowingDesignLibrary(true);
    else if (showLibraries && libraryComponents_.empty())
        VoruzaCommonLearnedSettings::setIsShowingDesignLibrary(false);

    auto auth = VoruzaUXAuthManager::sharedManager();
    // accountItem_ stays null unless this branch runs, so code that uses it has to test it first.
    // The item is only created here; resetNavigationBar puts it in the bar for screens that don't
    // set up the bar themselves.
    if (!hideButtons && auth && auth->accountSwitchability() == 0) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({0, 0, 44, 44});
        if (auto image = VoruzaUXCommon::imageNamed("navbar-account"))
            button->setImage(*image, ui::ControlStateNormal);
        button->setAccessibilityLabel(browserText("IDS_CAPTION_NAVIGATION_BAR_ACCOUNT_BUTTON_ACCESSIBILITY_LABEL"));
        button->addTarget(ns::Selector(this, "accountToolbarButtonHandler:",
                                       [weak] {
                                           if (auto me = weak.lock())
                                               me->accountToolbarButtonHandler();
                                       }),
                          ui::ControlEventTouchUpInside);
        accountItem_ = ui::BarButtonItem::createWithCustomView(button);
    }
    // The back item belongs to the screen being covered, so the empty title means that a screen
    // pushed on top of this one, such as the account menu, shows a back button without text.
    navigationItem()->setBackBarButtonItem(
        ui::BarButtonItem::createWithTitle("", ui::BarButtonItemStyle::Plain, ns::Selector()));

    for (const auto& [button, key] : {std::pair{assetsButton_, "IDS_CAPTION_MY_ASSETS"},
                                      std::pair{librariesButton_, "IDS_CAPTION_DESIGN_LIBRARIES"}}) {
        button->titleLabel()->setFont(lightFont(15));
        button->setTitle(browserText(key), ui::ControlStateNormal);
        button->setAccessibilityLabel(browserText(key));
    }
    assetsButton_->setTitleColor(showLibraries ? kGrey : kBlue, ui::ControlStateNormal);
    librariesButton_->setTitleColor(showLibraries ? kBlue : kGrey, ui::ControlStateNormal);
    assetsButton_->addTarget(ns::Selector(this, "handleMyAssetsBarButton",
                                          [weak] {
                                              if (auto me = weak.lock())
                                                  me->handleMyAssetsBarButton();
                                          }),
                             ui::ControlEventTouchUpInside);
    librariesButton_->addTarget(ns::Selector(this, "handleMyLibrariesBarButton",
                                             [weak] {
                                                 if (auto me = weak.lock())
                                                     me->handleMyLibrariesBarButton();
                                             }),
                                ui::ControlEventTouchUpInside);
    // One physical pixel expressed in points: 0.5 at scale 2, about 0.33 at scale 3. It must be
    // set before the first layout, as layoutMain and underlineFrameUnder both subtract it.
    separatorHeight_ = 1 / ui::Screen::mainScreen()->scale();
    offlineBannerLabel_->setFont(lightFont(15));
    offlineBannerLabel_->setText(commonText("IDS_CAPTION_NO_INTERNET_CONNECTION"));

    // The filter isn't consulted on this path, but the components were built only for offered
    // sources and showComponent falls back to one of them. viewWillAppear repeats the choice
    // through didSelectSourceType when the asset side is showing.
    showComponent(showLibraries ? std::string(VoruzaAssetDataSourceLibrary)
                                : VoruzaCommonLearnedSettings::lastAssetBrowserDataSourceType());
}

// Wires a component up before it is shown and files it under its type. A null component is
// ignored, so the result of component() can be passed in directly.
void VoruzaAssetBrowserContainerViewController::addComponent(const std::string& type,
                                                             const std::shared_ptr<ui::ViewController>& made)
{
    if (!made)
        return;
    // Handed on as a weak pointer because the container owns its components through the maps; a
    // strong pointer back would keep both alive for good.
    std::weak_ptr<VoruzaAssetBrowserContainerViewControllerDelegate> delegate =
        std::static_pointer_cast<VoruzaAssetBrowserContainerViewControllerDelegate>(self());
    // The collection interface is tried first, so a controller that implements both is treated as
    // a collection. Only collections are told their source type, and that is how the package
    // screens, all made from the same scene, know which source they stand for.
    if (auto display = std::dynamic_pointer_cast<VoruzaCommonCollectionDisplayProtocol>(made)) {
        display->setAssetBrowserNavigationController(navigation_);
        display->setAssetBrowserDelegate(delegate);
        display->setDataSourceType(type);
        display->setCloud(cloud_);
    } else if (auto screen = std::dynamic_pointer_cast<VoruzaAssetBrowserViewController>(made)) {
        screen->setAssetBrowserNavigationController(navigation_);
        screen->setAssetBrowserDelegate(delegate);
        screen->setCloud(cloud_);
    }
    // Libraries return before the title and image lookups, so titles_ and imageNames_ hold entries
    // for asset sources only, and only where the component supplies a value.
    if (type == VoruzaAssetDataSourceLibrary) {
        libraryComponents_[type] = made;
        return;
    }
    assetComponents_[type] = made;
    if (auto display = std::dynamic_pointer_cast<VoruzaCommonCollectionDisplayProtocol>(made)) {
        if (auto title = display->localizedDataSourceName())
            titles_[type] = *title;
        if (auto image = display->dataSourceImageName())
            imageNames_[type] = *image;
    }
}

void VoruzaAssetBrowserContainerViewController::initBrowserComponents()
{
    auto navigation = assetBrowserNavigationController();
    // Null when there is no navigation controller or it carries no filter. The null is passed on
    // to offersDataSource, which decides what is offered in that case.
    const VoruzaAssetDataSourceFilter* filter = navigation ? navigation->dataSourceFilter().get() : nullptr;
    auto offered = [&](const char* type) { return VoruzaAssetDataSourceFilter::offersDataSource(filter, type); };
    if (offered(VoruzaAssetDataSourceFiles))
        addComponent(VoruzaAssetDataSourceFiles, component("files", [] {
                         return VoruzaUXFileBrowser::instantiateViewControllerWithIdentifier(
                             VoruzaUXFileBrowser::kContainerScene);
                     }));
    // Shared by three sources but run once for each one offered, so each type gets its own call
    // and its own entry in the map.
    const auto packages = [] {
        return VoruzaUXAppPackageBrowser::instantiateViewControllerWithIdentifier(
            VoruzaUXAppPackageBrowser::kPackageGridScene);
    };
    if (offered(VoruzaAssetDataSourceVexel))
        addComponent(VoruzaAssetDataSourceVexel, component("packages", packages));
    if (offered(VoruzaAssetDataSourceStrelo))
        addComponent(VoruzaAssetDataSourceStrelo, component("packages", packages));
    if (offered(VoruzaAssetDataSourcePhotos))
        addComponent(VoruzaAssetDataSourcePhotos, component("photos", photoCollections));
    if (offered(VoruzaAssetDataSourcePelloces))
        addComponent(VoruzaAssetDataSourcePelloces, component("packages", packages));
    if (offered(VoruzaAssetDataSourceLibrary))
        addComponent(VoruzaAssetDataSourceLibrary, component("libraries", [] {
                         return VoruzaUXDesignLibraryBrowser::instantiateViewControllerWithIdentifier(
                             VoruzaDesignLibraryCollectionViewController::kSceneIdentifier);
                     }));
}

void VoruzaAssetBrowserContainerViewController::makeTitleView()
{
    const auto idiom = ns::Device::userInterfaceIdiom();
    if (idiom == ns::Device::Idiom::Pad) {
        auto logo = ui::ImageView::create(VoruzaUXCommon::imageNamed("navbar-qjlogo-dark").value_or(cg::Image()));
        logo->sizeToFit();
        auto label = ui::Label::create();
        const bool libraries = assetComponents_.empty() && !libraryComponents_.empty();
        label->setText(browserText(libraries ? "IDS_CAPTION_NAVIGATION_BAR_TITLE_LIBRARIES"
                                             : "IDS_CAPTION_NAVIGATION_BAR_TITLE_ASSETS"));
        label->setFont(lightFont(20));
        label->setTextColor(kGrey);
        // Widths and heights are rounded up so the text isn't clipped. A 28 by 20 logo beside text
        // of 61.2 by 24.3 gives a label of 62 by 25 at x = 34 and a title view of 96 by 25, with
        // the logo moved down to round(2.5) = 3. The label itself stays at the top.
        const auto size = label->sizeThatFits({0, 0});
        const double logoWidth = logo->frame().width();
        const double logoHeight = logo->frame().height();
        const double labelWidth = std::ceil(size.width);
        const double labelHeight = std::ceil(size.height);
        label->setFrame({logoWidth + 6, 0, labelWidth, labelHeight});
        const double height = std::max(logoHeight, labelHeight);
        titleView_ = ui::View::create({0, 0, logoWidth + 6 + labelWidth, height});
        logo->setFrame({0, std::round((height - logoHeight) / 2), logoWidth, logoHeight});
        titleView_->addSubview(logo);
        titleView_->addSubview(label);
    } else if (idiom == ns::Device::Idiom::Phone || idiom == ns::Device::Idiom::Unspecified) {
        auto logo = ui::ImageView::create(VoruzaUXCommon::imageNamed("navbar-qjlogo-gray").value_or(cg::Image()));
        logo->sizeToFit();
        titleView_ = logo;
    }
    // titleView_ is kept as a member because resetNavigationBar has to put it back after a
    // component has replaced the bar's contents. On an idiom handled by neither branch it is left
    // as it was.
    navigationItem()->setTitleView(titleView_);
    setTitle("");
    // The files container receives the same view instance for its own use of the bar. If files
    // were not built, the cast yields null and the step is skipped.
    if (auto files = std::dynamic_pointer_cast<VoruzaFileBrowserContainerViewController>(
            assetComponents_.count(VoruzaAssetDataSourceFiles) ? assetComponents_.at(VoruzaAssetDataSourceFiles)
                                                               : nullptr))
        files->setNavigationBarTitleView(titleView_);
}

void VoruzaAssetBrowserContainerViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    auto& centre = ns::NotificationCenter::defaultCenter();
    std::weak_ptr<VoruzaAssetBrowserContainerViewController> weak = self();
    // Cleared first, so that a second appearance without a disappearance in between doesn't leave
    // every handler registered twice.
    observers_.clear();
    observers_.push_back(
        centre.addObserver(VoruzaAssetBrowserHideOfflinePopupNotification, nullptr, [weak](const ns::Notification&) {
            if (auto me = weak.lock())
                me->hideOfflineBannerAnimated(true);
        }));
    observers_.push_back(centre.addObserver(
        VoruzaAssetBrowserSourceSelectionDidChangeNotification, nullptr, [weak](const ns::Notification& notice) {
            auto me = weak.lock();
            if (!me)
                return;
            // A missing userInfo, a missing key or a value that yields no string all end as an
            // empty optional, which sourceTypeChanged ignores. The text is copied into the
            // optional because the pointer refers to data held by the notification.
            const std::string* type =
                notice.userInfo && notice.userInfo->containsKey(VoruzaAssetBrowserSourceSelectionTypeKey)
                    ? notice.userInfo->objectForKey(VoruzaAssetBrowserSourceSelectionTypeKey).string()
                    : nullptr;
            me->sourceTypeChanged(type ? std::optional(*type) : std::nullopt);
        }));
    observers_.push_back(
        centre.addObserver(VoruzaNetworkReachabilityOfflineNotification, nullptr, [weak](const ns::Notification&) {
            if (auto me = weak.lock())
                me->showOfflineBannerAnimated(true);
        }));
    observers_.push_back(
        centre.addObserver(VoruzaNetworkReachabilityOnlineNotification, nullptr, [weak](const ns::Notification&) {
            auto me = weak.lock();
            if (!me)
                return;
            // Coming back online also reloads the collection on screen, since what it tried to
            // load while offline may be missing. A shown component that isn't a collection display
            // is not reloaded here.
            me->hideOfflineBannerAnimated(true);
            if (auto current = me->currentEmbeddedViewController())
                current->loadItems();
        }));
    // A field made first responder and given up again settles the keyboard's state before the lists show.
    if (auto application = ui::Application::sharedApplicationIfMade())
        if (auto window = application->keyWindow()) {
            // The field has to be in a window to become first responder, so the round trip is
            // skipped when there is no application object or no key window.
            auto field = ui::TextField::create();
            window->addSubview(field);
            (void)field->becomeFirstResponder(); // only the round trip matters
            (void)field->resignFirstResponder();
            field->removeFromSuperview();
        }
    // Runs the stored source through the filter on each appearance, which also covers a source
    // changed while this screen was away. If the result is already in place, showComponent returns
    // without touching it. The library side needs no such step.
    if (!VoruzaCommonLearnedSettings::IsShowingDesignLibrary())
        didSelectSourceType(VoruzaCommonLearnedSettings::lastAssetBrowserDataSourceType());
    // The online and offline notifications report only changes, so the state at the moment of
    // appearing is read directly.
    if (VoruzaNetworkReachability::sharedNetworkReachability()->isOnline())
        hideOfflineBannerAnimated(false);
    else
        showOfflineBannerAnimated(true);
}

void VoruzaAssetBrowserContainerViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    // From here on showComponent has to send appearance calls to the children it swaps. Before
    // this point they receive them along with this screen's own appearance.
    appeared_ = true;
}

void VoruzaAssetBrowserContainerViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    // Reset at the start of leaving, not at the end, so a component swapped while the screen goes
    // away isn't told that it appeared.
    appeared_ = false;
    observers_.clear();
}

// The one place that computes frames, called from layout passes and from inside the banner's
// animations. It depends only on the bounds and the stored offsets, so repeating it is harmless
// and changing an offset within an animation block moves just what depends on it.
void VoruzaAssetBrowserContainerViewController::layoutMain()
{
    const auto bounds = view()->bounds();
    // The browser's bar is translucent, so its navigation controller lays this view under it.
    auto* navigation = navigationController();
    const double top = navigation ? navigation->topLayoutGuideLength(*this) : 0;
    topToolbar_->setFrame({0, top, bounds.width(), kToolbarHeight});
    topToolbarButtons_->setFrame(topToolbar_->bounds());
    const double half = bounds.width() / 2;
    assetsButton_->setFrame({0, 0, half, kToolbarHeight - separatorHeight_});
    librariesButton_->setFrame({half, 0, half, kToolbarHeight - separatorHeight_});
    separator_->setFrame({0, kToolbarHeight - separatorHeight_, bounds.width(), separatorHeight_});
    // In a view 667 points high with a top of 64 and the toolbar showing, the container starts at
    // 64 + 44 = 108 and is 667 - 64 - 44 = 559 high, less mainBottom_. The lower limit of 0 keeps
    // a very small view from producing a negative height.
    mainViewContainer_->setFrame(
        {0, top + mainTop_, bounds.width(), std::max(0.0, bounds.height() - top - mainTop_ - mainBottom_)});
    // The banner has its own offset and doesn't push the content down: while it is out, it covers
    // the top 30 points of the main container.
    offlineBanner_->setFrame({0, top + offlineBannerTop_, bounds.width(), kOfflineBannerHeight});
    offlineBannerLabel_->setFrame(offlineBanner_->bounds());
}

void VoruzaAssetBrowserContainerViewController::viewWillLayoutSubviews()
{
    ui::ViewController::viewWillLayoutSubviews();
    layoutMain();
    // Made on the first layout pass, after layoutMain, because its frame is derived from button
    // frames that mean nothing before then. switchTo uses underline_ without a check and so relies
    // on a layout having happened.
    if (!underline_) {
        underline_ = ui::View::create();
        underline_->setBackgroundColor(kBlue);
        topToolbar_->addSubview(underline_);
    }
    // During a switch the stored side is still the old one, so placing the underline now would
    // snap it back in the middle of its animation.
    if (!changingTopLevelDataSource_)
        placeUnderline();
}

// The button's frame is converted into toolbar coordinates, as the underline is a child of the
// toolbar and not of the button area. The line is two pixels thick and sits on the separator: at
// scale 2 the height is 1 and y is 44 - (1 + 0.5) = 42.5.
cg::Rect VoruzaAssetBrowserContainerViewController::underlineFrameUnder(const std::shared_ptr<ui::Button>& button) const
{
    const auto frame = topToolbarButtons_->convertRectToView(button->frame(), topToolbar_.get());
    const double scale = ui::Screen::mainScreen()->scale();
    const double height = 2 / scale;
    return {frame.origin.x, topToolbar_->bounds().height() - (height + separatorHeight_), frame.width(), height};
}

void VoruzaAssetBrowserContainerViewController::placeUnderline()
{
    underline_->setFrame(
        underlineFrameUnder(VoruzaCommonLearnedSettings::IsShowingDesignLibrary() ? librariesButton_ : assetsButton_));
}

// Picks the shown child by its interface, so the result is null when nothing is shown or when the
// shown screen is not a collection display, and callers must test for that. currentComponent below
// matches by identity instead and finds either kind.
std::shared_ptr<VoruzaCommonCollectionDisplayProtocol>
VoruzaAssetBrowserContainerViewController::currentEmbeddedViewController() const
{
    for (const auto& child : childViewControllers())
        if (auto display = std::dynamic_pointer_cast<VoruzaCommonCollectionDisplayProtocol>(child))
            return display;
    return nullptr;
}

std::shared_ptr<ui::ViewController> VoruzaAssetBrowserContainerViewController::currentComponent() const
{
    for (const auto& child : childViewControllers())
        for (const auto* components : {&assetComponents_, &libraryComponents_})
            for (const auto& [type, made] : *components)
                if (made == child)
                    return made;
    return nullptr;
}

// Applies the filter to a requested source, stores what came out and shows it. Without a filter
// the request passes unchanged. The stored source may therefore differ from the one asked for.
void VoruzaAssetBrowserContainerViewController::didSelectSourceType(const std::string& requested)
{
    std::string type = requested;
    auto navigation = assetBrowserNavigationController();
    if (const auto* filter = navigation ? navigation->dataSourceFilter().get() : nullptr) {
        const auto& listed = filter->dataSources();
        const bool isListed = std::find(listed.begin(), listed.end(), type) != listed.end();
        // An inclusive filter lists what is allowed: if it holds only photos and files are
        // requested, the type becomes photos. With an empty list there is nothing to fall back on
        // and the request stands.
        if (filter->isInclusive() && !isListed && !listed.empty()) {
            type = listed.front();
        } else if (!filter->isInclusive() && isListed) {
            // An exclusive filter lists what is barred. The replacement is the first supported
            // source not on the list, and files remain the answer if every supported source is
            // barred.
            type = VoruzaAssetDataSourceFiles;
            for (const auto& candidate : VoruzaAssetDataSourceFilter::allSupportedDataSources())
                if (std::find(listed.begin(), listed.end(), candidate) == listed.end()) {
                    type = candidate;
                    break;
                }
        }
    }
    // Stored first: the shown grid's source header lays out with the stored source and would choose it again.
    VoruzaCommonLearnedSettings::setLastAssetBrowserDataSourceType(type);
    showComponent(type);
}

void VoruzaAssetBrowserContainerViewController::sourceTypeChanged(const std::optional<std::string>& type)
{
    // No type means the notification carried none, and both the stored source and an open popup
    // are then left alone.
    if (!type)
        return;
    VoruzaCommonLearnedSettings::setLastAssetBrowserDataSourceType(*type);
    showSourceTypeSelectorPopover(false);
    didSelectSourceType(*type);
}

void VoruzaAssetBrowserContainerViewController::showSourceTypeSelectorPopover(bool show)
{
    const bool visible = sourcePopover_ && sourcePopover_->isVisible();
    if (!show) {
        if (visible)
            sourcePopover_->dismiss(true);
        // The menu is released even when the popover has already gone, so a dismissal from
        // elsewhere leaves no stale menu behind.
        sourceTypeSelectionMenu_.reset();
        return;
    }
    auto navigation = assetBrowserNavigationController();
    if (visible || !navigation)
        return;
    auto menu = std::dynamic_pointer_cast<VoruzaAssetBrowserSourceSelectionPopupViewController>(
        VoruzaUXAssetBrowserImpl::instantiateViewControllerWithIdentifier(
            VoruzaAssetBrowserSourceSelectionPopupViewController::kScene));
    if (!menu)
        return;
    sourceTypeSelectionMenu_ = menu;
    menu->setAssetBrowserDelegate(self());
    menu->setCloud(cloud_);
    // Set before the view is requested and the rows are counted, because the popup's height is the
    // number of filtered sources times the row height.
    menu->setDataSourceFilter(navigation->dataSourceFilter());
    auto content = menu->view();
    const double height = VoruzaAssetBrowserSourceSelectionPopupViewController::kRowHeight *
                          double(menu->filteredAndSortedDataSources().size());
    content->setFrame({0, 0, kPopupWidth, height});
    // Added to the navigation controller's view ahead of the popover, which is shown in that same
    // view, so the dimming lies beneath the popup.
    showTranslucentBackgroundView(true, true);
    sourcePopover_ = ui::PopoverView::create();
    sourcePopover_->setTipColor(ui::Color{0, 0, 0, 0});
    sourcePopover_->setDelegate(self());
    // The anchor is the middle of the width and the point where content of this height would begin
    // if centred: for a 768 by 1024 host and 200 points of content it is (384, 412). The tip
    // colour is fully transparent, so no arrow shows there.
    const ui::Rect host = navigation->view()->bounds();
    sourcePopover_->showAtPoint({host.origin.x + host.width() / 2, host.origin.y + (host.height() - height) / 2},
                                navigation->view(), content);
}

void VoruzaAssetBrowserContainerViewController::showComponent(const std::string& requested, bool animated)
{
    std::shared_ptr<ui::ViewController> chosen;
    // Asset sources are looked up first. An asset source that wasn't built, say one stored earlier
    // and no longer offered, is replaced by the first entry of the map. A library request gets no
    // such replacement: without a library component the method returns and the current screen
    // stays.
    if (auto found = assetComponents_.find(requested); found != assetComponents_.end())
        chosen = found->second;
    else if (requested != VoruzaAssetDataSourceLibrary && !assetComponents_.empty()) {
        chosen = assetComponents_.begin()->second;
        // The replacement is stored as well, so the setting names the source really on screen.
        VoruzaCommonLearnedSettings::setLastAssetBrowserDataSourceType(assetComponents_.begin()->first);
    }
    if (!chosen)
        if (auto found = libraryComponents_.find(requested); found != libraryComponents_.end())
            chosen = found->second;
    if (!chosen)
        return;
    auto current = currentComponent();
    // Carries the source selector's scroll position from the old screen to the new one, or resets
    // it to the origin if the old one has none. This must precede the swap, as the old component
    // is found through the child list.
    if (auto display = std::dynamic_pointer_cast<VoruzaCommonCollectionDisplayProtocol>(chosen);
        display && display->implementsSourceSelectorContentOffset() && chosen != current) {
        auto currentDisplay = std::dynamic_pointer_cast<VoruzaCommonCollectionDisplayProtocol>(current);
        display->setSourceSelectorContentOffset(currentDisplay &&
                                                        currentDisplay->implementsSourceSelectorContentOffset()
                                                    ? currentDisplay->sourceSelectorContentOffset()
                                                    : cg::Point{});
    }
    // Choosing what is already shown ends here, with no appearance calls, bar reset or fade.
    // isViewLoaded is asked first because calling view() would load the view just for this test.
    if (chosen->isViewLoaded() && chosen->view()->superview() == mainViewContainer_.get())
        return;
    // One pass over both maps adds the chosen component and removes any other that is still a
    // child, so exactly one remains afterwards. Depending on map order, old and new may both be
    // children for part of the loop.
    for (const auto* components : {&assetComponents_, &libraryComponents_})
        for (const auto& [type, made] : *components) {
            // Once this screen has appeared, a component put in or taken out appears or disappears, as a child added
            // to a shown screen does: the package and library grids load as they appear. Before, this screen's own
            // appearance reaches the one shown.
            if (made == chosen) {
                // Containment calls have a fixed order: the child is added before its view and
                // told that it moved once the view is in place. Removal below mirrors this,
                // announcing the null parent first and detaching the child last.
                addChildViewController(made);
                made->view()->setFrame(mainViewContainer_->bounds());
                made->view()->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth |
                                                  ui::ViewAutoresizingFlexibleHeight);
                if (appeared_)
                    made->beginAppearanceTransition(true, false);
                mainViewContainer_->addSubview(made->view());
                made->view()->layoutIfNeeded();
                if (appeared_)
                    made->endAppearanceTransition();
                made->didMoveToParentViewController(this);
            } else if (made->parentViewController() == this) {
                made->willMoveToParentViewController(nullptr);
                if (appeared_)
                    made->beginAppearanceTransition(false, false);
                made->view()->removeFromSuperview();
                if (appeared_)
                    made->endAppearanceTransition();
                made->removeFromParentViewController();
            }
        }
    // Has to follow the loop, since it asks which child is embedded and lets that one fill the
    // bar.
    resetNavigationBar();
    if (animated) {
        mainViewContainer_->setAlpha(0);
        auto area = mainViewContainer_;
        ui::View::animateWithDuration(kComponentFade, [area] { area->setAlpha(1); });
    }
}

void VoruzaAssetBrowserContainerViewController::resetNavigationBar()
{
    auto item = navigationItem();
    // A left item other than the close item means a component has taken over the bar, so the left
    // side and title are restored. closeItem_ is null when navigation buttons are hidden, and the
    // comparison then restores an empty left side.
    if (item->leftBarButtonItem() != closeItem_) {
        item->setLeftBarButtonItems({});
        item->setLeftBarButtonItem(closeItem_);
        item->setTitleView(titleView_);
    }
    // Emptied in every case, so buttons of the previous component don't linger. The shown
    // collection then adds its own and leaves search mode.
    item->setRightBarButtonItems({});
    if (auto current = currentEmbeddedViewController()) {
        current->setupNavigationBar();
        current->exitedSearchMode();
    } else if (auto screen = std::dynamic_pointer_cast<VoruzaAssetBrowserViewController>(currentComponent())) {
        // The libraries' list keeps its buttons on its own item; the container shows the account item for it.
        if (accountItem_)
            item->setRightBarButtonItems({accountItem_});
    }
    showTranslucentBackgroundView(false, false);
}

// Changes side. The component is swapped at once, while the stored side is updated only when the
// underline has arrived; until then changingTopLevelDataSource_ blocks further taps and keeps
// layout passes off the underline. Both toolbar handlers test it for that reason.
void VoruzaAssetBrowserContainerViewController::switchTo(bool libraries)
{
    changingTopLevelDataSource_ = true;
    librariesButton_->setTitleColor(libraries ? kBlue : kGrey, ui::ControlStateNormal);
    assetsButton_->setTitleColor(libraries ? kGrey : kBlue, ui::ControlStateNormal);
    const auto target = underlineFrameUnder(libraries ? librariesButton_ : assetsButton_);
    auto underline = underline_;
    const auto start = underline->frame();
    auto me = self();
    // The completion block holds a strong reference, so the controller lives until the flag and
    // the stored side have been updated.
    ui::View::animateWithDurationUsingSpringWithDamping(
        kSwitchDuration, 0, 0.6, 0.5, 0,
        [underline, target, start] {
            // Only the horizontal position and width move; y and height are kept from the starting
            // frame.
            underline->setFrame({target.origin.x, start.origin.y, target.width(), start.height()});
        },
        [me, libraries](bool) {
            if (libraries)
                me->mainBottom_ = 0;
            // Runs after the swap, so this is the new side's collection. Its bottom toolbar
            // returns only on the asset side and only with a selection: three selected assets show
            // it, none hide it.
            if (auto current = me->currentEmbeddedViewController())
                current->showBottomToolbar(!libraries &&
                                           VoruzaFileBrowserAssetSelectionState::selectedAssetCount() > 0);
            VoruzaCommonLearnedSettings::setIsShowingDesignLibrary(libraries);
            me->changingTopLevelDataSource_ = false;
        });
    if (libraries) {
        showComponent(VoruzaAssetDataSourceLibrary);
    } else {
        // The asset side goes through the filter again and then reloads explicitly, because its
        // component may have been loaded long before and kept in the map.
        didSelectSourceType(VoruzaCommonLearnedSettings::lastAssetBrowserDataSourceType());
        if (auto current = currentEmbeddedViewController())
            current->loadItems();
    }
}

void VoruzaAssetBrowserContainerViewController::handleMyLibrariesBarButton()
{
    if (!VoruzaCommonLearnedSettings::IsShowingDesignLibrary() && !changingTopLevelDataSource_)
        switchTo(true);
}

void VoruzaAssetBrowserContainerViewController::handleMyAssetsBarButton()
{
    if (VoruzaCommonLearnedSettings::IsShowingDesignLibrary() && !changingTopLevelDataSource_)
        switchTo(false);
}

// Fades a black layer between alpha 0 and 0.25. Without animation the same calls run with a
// duration of 0, so both cases take one path. Hiding before the layer was ever made does nothing.
void VoruzaAssetBrowserContainerViewController::showTranslucentBackgroundView(bool show, bool animated)
{
    const double duration = animated ? kDimmingFade : 0;
    if (show) {
        auto navigation = assetBrowserNavigationController();
        auto window = view()->window();
        if (!translucentBackgroundView_) {
            const auto frame = window ? window->frame() : view()->bounds();
            // The layer is made once and reused, so it is a square with the longer side: for 768
            // by 1024 it is 1024 by 1024 and still covers the screen after a rotation.
            const double side = std::max(frame.width(), frame.height());
            translucentBackgroundView_ = ui::View::create({frame.origin.x, frame.origin.y, side, side});
            translucentBackgroundView_->setBackgroundColor(ui::Color{0, 0, 0, 1});
            translucentBackgroundView_->setAlpha(0);
        }
        // The navigation controller's view is preferred so that the bar is dimmed too. Adding a
        // view that is already there brings it to the front again.
        if (navigation)
            navigation->view()->addSubview(translucentBackgroundView_);
        else
            view()->addSubview(translucentBackgroundView_);
        auto dimming = translucentBackgroundView_;
        ui::View::animateWithDuration(duration, [dimming] { dimming->setAlpha(0.25); });
    } else if (translucentBackgroundView_) {
        auto dimming = translucentBackgroundView_;
        ui::View::animateWithDuration(
            duration, [dimming] { dimming->setAlpha(0); }, [dimming](bool) { dimming->removeFromSuperview(); });
    }
}

// Several loaders may want the spinner at once, so it turns while the list of requesters is
// non-empty: after A and B start, a stop from A leaves it running and a stop from B ends it.
// Without a cloud, requests aren't recorded.
void VoruzaAssetBrowserContainerViewController::startAnimatingLoadingSpinnerFor(const void* requester)
{
    if (!cloud_)
        return;
    spinnerRequesters_.push_back(pointerText(requester));
    auto navigation = assetBrowserNavigationController();
    if (spinnerRequesters_.size() == 1 && navigation) {
        // The spinner is created on first need and then tested again, since adding one may still
        // leave the navigation controller without it.
        if (!navigation->spinner())
            navigation->addSpinner();
        if (navigation->spinner() && !navigation->spinner()->isAnimating())
            navigation->spinner()->startAnimating();
    }
}

void VoruzaAssetBrowserContainerViewController::stopAnimatingLoadingSpinnerFor(const void* requester)
{
    // Removes every entry with this key, so a requester that started twice is cleared by a single
    // stop, and a stop without a start changes nothing.
    std::erase(spinnerRequesters_, pointerText(requester));
    auto navigation = assetBrowserNavigationController();
    if (spinnerRequesters_.empty() && navigation && navigation->spinner() && navigation->spinner()->isAnimating())
        navigation->spinner()->stopAnimating();
}

void VoruzaAssetBrowserContainerViewController::showOfflineBannerAnimated(bool animated)
{
    if (auto application = ui::Application::sharedApplicationIfMade())
        if (auto window = application->keyWindow())
            for (const auto& subview : window->subviews())
                if (subview->tag() == kVoruzaAssetBrowserOneUpViewTag)
                    return; // the one-up viewer shows its own
    offlineBanner_->setHidden(false);
    if (!animated)
        return;
    // With the toolbar showing, the banner moves to 44, just below it. With the toolbar hidden
    // there is nothing to slide out from, so the offset stays 0 and the banner appears at the top
    // of the content.
    offlineBannerTop_ = topToolbar_->isHidden() ? 0 : topToolbar_->frame().height();
    auto me = self();
    ui::View::animateWithDuration(kBannerSlide, [me] { me->layoutMain(); });
}

void VoruzaAssetBrowserContainerViewController::hideOfflineBannerAnimated(bool animated)
{
    if (!animated) {
        offlineBanner_->setHidden(true);
        return;
    }
    // The banner slides back first and is hidden in the completion block; hiding it at once would
    // make the movement invisible.
    offlineBannerTop_ = 0;
    auto me = self();
    ui::View::animateWithDuration(
        kBannerSlide, [me] { me->layoutMain(); }, [me](bool) { me->offlineBanner_->setHidden(true); });
}

// Keeps the bar from being used while the account popover is open: accountToolbarButtonHandler
// disables the items and dismissAccountPopover enables them again.
void VoruzaAssetBrowserContainerViewController::enableNavigationItems(bool enable)
{
    auto item = navigationItem();
    for (const auto& bar : item->leftBarButtonItems())
        bar->setEnabled(enable);
    for (const auto& bar : item->rightBarButtonItems())
        bar->setEnabled(enable);
}

// Shows the account menu as a popover on a pad and as a pushed screen otherwise. The menu is made
// through component(), so a missing scene means one log line and a button that does nothing.
void VoruzaAssetBrowserContainerViewController::accountToolbarButtonHandler()
{
    const auto idiom = ns::Device::userInterfaceIdiom();
    if (idiom != ns::Device::Idiom::Pad && idiom != ns::Device::Idiom::Phone && idiom != ns::Device::Idiom::Unspecified)
        return;
    auto menu =
        component("account", [] { return VoruzaUXCommon::instantiateViewControllerWithIdentifier(kAccountMenuScene); });
    if (!menu)
        return;
    auto face = std::dynamic_pointer_cast<VoruzaCommonAccountMenu>(menu);
    if (face)
        face->setCloud(cloud_);
    // The popover needs accountItem_ as its anchor, so a pad without that item falls through to
    // the push. A menu that lacks the account interface is still shown, but without a cloud or
    // delegate.
    if (idiom == ns::Device::Idiom::Pad && accountItem_) {
        if (face)
            face->setDelegate(std::static_pointer_cast<VoruzaCommonAccountViewControllerDelegate>(self()));
        // Menu and popover are kept as members because they have to outlive this call for as long
        // as the popover is on screen.
        accountMenu_ = menu;
        accountPopover_ = ui::PopoverController::create(menu);
        accountPopover_->setBackgroundColor(ui::Color{1, 1, 1, 1});
        accountPopover_->setPopoverContentSize(menu->preferredContentSize());
        accountPopover_->setDelegate(std::static_pointer_cast<ui::PopoverControllerDelegate>(self()));
        enableNavigationItems(false);
        accountPopover_->presentPopoverFromBarButtonItem(*accountItem_, ui::PopoverArrowDirectionUp, true);
    } else if (auto navigation = navigationController()) {
        navigation->pushViewController(menu, true);
    }
}

// Only systems older than 8.0 have the popover dismissed here: "7.1" compares below "8.0" and
// takes that path. The bar items are enabled again on every version, even if no popover exists.
void VoruzaAssetBrowserContainerViewController::dismissAccountPopover()
{
    if (accountPopover_ && ns::Device::compareVersions(ns::Device::systemVersion(), "8.0") < 0)
        accountPopover_->dismissPopoverAnimated(true);
    enableNavigationItems(true);
}

void VoruzaAssetBrowserContainerViewController::dismissAssetBrowser()
{
    auto navigation = assetBrowserNavigationController();
    if (!navigation)
        return;
    // Closing without a choice still reports back, with an empty result. The block is called right
    // after the dismissal is started, without waiting for its animation, and an unset block is
    // skipped.
    navigation->dismissViewControllerAnimated(true);
    if (const auto& success = navigation->successBlock())
        success({});
}
