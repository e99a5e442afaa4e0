#pragma once

#include "platform/graphics/AttributedString.h"
#include "platform/ui/lists/CollectionView.h"
#include "sharedui/base/OGQSettingsConstants.h"

#include <memory>
#include <string>

class OGQCircularProgressView;
class OGQSettingsData;
namespace ui {
class ImageView;
class Label;
} // namespace ui

// The first storage row of the account menu: for the public cloud the used share of the quota as a ring with
// its percentage and the amounts beside it; for a private cloud the sync location, a folder and its name.
class OGQSettingsMenuQJStorageCell : public ui::CollectionViewCell, public OGQSettingsMenuCellProtocol {
public:
    static std::shared_ptr<OGQSettingsMenuQJStorageCell> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "OGQSettingsMenuQJStorageCell"; }
    static std::string identifier() { return "QJStorageCellIdentifier"; }
    static double height() { return 112; }
    static std::string enterpriseString();
    static cg::TextAttributes detailedUsageNumberUsedAttributes(const ui::Color& color);
    static cg::TextAttributes detailedUsageUnitsAttributes();
    static cg::TextAttributes detailedUsageQuotaAttributes();
    static cg::TextAttributes enterpriseFontAttributes();

    std::shared_ptr<OGQSettingsData> settingsData() const { return settingsData_.lock(); }
    // Takes the data's accent colour for the ring and reloads, when there is data.
    void setSettingsData(std::weak_ptr<OGQSettingsData> data);
    void reloadAccountData();
    void updateSyncLocationView();
    // Nothing changes while the quota is 0.
    void updateStorageView();
    void updateStorageWheel();
    // "<used><MB or GB> / <quota>GB", the used number in the accent colour.
    cg::AttributedString detailedUsageString() const;

    const std::shared_ptr<ui::View>& storageView() const { return storageView_; }
    const std::shared_ptr<OGQCircularProgressView>& storageWheel() const { return storageWheel_; }
    const std::shared_ptr<ui::Label>& storageWheelPercentLabel() const { return storageWheelPercentLabel_; }
    const std::shared_ptr<ui::Label>& storageEnterpriseLabel() const { return storageEnterpriseLabel_; }
    const std::shared_ptr<ui::Label>& storageCloudLabel() const { return storageCloudLabel_; }
    const std::shared_ptr<ui::Label>& storageDetailedUsageLabel() const { return storageDetailedUsageLabel_; }
    const std::shared_ptr<ui::View>& syncLocationView() const { return syncLocationView_; }
    const std::shared_ptr<ui::ImageView>& folderView() const { return folderView_; }
    const std::shared_ptr<ui::Label>& syncLocationEnterpriseLabel() const { return syncLocationEnterpriseLabel_; }
    const std::shared_ptr<ui::Label>& syncLocationCloudLabel() const { return syncLocationCloudLabel_; }

protected:
    friend class ui::View;
    OGQSettingsMenuQJStorageCell() = default;

private:
    void createSyncLocationView(const ui::Rect& rect);
    void createStorageView(const ui::Rect& rect);
    void createDividerWithFrame(const ui::Rect& rect);

    std::weak_ptr<OGQSettingsData> settingsData_;
    std::shared_ptr<ui::View> storageView_;
    std::shared_ptr<OGQCircularProgressView> storageWheel_;
    std::shared_ptr<ui::Label> storageWheelPercentLabel_;
    std::shared_ptr<ui::Label> storageEnterpriseLabel_;
    std::shared_ptr<ui::Label> storageCloudLabel_;
    std::shared_ptr<ui::Label> storageDetailedUsageLabel_;
    std::shared_ptr<ui::View> syncLocationView_;
    std::shared_ptr<ui::ImageView> folderView_;
    std::shared_ptr<ui::Label> syncLocationEnterpriseLabel_;
    std::shared_ptr<ui::Label> syncLocationCloudLabel_;
};
