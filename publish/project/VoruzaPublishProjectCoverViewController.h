/*
 * Declares the screen on which a project's cover is picked and cropped, together with the cell and
 * the footer that make up its image strip. The controller is the strip's data source and delegate:
 * the strip asks it for counts, views and sizes, and a tap comes back to it as an index path. New
 * pictures reach it through the camera and asset picker callbacks and join the strip as
 * candidates. The host is reached through a weakly held delegate and a dismiss block. All three
 * classes have protected constructors, so instances are made through their create() functions.
 */
#pragma once

#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/system/AssetPickerController.h"
#include "publish/VoruzaPublishScreens.h"
#include "publish/kit/GXViewController.h"
#include "publish/kit/images/GXImageView.h"
#include "publish/profile/pickers/GXCameraController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class GestureRecognizer;
class ScrollView;
class TapGestureRecognizer;
} // namespace ui
// Here these two types appear only inside smart pointers, for which a declaration is enough. Code
// that calls into either object needs its full header.
class GXBarButtonItem;
class VoruzaPublishProjectDelegate;

// The cover's size in pixels and so its aspect.
inline constexpr double kVoruzaPublishProjectCropWidth = 404;
// Width and height work as a pair: 404 / 316 is about 1.278, so a crop window 808 wide has to be
// 632 high. Changing one of them alone changes the shape of the window as well as the size of the
// result.
inline constexpr double kVoruzaPublishProjectCropHeight = 316;

// A candidate in the strip: its picture, and a blue wash while it is highlighted or chosen.
class VoruzaPublishProjectCoverCollectionViewCell : public ui::CollectionViewCell {
public:
    static std::shared_ptr<VoruzaPublishProjectCoverCollectionViewCell> create();
    const char* className() const override { return "VoruzaPublishProjectCoverCollectionViewCell"; }
    // This hands out a reference to the member, not a new owner. Copy the pointer if the view has
    // to outlive the cell.
    const std::shared_ptr<GXImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::View>& overlayView() const { return overlayView_; }
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
    // A recycled cell still carries the picture and wash of the candidate it showed before.
    // Whatever is not reset here can show through on the next candidate.
    void prepareForReuse() override;
    void layoutSubviews() override;

protected:
    // std::make_shared constructs from library code and so cannot reach the protected constructor
    // below; this friendship lets ui::View do it.
    friend class ui::View;
    VoruzaPublishProjectCoverCollectionViewCell() = default;

private:
    // It takes no argument, so any state it depends on must already be stored in the cell when it
    // is called.
    void showOverlay();
    std::shared_ptr<GXImageView> imageView_;
    std::shared_ptr<ui::View> overlayView_;
};

// The add box that ends the strip; it fills blue while a touch is down on it.
class VoruzaPublishProjectCoverCollectionFooterView : public ui::CollectionReusableView {
public:
    static std::shared_ptr<VoruzaPublishProjectCoverCollectionFooterView> create();
    const char* className() const override { return "VoruzaPublishProjectCoverCollectionFooterView"; }
    const std::shared_ptr<ui::View>& boxView() const { return boxView_; }
    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    void layoutSubviews() override;
    void touchesBegan(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;
    // A touch finishes either as ended or as cancelled, for instance when a scroll takes it over.
    // Both paths have to clear the blue fill, or the box would stay lit after a cancelled touch.
    void touchesCancelled(const ui::TouchSet& touches, ui::Event* event) override;

protected:
    friend class ui::View;
    VoruzaPublishProjectCoverCollectionFooterView() = default;

private:
    std::shared_ptr<ui::View> boxView_;
    std::shared_ptr<ui::ImageView> imageView_;
};

// The project editor's cover step: the chosen candidate framed behind dark bars that leave a 404 × 316 window,
// over a strip of the project's images and those added here (camera, photo album, cloud files). Next cuts the
// window out, scaled to exactly 404 × 316, as the project's cover. Every choice and framing lives in the shared
// project specs, so a new screen for the same project shows it again. Main thread.
class VoruzaPublishProjectCoverViewController : public GXViewController,
                                                public VoruzaPublishDismissable,
                                                public GXImageViewDelegate,
                                                public GXCameraControllerDelegate,
                                                public ui::CollectionViewDelegateFlowLayout,
                                                public ui::CollectionViewDataSource,
                                                public ui::PopoverPresentationControllerDelegate,
                                                public ui::AssetPickerControllerDelegate {
public:
    static std::shared_ptr<VoruzaPublishProjectCoverViewController> create();
    ~VoruzaPublishProjectCoverViewController() override;
    const char* className() const override { return "VoruzaPublishProjectCoverViewController"; }

    // Locks the weak pointer on each call, so the result is null when no delegate was set or the
    // host is already gone. Test it, and hold the returned pointer for as long as the delegate is
    // in use.
    std::shared_ptr<VoruzaPublishProjectDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaPublishProjectDelegate> delegate) { delegate_ = std::move(delegate); }
    // The block is empty until one is set, and calling an empty std::function throws, so test it
    // first. Since this is a reference to the member, copy it before running a block that might
    // replace it or release the screen.
    const std::function<void()>& dismissBlock() const { return dismissBlock_; }
    // The screen owns the block. A block that captures the screen by shared_ptr would form a cycle
    // and keep both alive, so capture it weakly.
    void setDismissBlock(std::function<void()> block) override { dismissBlock_ = std::move(block); }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void viewWillDisappear(bool animated) override;

    void goContinue();
    void goClose() override;
    void addImage(ui::GestureRecognizer& recognizer);
    void getImageFromCamera();
    void getImageFromAlbum();
    void getImageFromCirrane();
    // Takes a plain index where the strip's own callback gets an index path, so a choice can also
    // be made from code without a tap.
    void didSelectImageAtIndex(long index);
    // An empty optional means there is no path for this index, which is different from an empty
    // string. Check it before dereferencing.
    [[nodiscard]] std::optional<std::string> urlPathForCoverAtIndex(long index) const;
    [[nodiscard]] long lastCoverIndex() const;
    [[nodiscard]] static double imagePickerHeight();
    void sizeAndPositionCropImageViewUsingDefaults(bool defaults);
    // The scroll view's zoom and offset end with this screen, so a framing that has not been
    // written to the specs is lost to the next one.
    void storeSpecs();

    // The strip.
    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                                 const ns::IndexPath&) override;
    std::shared_ptr<ui::CollectionReusableView>
    collectionViewViewForSupplementaryElementOfKind(ui::CollectionView&, const std::string& kind,
                                                    const ns::IndexPath&) override;
    std::optional<ui::Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                       const ns::IndexPath&) override;
    std::optional<ui::Size> collectionViewLayoutReferenceSizeForFooterInSection(ui::CollectionView&,
                                                                                ui::CollectionViewLayout&,
                                                                                long section) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ns::IndexPath&) override;
    // The width a strip cell gives the file, read from its header alone.
    [[nodiscard]] static double stripWidthForFile(const std::string& path, double stripHeight);

    // No scroll view delegate is listed among the bases, so this override comes in through one of
    // them. The argument tells which scroll view is asking.
    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView&) override;
    void imageViewWillStartLoad(GXImageView&) override;
    void imageView(GXImageView&, const cg::Image& didLoadImage) override;
    void cameraPickerController(GXCameraController& camera, const cg::Image& didFinishPickingImage) override;
    void cameraPickerControllerDidCancel(GXCameraController& camera) override;
    void cameraPickerControllerShouldShowSavedPhotos(GXCameraController& camera) override;
    // One call carries the whole selection, so a single visit to the picker can bring several
    // pictures.
    void assetPickerControllerDidFinishPickingMediaWithInfo(ui::AssetPickerController& picker,
                                                            const std::vector<ui::ImagePickerMediaInfo>& info) override;
    void assetPickerControllerDidCancel(ui::AssetPickerController& picker) override;
    // The rectangle and the view are in-out parameters: values written to them become the
    // popover's new anchor, which matters when a rotation or resize has moved the old one.
    void popoverPresentationControllerWillRepositionPopoverToRect(ui::PopoverPresentationController& popover,
                                                                  ui::Rect& rect,
                                                                  std::shared_ptr<ui::View>& view) override;

    // These accessors return references to the members, which are null until the views have been
    // built.
    const std::shared_ptr<ui::View>& containerView() const { return containerView_; }
    const std::shared_ptr<ui::ScrollView>& cropImageScrollView() const { return cropImageScrollView_; }
    const std::shared_ptr<GXImageView>& cropImageView() const { return cropImageView_; }
    const std::shared_ptr<ui::View>& obscureTopView() const { return obscureTopView_; }
    const std::shared_ptr<ui::View>& obscureBottomView() const { return obscureBottomView_; }
    const std::shared_ptr<ui::View>& obscureLeftView() const { return obscureLeftView_; }
    const std::shared_ptr<ui::View>& obscureRightView() const { return obscureRightView_; }
    const std::shared_ptr<ui::CollectionView>& imagePickerView() const { return imagePickerView_; }
    // Returns by value, unlike its neighbours, because lock() makes a temporary pointer and a
    // reference to it would dangle. The result is null while no footer exists.
    std::shared_ptr<VoruzaPublishProjectCoverCollectionFooterView> imagePickerFooterView() const
    {
        return imagePickerFooterView_.lock();
    }
    const std::shared_ptr<GXBarButtonItem>& nextItem() const { return nextItem_; }

protected:
    friend class ui::ViewController;
    VoruzaPublishProjectCoverViewController();

private:
    // Gives an owning pointer typed as this class, for callbacks that may run later. No shared
    // owner exists during construction or destruction, so it cannot be used there.
    std::shared_ptr<VoruzaPublishProjectCoverViewController> self();
    void presentCamera();
    // All three parameters have the same type, so swapped arguments still compile; keep to the
    // order of title key, message key, English text.
    void presentAccessAlert(const char* titleKey, const char* messageKey, const char* english);
    // Writes the picture as a new candidate; false when its file could not be written.
    bool storeAddedImage(const cg::Image& image);
    // The scroll depends on the reload: until then the strip works with its old item count, and
    // its end falls short of the new candidates.
    void reloadStripAndScrollToEnd();
    void selectNewCandidate();
    [[nodiscard]] bool hasCandidateChosen() const;
    void setNextEnabled(bool enabled);

    std::weak_ptr<VoruzaPublishProjectDelegate> delegate_;
    std::function<void()> dismissBlock_;
    std::shared_ptr<ui::View> containerView_;
    std::shared_ptr<ui::ScrollView> cropImageScrollView_;
    std::shared_ptr<GXImageView> cropImageView_;
    std::shared_ptr<ui::View> obscureTopView_, obscureBottomView_, obscureLeftView_, obscureRightView_;
    std::shared_ptr<ui::CollectionViewFlowLayout> stripLayout_;
    std::shared_ptr<ui::CollectionView> imagePickerView_;
    // Weak because the strip manages its reusable views; an owning pointer here would keep a
    // replaced footer alive.
    std::weak_ptr<VoruzaPublishProjectCoverCollectionFooterView> imagePickerFooterView_;
    std::shared_ptr<GXBarButtonItem> nextItem_;
    // Empty until the first such framing, which keeps "never framed" apart from every real size,
    // even 0 × 0.
    std::optional<ui::Size> laidOutSize_; // of the last framing by a layout pass
};

// Registers the cover screen under its class name in the kit's screen registry, made for the host's project
// delegate.
void VoruzaPublishRegisterProjectCoverScreen();
