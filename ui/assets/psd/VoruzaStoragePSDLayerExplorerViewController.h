/*
 * Declares the screen that shows the contents of one PSD group and collects picks from it. A
 * caller fills it through the setters with the file, the preview, the comp, the drawn area and the
 * group's layers, as the main grid does in prepareForSegue. It keeps two layer lists, the group's
 * own and the one for the embedded grid, and a set of views with the handlers for their buttons,
 * the search field and the keyboard. The main controller and the embedded grid are held weakly,
 * the document data strongly.
 */
#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/graphics/Path.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/kernel/ViewController.h"

#include <memory>
#include <optional>
#include <vector>

// Forward declarations are enough here, because the header uses these types through pointers and
// references alone. Code that calls into them has to include their own headers.
class VoruzaAssetPSDFile;
class VoruzaCommonToolBarViewController;
class VoruzaPSDLayerImage;
class VoruzaPSDPreview;
class VoruzaPSDPreviewLayerComp;
class VoruzaStoragePSDCollectionsViewController;
class VoruzaStoragePSDMainViewController;
namespace ns {
struct Notification;
}
namespace ui {
class ActivityIndicatorView;
class Button;
} // namespace ui

// A group of the PSD opened for picking: on a tablet the kit's bar with back and close, a search bar, the grid of
// the group's layers and, while layers are picked, a bar whose Open hands every pick of every level back at once.
// The search narrows the grid to the names holding the text, case and accents aside.
class VoruzaStoragePSDLayerExplorerViewController : public ui::ViewController, public ui::TextFieldDelegate {
public:
    using LayerImages = std::vector<std::shared_ptr<VoruzaPSDLayerImage>>;
    static constexpr const char* kStoryboardIdentifier = "VoruzaStoragePSDLayerExplorerViewControllerId";
    static constexpr const char* kEmbedGridSegue = "EmbedLayerCollection";
    static constexpr double kSearchBarHeight = 50;
    static constexpr double kSelectionToolbarHeight = 44;

    // The constructor is protected, so a caller gets an instance from here, already owned by a
    // shared pointer. Handlers that hold the controller weakly depend on that ownership.
    static std::shared_ptr<VoruzaStoragePSDLayerExplorerViewController> create();
    const char* className() const override { return "VoruzaStoragePSDLayerExplorerViewController"; }
    ~VoruzaStoragePSDLayerExplorerViewController() override;

    // Returns a reference to the member. A caller that needs the file beyond the next
    // setCurrentAsset has to copy the pointer.
    const std::shared_ptr<VoruzaAssetPSDFile>& currentAsset() const { return asset_; }
    // Can be null: the main grid passes what its own weak pointer to the file still yields.
    void setCurrentAsset(std::shared_ptr<VoruzaAssetPSDFile> asset) { asset_ = std::move(asset); }
    const LayerImages& layers() const { return layers_; }
    // Also the embedded grid's list, when there is one.
    void setLayers(LayerImages layers);
    const std::shared_ptr<VoruzaPSDPreview>& psdPreview() const { return preview_; }
    void setPsdPreview(std::shared_ptr<VoruzaPSDPreview> preview) { preview_ = std::move(preview); }
    const std::shared_ptr<VoruzaPSDPreviewLayerComp>& layerComp() const { return layerComp_; }
    // Null when no comp was picked and the document has none applied.
    void setLayerComp(std::shared_ptr<VoruzaPSDPreviewLayerComp> comp) { layerComp_ = std::move(comp); }
    const std::optional<cg::Path>& drawnPath() const { return drawnPath_; }
    // An empty optional means that no area was drawn. The main grid passes on the same path with
    // which it enumerated the group's layers.
    void setDrawnPath(std::optional<cg::Path> path) { drawnPath_ = std::move(path); }
    // Null once the main controller is gone, so test the result at each use.
    std::shared_ptr<VoruzaStoragePSDMainViewController> mainViewController() const { return main_.lock(); }
    void setMainViewController(std::weak_ptr<VoruzaStoragePSDMainViewController> main) { main_ = std::move(main); }
    std::shared_ptr<VoruzaStoragePSDCollectionsViewController> layerCollectionViewController() const
    {
        // Null as long as no grid is embedded, and again after the grid has gone.
        return grid_.lock();
    }
    const std::shared_ptr<VoruzaCommonToolBarViewController>& navigationBarController() const { return navBar_; }
    // Kept beside layers(), so the grid can have a shorter list while the group's full one stays
    // whole.
    const LayerImages& collectionLayers() const { return collectionLayers_; }
    bool isKeyboardVisible() const { return keyboardVisible_; }
    const ui::Rect& keyboardEndFrame() const { return keyboardEndFrame_; }
    // The main grid calls this while it hands over a group, before setLayers.
    void clearSearchTextField();

    // The interface's views.
    std::shared_ptr<ui::View> searchToolbar, searchTextFieldContainer, searchSeparator;
    std::shared_ptr<ui::TextField> searchTextField;
    std::shared_ptr<ui::Button> searchLayerButton, searchClearButton;
    std::shared_ptr<ui::View> layersCollectionViewContainer;
    std::shared_ptr<ui::View> selectionToolbar, selectionSeparator;
    std::shared_ptr<ui::Button> selectionOpenButton, selectionClearButton;
    std::shared_ptr<ui::ActivityIndicatorView> spinner;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void prepareForSegue(ui::StoryboardSegue& segue, ns::Object* sender) override;

    void searchLayersButtonTouchUpInside();
    void searchLayersTextFieldEditingChanged();
    void openButtonTouchUpInside();
    void clearButtonTouchUpInside();
    void filterLayerTextFieldClearButtonTouchUpInside();
    void textFieldDidBeginEditing(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;
    void handleLayerSelectionNotification();
    void keyboardDidShow(const ns::Notification& notification);
    void keyboardWillHide(const ns::Notification& notification);

protected:
    friend class ui::ViewController;
    VoruzaStoragePSDLayerExplorerViewController() = default;

private:
    std::shared_ptr<VoruzaStoragePSDLayerExplorerViewController> self();
    void buildNavigationBar();
    void setGridLayers(LayerImages layers);
    // Lets the interface close again once a send is over, or when this screen goes with one under way.
    void endSending();

    std::shared_ptr<VoruzaAssetPSDFile> asset_;
    LayerImages layers_;
    std::shared_ptr<VoruzaPSDPreview> preview_;
    std::shared_ptr<VoruzaPSDPreviewLayerComp> layerComp_;
    std::optional<cg::Path> drawnPath_;
    // Weak, as is grid_, so this screen keeps neither controller alive.
    std::weak_ptr<VoruzaStoragePSDMainViewController> main_;
    std::weak_ptr<VoruzaStoragePSDCollectionsViewController> grid_;
    std::shared_ptr<VoruzaCommonToolBarViewController> navBar_;
    LayerImages collectionLayers_;
    bool keyboardVisible_ = false;
    ui::Rect keyboardEndFrame_;
    bool sending_ = false;
    std::vector<ns::Connection> observers_;
    // Kept apart from observers_, so it can be replaced or dropped without touching the others.
    ns::Connection sendEnded_;
};
