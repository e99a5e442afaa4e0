#pragma once

#include "platform/foundation/objects/Connection.h"
#include "app/drawing/views/PellocImageView.h"
#include "device/STYStylusManagerDelegate.h"
#include "device/kit/core/VoruzaDevicePenPasteboard.h"
#include "platform/foundation/text/Data.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/View.h"

#include <vector>
#include <functional>
#include <memory>

class GestureController;
class MYRActivityIndicatorView;
class PellocCanvasView;
class PellocRenditionView;

// The drawing screen's page area, bottom to top: the paper, the rendition shown while the page loads, the
// live contents (placed images below and above the canvas, the page border, the ruler's layer), the eraser
// circle, the move sign of the selected image and the loading veil. It follows the open page through the
// model, takes the pen's button clicks and serves the pen's copy and paste. Main thread, except that the
// pen pasteboard asks for copies from a background queue.
class PellocContainerView : public ui::View,
                            public PellocContainerViewDelegate,
                            public STYStylusManagerButtonDelegate,
                            public VoruzaDeviceClipboardDelegate,
                            public VoruzaDevicePenPasteboardDelegate {
public:
    static std::shared_ptr<PellocContainerView> initWithFrame(const ui::Rect& frame);
    ~PellocContainerView() override;
    const char* className() const override { return "PellocContainerView"; }

    // Where the eraser circle waits while no eraser stroke runs.
    static ui::Point eraserIndicatorOffscreenPoint() { return {-100, -100}; }

    // The gesture controller is made through this hook: the drawing screen's own controller unless a test
    // sets another (or an empty one, for none).
    using GestureControllerFactory = std::function<std::shared_ptr<GestureController>(PellocContainerView&)>;
    static void setGestureControllerFactory(GestureControllerFactory factory);

    const std::shared_ptr<PellocCanvasView>& canvasView() const { return canvasView_; }
    const std::shared_ptr<PellocImageView>& foregroundImageView() const { return foregroundImageView_; }
    const std::shared_ptr<PellocImageView>& backgroundImageView() const { return backgroundImageView_; }
    const std::shared_ptr<GestureController>& gestureController() const { return gestureController_; }
    const std::shared_ptr<PellocRenditionView>& renditionView() const { return renditionView_; }
    const std::shared_ptr<ui::ImageView>& paperBackgroundView() const { return paperBackgroundView_; }
    const std::shared_ptr<ui::View>& contentsView() const { return contentsView_; }
    const std::shared_ptr<ui::View>& borderView() const { return borderView_; }
    const std::shared_ptr<ui::View>& rulerView() const { return rulerView_; }
    const std::shared_ptr<ui::View>& eraserIndicatorView() const { return eraserIndicatorView_; }
    const std::shared_ptr<ui::ImageView>& imageSelectionIndicator() const { return imageSelectionIndicator_; }
    const std::shared_ptr<ui::View>& activityView() const { return activityView_; }
    const std::shared_ptr<MYRActivityIndicatorView>& activityIndicatorView() const { return activityIndicatorView_; }

    void enableRuler();
    void disableRuler();
    // The page is closing: the on-screen ruler's state becomes the ruler setting, and the ruler goes off.
    void willExitPellocMode();
    // The plain surround beside the page in a window wider than the page; hidden while the page shrinks onto
    // its card, which shows the home screen around it.
    void setSurroundHidden(bool hidden);
    // The page's rectangle in this view's coordinates: the design's size, centred.
    [[nodiscard]] ui::Rect pageFrame() const;
    void layoutSubviews() override;
    void updateEraserIndicatorSize(double size, ui::Point centeredAt);

    void updatePellocContents();
    void updateActivityIndicator();
    void updateViewTransform();
    void updateSelectedImageIndicator();
    void updateEraserIndicatorVisibility();
    void updateViewVisibility();
    void imageTransformUpdated() override { updateSelectedImageIndicator(); }

    bool isFullScreen() const;
    ns::Data pngDataForCurrentPageCopy() const;
    // The point is in canvas view coordinates.
    void pasteItemOnPage(const std::shared_ptr<VoruzaDevicePenPasteboardItem>& item, ui::Point position);

    void stylusHardwareButtonClick(std::int64_t button) override;
    void stylusHardwareButtonDoubleClick(std::int64_t) override {}
    void stylusHardwareButtonLongPress(std::int64_t) override {}

    void clipboardItemSelected(const std::shared_ptr<VoruzaDevicePenPasteboardItem>& item) override;

    bool pasteboard(VoruzaDevicePenPasteboard&, long canPerformAction, cg::Point atPosition,
                    const ui::View* inView) override;
    std::shared_ptr<VoruzaDevicePenPasteboardItem> pasteboardWillPerformCopyAction(VoruzaDevicePenPasteboard&,
                                                                                   cg::Point atPosition,
                                                                                   const ui::View* inView,
                                                                                   long type) override;
    std::string pasteboardWillPerformPasteAction(VoruzaDevicePenPasteboard&, cg::Point atPosition,
                                                 const ui::View* inView, long type,
                                                 const std::string& mediaType) override;
    void pasteboardDidFinishPerformAction(VoruzaDevicePenPasteboard&, long action, cg::Point atPosition,
                                          const ui::View* inView, long type,
                                          const std::shared_ptr<VoruzaDevicePenPasteboardItem>& clipboardItem) override;
    void pasteboardDidFailToPerformAction(VoruzaDevicePenPasteboard&, long, const ns::ErrorPtr&, long) override {}

protected:
    friend class ui::View;
    PellocContainerView() = default;

private:
    void setUp(const ui::Rect& frame);
    void createPaperBackgroundView(const ui::Rect& rect);
    void createSurround();
    void createRenditionView(const ui::Rect& rect);
    void createContentsView(const ui::Rect& rect);
    void createCanvasView(const ui::Rect& rect);
    void createBackgroundImageView(const ui::Rect& rect);
    void createBorderView(const ui::Rect& rect);
    void createForegroundImageView(const ui::Rect& rect);
    void createRulerView(const ui::Rect& rect);
    void createEraserIndicator();
    void createImageSelectionIndicator();
    void createActivityView(const ui::Rect& rect);
    void createGestureController();
    void addObservers();
    void removeObservers();

    std::shared_ptr<GestureController> gestureController_;
    std::shared_ptr<PellocRenditionView> renditionView_;
    std::shared_ptr<ui::ImageView> paperBackgroundView_;
    std::shared_ptr<ui::View> leftSurround_;
    std::shared_ptr<ui::View> rightSurround_;
    std::shared_ptr<ui::View> contentsView_;
    std::shared_ptr<PellocCanvasView> canvasView_;
    std::shared_ptr<PellocImageView> backgroundImageView_;
    std::shared_ptr<PellocImageView> foregroundImageView_;
    std::shared_ptr<ui::View> borderView_;
    std::shared_ptr<ui::View> rulerView_;
    std::shared_ptr<ui::View> eraserIndicatorView_;
    std::shared_ptr<ui::ImageView> imageSelectionIndicator_;
    std::shared_ptr<ui::View> activityView_;
    std::shared_ptr<MYRActivityIndicatorView> activityIndicatorView_;
    std::vector<ns::Connection> observers_; // the model's and the canvas view's
};

// An image of resources/pelloc.bundle, at the screen scale it was drawn for; null when missing.
cg::Image pellocBundleImage(const std::string& name);
