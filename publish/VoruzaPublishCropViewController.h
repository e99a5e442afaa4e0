#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/lists/ScrollView.h"
#include "publish/kit/GXViewController.h"

#include <functional>
#include <memory>

namespace ui {
class Button;
class ImageView;
class SegmentedControl;
} // namespace ui
class VoruzaPublishCropViewController;

// The bars' darkness over the image.
inline constexpr double kVoruzaPublishCropOverlayAlpha = 0.85;
// The aspects: the whole image fitted, or a square window.
inline constexpr long VoruzaPublishCropAspectStandard = 0;
inline constexpr long VoruzaPublishCropAspectSquare = 1;

class VoruzaPublishCropDelegate {
public:
    virtual ~VoruzaPublishCropDelegate() = default;
    virtual void cropViewController(VoruzaPublishCropViewController& crop, const cg::Image& didCropImage) = 0;
};

// One image full screen on black above a bar with the crop button. Standard: the image fitted whole, not
// zoomable, handed back unchanged. Square: four bars leave a square window, the image zooms from covering it to
// ten times that, and the square under the window is handed back at the image's own resolution. A switch in the
// navigation bar may change the aspect. The delegate dismisses the screen. Main thread.
class VoruzaPublishCropViewController : public GXViewController, public ui::ScrollViewDelegate {
public:
    static std::shared_ptr<VoruzaPublishCropViewController> create();
    static std::shared_ptr<VoruzaPublishCropViewController> createWithImage(const cg::Image& image);
    const char* className() const override { return "VoruzaPublishCropViewController"; }

    std::shared_ptr<VoruzaPublishCropDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaPublishCropDelegate> delegate) { delegate_ = std::move(delegate); }
    const cg::Image& image() const { return image_; }
    void setImage(const cg::Image& image) { image_ = image; }
    long aspectRatio() const { return aspectRatio_; }
    void setAspectRatio(long ratio) { aspectRatio_ = ratio; }
    bool showsAspectRatio() const { return showsAspectRatio_; }
    void setShowsAspectRatio(bool shows) { showsAspectRatio_ = shows; }
    bool isFirstAppearance() const { return firstAppearance_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    bool prefersStatusBarHidden() const override { return true; }

    void goCrop();
    void didChangeCropSegmentIndex(ui::SegmentedControl& control);
    void layoutBarsAnimated(bool animated, std::function<void()> completion);
    void sizeAndPositionCropImageView();
    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView& scroll) override;

    const std::shared_ptr<ui::ScrollView>& cropImageScrollView() const { return cropImageScrollView_; }
    const std::shared_ptr<ui::ImageView>& cropImageView() const { return cropImageView_; }
    const std::shared_ptr<ui::View>& obscureTopView() const { return obscureTopView_; }
    const std::shared_ptr<ui::View>& obscureBottomView() const { return obscureBottomView_; }
    const std::shared_ptr<ui::View>& obscureLeftView() const { return obscureLeftView_; }
    const std::shared_ptr<ui::View>& obscureRightView() const { return obscureRightView_; }
    const std::shared_ptr<ui::View>& toolbarView() const { return toolbarView_; }
    const std::shared_ptr<ui::Button>& cropButton() const { return cropButton_; }
    const std::shared_ptr<ui::SegmentedControl>& aspectControl() const { return aspectControl_; }

protected:
    friend class ui::ViewController;
    VoruzaPublishCropViewController() = default;

private:
    std::weak_ptr<VoruzaPublishCropDelegate> delegate_;
    cg::Image image_;
    long aspectRatio_ = VoruzaPublishCropAspectStandard;
    bool showsAspectRatio_ = false;
    bool firstAppearance_ = true;
    std::shared_ptr<ui::ScrollView> cropImageScrollView_;
    std::shared_ptr<ui::ImageView> cropImageView_;
    std::shared_ptr<ui::View> obscureTopView_, obscureBottomView_, obscureLeftView_, obscureRightView_;
    std::shared_ptr<ui::View> toolbarView_;
    std::shared_ptr<ui::Button> cropButton_;
    std::shared_ptr<ui::SegmentedControl> aspectControl_;
};
