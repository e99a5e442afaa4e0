#pragma once

#include "platform/foundation/runloop/Dispatch.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/system/AssetsLibrary.h"
#include "platform/ui/system/ImagePickerController.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace ui {

class AssetGridController;
class AssetPickerController;
class CollectionView;

// What a grid of the photo picker reports to: the chosen assets when the pick is done, and whether one more
// asset may be added to those already chosen.
class AssetSelection {
public:
    virtual ~AssetSelection() = default;
    virtual void selectedAssets(const std::vector<PhotoAssetPtr>& assets) = 0;
    virtual bool shouldSelectAsset(const PhotoAssetPtr& /*asset*/, long /*previousCount*/) { return true; }
};

// Which assets a grid shows at all.
class AssetPickerFilterDelegate {
public:
    virtual ~AssetPickerFilterDelegate() = default;
    virtual bool assetGridShouldShowAsset(AssetGridController&, const PhotoAssetPtr&) { return true; }
};

enum class AssetSelectionMode { Multiple, Single };
enum class AssetReturnMode { OnDone, Immediately };

// An album as a grid of thumbnails, in the album's order under its filter, each decoded off the main thread.
// A tap chooses a picture, asking the parent first; in multiple selection a second tap lets it go and the
// bar's Done reports the chosen ones in the order they were chosen; a single selection that returns
// immediately reports the first tap at once. Made in code, no nib.
class AssetGridController : public ViewController {
public:
    static std::shared_ptr<AssetGridController> create();
    const char* className() const override { return "AssetGridController"; }

    std::shared_ptr<AssetSelection> parent() const { return parent_.lock(); }
    void setParent(std::weak_ptr<AssetSelection> parent) { parent_ = std::move(parent); }
    const AssetsGroupPtr& assetGroup() const { return group_; }
    void setAssetGroup(AssetsGroupPtr group) { group_ = std::move(group); }
    std::shared_ptr<AssetPickerFilterDelegate> assetPickerFilterDelegate() const { return filter_.lock(); }
    void setAssetPickerFilterDelegate(std::weak_ptr<AssetPickerFilterDelegate> filter) { filter_ = std::move(filter); }
    AssetSelectionMode selectionMode() const { return selection_; }
    void setSelectionMode(AssetSelectionMode mode) { selection_ = mode; }
    AssetReturnMode returnMode() const { return return_; }
    void setReturnMode(AssetReturnMode mode) { return_ = mode; }
    // Where thumbnails are decoded; a caller can wait for them by syncing onto it. Its own unless given.
    const ns::dispatch::QueuePtr& thumbnailQueue() const { return queue_; }
    void setThumbnailQueue(ns::dispatch::QueuePtr queue) { queue_ = std::move(queue); }

    const std::vector<PhotoAssetPtr>& assets() const { return assets_; }
    const std::vector<std::size_t>& chosen() const { return chosen_; }
    std::shared_ptr<CollectionView> collectionView() const { return grid_; }
    // Thumbnails decoded and shown so far.
    std::size_t thumbnailCount() const { return thumbnails_.size(); }

    // A tap on the picture at that index; Done.
    void tapAssetAtIndex(std::size_t index);
    void doneAction();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

protected:
    friend class ViewController;
    AssetGridController() = default;

private:
    class Source;
    void requestThumbnail(std::size_t index);
    void showChosen(std::size_t index);

    std::weak_ptr<AssetSelection> parent_;
    AssetsGroupPtr group_;
    std::weak_ptr<AssetPickerFilterDelegate> filter_;
    AssetSelectionMode selection_ = AssetSelectionMode::Multiple;
    AssetReturnMode return_ = AssetReturnMode::OnDone;
    ns::dispatch::QueuePtr queue_;
    std::shared_ptr<CollectionView> grid_;
    std::shared_ptr<Source> source_;
    std::vector<PhotoAssetPtr> assets_;
    std::vector<std::size_t> chosen_;
    std::map<std::size_t, cg::Image> thumbnails_;
    std::set<std::size_t> requested_;
    bool offsetPlaced_ = false;
};

class AssetPickerControllerDelegate {
public:
    virtual ~AssetPickerControllerDelegate() = default;
    // Each item holds the unedited picture (the image picker's original image) and the asset's URL.
    virtual void assetPickerControllerDidFinishPickingMediaWithInfo(AssetPickerController&,
                                                                    const std::vector<ImagePickerMediaInfo>&)
    {
    }
    virtual void assetPickerControllerDidCancel(AssetPickerController&) {}
};

// The photo picker's navigation container: the parent of its screens, which hands what they chose to its
// delegate, and whose cancel action ends the pick. It dismisses nothing itself.
class AssetPickerController : public NavigationController, public AssetSelection {
public:
    static std::shared_ptr<AssetPickerController> create(const std::shared_ptr<ViewController>& root);
    const char* className() const override { return "AssetPickerController"; }

    std::shared_ptr<AssetPickerControllerDelegate> pickerDelegate() const { return delegate_.lock(); }
    void setPickerDelegate(std::weak_ptr<AssetPickerControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    void cancelImagePicker();
    void selectedAssets(const std::vector<PhotoAssetPtr>& assets) override;

protected:
    friend class ViewController;
    AssetPickerController() = default;

private:
    std::weak_ptr<AssetPickerControllerDelegate> delegate_;
};

} // namespace ui
