#pragma once

#include "platform/foundation/objects/IndexPath.h"
#include "platform/ui/containers/TableViewController.h"

#include <memory>
#include <optional>
#include <vector>

class VoruzaPSDPreviewLayerComp;

// Posted as a comp is picked, with the comp as the object and its row under the key below, as the array
// [section, row].
inline constexpr const char VoruzaStorageDidSelectLayerCompNotification[] =
    "kVoruzaStorageDidSelectLayerCompNotification";
inline constexpr const char VoruzaStorageSelectedLayerCompIndexPathKey[] =
    "kVoruzaStorageSelectedLayerCompIndexPathKey";

// The layer comps of the drop-down: one row a comp, the applied one blue until a row is picked, then the picked one;
// the header counts the comps.
class VoruzaStoragePSDLayerCompsViewController : public ui::TableViewController {
public:
    static constexpr const char* kStoryboardIdentifier = "VoruzaStorageLayerCompsViewControllerId";
    static constexpr const char* kCellIdentifier = "LayerCompCell";

    static std::shared_ptr<VoruzaStoragePSDLayerCompsViewController> create();
    const char* className() const override { return "VoruzaStoragePSDLayerCompsViewController"; }

    const std::vector<std::shared_ptr<VoruzaPSDPreviewLayerComp>>& layerComps() const { return comps_; }
    // Reloads the table unless the list is empty.
    void setLayerComps(std::vector<std::shared_ptr<VoruzaPSDPreviewLayerComp>> comps);
    const std::shared_ptr<VoruzaPSDPreviewLayerComp>& appliedLayerComp() const { return applied_; }
    void setAppliedLayerComp(std::shared_ptr<VoruzaPSDPreviewLayerComp> comp) { applied_ = std::move(comp); }
    const std::optional<ns::IndexPath>& selectedIndexPath() const { return selected_; }
    // Whether the row shows blue.
    bool isHighlightedRow(long row) const;

    long tableViewNumberOfRowsInSection(ui::TableView&, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override;
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView&, long) override { return 25; }
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& table, long section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path) override;

protected:
    friend class ui::TableViewController;
    VoruzaStoragePSDLayerCompsViewController() : ui::TableViewController(ui::TableViewStyle::Plain) {}

private:
    std::vector<std::shared_ptr<VoruzaPSDPreviewLayerComp>> comps_;
    std::shared_ptr<VoruzaPSDPreviewLayerComp> applied_;
    std::optional<ns::IndexPath> selected_;
};
