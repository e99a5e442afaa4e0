#pragma once

#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/lists/TableView.h"
#include "ui/assets/psd/VoruzaStoragePSDAssetScrollView.h"
#include "ui/assets/psd/VoruzaStoragePSDContainerViewController.h"

#include <memory>
#include <vector>

class VoruzaStoragePSDLayerCompsDropDownButton;

// The layer list the container embeds, in its least form: the canvas with the PSD's composite and the comps
// button above one row per visible top-level layer. A tap picks a layer (in multiple selection it toggles the row
// and the pick); a lasso over the canvas picks every layer whose rectangle it meets, tested once each, and keeps the
// canvas still until the picks are edited. It posts the container's pull, cancel and send notices.
class VoruzaStoragePSDMainCollectionViewController : public ui::ViewController,
                                                     public VoruzaStoragePSDContainerChildViewControllerDelegate,
                                                     public VoruzaStoragePSDAssetViewScrollViewDelegate,
                                                     public ui::TableViewDataSource,
                                                     public ui::TableViewDelegate {
public:
    static constexpr const char* kLayerCellIdentifier = "VoruzaStoragePSDLayerCell";

    static std::shared_ptr<VoruzaStoragePSDMainCollectionViewController> create();
    const char* className() const override { return "VoruzaStoragePSDMainCollectionViewController"; }

    std::shared_ptr<VoruzaPSDPreviewLayerComp> selectedLayerComp() override { return selectedComp_; }
    void deselectAllSelectedLayers() override;
    void setCurrentAsset(std::weak_ptr<VoruzaAssetPSDFile> asset) override { asset_ = std::move(asset); }
    void setPsdPreview(std::shared_ptr<VoruzaPSDPreview> preview) override;
    void setMainViewController(std::weak_ptr<VoruzaStoragePSDMainViewController> main) override
    {
        main_ = std::move(main);
    }

    const std::shared_ptr<VoruzaStoragePSDAssetScrollView>& canvas() const { return canvas_; }
    const std::shared_ptr<VoruzaStoragePSDLayerCompsDropDownButton>& compsButton() const { return compsButton_; }
    const std::shared_ptr<ui::TableView>& layerTable() const { return table_; }
    // The visible top-level layers, top first.
    const std::vector<std::shared_ptr<VoruzaPSDLayerImage>>& layerImages() const { return layers_; }
    // The layers the last lasso hit, as the enumerator yielded them.
    const std::vector<std::shared_ptr<VoruzaPSDLayerImage>>& lassoedLayers() const { return lassoed_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // A pick of the row's layer, as a tap makes it.
    void pickLayerAtIndex(std::size_t index);
    void scrollViewDidDrawSelectionWithPath(const ui::BezierPath& path, ui::Size thumbnailSize,
                                            double zoomScale) override;

    long tableViewNumberOfRowsInSection(ui::TableView&, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path) override;

protected:
    friend class ui::ViewController;
    VoruzaStoragePSDMainCollectionViewController() = default;

private:
    void loadComposite();
    // The canvas takes lassos and scrolls again, without the last lasso.
    void resumeCanvas();

    std::weak_ptr<VoruzaAssetPSDFile> asset_;
    std::shared_ptr<VoruzaPSDPreview> preview_;
    std::weak_ptr<VoruzaStoragePSDMainViewController> main_;
    std::shared_ptr<VoruzaPSDPreviewLayerComp> selectedComp_;
    std::shared_ptr<VoruzaStoragePSDAssetScrollView> canvas_;
    std::shared_ptr<VoruzaStoragePSDLayerCompsDropDownButton> compsButton_;
    std::shared_ptr<ui::TableView> table_;
    std::vector<std::shared_ptr<VoruzaPSDLayerImage>> layers_;
    std::vector<std::shared_ptr<VoruzaPSDLayerImage>> lassoed_;
    bool appeared_ = false;
};
