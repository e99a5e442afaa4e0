#pragma once

#include "platform/ui/kernel/Geometry.h"
#include "publish/kit/images/GXImageView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class GestureRecognizer;
class TapGestureRecognizer;
} // namespace ui

class GXImagesViewController;
class GXZoomableImageTransitionManager;
class GXZoomableImageView;

// The full screen's life, each call with the image view of the page on screen. Every call is optional.
class GXZoomableImageViewDelegate {
public:
    virtual ~GXZoomableImageViewDelegate() = default;
    virtual void zoomableImageViewWillBeginZooming(GXImageView&) {}
    virtual void zoomableImageViewDidEndZooming(GXImageView&) {}
    virtual void zoomableImageViewWillHideZoomedImage(GXImageView&) {}
    // Also after a closing pinch was let go and the full screen sprang back.
    virtual void zoomableImageViewDidHideZoomedImage(GXImageView&) {}
    // Declared for adopters; the opening starts from the tapped view's own frame.
    virtual std::optional<ui::Rect> zoomableImageViewPresentationStartingFrame(GXImageView&) { return std::nullopt; }
    // Where the closing image shrinks to, in its superview's space; none shrinks it into the zero rectangle.
    virtual std::optional<ui::Rect> zoomableImageViewDismissalEndingFrame(GXImageView&) { return std::nullopt; }
};

// The images the full screen pages through and where the tapped one sits among them. A data source that gives
// no list, an empty one or a position outside it leaves the full screen showing the tapped image alone.
class GXZoomableImageViewDataSource {
public:
    virtual ~GXZoomableImageViewDataSource() = default;
    virtual std::optional<std::vector<std::string>> imageUrls() { return std::nullopt; }
    virtual std::optional<long> numberOfImagesInZoomableImageView(GXZoomableImageView&) { return std::nullopt; }
    virtual std::optional<long> indexForCurrentImageInZoomableImageView(GXZoomableImageView&) { return std::nullopt; }
};

// Whether a tap on the image opens it full screen.
enum class GXImageZoom { OnTap, None };

// A remote image that opens full screen when tapped once it has loaded: a pager of zoomable pages that grows
// out of the image's place and shrinks back into the frame the zoom delegate names.
class GXZoomableImageView : public GXImageView {
public:
    // Made with the tap that opens it, unless told it will not zoom (no tap is made only to be taken away).
    static std::shared_ptr<GXZoomableImageView> create(const ui::Rect& frame = {},
                                                       GXImageZoom zoom = GXImageZoom::OnTap);
    // Makes the gallery cells' covers zoomable image views; the application calls it once at start-up.
    static void registerCoverView();
    ~GXZoomableImageView() override;
    const char* className() const override { return "GXZoomableImageView"; }

    std::shared_ptr<GXZoomableImageViewDelegate> zoomDelegate() const { return zoomDelegate_.lock(); }
    void setZoomDelegate(std::weak_ptr<GXZoomableImageViewDelegate> d) { zoomDelegate_ = std::move(d); }
    std::shared_ptr<GXZoomableImageViewDataSource> zoomDataSource() const { return zoomDataSource_.lock(); }
    void setZoomDataSource(std::weak_ptr<GXZoomableImageViewDataSource> d) { zoomDataSource_ = std::move(d); }
    bool isZoomable() const { return zoomable_; }
    void setZoomable(bool zoomable);
    const std::shared_ptr<ui::TapGestureRecognizer>& tapGestureRecognizer() const { return tap_; }
    // The pager and the transition of the latest opening; the next one replaces both.
    const std::shared_ptr<GXImagesViewController>& pageViewController() const { return pager_; }
    const std::shared_ptr<GXZoomableImageTransitionManager>& transitioningDelegate() const { return transition_; }

    void showZoomedImage(ui::GestureRecognizer& recognizer);
    [[nodiscard]] long numberOfImages();
    [[nodiscard]] long indexForCurrentImage();

protected:
    friend class ui::View;
    GXZoomableImageView() = default;

private:
    std::weak_ptr<GXZoomableImageViewDelegate> zoomDelegate_;
    std::weak_ptr<GXZoomableImageViewDataSource> zoomDataSource_;
    bool zoomable_ = false;
    std::shared_ptr<ui::TapGestureRecognizer> tap_;
    std::shared_ptr<GXImagesViewController> pager_;
    std::shared_ptr<GXZoomableImageTransitionManager> transition_;
};
