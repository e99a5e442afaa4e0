/*
 * Declares the reusable row that serves both drawing layers and the photo layer. The kind is a
 * flag that can change between uses, so a row may come to hold two operations bars, one for each
 * kind, and the flag picks the one in use. The setters update the row and the bars it has made;
 * the handlers carry the user's taps and slider moves to the delegate. Rows have to come from
 * initWithFrame, since a bare constructor leaves the controls null.
 */
#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/QVReorderableCollectionViewFlowLayout.h"

#include <memory>
#include <string>

class MYRLayersPanelCollectionViewCellDelegate;
class MYRLayersPanelDrawOpsView;
class MYRLayersPanelImageOpsView;
class MYRLayersPanelOperationsView;
namespace ui {
class Button;
class ImageView;
class Label;
class Slider;
} // namespace ui

// One row of the layer list: the eye, the thumbnail, the name, the more button and, while selected, the opacity
// slider. The photo row without a picture is blank: a chevron in place of the more button opens the image-source
// menu. The row's operations bar moves in over it from the right.
class MYRLayersPanelCollectionViewCell : public ui::CollectionViewCell, public ui::QVReorderableCell {
public:
    static std::shared_ptr<MYRLayersPanelCollectionViewCell> initWithFrame(const ui::Rect& frame);
    ~MYRLayersPanelCollectionViewCell() override;
    const char* className() const override { return "MYRLayersPanelCollectionViewCell"; }
    static std::string identifier() { return "MYRLayersPanelCollectionViewCell"; }

    // Null once the delegate is gone or before one is set, so test the result at each use.
    std::shared_ptr<MYRLayersPanelCollectionViewCellDelegate> delegate() const { return delegate_.lock(); }
    // Also the delegate of the bars made so far.
    void setDelegate(std::weak_ptr<MYRLayersPanelCollectionViewCellDelegate> delegate);

    // Sets the state for a layer but not the row's kind or name, which have their own setters.
    void resetCellProperties(unsigned long layerIndex, bool layerVisible, bool canDeleteLayers, bool allowMoreLayers,
                             bool imageLayerHasImage);
    // Nothing at all happens for the state the row is in.
    void setSelected(bool selected) override;
    // Turns the row back into an unselected drawing row without a thumbnail. Its delegate and the
    // bars already made are kept for the next use.
    void prepareForReuse() override;

    std::string layerName() const;
    void setLayerName(const std::string& name);
    double layerOpacity() const;
    void setLayerOpacity(double opacity);
    bool isImageLayer() const { return isImageLayer_; }
    // Also switches which bar operationsView returns; a bar of the other kind stays in the row.
    void setIsImageLayer(bool imageLayer);
    bool imageLayerHasImage() const { return imageLayerHasImage_; }
    void setImageLayerHasImage(bool hasImage);
    bool layerVisible() const { return layerVisible_; }
    void setLayerVisible(bool visible);
    bool duplicateEnabled() const { return duplicateEnabled_; }
    void setDuplicateEnabled(bool enabled);
    bool transformEnabled() const { return transformEnabled_; }
    void setTransformEnabled(bool enabled);
    bool mergeEnabled() const { return mergeEnabled_; }
    void setMergeEnabled(bool enabled);
    bool mergeFlipEnabled() const { return mergeFlipEnabled_; }
    void setMergeFlipEnabled(bool enabled);
    bool deleteEnabled() const { return deleteEnabled_; }
    void setDeleteEnabled(bool enabled);
    const std::shared_ptr<ui::View>& thumbnailView() const { return thumbnailView_; }
    void setThumbnailView(std::shared_ptr<ui::View> view);
    // The blank thumbnail's frame too, so a thumbnail given this frame covers it exactly: x from
    // 49 to 104, y from 12 to 57.
    static ui::Rect thumbnailViewFrame() { return {49, 12, 55, 45}; }
    // The photo row while its layer holds no picture.
    bool isBlank() const { return isImageLayer_ && !imageLayerHasImage_; }

    // Makes the bar on first use and has the delegate select the row's layer.
    void showOperationsView();
    // Without animation the bar is hidden on return; with it, when the slide has ended.
    void hideOperationsView(bool animated);
    void layerVisibleButtonHandler();
    void menuButtonHandler();
    void layerOpacitySliderHandler();

    const std::shared_ptr<MYRLayersPanelDrawOpsView>& drawOperationsView() const { return drawOperationsView_; }
    const std::shared_ptr<MYRLayersPanelImageOpsView>& imageOperationsView() const { return imageOperationsView_; }
    // The bar of the row's kind, if made.
    std::shared_ptr<MYRLayersPanelOperationsView> operationsView() const;
    // Still true while a bar slides out, as it is hidden after the animation.
    bool operationsViewShown() const;
    const std::shared_ptr<ui::Button>& eyeButton() const { return eyeButton_; }
    const std::shared_ptr<ui::Button>& moreButton() const { return moreButton_; }
    const std::shared_ptr<ui::Button>& chevronButton() const { return chevronButton_; }
    const std::shared_ptr<ui::Slider>& opacitySlider() const { return opacitySlider_; }
    const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<ui::ImageView>& blankThumbnailView() const { return blankThumbnailView_; }

protected:
    friend class ui::View;
    MYRLayersPanelCollectionViewCell() = default;

private:
    void buildContent();
    void initializeToDefaultValues();
    // Has to run after a change to either image flag, as isBlank depends on both.
    void resetImageLayer();
    void resetBorderColor();
    // The pointer is compared by address and not followed, so it may be of any type, or null.
    void operationsViewDidDismiss(const void* object);

    std::weak_ptr<MYRLayersPanelCollectionViewCellDelegate> delegate_;
    bool isImageLayer_ = false;
    bool imageLayerHasImage_ = false;
    bool layerVisible_ = false;
    // Kept here because the flags can be set before there is a bar to hold them.
    bool duplicateEnabled_ = true, transformEnabled_ = true, mergeEnabled_ = true, mergeFlipEnabled_ = true,
         deleteEnabled_ = true;
    std::shared_ptr<ui::View> thumbnailView_;
    // Both bars are null until the row is first opened as that kind.
    std::shared_ptr<MYRLayersPanelDrawOpsView> drawOperationsView_;
    std::shared_ptr<MYRLayersPanelImageOpsView> imageOperationsView_;
    std::shared_ptr<ui::Button> eyeButton_, moreButton_, chevronButton_;
    std::shared_ptr<ui::Label> nameLabel_;
    std::shared_ptr<ui::ImageView> blankThumbnailView_;
    std::shared_ptr<ui::Slider> opacitySlider_;
    // Loaded once for the row, so switching the eye or the row's kind loads nothing.
    cg::Image blankThumbnail_, eyeOpen_, eyeClosed_;
};
