/*
 * Shows the cloud file browser over a parent screen and keeps it in step with the account. Each
 * opening makes one VoruzaUXAssetBrowserImpl, which signs the user in, settles on a cloud and
 * presents its navigation controller. Three notices steer it afterwards: an account switch signs
 * out, a sign-out replaces the controller and signs in again, and a change of clouds picks the
 * cloud anew. The menu data source at the end is a separate model of sections and items whose
 * actions run on selection.
 */
#include "ui/assets/VoruzaAssetBrowser.h"

#include "model/auth/base/VoruzaAuthKeychain.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "model/network/base/VoruzaKitResources.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/storage/VoruzaCommonRepair.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/ui/containers/Storyboard.h"
#include "ui/assets/VoruzaAssetBrowserNavigationController.h"
#include "ui/assets/VoruzaFileBrowserAssetSelectionState.h"
#include "ui/assets/VoruzaUXAssetBrowser.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/VoruzaUXNotifications.h"
#include "ui/assets/VoruzaUXStoryboards.h"

#include <stdexcept>

namespace {

constexpr const char kNoCloudDetails[] = "Voruza cloud not specified.";
constexpr VoruzaCloudServiceType kStorageService = 4;

// Built on the first call and shared by the accessors below, with the navigation scene registered
// before anyone can ask for it. A scene added later through registerScene lands in this same
// object and so counts for the whole process.
VoruzaUXStoryboards& assetBrowserStoryboards()
{
    static VoruzaUXStoryboards* shared = [] {
        auto* made = new VoruzaUXStoryboards(VoruzaUXAssetBrowserImpl::kPadStoryboard,
                                             VoruzaUXAssetBrowserImpl::kPhoneStoryboard,
                                             [] { return VoruzaUXAssetBrowserImpl::frameworkBundle(); });
        made->registerScene(VoruzaUXAssetBrowserImpl::kNavigationControllerScene, [](ui::Storyboard& storyboard) {
            return VoruzaAssetBrowserNavigationController::createFromStoryboard(storyboard);
        });
        return made;
    }(); // kept for the process, as the storyboard registry is
    return *shared;
}

// The entry's openings, each made into a presenter of its own.
class BrowserPresenter : public VoruzaUXAssetBrowserPresenter {
public:
    void presentFileBrowser(const std::shared_ptr<ui::ViewController>& parent,
                            const std::shared_ptr<VoruzaUXAssetBrowserConfiguration>& configuration,
                            SuccessBlock onSuccess, ErrorBlock onError) override
    {
        auto presenter = VoruzaUXAssetBrowserImpl::initWithConfiguration(configuration, parent);
        // This function's own reference ends on return and the login callbacks hold only weak
        // ones, so the presenter is handed to the shared browser before the sign-in starts.
        VoruzaUXAssetBrowser::sharedBrowser()->setAssetBrowser(presenter);
        presenter->getItemsFromCloud(std::move(onSuccess), std::move(onError));
    }
};

} // namespace

void VoruzaUXAssetBrowserImpl::install()
{
    VoruzaUXAssetBrowser::sharedBrowser()->setPresenter(std::make_shared<BrowserPresenter>());
}

// The setup is done in a factory because weak_from_this, used when observing notices, works only
// once a shared_ptr owns the object. Without a configuration no filters are set and the default
// cloud is used. The cloud may still be null here; getItemsFromCloud then looks again after the
// sign-in.
std::shared_ptr<VoruzaUXAssetBrowserImpl>
VoruzaUXAssetBrowserImpl::initWithConfiguration(const std::shared_ptr<VoruzaUXAssetBrowserConfiguration>& configuration,
                                                const std::shared_ptr<ui::ViewController>& withParentController)
{
    auto self = std::make_shared<VoruzaUXAssetBrowserImpl>(Token{});
    self->parent_ = withParentController;
    self->cloud_ = configuration ? configuration->cloud() : nullptr;
    if (!self->cloud_)
        self->cloud_ = VoruzaCloudManager::sharedManager()->defaultCloud();
    VoruzaUXAuthManager::sharedManager()->setParentViewController(withParentController);
    self->navigation_ = self->makeNavigationController();
    if (configuration) {
        self->navigation_->setMimeTypeFilter(configuration->mimeTypeFilter());
        self->navigation_->setDataSourceFilter(configuration->dataSourceFilter());
        self->navigation_->setDesignLibraryItemFilter(configuration->designLibraryItemFilter());
    }
    self->navigation_->setCloud(self->cloud_);
    self->registerNotifications();
    VoruzaCommonRepair::repairLockedDCXFilesForPSDWorkflows();
    return self;
}

VoruzaUXAssetBrowserImpl::~VoruzaUXAssetBrowserImpl() = default;

std::shared_ptr<VoruzaAssetBrowserNavigationController> VoruzaUXAssetBrowserImpl::makeNavigationController()
{
    // The scene registered for this identifier must make this class: the cast gives null for
    // another one, and the result is used at once.
    auto navigation = std::dynamic_pointer_cast<VoruzaAssetBrowserNavigationController>(
        instantiateViewControllerWithIdentifier(kNavigationControllerScene));
    navigation->setHostingViewController(parent_);
    return navigation;
}

// Observes three notices for as long as the returned connections are kept. A handler runs only if
// owner can still be locked, and the lock is held until it returns, so it may capture a raw this
// to the owner.
std::vector<ns::Connection> VoruzaUXObserveBrowserNotices(const std::weak_ptr<void>& owner,
                                                          VoruzaUXBrowserNoticeHandler accountSwitching,
                                                          VoruzaUXBrowserNoticeHandler loggedOut,
                                                          VoruzaUXBrowserNoticeHandler cloudsUpdated)
{
    std::vector<ns::Connection> notices;
    auto observe = [&](const char* name, VoruzaUXBrowserNoticeHandler handler) {
        notices.push_back(ns::NotificationCenter::defaultCenter().addObserver(
            name, nullptr, [owner, handler = std::move(handler)](const ns::Notification& notification) {
                if (auto alive = owner.lock())
                    handler(notification);
            }));
    };
    observe(kVoruzaStorageWillSwitchAccountNotification, std::move(accountSwitching));
    observe(VoruzaAuthManagerLoggedOutNotification, std::move(loggedOut));
    observe(VoruzaCloudManagerCloudsUpdatedNotification, std::move(cloudsUpdated));
    return notices;
}

void VoruzaUXAssetBrowserImpl::registerNotifications()
{
    notices_.clear();
    notices_ = VoruzaUXObserveBrowserNotices(
        weak_from_this(), [this](const ns::Notification& n) { logoutFileBrowser(n); },
        [this](const ns::Notification& n) { logout(n); }, [this](const ns::Notification& n) { cloudsUpdated(n); });
}

void VoruzaUXAssetBrowserImpl::unregisterNotifications()
{
    notices_.clear();
}

// Observing stops before the caller hears of the error, so a sign-out that follows cannot bring
// the browser back. The block is called from a copy, which stays whole if the caller's code sets a
// new one meanwhile.
void VoruzaUXAssetBrowserImpl::fail(const ns::ErrorPtr& error)
{
    unregisterNotifications();
    if (auto onError = errorBlock_)
        onError(error);
}

void VoruzaUXAssetBrowserImpl::installDismissBlock()
{
    // The navigation controller stores this block and the browser holds the controller, so a
    // strong capture would keep both alive for good.
    std::weak_ptr<VoruzaUXAssetBrowserImpl> weak = weak_from_this();
    navigation_->setDismissBlock([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        // A closed browser must not react to a later sign-out, which would present it again.
        self->unregisterNotifications();
        if (auto parent = self->parentController())
            parent->dismissViewControllerAnimated(true);
    });
}

void VoruzaUXAssetBrowserImpl::presentNavigationController(bool animated)
{
    if (auto parent = parentController())
        parent->presentViewController(navigation_, animated);
}

void VoruzaUXAssetBrowserImpl::getItemsFromCloud(SuccessBlock onSuccess, ErrorBlock onError)
{
    // The blocks are kept here as well as in the controller, because logout builds a new
    // controller and has to give them to it.
    successBlock_ = std::move(onSuccess);
    errorBlock_ = std::move(onError);
    navigation_->setSuccessBlock(successBlock_);
    navigation_->setErrorBlock(errorBlock_);
    const auto account = VoruzaAuthKeychain::sharedKeychain()->voruzaID();
    // Read before the login, which may change it. It decides the animation later: the browser is
    // presented animated for a user who was already signed in, and without animation for one who
    // has just done so.
    const bool signedInBefore = account && !account->empty();
    std::weak_ptr<VoruzaUXAssetBrowserImpl> weak = weak_from_this();
    VoruzaUXAuthManager::sharedManager()->login(
        parentController(), true, false,
        [weak, signedInBefore](const std::shared_ptr<VoruzaAuthUserProfile>&) {
            auto self = weak.lock();
            if (!self)
                return;
            self->installDismissBlock();
            // A user who signed in just now has the clouds the sign-in brought.
            if (!self->cloud_) {
                self->cloud_ = VoruzaUXCloudAfterCloudsUpdated(nullptr);
                self->navigation_->setCloud(self->cloud_);
            }
            if (self->cloud_) {
                self->presentNavigationController(signedInBefore);
                return;
            }
            // Nothing is shown, so nothing may be closed later: a sign-out must not close the parent's
            // screen nor bring up a browser after the next sign-in.
            auto info = ns::Dictionary::create({{VoruzaErrorDetailsStringKey, ns::Value(kNoCloudDetails)}});
            self->fail(ns::Error::create(VoruzaNetworkErrorDomain, 9, info));
        },
        [weak](const ns::ErrorPtr& error) {
            if (auto self = weak.lock())
                self->fail(error);
        });
}

void VoruzaUXAssetBrowserImpl::logoutFileBrowser(const ns::Notification&)
{
    VoruzaUXAuthManager::sharedManager()->logout(nullptr, nullptr);
}

// Starts over after a sign-out: the old controller is closed, its filters and the stored blocks
// move to a new one, and that is presented only when the new sign-in succeeds.
void VoruzaUXAssetBrowserImpl::logout(const ns::Notification&)
{
    auto old = navigation_;
    // Already given up after a failed sign-in: the notices are no longer observed.
    if (!old)
        return;
    // Taken off before the dismissal: if closing ran it, the block would stop observing the
    // notices and dismiss on the parent a second time.
    old->setDismissBlock(nullptr);
    if (auto parent = parentController())
        parent->dismissViewControllerAnimated(false);
    navigation_ = makeNavigationController();
    navigation_->setMimeTypeFilter(old->mimeTypeFilter());
    navigation_->setDataSourceFilter(old->dataSourceFilter());
    navigation_->setDesignLibraryItemFilter(old->designLibraryItemFilter());
    navigation_->setSuccessBlock(successBlock_);
    navigation_->setErrorBlock(errorBlock_);
    std::weak_ptr<VoruzaUXAssetBrowserImpl> weak = weak_from_this();
    VoruzaUXAuthManager::sharedManager()->login(
        parentController(), false, false,
        [weak](const std::shared_ptr<VoruzaAuthUserProfile>&) {
            auto self = weak.lock();
            if (!self || !self->navigation_)
                return;
            if (self->cloud_)
                self->cloud_->setUpService(kStorageService);
            self->installDismissBlock();
            auto defaults = ns::UserDefaults::standardUserDefaults();
            VoruzaFileBrowserAssetSelectionState::setIsMultiSelectModeActive(
                defaults->boolForKey(kMultiSelectSupportKey));
            VoruzaCommonLearnedSettings::setCanExtractAssetLayers(defaults->boolForKey(kPSDLayerExtractionEnabledKey));
            self->presentNavigationController(false);
            ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaUXBeginRefreshNotification);
        },
        [weak](const ns::ErrorPtr& error) {
            auto self = weak.lock();
            if (!self)
                return;
            // Null marks the browser as given up; logout, cloudsUpdated and a late success test
            // for it. It is set before the error block runs.
            self->navigation_ = nullptr;
            self->fail(error);
        });
}

// Picks the listed cloud equal to current, then the default cloud, then the first in the list, and
// null if the list is empty. The listed object is returned, not current itself, so the caller
// moves to the updated instance.
std::shared_ptr<VoruzaCloud> VoruzaUXCloudAfterCloudsUpdated(const std::shared_ptr<VoruzaCloud>& current)
{
    auto manager = VoruzaCloudManager::sharedManager();
    const auto clouds = manager->clouds();
    if (current)
        for (const auto& cloud : clouds)
            if (cloud && cloud->isEqual(*current))
                return cloud;
    if (auto fallback = manager->defaultCloud())
        return fallback;
    return clouds.empty() ? nullptr : clouds.front();
}

void VoruzaUXAssetBrowserImpl::cloudsUpdated(const ns::Notification&)
{
    cloud_ = VoruzaUXCloudAfterCloudsUpdated(cloud_);
    if (navigation_)
        navigation_->setCloud(cloud_);
}

std::shared_ptr<ns::Bundle> VoruzaUXAssetBrowserImpl::frameworkBundle()
{
    return VoruzaKitResources::assetBrowserBundle();
}

std::string VoruzaUXAssetBrowserImpl::storyboardName()
{
    return assetBrowserStoryboards().storyboardName();
}

std::shared_ptr<ui::ViewController>
VoruzaUXAssetBrowserImpl::instantiateViewControllerWithIdentifier(const std::string& identifier)
{
    return assetBrowserStoryboards().instantiateViewControllerWithIdentifier(identifier);
}

void VoruzaUXAssetBrowserImpl::registerScene(const std::string& identifier,
                                             std::function<std::shared_ptr<ui::ViewController>()> factory)
{
    assetBrowserStoryboards().registerScene(identifier, [factory](ui::Storyboard&) { return factory(); });
}

std::optional<cg::Image> VoruzaUXAssetBrowserImpl::imageNamed(const std::string& name)
{
    return VoruzaUXCommon::retinaImageNamed(frameworkBundle(), name);
}

long VoruzaAssetBrowserMenuDataSource::addSectionWithTitle(const std::optional<std::string>& title)
{
    sections_.push_back({title, {}});
    return sectionCount() - 1;
}

ns::IndexPath VoruzaAssetBrowserMenuDataSource::addItemInSection(long section, Item item)
{
    // A section that does not exist is answered with row -1 and the item is dropped, where the
    // other changes throw. Otherwise the path names the new last row: the third item of section 0
    // gets row 2.
    if (section < 0 || section >= sectionCount())
        return ns::IndexPath::indexPathForRow(-1, section);
    auto& items = sections_[std::size_t(section)].items;
    items.push_back(std::move(item));
    return ns::IndexPath::indexPathForRow(long(items.size()) - 1, section);
}

void VoruzaAssetBrowserMenuDataSource::updateItemAtIndexPath(const ns::IndexPath& path, Item item)
{
    // at() does the checking: a negative index becomes a huge unsigned one and throws
    // std::out_of_range like one past the end.
    auto& items = sections_.at(std::size_t(path.section)).items;
    items.at(std::size_t(path.row())) = std::move(item);
}

void VoruzaAssetBrowserMenuDataSource::insertItemAtIndexPath(const ns::IndexPath& path, Item item)
{
    auto& items = sections_.at(std::size_t(path.section)).items;
    // A row equal to the count is allowed and appends: with 3 items, rows 0 to 3 are accepted.
    if (path.row() < 0 || std::size_t(path.row()) > items.size())
        throw std::out_of_range("menu row out of range");
    items.insert(items.begin() + path.row(), std::move(item));
}

void VoruzaAssetBrowserMenuDataSource::removeItemAtIndexPath(const ns::IndexPath& path,
                                                             VoruzaMenuEmptySection emptySection)
{
    auto& items = sections_.at(std::size_t(path.section)).items;
    if (path.row() < 0 || std::size_t(path.row()) >= items.size())
        throw std::out_of_range("menu row out of range");
    items.erase(items.begin() + path.row());
    // Removing the emptied section moves the later ones down by one, so paths into them go out of
    // date: if section 1 goes, section 2 becomes 1. The reference items must not be used after
    // this call.
    if (items.empty() && emptySection == VoruzaMenuEmptySection::Remove)
        removeSectionAtIndex(path.section);
}

void VoruzaAssetBrowserMenuDataSource::removeSectionAtIndex(long section)
{
    if (section < 0 || section >= sectionCount())
        throw std::out_of_range("menu section out of range");
    sections_.erase(sections_.begin() + section);
}

long VoruzaAssetBrowserMenuDataSource::numberOfItemsInSection(long section) const
{
    return section >= 0 && section < sectionCount() ? long(sections_[std::size_t(section)].items.size()) : 0;
}

std::optional<std::string> VoruzaAssetBrowserMenuDataSource::titleForSection(long section) const
{
    return section >= 0 && section < sectionCount() ? sections_[std::size_t(section)].title : std::nullopt;
}

// Null for a path outside the model, including the row -1 that addItemInSection may return. The
// pointer goes into the section's vector and is good only until the model changes.
const VoruzaAssetBrowserMenuDataSource::Item*
VoruzaAssetBrowserMenuDataSource::dictionaryForItemAtIndexPath(const ns::IndexPath& path) const
{
    if (path.section < 0 || path.section >= sectionCount() || path.row() < 0 ||
        path.row() >= numberOfItemsInSection(path.section))
        return nullptr;
    return &sections_[std::size_t(path.section)].items[std::size_t(path.row())];
}

// True means an action ran; a bad path or an item without an action gives false. item must not be
// touched after action(), since a change to the model can leave it dangling.
bool VoruzaAssetBrowserMenuDataSource::selectItemAtIndexPath(const ns::IndexPath& path)
{
    const Item* item = dictionaryForItemAtIndexPath(path);
    if (!item || !item->actionBlock)
        return false;
    // The action may change the model; it runs from a copy.
    auto action = item->actionBlock;
    action();
    return true;
}
