/*
 * Shows the signed-in account in a small table: a row with name, e-mail and avatar, an optional
 * storage usage row, and rows that open the plans page or switch accounts. viewDidLoad sets up the
 * network services and cell classes first, then builds the rows, and building them starts the
 * avatar and quota work. The avatar takes two rounds, first the profile document and then the
 * picture its address names, and both rounds use the storage cache and entity tags so that
 * unchanged data need not be sent again. Results come back later through weak references, replace
 * an item in the data source and reload just that row. The row paths kept while building are what
 * tie a late answer to its row.
 */
#include "ui/auth/VoruzaCommonAccountViewController.h"

#include "model/auth/base/VoruzaAuthIdentityManagementService.h"
#include "model/auth/base/VoruzaAuthKeychain.h"
#include "model/auth/base/VoruzaAuthUserProfile.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/dates/TimeZone.h"
#include "platform/graphics/Text.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/VoruzaUXNotifications.h"
#include "ui/auth/VoruzaCommonAccountAnswers.h"

#include <cmath>

namespace {

constexpr const char kButtonCell[] = "ButtonCell";
constexpr const char kAccountViewControllerPublicSiteSetting[] = "IMSPublicSiteURL";
constexpr const char kAccountViewControllerDefaultPublicSite[] = "https://www.voruza.com";
constexpr const char kPlansPath[] = "/account/plans";
// Entries go to both memory and disk, so a later launch can show the cached profile before the
// network answers.
constexpr VoruzaCommonCacheOptions kCacheOptions = VoruzaCommonCacheOptionMemory | VoruzaCommonCacheOptionDisk;
constexpr long kNormalPriority = 0;
constexpr double kWidth = 246;
// Colour of the percentage in the usage row.
const cg::Color kUsedColour{63 / 255.0, 76 / 255.0, 86 / 255.0, 1};
// Shared by the bracketed figures in the usage row and the e-mail line of the account row.
const cg::Color kFractionColour{161 / 255.0, 179 / 255.0, 177 / 255.0, 1};

// Falls back to the system font at the same 15 points when the named font cannot be had, so the
// fixed row heights still suit the text.
cg::Font rowFont()
{
    return cg::Font::fontWithName("VoruzaClean-Light", 15).value_or(cg::Font::systemFont(15));
}

// The cache helpers below file entries under this account hash, so one account's profile and
// avatar are not looked up for another. None means there is no account to file under: lookups then
// miss, and stores and removals do nothing.
std::optional<std::string> cacheGUID()
{
    return VoruzaAuthKeychain::sharedKeychain()->hashedVoruzaID();
}

// The response's "etag" header, when it has one.
std::optional<std::string> etagOf(const VoruzaCommonAccountViewController::ResponsePtr& response)
{
    if (!response || !response->headers())
        return std::nullopt;
    // A header value that is not a string counts as no tag, so the next request is sent without a
    // condition.
    if (const std::string* etag = response->headers()->objectForKey("etag").string())
        return *etag;
    return std::nullopt;
}

// Looks a dictionary up in the storage cache; without a signed-in account or a configured cache it is a miss.
void lookUpDictionary(const std::string& key, std::function<void(const ns::DictionaryPtr&)> onHit,
                      std::function<void()> onMiss)
{
    auto guid = cacheGUID();
    if (!guid) {
        // The miss is queued, not called here, so the caller has returned before its handler runs,
        // and that handler runs on the main thread just as a hit does.
        ns::OperationQueue::mainQueue()->addOperationWithBlock(onMiss);
        return;
    }
    ns::ErrorPtr error;
    const bool asked = VoruzaCommonCache::sharedCache()->getDictionaryFromGUID(
        *guid, key, kCacheOptions, VoruzaStorageSessionCacheID,
        [onHit](const ns::DictionaryPtr& dictionary, VoruzaCommonCacheHitLocation) { onHit(dictionary); },
        ns::OperationQueue::mainQueue(), onMiss, ns::OperationQueue::mainQueue(), &error);
    // A refused request is taken to call neither handler, so the miss has to be queued here.
    // Without it the caller would wait for ever and the profile would never be asked for.
    if (!asked) {
        // No storage cache yet (no storage session was set up): nothing is known, as on a miss.
        ns::logDebug("account: the storage cache has no " + key);
        ns::OperationQueue::mainQueue()->addOperationWithBlock(onMiss);
    }
}

// Works as lookUpDictionary does, for raw bytes: exactly one outcome is expected, on the main
// queue, and a missing account or a refused request counts as a miss.
void lookUpData(const std::string& key, std::function<void(const ns::Data&)> onHit, std::function<void()> onMiss)
{
    auto guid = cacheGUID();
    if (!guid) {
        ns::OperationQueue::mainQueue()->addOperationWithBlock(onMiss);
        return;
    }
    ns::ErrorPtr error;
    const bool asked = VoruzaCommonCache::sharedCache()->getDataFromGUID(
        *guid, key, kCacheOptions, VoruzaStorageSessionCacheID,
        [onHit](const ns::Data& data, VoruzaCommonCacheHitLocation) { onHit(data); }, ns::OperationQueue::mainQueue(),
        onMiss, ns::OperationQueue::mainQueue(), &error);
    if (!asked) {
        ns::logDebug("account: the storage cache has no " + key);
        ns::OperationQueue::mainQueue()->addOperationWithBlock(onMiss);
    }
}

// Storing is best effort. A failure is only logged, and the cost is a full download next time.
void storeDictionary(const std::string& key, const ns::DictionaryPtr& dictionary)
{
    auto guid = cacheGUID();
    ns::ErrorPtr error;
    if (guid && !VoruzaCommonCache::sharedCache()->addDictionary(dictionary, *guid, key, kCacheOptions,
                                                                 VoruzaStorageSessionCacheID, &error))
        ns::logDebug("account: " + key + " was not cached");
}

void storeData(const std::string& key, const ns::Data& data)
{
    auto guid = cacheGUID();
    ns::ErrorPtr error;
    if (guid && !VoruzaCommonCache::sharedCache()->addData(data, *guid, key, kCacheOptions, VoruzaStorageSessionCacheID,
                                                           &error))
        ns::logDebug("account: " + key + " was not cached");
}

// Used to drop avatar entries that can no longer be relied on. A failure is logged and otherwise
// ignored, since an entry that was not there needs no removal.
void removeItem(const std::string& key)
{
    auto guid = cacheGUID();
    ns::ErrorPtr error;
    if (guid && !VoruzaCommonCache::sharedCache()->removeItemWithGUID(*guid, key, VoruzaStorageSessionCacheID, &error))
        ns::logDebug("account: " + key + " was not in the cache");
}

} // namespace

// The account row.

std::shared_ptr<VoruzaCommonAccountInfoTableViewCell> VoruzaCommonAccountInfoTableViewCell::create()
{
    auto cell = std::shared_ptr<VoruzaCommonAccountInfoTableViewCell>(new VoruzaCommonAccountInfoTableViewCell());
    cell->setUpCell(ui::TableViewCellStyle::Default, kReuseIdentifier);
    cell->topLabel_ = ui::Label::create();
    cell->bottomLabel_ = ui::Label::create();
    cell->bottomLabel_->setTextColor(kFractionColour);
    cell->avatarImageView_ = ui::ImageView::create();
    cell->avatarImageView_->setClipsToBounds(true);
    // Half of the 44-point side that layoutSubviews gives the view, which makes the picture a
    // circle. Clipping must be on for the image to be cut to it, and the two numbers have to
    // change together.
    cell->avatarImageView_->layer()->setCornerRadius(22);
    for (const std::shared_ptr<ui::View>& v :
         {std::shared_ptr<ui::View>(cell->avatarImageView_), std::shared_ptr<ui::View>(cell->topLabel_),
          std::shared_ptr<ui::View>(cell->bottomLabel_)})
        cell->contentView()->addSubview(v);
    return cell;
}

void VoruzaCommonAccountInfoTableViewCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    const ui::Rect b = contentView()->bounds();
    // Centres the avatar vertically and rounds down to whole points: in a 64-point row it starts
    // at (64 - 44) / 2 = 10.
    avatarImageView_->setFrame({12, std::floor((b.height() - 44) / 2), 44, 44});
    // The text starts after the 12-point margin, the 44-point avatar and a 12-point gap: 12 + 44 +
    // 12 = 68.
    const double x = 68;
    // What is left up to a 12-point right margin: 246 - 68 - 12 = 166 at the popover's own width.
    // The floor of zero keeps a very narrow cell from giving the labels a negative width.
    const double width = std::max(0.0, b.width() - x - 12);
    // The two 20-point labels sit against each other from 12 to 52, which leaves equal space above
    // and below in the 64-point row.
    topLabel_->setFrame({x, 12, width, 20});
    bottomLabel_->setFrame({x, 32, width, 20});
}

// The popover.

std::shared_ptr<VoruzaCommonAccountViewController> VoruzaCommonAccountViewController::create()
{
    return make<VoruzaCommonAccountViewController>();
}

void VoruzaCommonAccountViewController::registerScene()
{
    // Registers a factory, so each request for this scene gets a new controller.
    VoruzaUXCommon::registerCommonScene(kStoryboardID, [] { return create(); });
}

VoruzaCommonAccountViewController::VoruzaCommonAccountViewController()
    : ui::TableViewController(ui::TableViewStyle::Plain)
{
    percentFormatter_.setNumberStyle(ns::NumberFormatter::Style::Percent);
    // usageText already passes a value from 0 to 100. The percent style would otherwise multiply
    // by 100 again and show 25 as 2,500%.
    percentFormatter_.setMultiplier(1);
    percentFormatter_.setMinimumFractionDigits(2);
    // At least one digit before the point and two after it, so 0.5 reads 0.50 and 12 reads 12.00.
    gigabyteFormatter_.setPositiveFormat("##0.00");
}

VoruzaCommonAccountViewController::~VoruzaCommonAccountViewController()
{
    // The observer was registered under the raw pointer, so it has to be withdrawn before the
    // object goes.
    ns::NotificationCenter::defaultCenter().removeObserver(this);
}

// For callbacks that may outlive the popover. It needs an object already owned by a shared
// pointer, so it must not be called from the constructor or destructor; this is one reason the
// set-up is done in viewDidLoad.
std::weak_ptr<VoruzaCommonAccountViewController> VoruzaCommonAccountViewController::weakSelf()
{
    return std::static_pointer_cast<VoruzaCommonAccountViewController>(shared_from_this());
}

// Gives an empty string when the framework bundle cannot be found, so callers need no check of
// their own.
std::string VoruzaCommonAccountViewController::localized(const std::string& key) const
{
    auto bundle = VoruzaUXCommon::frameworkBundle();
    return bundle ? bundle->localizedString(key, "") : std::string();
}

bool VoruzaCommonAccountViewController::isOnline() const
{
    return VoruzaNetworkReachability::sharedNetworkReachability()->isOnline();
}

void VoruzaCommonAccountViewController::viewDidLoad()
{
    ui::TableViewController::viewDidLoad();
    auto manager = VoruzaUXAuthManager::sharedManager();
    const std::int64_t endpoint = manager->endpoint();
    // Endpoint 1 reads the production address, 2 and 3 the staging one. For any other value both
    // services stay null, profile requests answer with nothing, and the account row can only use
    // what is cached.
    if (endpoint >= 1 && endpoint <= 3) {
        const std::string address =
            ns::AppConfiguration::stringForKey(endpoint == 1 ? kProductionServiceSetting : kStagingServiceSetting);
        VoruzaNetworkHTTPService::Headers headers;
        // The key header is added only for a client ID that is present and not empty, so no blank
        // header is sent.
        if (auto clientID = VoruzaAuthIdentityManagementService::sharedService()->clientID();
            clientID && !clientID->empty())
            headers["x-api-key"] = *clientID;
        service_ = VoruzaNetworkHTTPService::initWithUrl(ns::URL::URLWithString(address),
                                                         ns::Bundle::mainBundle()->bundleIdentifier(), headers);
        // The token is read once, when the view loads, and stays on this service. avatarRoute
        // decides which avatar requests may go through it.
        service_->setAuthToken(VoruzaAuthIdentityManagementService::sharedService()->accessToken());
        // Has no base address, headers or token. It fetches avatars from https hosts other than
        // the service's own, so the credentials stay with service_.
        plainService_ =
            VoruzaNetworkHTTPService::initWithUrl(std::nullopt, ns::Bundle::mainBundle()->bundleIdentifier(), {});
    }
    navigationItem()->setTitle(localized("IDS_CAPTION_TOOLBAR_CONTEXT_MENU_MY_ACCOUNT"));

    // Inside a navigation controller it may be the container that was presented, so the container
    // is asked when this controller has no presenter itself.
    ui::ViewController* presenting = presentingViewController();
    if (!presenting && navigationController())
        presenting = navigationController()->presentingViewController();
    // The close button is added unless the presenter is a navigation controller. A null presenter
    // fails the cast too, so that case also gets the button.
    if (!dynamic_cast<ui::NavigationController*>(presenting)) {
        auto close = ui::Button::buttonWithType(ui::ButtonType::Custom);
        close->setFrame({0, 0, 44, 44});
        close->setBackgroundColor(cg::Color{0, 0, 0, 0});
        close->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Right);
        if (auto image = VoruzaUXCommon::imageNamed("navbar-close"))
            close->setImage(*image, ui::ControlStateNormal);
        // The button belongs to this controller's own navigation item, so a strong capture in its
        // action would keep the controller alive in a cycle.
        auto weak = weakSelf();
        close->addTarget(ns::Selector(this, "closeButtonHandler",
                                      [weak] {
                                          if (auto self = weak.lock())
                                              self->closeButtonHandler();
                                      }),
                         ui::ControlEventTouchUpInside);
        navigationItem()->setRightBarButtonItem(ui::BarButtonItem::createWithCustomView(close));
    }
    // An empty title leaves the back button without text on a screen pushed on top of this one.
    navigationItem()->setBackBarButtonItem(
        ui::BarButtonItem::createWithTitle("", ui::BarButtonItemStyle::Plain, ns::Selector()));

    auto weak = weakSelf();
    ns::NotificationCenter::defaultCenter().addObserver(this, VoruzaNetworkReachabilityOnlineNotification, nullptr,
                                                        [weak](const ns::Notification&) {
                                                            if (auto self = weak.lock())
                                                                self->wentOnline();
                                                        });
    // Both identifiers have to be registered before the table asks for its first cell. The first
    // one must create the account cell class, as row 0 is cast to it and used without a check.
    tableView()->registerClass([] { return VoruzaCommonAccountInfoTableViewCell::create(); },
                               VoruzaCommonAccountInfoTableViewCell::kReuseIdentifier);
    tableView()->registerClass([] { return ui::TableViewCell::create(ui::TableViewCellStyle::Default, kButtonCell); },
                               kButtonCell);
    // Rows come before the size: contentSizeForRows counts the data source's items and would give
    // a height of 0 without them.
    configureDataSource();
    setPreferredContentSize(contentSizeForRows());
}

void VoruzaCommonAccountViewController::viewWillAppear(bool animated)
{
    ui::TableViewController::viewWillAppear(animated);
    // An empty footer stops a plain table from drawing separators for the unused space below the
    // last row.
    tableView()->setTableFooterView(ui::View::create({0, 0, 0, 0}));
}

// Adds up the same heights that tableViewHeightForRowAtIndexPath gives, so the two must change
// together. With the usage row there are four rows, 64 + 3 × 44 = 196; without it, three rows and
// 152. Only section 0 is counted, the one section that configureDataSource adds.
ui::Size VoruzaCommonAccountViewController::contentSizeForRows() const
{
    double height = 0;
    const long rows = dataSource_ && dataSource_->sectionCount() > 0 ? dataSource_->numberOfItemsInSection(0) : 0;
    for (long row = 0; row < rows; ++row)
        height = std::trunc(height + (row == 0 ? 64 : 44));
    return {kWidth, height};
}

// Treats an empty address like a missing one, so callers test for one case only. Without an
// address the account row gets no e-mail entry, and updateDatasourceWithProfileImage leaves the
// row alone.
std::optional<std::string> VoruzaCommonAccountViewController::profileEmail() const
{
    auto profile = VoruzaUXAuthManager::sharedManager()->userProfile();
    if (!profile || profile->email.empty())
        return std::nullopt;
    return profile->email;
}

std::string VoruzaCommonAccountViewController::compositeName() const
{
    auto profile = VoruzaUXAuthManager::sharedManager()->userProfile();
    const std::string first = profile ? profile->firstName : std::string();
    const std::string last = profile ? profile->lastName : std::string();
    // The order follows the locale's convention for names, not the order of the fields in the
    // profile.
    if (ns::Locale::compositeNameOrder() == ns::Locale::CompositeNameOrder::FamilyNameFirst)
        return ns::format("%@ %@", {last, first});
    return ns::format("%@ %@", {first, last});
}

// Builds the rows in an order the table code relies on: the profile must be row 0, which gets the
// tall account cell, and the usage must be row 1, the only row where attributed text is looked
// for. The later rows carry their own action blocks, so they may move down by one when the usage
// row is present.
void VoruzaCommonAccountViewController::configureDataSource()
{
    dataSource_ = std::make_shared<VoruzaAssetBrowserMenuDataSource>();
    const long section = dataSource_->addSectionWithTitle(std::nullopt);

    VoruzaAssetBrowserMenuDataSource::Item profile;
    profile.title = compositeName();
    VoruzaAssetBrowserMenuDataSource::UserInfo info;
    if (auto email = profileEmail())
        info[kEmailKey] = *email;
    profile.userInfo = info;
    profileCellPath_ = dataSource_->addItemInSection(section, profile);

    // Started once profileCellPath_ is set, because that path is where the picture will go.
    loadUserAvatar();

    // Without quota support there is no usage row and usageCellPath_ is not set here. The row
    // starts with a placeholder title, which calculateStorageUsage replaces.
    if (cloud_ && cloud_->isQuotaEnabled()) {
        VoruzaAssetBrowserMenuDataSource::Item usage;
        usage.title = localized("IDS_CAPTION_STORAGE_INFO_CALCULATING_PLACEHOLDER");
        usageCellPath_ = dataSource_->addItemInSection(section, usage);
    }

    auto weak = weakSelf();
    VoruzaAssetBrowserMenuDataSource::Item settings;
    settings.title = localized("IDS_CAPTION_EDIT_SETTINGS");
    // The controller owns the data source and the data source owns this block, so the block holds
    // the controller weakly to avoid a cycle.
    settings.actionBlock = [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto d = self->delegate())
            d->didSelectEditSettings();
        std::string site = ns::AppConfiguration::stringForKey(kAccountViewControllerPublicSiteSetting);
        if (site.empty())
            site = kAccountViewControllerDefaultPublicSite;
        // kPlansPath begins with a slash, so trailing ones are cut from the setting; a site ending
        // in "/" would otherwise give "//account/plans".
        while (!site.empty() && site.back() == '/')
            site.pop_back();
        if (!ui::Application::sharedApplication()->openURL(site + kPlansPath))
            ns::logWarning("account: the account's plans page did not open");
    };
    dataSource_->addItemInSection(section, settings);

    VoruzaAssetBrowserMenuDataSource::Item switching;
    switching.title = localized("IDS_CAPTION_SWITCH_ACCOUNTS");
    switching.actionBlock = [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        // The delegate is told first, so it can act before the observers of the notification do.
        if (auto d = self->delegate())
            d->willSwitchAccount();
        ns::NotificationCenter::defaultCenter().postNotificationName(kVoruzaStorageWillSwitchAccountNotification,
                                                                     nullptr);
    };
    dataSource_->addItemInSection(section, switching);

    // Comes last, when usageCellPath_ is known; an answer that finds no path is dropped.
    calculateStorageUsage();
}

// Builds the percentage and the bracketed figures as one line in two colours. For 5 used of 20 it
// gives 25.00% and (5.00 of 20.00 GB), with the wording and number signs set by the locale.
cg::AttributedString VoruzaCommonAccountViewController::usageText(float used, float quota) const
{
    // The divisor is never below 1, so a quota of zero does not divide by zero.
    const float divisor = quota < 1 ? 1.0f : quota;
    // Use beyond the quota is capped: 30 of 20 works out at 150 and is shown as 100, while the
    // figures in brackets still give the real 30.00 and 20.00.
    const float percentage = std::min(100.0f, used / divisor * 100.0f);
    const std::string first = ns::formatLocalized(localized("IDS_CAPTION_STORAGE_GB_USED_PERCENTAGE"), "%@",
                                                  {percentFormatter_.stringFromNumber(percentage)});
    const std::string second =
        ns::formatLocalized(localized("IDS_CAPTION_STORAGE_GB_USED_FRACTION"), "(%@ of %@ GB)",
                            {gigabyteFormatter_.stringFromNumber(used), gigabyteFormatter_.stringFromNumber(quota)});
    cg::TextAttributes firstAttributes, secondAttributes, plain;
    firstAttributes.font = secondAttributes.font = plain.font = rowFont();
    // One line, cut at its end where the row is too narrow.
    cg::ParagraphStyle line;
    line.lineBreakMode = cg::LineBreakMode::ByTruncatingTail;
    firstAttributes.paragraphStyle = secondAttributes.paragraphStyle = plain.paragraphStyle = line;
    firstAttributes.foregroundColor = kUsedColour;
    secondAttributes.foregroundColor = kFractionColour;
    cg::MutableAttributedString text(first, firstAttributes);
    text.appendAttributedString(cg::AttributedString(" ", plain));
    text.appendAttributedString(cg::AttributedString(second, secondAttributes));
    return text;
}

// Runs once when the rows are built and again each time the network comes back, so it has to be
// repeatable: it rewrites the same row and adds none.
void VoruzaCommonAccountViewController::calculateStorageUsage()
{
    if (!cloud_ || !cloud_->isQuotaEnabled())
        return;
    // A session of another type, or none at all, fails the cast and the row keeps its placeholder.
    auto session = std::dynamic_pointer_cast<VoruzaStorageSession>(cloud_->sessionForService(4));
    if (!session)
        return;
    auto weak = weakSelf();
    session->quotaInformationOnCompletion(
        [weak](const ns::Value& used, const ns::Value&, const ns::Value& quota) {
            auto self = weak.lock();
            // The answer may come after the popover has closed, or when no usage row was built.
            if (!self || !self->usageCellPath_)
                return;
            const ns::IndexPath path = *self->usageCellPath_;
            // The new item has no title, only the attributed text, which the cell code prefers
            // over a title in row 1.
            VoruzaAssetBrowserMenuDataSource::Item usage;
            usage.userInfo = VoruzaAssetBrowserMenuDataSource::UserInfo{
                {kAttributedStringKey,
                 self->usageText(static_cast<float>(used.doubleValue()), static_cast<float>(quota.doubleValue()))}};
            self->dataSource_->updateItemAtIndexPath(path, usage);
            self->reloadRow(path);
        },
        [](const ns::ErrorPtr&) {
            // The row keeps its placeholder: the usage is only a courtesy.
        });
}

void VoruzaCommonAccountViewController::wentOnline()
{
    calculateStorageUsage();
}

void VoruzaCommonAccountViewController::reloadRow(const ns::IndexPath& path)
{
    // Callers change the data source first, so before the view is loaded there is nothing to
    // redraw and the new item is read when the table first asks for it.
    if (isViewLoaded())
        tableView()->reloadRowsAtIndexPaths({path}, ui::TableViewRowAnimation::Automatic);
}

// On a cache hit the profile is handled twice: at once from the cache, then again with the
// server's answer, unless that answer says nothing has changed. On a miss only the server's answer
// counts.
void VoruzaCommonAccountViewController::loadUserAvatar()
{
    if (!VoruzaUXAuthManager::sharedManager()->isAuthenticated())
        return;
    auto weak = weakSelf();
    lookUpDictionary(
        kProfileMetadataKey,
        [weak](const ns::DictionaryPtr& cached) {
            auto self = weak.lock();
            if (!self)
                return;
            // A null response makes profileAfterAnswer choose the cached profile, so the avatar
            // can be looked up without waiting for the network.
            self->handleFolivoProfileResponse(nullptr, cached);
            // The tag lies inside the cached profile itself, where handleFolivoProfileResponse
            // puts it. Sending it lets the server answer 304 without a body.
            std::optional<std::string> etag;
            if (cached)
                if (const std::string* tag = cached->objectForKey("etag").string())
                    etag = *tag;
            self->requestFolivoProfileWithEtag(etag, [weak, cached](const ResponsePtr& response) {
                if (auto self = weak.lock())
                    self->handleFolivoProfileResponse(response, cached);
            });
        },
        [weak] {
            auto self = weak.lock();
            if (!self)
                return;
            // With nothing cached there is no tag to send and no profile to fall back on, so a
            // failed answer ends the avatar work.
            self->requestFolivoProfileWithEtag(std::nullopt, [weak](const ResponsePtr& response) {
                if (auto self = weak.lock())
                    self->handleFolivoProfileResponse(response, nullptr);
            });
        });
}

// The completion is also called, with null, when there is no service, no user profile or no valid
// address. These early answers come before the method returns, so callers must be ready for that.
void VoruzaCommonAccountViewController::requestFolivoProfileWithEtag(const std::optional<std::string>& etag,
                                                                     std::function<void(ResponsePtr)> done)
{
    auto profile = VoruzaUXAuthManager::sharedManager()->userProfile();
    if (!service_ || !profile) {
        if (done)
            done(nullptr);
        return;
    }
    std::string id = ns::percentEncode(profile->voruzaID, ns::URLAllowed::Path);
    // Path encoding leaves "/" as it is, but a slash in the ID would split it into two path
    // segments. An ID of a/b therefore becomes a%2Fb. The search may go on from the same position,
    // since the replacement holds no slash.
    for (std::size_t at = id.find('/'); at != std::string::npos; at = id.find('/', at))
        id.replace(at, 1, "%2F");
    const std::string path = "v2/users/" + id + "?locale=" +
                             ns::percentEncode(ns::Locale::currentLocaleIdentifier(), ns::URLAllowed::QueryItem);
    // The address is relative; service_ was given the base address it belongs to.
    auto url = ns::URL::URLWithString(path);
    if (!url) {
        if (done)
            done(nullptr);
        return;
    }
    ns::URLRequest request(*url);
    request.setValue("application/json", "Accept");
    if (etag)
        request.setValue(*etag, "If-None-Match");
    service_->getResponseForDataRequest(request, kNormalPriority, {}, [done](const ResponsePtr& response) {
        if (done)
            done(response);
    });
}

void VoruzaCommonAccountViewController::handleFolivoProfileResponse(const ResponsePtr& response,
                                                                    const ns::DictionaryPtr& cachedProfile)
{
    // Status and body stay unset when there was no answer, which profileAfterAnswer tells apart
    // from an answer with an error status.
    std::optional<int> status;
    std::optional<ns::Data> body;
    if (response) {
        status = response->statusCode();
        body = response->data();
    }
    auto outcome = voruza::account::profileAfterAnswer(status, body, cachedProfile);
    // Stops when the earlier pass over the cached profile already did the work, or when neither
    // the answer nor the cache gave a profile.
    if (outcome.stop || !outcome.profile)
        return;
    const auto address = voruza::account::avatarAddress(outcome.profile);
    auto weak = weakSelf();
    // Shared by the hit and the miss below, which differ only in the tag. An absent address is
    // passed on as it is, and the request then ends with no image.
    auto fetch = [weak, address](const std::optional<std::string>& etag) {
        auto self = weak.lock();
        if (!self)
            return;
        self->requestFolivoProfileAvatarFromURL(address, etag, [weak](const std::optional<cg::Image>& image) {
            // The image completion is called from several places, some of them straight from the
            // network handler, so the row update is always moved to the main queue.
            ns::OperationQueue::mainQueue()->addOperationWithBlock([weak, image] {
                if (auto self = weak.lock())
                    self->updateDatasourceWithProfileImage(image);
            });
        });
    };
    // The tag kept here names the avatar's bytes and is separate from the profile's own tag.
    lookUpDictionary(
        kAvatarMetadataKey,
        [fetch](const ns::DictionaryPtr& metadata) {
            std::optional<std::string> etag;
            if (metadata)
                if (const std::string* tag = metadata->objectForKey("etag").string())
                    etag = *tag;
            fetch(etag);
        },
        [fetch] { fetch(std::nullopt); });
    // The new tag is written into the profile before it is stored, so that document and tag are
    // saved as one entry and loadUserAvatar finds them together. The profile is a separate copy,
    // so the cached dictionary is not altered.
    if (auto etag = etagOf(response))
        outcome.profile->setObject(ns::Value(*etag), "etag");
    storeDictionary(kProfileMetadataKey, outcome.profile);
}

// Calls the completion once on each path, with none for a missing or refused address, a failed
// request or bytes that do not decode. The tag makes the request conditional: 200 brings new
// bytes, and 304 means the cached ones are still right.
void VoruzaCommonAccountViewController::requestFolivoProfileAvatarFromURL(const std::optional<ns::URL>& url,
                                                                          const std::optional<std::string>& etag,
                                                                          ImageCompletion completion)
{
    if (!completion)
        return;
    if (!url) {
        completion(std::nullopt);
        return;
    }
    std::shared_ptr<VoruzaNetworkHTTPService> service;
    // Without a service there is no base address to compare with, so no avatar can match the
    // service's own origin.
    switch (voruza::account::avatarRoute(*url, service_ ? service_->baseURL() : std::nullopt)) {
    case voruza::account::AvatarRoute::WithCredentials:
        service = service_;
        break;
    case voruza::account::AvatarRoute::WithoutCredentials:
        service = plainService_;
        break;
    case voruza::account::AvatarRoute::Refused:
        ns::logDebug("account: an avatar address that is not https is not asked for");
        break;
    }
    // Covers a refused address as well as a service that was never created because of the
    // endpoint.
    if (!service) {
        completion(std::nullopt);
        return;
    }
    ns::URLRequest request(*url);
    if (etag)
        request.setValue(*etag, "If-None-Match");
    // Decoded off the main thread, under the address and the tag that name these bytes.
    const std::string key = "account-avatar:" + url->absoluteString() + ":";
    // The key is completed in the handler with the tag, or with "#" and the byte count when there
    // is none: 2048 untagged bytes end in ":#2048". New bytes under a new tag thus get a key of
    // their own.
    service->getResponseForDataRequest(
        request, kNormalPriority, {}, [completion, key, etag](const ResponsePtr& response) {
            // No response is given status 0, which falls through to the last branch and ends
            // without an image.
            const int status = response ? response->statusCode() : 0;
            if (status == 200) {
                const auto& body = response->data();
                if (!body || body->empty()) {
                    completion(std::nullopt);
                    return;
                }
                const auto tag = etagOf(response);
                // Decoding ends after this handler has returned, so the callback holds its own
                // Data and does not refer into the response.
                const ns::Data bytes = *body;
                voruza::account::avatarImage(key + tag.value_or("#" + std::to_string(bytes.length())), bytes,
                                             [completion, tag, bytes](const std::optional<cg::Image>& image) {
                                                 // Only a picture is kept: an error page or a cut answer sent with
                                                 // success would come back with every launch.
                                                 if (image) {
                                                     storeData(kAvatarDataKey, bytes);
                                                     // The tag is kept only along with bytes that
                                                     // decoded. A tag without usable bytes would bring
                                                     // 304 answers that have no picture to show.
                                                     if (tag)
                                                         storeDictionary(
                                                             kAvatarMetadataKey,
                                                             ns::Dictionary::create({{"etag", ns::Value(*tag)}}));
                                                 }
                                                 completion(image);
                                             });
            } else if (status == 304) {
                // The server sent no bytes, so the picture comes from the cache. The key uses the
                // tag that was sent, the same one the bytes were decoded under when they first
                // arrived with it.
                lookUpData(
                    kAvatarDataKey,
                    [completion, key, etag](const ns::Data& data) {
                        voruza::account::avatarImage(key + etag.value_or("#" + std::to_string(data.length())), data,
                                                     [completion](const std::optional<cg::Image>& image) {
                                                         if (!image) {
                                                             // Kept bytes that no longer decode go, and their tag.
                                                             removeItem(kAvatarDataKey);
                                                             // If the tag stayed behind, the next request would
                                                             // get 304 again and find no bytes to go with it.
                                                             removeItem(kAvatarMetadataKey);
                                                         }
                                                         completion(image);
                                                     });
                    },
                    [completion] {
                        // The bytes are gone: forget their tag so that the next request fetches the image again.
                        removeItem(kAvatarMetadataKey);
                        completion(std::nullopt);
                    });
            } else {
                completion(std::nullopt);
            }
        });
}

// Without an image the row is left as it is, whether it shows the placeholder or a picture from
// the cached pass. The item is built anew with name and e-mail as well, since the cell reads all
// three from it.
void VoruzaCommonAccountViewController::updateDatasourceWithProfileImage(const std::optional<cg::Image>& image)
{
    auto email = profileEmail();
    if (!image || !email || !profileCellPath_ || !dataSource_)
        return;
    VoruzaAssetBrowserMenuDataSource::Item profile;
    profile.title = compositeName();
    profile.userInfo = VoruzaAssetBrowserMenuDataSource::UserInfo{{kAvatarKey, *image}, {kEmailKey, *email}};
    dataSource_->updateItemAtIndexPath(*profileCellPath_, profile);
    reloadRow(*profileCellPath_);
}

void VoruzaCommonAccountViewController::closeButtonHandler()
{
    if (dismissBlock_) {
        // The copy keeps the block alive while it runs, even if it clears dismissBlock_ or
        // releases this controller.
        auto dismiss = dismissBlock_;
        dismiss();
    }
}

// The table.

long VoruzaCommonAccountViewController::numberOfSectionsInTableView(ui::TableView&)
{
    // The table may ask before the rows are built; it then sees no sections.
    return dataSource_ ? dataSource_->sectionCount() : 0;
}

long VoruzaCommonAccountViewController::tableViewNumberOfRowsInSection(ui::TableView&, long section)
{
    return dataSource_ ? dataSource_->numberOfItemsInSection(section) : 0;
}

std::optional<double> VoruzaCommonAccountViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                          const ns::IndexPath& path)
{
    // Row 0 is the account row. contentSizeForRows repeats these two heights.
    return path.row() == 0 ? 64.0 : 44.0;
}

std::shared_ptr<ui::TableViewCell>
VoruzaCommonAccountViewController::tableViewCellForRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path)
{
    const VoruzaAssetBrowserMenuDataSource::Item* item =
        dataSource_ ? dataSource_->dictionaryForItemAtIndexPath(path) : nullptr;
    // Finds a value in the item's extra data, or null when the item, its data or the key is
    // missing. The pointer leads into the data source's item, so it is used only within this call.
    const auto info = [item](const char* key) -> const std::any* {
        if (!item || !item->userInfo)
            return nullptr;
        auto found = item->userInfo->find(key);
        return found == item->userInfo->end() ? nullptr : &found->second;
    };
    const cg::Font font = rowFont();
    std::shared_ptr<ui::TableViewCell> cell;
    if (path.row() == 0) {
        auto accountCell = std::dynamic_pointer_cast<VoruzaCommonAccountInfoTableViewCell>(
            table.dequeueReusableCellWithIdentifier(VoruzaCommonAccountInfoTableViewCell::kReuseIdentifier, path));
        accountCell->topLabel()->setFont(font);
        accountCell->bottomLabel()->setFont(font);
        accountCell->topLabel()->setText(item && item->title ? *item->title : std::string());
        const std::any* email = info(kEmailKey);
        // The stored type is checked before the cast, because std::any_cast throws on a mismatch.
        // A missing e-mail clears the label, which matters when the cell is reused.
        accountCell->bottomLabel()->setText(
            email && email->type() == typeid(std::string) ? std::any_cast<std::string>(*email) : std::string());
        const std::any* avatar = info(kAvatarKey);
        // Until a picture has been fetched, or when none can be, the placeholder image is set,
        // which also replaces what a reused cell showed before.
        if (avatar && avatar->type() == typeid(cg::Image))
            accountCell->avatarImageView()->setImage(std::any_cast<cg::Image>(*avatar));
        else
            accountCell->avatarImageView()->setImage(
                VoruzaUXCommon::imageNamed("account-no-avatar").value_or(cg::Image()));
        cell = accountCell;
    } else {
        cell = table.dequeueReusableCellWithIdentifier(kButtonCell, path);
        // Row 1 is the usage row only when quota is on. Otherwise it is the settings row, which
        // has no such entry and shows its title.
        const std::any* attributed = path.row() == 1 ? info(kAttributedStringKey) : nullptr;
        if (attributed && attributed->type() == typeid(cg::AttributedString)) {
            cell->textLabel()->setAttributedText(std::any_cast<cg::AttributedString>(*attributed));
        } else {
            // The cell may have shown the coloured usage text before, so that is cleared before
            // the plain title is set.
            cell->textLabel()->setAttributedText(std::nullopt);
            cell->textLabel()->setText(item && item->title ? *item->title : std::string());
        }
    }
    cell->textLabel()->setFont(font);
    // The last row's separator shrinks to its last 16 points, so the list ends without a line across.
    if (path.row() == tableViewNumberOfRowsInSection(table, path.section) - 1)
        cell->setSeparatorInset({0, 0, 0, table.bounds().width() - 16});
    else
        cell->setSeparatorInset(table.separatorInset());
    return cell;
}

void VoruzaCommonAccountViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                         const ns::IndexPath& path)
{
    // Runs the item's action block if it has one; the account and usage rows are built without
    // one. The result is dropped on purpose.
    if (dataSource_)
        static_cast<void>(dataSource_->selectItemAtIndexPath(path));
    // Clears the highlight, so the row does not stay selected after its action.
    table.deselectRowAtIndexPath(path, true);
}
