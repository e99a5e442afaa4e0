#pragma once

#include "platform/ui/lists/ScrollView.h"

#include <memory>

namespace ui {
class BezierPath;
class GestureRecognizer;
class ImageView;
} // namespace ui
class VoruzaAssetPSDFile;

// Told of what the canvas and its cell draw. Both are optional: the defaults do nothing.
class VoruzaStoragePSDAssetViewScrollViewDelegate {
public:
    virtual ~VoruzaStoragePSDAssetViewScrollViewDelegate() = default;
    // A finished lasso: closed, in the overlay's points (the image as now zoomed), with the nominal thumbnail
    // size S x S and the zoom scale times the screen's scale.
    virtual void scrollViewDidDrawSelectionWithPath(const ui::BezierPath& /*path*/, ui::Size /*thumbnailSize*/,
                                                    double /*zoomScale*/)
    {
    }
    virtual void scrollViewDidShowNoPreviewView() {}
};

// The canvas of a PSD's composite: the picture fits a square of side S (460 points on a tablet, 270 on a phone) at
// the smallest zoom and zooms to three times that; a double tap zooms in at the point and back. One finger that
// starts on the picture draws a free-hand lasso over it (scrolling off meanwhile); a lasso larger than 10 points
// either way goes to the parent and stays shown until the cell turns drawing back on.
class VoruzaStoragePSDAssetScrollView : public ui::ScrollView, public ui::ScrollViewDelegate {
public:
    static std::shared_ptr<VoruzaStoragePSDAssetScrollView> create(const ui::Rect& frame = {});
    const char* className() const override { return "VoruzaStoragePSDAssetScrollView"; }

    // S for the idiom of the moment.
    static double fittingSide();

    void displayAsset(const cg::Image& image, std::shared_ptr<VoruzaAssetPSDFile> cloudAsset);
    void clearSelection();
    void scaleImageSize();
    void calcZoomScales();
    void centerScrollViewContents();
    void handleDoubleTap(ui::GestureRecognizer& recognizer);

    std::shared_ptr<VoruzaStoragePSDAssetViewScrollViewDelegate> parent() const { return parent_.lock(); }
    void setParent(std::weak_ptr<VoruzaStoragePSDAssetViewScrollViewDelegate> parent) { parent_ = std::move(parent); }
    bool isDrawingEnabled() const { return drawingEnabled_; }
    void setDrawingEnabled(bool enabled) { drawingEnabled_ = enabled; }
    const std::shared_ptr<VoruzaAssetPSDFile>& asset() const { return asset_; }
    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::ImageView>& drawSelectionImageView() const { return drawSelectionImageView_; }
    const std::shared_ptr<ui::BezierPath>& currentPath() const { return currentPath_; }
    ui::Point firstPoint() const { return firstPoint_; }
    bool drawingOnThumbnail() const { return drawingOnThumbnail_; }
    bool imageScalesConfigured() const { return imageScalesConfigured_; }

    void layoutSubviews() override;
    void touchesBegan(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, ui::Event* event) override;

    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView&) override;
    void scrollViewDidZoom(ui::ScrollView&) override { centerScrollViewContents(); }
    void scrollViewDidEndZooming(ui::ScrollView&, ui::View*, double scale) override { setZoomScale(scale); }

protected:
    friend class ui::View;
    VoruzaStoragePSDAssetScrollView() = default;

private:
    void awake();
    // Exactly one touch, drawing on and the touch on the picture.
    bool accepts(const ui::TouchSet& touches, ui::Event* event) const;
    void drawPath(bool closing);
    void endLasso();

    std::weak_ptr<VoruzaStoragePSDAssetViewScrollViewDelegate> parent_;
    bool drawingEnabled_ = true;
    std::shared_ptr<VoruzaAssetPSDFile> asset_;
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::ImageView> drawSelectionImageView_;
    std::shared_ptr<ui::BezierPath> currentPath_;
    ui::Point firstPoint_;
    bool drawingOnThumbnail_ = false;
    bool imageScalesConfigured_ = false;
    // An image context is open from an accepted begin to its end or cancel.
    bool contextOpen_ = false;
};
