/*
 * Turns the picks that hosted screens announce by notification into VoruzaSelection objects and
 * gives them to the success block. Between appearing and disappearing the controller observes
 * three notices (a single asset, the multi-selection, PSD layers); their handlers build a list and
 * pass it to deliver, which dismisses first and calls the block afterwards. A poster's return
 * object sits on a per-thread stack for the length of the post, which is how a handler gets from
 * the untyped notification object back to the typed one. The controller also hands the cloud and
 * itself to a container that is its first child, and styles the navigation bars inside it.
 */
#include "ui/assets/VoruzaAssetBrowserNavigationController.h"

#include "model/assets/VoruzaAsset.h"
#include "model/assets/VoruzaAssetFile.h"
#include "model/assets/VoruzaAssetLibrary.h"
#include "model/assets/VoruzaAssetLibraryItem.h"
#include "model/assets/VoruzaAssetPackage.h"
#include "model/assets/VoruzaSelection.h"
#include "model/assets/photo/VoruzaPhotoAsset.h"
#include "model/assets/psd/files/VoruzaAssetPSDFile.h"
#include "model/assets/psd/preview/VoruzaSelectionPSD.h"
#include "model/network/VoruzaCloud.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Text.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/Storyboard.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/kernel/LayoutConstraint.h"
#include "ui/assets/VoruzaAssetBrowserContracts.h"
#include "ui/assets/VoruzaFileBrowserAssetSelectionState.h"
#include "ui/assets/common/VoruzaCommonToolBarViewController.h"
#include "ui/assets/common/VoruzaUXCommon.h"

#include <algorithm>

namespace {

constexpr const char kContainerScene[] = "VoruzaAssetBrowserContainerViewController";
constexpr const char kPSDLayersKey[] = "psdLayers";
const cg::Color kGrey{63 / 255.0, 76 / 255.0, 86 / 255.0, 1};
// Orientation masks in UIKit's numbering, one bit per orientation: portrait is 1 << 1 = 2, and all
// four together are 2 + 4 + 8 + 16 = 30.
constexpr unsigned long kPortraitMask = 2;
constexpr unsigned long kAllOrientationsMask = 30;

// The return objects being posted on this (the main) thread, innermost last: a notice is read back only while
// its poster's post() runs, so an object of any other kind is never taken for one.
std::vector<const VoruzaAssetReturnObject*>& postedObjects()
{
    // Being thread-local, the stack needs no lock, but a notice handled on another thread than its
    // poster's finds nothing here.
    static thread_local std::vector<const VoruzaAssetReturnObject*> posted;
    return posted;
}

std::int64_t pageIndex(const VoruzaAssetReturnObject::Dictionary& dictionary, const char* key)
{
    // A dictionary without the entry picks the first page.
    return dictionary.values ? dictionary.values->objectForKey(key).integerValue() : 0;
}

// Needs a non-null element, which dictionarySelection checks before calling. The selection takes
// one ID list per kind, and just the slot of the element's own kind is filled: a colour with ID
// "c1" gives none, none, {"c1"}, none, none, none. An element of none of the six kinds yields a
// selection that names the library alone.
std::shared_ptr<VoruzaSelection> librarySelection(const VoruzaAssetReturnObject::Dictionary& dictionary)
{
    const auto& element = dictionary.element;
    // An element without an ID still gives a list of one entry, an empty string, not an empty
    // list.
    VoruzaSelectionLibraryAsset::IDs id(std::vector<std::string>{element->itemID().value_or(std::string())});
    auto only = [&](bool itsKind) { return itsKind ? id : std::nullopt; };
    // The six slots share one type, so their order alone tells the kinds apart; the compiler would
    // not notice two of them swapped.
    return std::make_shared<VoruzaSelectionLibraryAsset>(
        dictionary.library, only(bool(std::dynamic_pointer_cast<VoruzaAssetLibraryItemBrush>(element))),
        only(bool(std::dynamic_pointer_cast<VoruzaAssetLibraryItemCharacterStyle>(element))),
        only(bool(std::dynamic_pointer_cast<VoruzaAssetLibraryItemColor>(element))),
        only(bool(std::dynamic_pointer_cast<VoruzaAssetLibraryItemColorTheme>(element))),
        only(bool(std::dynamic_pointer_cast<VoruzaAssetLibraryItemLayoutStyle>(element))),
        only(bool(std::dynamic_pointer_cast<VoruzaAssetLibraryItemImage>(element))));
}

// Chooses by the object's dynamic type; the three file kinds carry a page index, each under its
// own key.
std::shared_ptr<VoruzaSelection> dictionarySelection(const VoruzaAssetReturnObject::Dictionary& dictionary)
{
    if (auto vexel = std::dynamic_pointer_cast<VoruzaAssetVexelFile>(dictionary.object))
        return std::make_shared<VoruzaSelectionVexelAsset>(
            vexel, pageIndex(dictionary, VoruzaSelectionVexelAssetPageIndexKey));
    if (auto strelo = std::dynamic_pointer_cast<VoruzaAssetStreloFile>(dictionary.object))
        return std::make_shared<VoruzaSelectionStreloAsset>(
            strelo, pageIndex(dictionary, VoruzaSelectionStreloAssetPageIndexKey));
    if (auto book = std::dynamic_pointer_cast<VoruzaAssetPellocbook>(dictionary.object))
        return std::make_shared<VoruzaSelectionPellocAsset>(
            book, pageIndex(dictionary, VoruzaSelectionPellocAssetPageIndexKey));
    // The library element counts only when there is no object: an object of another kind together
    // with an element ends in null below.
    if (!dictionary.object && dictionary.element)
        return librarySelection(dictionary);
    // Null is a valid answer: mainViewReturnAsset then delivers an empty list.
    return nullptr;
}

} // namespace

void VoruzaAssetReturnObject::post(const char* name) const
{
    auto& posted = postedObjects();
    // Posts can nest. If an observer of A posts B, the stack is A, B; B is popped when its own
    // post ends, and A can still be found by the observers that follow.
    posted.push_back(this);
    // Popped however the observers end: a throwing one must not leave a dangling entry behind.
    struct Pop {
        std::vector<const VoruzaAssetReturnObject*>& posted;
        ~Pop() { posted.pop_back(); }
    } pop{posted};
    ns::NotificationCenter::defaultCenter().postNotificationName(name, this);
}

// Compares addresses without dereferencing the notification's object, so a null or foreign object
// simply gives null. The result is borrowed: handlers must copy what they want to keep beyond the
// post.
const VoruzaAssetReturnObject* VoruzaAssetReturnObject::of(const ns::Notification& notification)
{
    const auto& posted = postedObjects();
    const auto found = std::find(posted.begin(), posted.end(), notification.object);
    return found == posted.end() ? nullptr : *found;
}

// A null root gives a controller without children, and a root that is not a container is shown but
// not told of this controller. The cloud is not passed here; it follows through setCloud or
// viewDidLoad.
std::shared_ptr<VoruzaAssetBrowserNavigationController>
VoruzaAssetBrowserNavigationController::create(std::shared_ptr<ui::ViewController> root)
{
    auto navigation = make<VoruzaAssetBrowserNavigationController>();
    if (root)
        navigation->setViewControllers({root}, false);
    // The container's view loads with this controller's, before viewDidLoad here: it knows its navigation
    // controller (and through it the filters) from the start.
    if (auto container = std::dynamic_pointer_cast<VoruzaAssetBrowserContainerViewControllerDelegate>(root)) {
        navigation->root_ = container;
        container->setAssetBrowserNavigationController(navigation);
    }
    return navigation;
}

std::shared_ptr<VoruzaAssetBrowserNavigationController>
VoruzaAssetBrowserNavigationController::createFromStoryboard(ui::Storyboard& storyboard)
{
    return create(storyboard.instantiateViewControllerWithIdentifier(kContainerScene));
}

VoruzaAssetBrowserNavigationController::~VoruzaAssetBrowserNavigationController() = default;

// Works before and after the view loads: with no child yet the cloud is just stored, and
// viewDidLoad hands it to the container later.
void VoruzaAssetBrowserNavigationController::setCloud(std::shared_ptr<VoruzaCloud> cloud)
{
    cloud_ = std::move(cloud);
    const auto& children = viewControllers();
    if (auto container =
            children.empty()
                ? nullptr
                : std::dynamic_pointer_cast<VoruzaAssetBrowserContainerViewControllerDelegate>(children.front()))
        container->setCloud(cloud_);
}

void VoruzaAssetBrowserNavigationController::viewDidLoad()
{
    ui::NavigationController::viewDidLoad();
    // The children are read again because they may have been set or replaced since create ran.
    const auto& children = viewControllers();
    if (auto container =
            children.empty()
                ? nullptr
                : std::dynamic_pointer_cast<VoruzaAssetBrowserContainerViewControllerDelegate>(children.front())) {
        root_ = container;
        container->setAssetBrowserNavigationController(
            std::static_pointer_cast<VoruzaAssetBrowserNavigationController>(shared_from_this()));
        container->setCloud(cloud_);
    }
    // Loaded ahead of the lookup by name below; if the name is still not found, the system font
    // stands in at the same 18 points.
    VoruzaCommonToolBarViewController::loadVoruzaFonts();
    cg::TextAttributes title;
    title.font = cg::Font::fontWithName("VoruzaClean-Light", 18).value_or(cg::Font::systemFont(18));
    title.foregroundColor = kGrey;
    auto image = [](const char* name) { return VoruzaUXCommon::imageNamed(name).value_or(cg::Image()); };
    // Appearance settings scoped to this class: bars outside such a controller keep their own
    // look.
    const auto bars = ui::NavigationBar::appearanceWhenContainedIn<VoruzaAssetBrowserNavigationController>();
    bars.setTitleTextAttributes(title);
    bars.setShadowImage(image("navbar-shadow"));
    bars.setBackgroundImage(image("navbar-background"), ui::BarMetrics::Default);
    bars.setTintColor(kGrey);
    // UIKit wants the back indicator and its transition mask set together, so the arrow serves as
    // its own mask.
    bars.setBackIndicatorImage(image("navbar-back-arrow"));
    bars.setBackIndicatorTransitionMaskImage(image("navbar-back-arrow"));
    ui::BarButtonItem::appearanceWhenContainedIn<VoruzaAssetBrowserNavigationController>().setTitleTextAttributes(
        title, ui::ControlStateNormal);
    addSpinner();
}

// May be called repeatedly: the spinner and its constraints are made once, while the layout pass
// runs each time.
void VoruzaAssetBrowserNavigationController::addSpinner()
{
    auto root = view();
    if (!spinner_) {
        spinner_ = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::Gray);
        spinner_->setHidesWhenStopped(true);
        // Otherwise the constraints derived from the autoresizing mask would conflict with the two
        // below.
        spinner_->setTranslatesAutoresizingMaskIntoConstraints(false);
        root->addSubview(spinner_);
        // Activated after addSubview, since both views must share a hierarchy by then. The spinner
        // sits 35 points below the middle: in a view 600 high its centre is at 300 + 35 = 335.
        ui::LayoutConstraint::activateConstraints(
            {ui::LayoutConstraint::create(spinner_, ui::LayoutAttribute::CenterX, ui::LayoutRelation::Equal, root,
                                          ui::LayoutAttribute::CenterX, 1, 0),
             ui::LayoutConstraint::create(spinner_, ui::LayoutAttribute::CenterY, ui::LayoutRelation::Equal, root,
                                          ui::LayoutAttribute::CenterY, 1, 35)});
    }
    root->setNeedsLayout();
    root->layoutIfNeeded();
}

void VoruzaAssetBrowserNavigationController::viewDidLayoutSubviews()
{
    ui::NavigationController::viewDidLayoutSubviews();
    // Views added since the last layout could cover the spinner, so it is raised again after each
    // one. It is absent until viewDidLoad has run.
    if (spinner_ && spinner_->superview())
        spinner_->superview()->bringSubviewToFront(spinner_.get());
}

void VoruzaAssetBrowserNavigationController::viewWillAppear(bool animated)
{
    ui::NavigationController::viewWillAppear(animated);
    // Dropping earlier connections first keeps a second appearance without a disappearance from
    // delivering one pick twice.
    returnNotices_.clear();
    // The controller holds these connections, so the handlers capture it weakly; a strong capture
    // could keep it alive through its own observers. The lock holds it for the length of a
    // handler.
    std::weak_ptr<VoruzaAssetBrowserNavigationController> weak =
        std::static_pointer_cast<VoruzaAssetBrowserNavigationController>(shared_from_this());
    auto observe = [&](const char* name,
                       void (VoruzaAssetBrowserNavigationController::*handler)(const ns::Notification&)) {
        returnNotices_.push_back(ns::NotificationCenter::defaultCenter().addObserver(
            name, nullptr, [weak, handler](const ns::Notification& notification) {
                if (auto self = weak.lock())
                    ((*self).*handler)(notification);
            }));
    };
    observe(VoruzaAssetReturnAssetNotification, &VoruzaAssetBrowserNavigationController::mainViewReturnAsset);
    observe(VoruzaAssetReturnMultipleAssetsNotification,
            &VoruzaAssetBrowserNavigationController::returnMultipleAssetsNotificationHandler);
    observe(VoruzaAssetReturnPSDLayersNotification,
            &VoruzaAssetBrowserNavigationController::returnPSDLayersNotificationHandler);
}

void VoruzaAssetBrowserNavigationController::viewDidDisappear(bool animated)
{
    ui::NavigationController::viewDidDisappear(animated);
    returnNotices_.clear();
}

unsigned long VoruzaAssetBrowserNavigationController::supportedInterfaceOrientations() const
{
    switch (ns::Device::userInterfaceIdiom()) {
    case ns::Device::Idiom::Phone:
    // An idiom the device cannot tell is treated as a phone, as in the choice of storyboard.
    case ns::Device::Idiom::Unspecified:
        return kPortraitMask;
    default:
        return kAllOrientationsMask;
    }
}

// The order of the tests decides when several fields are set. A PSD or other file asset wins over
// the photo and the dictionary, but an asset of any other kind comes after both: with a photo also
// set, the photo is returned. Null can come only from the dictionary.
std::shared_ptr<VoruzaSelection>
VoruzaAssetBrowserNavigationController::selectionForReturnObject(const VoruzaAssetReturnObject& object)
{
    // Tested before the general file kind, so an asset that matches both keeps its PSD selection.
    if (auto psd = std::dynamic_pointer_cast<VoruzaAssetPSDFile>(object.asset))
        return std::make_shared<VoruzaSelectionAssetPSDFile>(psd, nullptr, nullptr, std::nullopt);
    if (auto file = std::dynamic_pointer_cast<VoruzaAssetFile>(object.asset))
        return std::make_shared<VoruzaSelectionAssetFile>(file);
    if (object.photo)
        return std::make_shared<VoruzaSelectionPhotoAsset>(object.photo);
    if (object.dictionary)
        return dictionarySelection(*object.dictionary);
    if (object.asset)
        return std::make_shared<VoruzaSelection>(std::static_pointer_cast<void>(object.asset));
    return std::make_shared<VoruzaSelection>(object.item);
}

void VoruzaAssetBrowserNavigationController::mainViewReturnAsset(const ns::Notification& notification)
{
    const VoruzaAssetReturnObject* object = VoruzaAssetReturnObject::of(notification);
    // A notice posted without a return object carries nothing that could be picked.
    if (!object)
        return;
    Selections picked;
    // A dictionary of no known kind still closes the browser and ends the caller's pick, with nothing in it.
    if (auto selection = selectionForReturnObject(*object))
        picked.push_back(std::move(selection));
    deliver(picked);
}

// The notice is just a trigger; the picks come from the shared selection state. They are copied
// into the list before deliver, because the dismissal resets that state.
void VoruzaAssetBrowserNavigationController::returnMultipleAssetsNotificationHandler(const ns::Notification&)
{
    Selections picked;
    for (const auto& asset : VoruzaFileBrowserAssetSelectionState::selectedAssets())
        picked.push_back(std::make_shared<VoruzaSelectionAssetFile>(std::dynamic_pointer_cast<VoruzaAssetFile>(asset)));
    // With nothing selected the browser stays open and the success block is not called, unlike the
    // other two handlers' empty results.
    if (picked.empty())
        return;
    VoruzaFileBrowserAssetSelectionState::setIsMultiSelectModeActive(false);
    deliver(picked);
}

void VoruzaAssetBrowserNavigationController::returnPSDLayersNotificationHandler(const ns::Notification& notification)
{
    const VoruzaAssetReturnObject* object = VoruzaAssetReturnObject::of(notification);
    Selections layers;
    // Copied, as the return object is reachable only during the post. Without layers an empty list
    // is still delivered, which dismisses and calls the block.
    if (object && object->psdLayers)
        layers = *object->psdLayers;
    deliver(layers);
}

void VoruzaAssetBrowserNavigationController::deliver(const Selections& selections)
{
    // The dismissal may let the presenter, and with it this controller, go before the block runs.
    auto self = shared_from_this();
    // A local copy, so the block can still be called if the member changes or goes during the
    // dismissal.
    auto success = successBlock_;
    dismissViewControllerAnimated(true);
    if (success)
        success(selections);
}

void VoruzaAssetBrowserNavigationController::dismissViewControllerAnimated(bool animated,
                                                                           std::function<void()> completion)
{
    // With a controller presented on top, the call closes that one and leaves the selection and
    // the dismiss block untouched.
    if (presentedViewController()) {
        ui::NavigationController::dismissViewControllerAnimated(animated, std::move(completion));
        return;
    }
    // The selection state is shared and outlives this controller; without the reset the next
    // opening would start with the old picks.
    VoruzaFileBrowserAssetSelectionState::resetSelectedAssets();
    // Copied before the call, since the block may release this controller while it runs. The
    // completion follows as soon as the block returns, whether or not an animation it began has
    // ended.
    if (auto dismiss = dismissBlock_) {
        dismiss();
        if (completion)
            completion();
        return;
    }
    // Fetched before the controller's own dismissal, which may cut the link to its host. That
    // dismissal is not animated; the requested animation goes to the host's.
    auto hosting = hostingViewController();
    ui::NavigationController::dismissViewControllerAnimated(false, completion);
    if (hosting)
        hosting->dismissViewControllerAnimated(animated, completion);
}
