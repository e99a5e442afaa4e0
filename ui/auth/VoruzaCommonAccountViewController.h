#pragma once

#include "model/network/VoruzaCloud.h"
#include "platform/foundation/objects/IndexPath.h"
#include "platform/foundation/text/NumberFormatter.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/ui/containers/TableViewController.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/VoruzaAssetBrowserContracts.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class ImageView;
class Label;
} // namespace ui
class VoruzaNetworkHTTPService;
class VoruzaNetworkHTTPResponse;

// The account row: the user's name over the e-mail address, beside the avatar.
class VoruzaCommonAccountInfoTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char kReuseIdentifier[] = "AccountInfoCell";
    static std::shared_ptr<VoruzaCommonAccountInfoTableViewCell> create();
    const char* className() const override { return "VoruzaCommonAccountInfoTableViewCell"; }

    const std::shared_ptr<ui::Label>& topLabel() const { return topLabel_; }
    const std::shared_ptr<ui::Label>& bottomLabel() const { return bottomLabel_; }
    const std::shared_ptr<ui::ImageView>& avatarImageView() const { return avatarImageView_; }
    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaCommonAccountInfoTableViewCell() = default;

private:
    std::shared_ptr<ui::Label> topLabel_;
    std::shared_ptr<ui::Label> bottomLabel_;
    std::shared_ptr<ui::ImageView> avatarImageView_;
};

// The small account popover of the cloud browsers: the signed-in user with the portfolio-network avatar,
// the storage used in the cloud, the account's settings page and switching accounts. The profile document
// and the avatar are asked for with their entity tags and kept in the storage cache under the account's
// hashed id, so the last known avatar shows at once.
class VoruzaCommonAccountViewController : public ui::TableViewController, public VoruzaCommonAccountMenu {
public:
    static constexpr const char kStoryboardID[] = "VoruzaCommonAccountViewController";
    // The portfolio network's cloud interface (production and staging) are settings.
    static constexpr const char kProductionServiceSetting[] = "FolivoServiceProductionURL";
    static constexpr const char kStagingServiceSetting[] = "FolivoServiceStagingURL";
    static constexpr const char kProfileMetadataKey[] = "folivo-profile-metadata";
    static constexpr const char kAvatarMetadataKey[] = "folivo-avatar-metadata";
    static constexpr const char kAvatarDataKey[] = "folivo-avatar-data";
    static constexpr const char kEmailKey[] = "EmailKey";
    static constexpr const char kAvatarKey[] = "AvatarKey";
    static constexpr const char kAttributedStringKey[] = "AttributedString";

    using ResponsePtr = std::shared_ptr<VoruzaNetworkHTTPResponse>;
    using ImageCompletion = std::function<void(const std::optional<cg::Image>&)>;

    static std::shared_ptr<VoruzaCommonAccountViewController> create();
    // Makes the scene known to the common storyboards.
    static void registerScene();
    ~VoruzaCommonAccountViewController() override;
    const char* className() const override { return "VoruzaCommonAccountViewController"; }

    const VoruzaCloudPtr& cloud() const { return cloud_; }
    void setCloud(VoruzaCloudPtr cloud) override { cloud_ = std::move(cloud); }
    void setDismissBlock(std::function<void()> block) override { dismissBlock_ = std::move(block); }
    std::shared_ptr<VoruzaCommonAccountViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaCommonAccountViewControllerDelegate> d) override { delegate_ = std::move(d); }
    const std::optional<ns::IndexPath>& usageCellPath() const { return usageCellPath_; }
    const std::optional<ns::IndexPath>& profileCellPath() const { return profileCellPath_; }
    const std::shared_ptr<VoruzaAssetBrowserMenuDataSource>& dataSource() const { return dataSource_; }
    const std::shared_ptr<VoruzaNetworkHTTPService>& service() const { return service_; }
    bool isOnline() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // 246 points wide; the rows' heights added one by one, each sum cut to whole points.
    ui::Size contentSizeForRows() const;

    long numberOfSectionsInTableView(ui::TableView&) override;
    long tableViewNumberOfRowsInSection(ui::TableView&, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ns::IndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path) override;

    void configureDataSource();
    void calculateStorageUsage();
    void loadUserAvatar();
    void requestFolivoProfileWithEtag(const std::optional<std::string>& etag, std::function<void(ResponsePtr)> done);
    void handleFolivoProfileResponse(const ResponsePtr& response, const ns::DictionaryPtr& cachedProfile);
    void requestFolivoProfileAvatarFromURL(const std::optional<ns::URL>& url, const std::optional<std::string>& etag,
                                           ImageCompletion completion);
    void updateDatasourceWithProfileImage(const std::optional<cg::Image>& image);
    std::string compositeName() const;
    void closeButtonHandler();
    void wentOnline();

    // "12.50% (2.50 of 20.00 GB)" in the current locale, in the two colours of its parts.
    cg::AttributedString usageText(float used, float quota) const;

protected:
    friend class ui::TableViewController;
    VoruzaCommonAccountViewController();

private:
    std::weak_ptr<VoruzaCommonAccountViewController> weakSelf();
    std::string localized(const std::string& key) const;
    std::optional<std::string> profileEmail() const;
    void reloadRow(const ns::IndexPath& path);

    VoruzaCloudPtr cloud_;
    std::function<void()> dismissBlock_;
    std::weak_ptr<VoruzaCommonAccountViewControllerDelegate> delegate_;
    std::optional<ns::IndexPath> usageCellPath_;
    std::optional<ns::IndexPath> profileCellPath_;
    std::shared_ptr<VoruzaAssetBrowserMenuDataSource> dataSource_;
    std::shared_ptr<VoruzaNetworkHTTPService> service_;
    // Asks avatars on other https hosts: no token, no API key.
    std::shared_ptr<VoruzaNetworkHTTPService> plainService_;
    ns::NumberFormatter percentFormatter_;
    ns::NumberFormatter gigabyteFormatter_;
};
