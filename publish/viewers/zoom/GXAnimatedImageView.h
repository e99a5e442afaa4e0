#pragma once

#include "platform/ui/kernel/View.h"
#include "platform/ui/system/WebView.h"
#include "publish/viewers/zoom/GXZoomableImageView.h"

#include <memory>
#include <optional>
#include <string>

// What the animated view's delegate hears: the web view's calls, the still image's loads and the zoom calls.
class GXAnimatedImageViewDelegate : public ui::WebViewDelegate,
                                    public GXImageViewDelegate,
                                    public GXZoomableImageViewDelegate {};

// An animated picture (a GIF) shown by a one-image page in a web view, over a hidden still copy of it that takes
// the taps and opens it full screen. The page is built for the view's size when the path is set.
class GXAnimatedImageView : public ui::View, public GXZoomableImageViewDelegate {
public:
    static std::shared_ptr<GXAnimatedImageView> create(const ui::Rect& frame = {});
    const char* className() const override { return "GXAnimatedImageView"; }

    const std::optional<std::string>& urlPath() const { return urlPath_; }
    void setUrlPath(const std::optional<std::string>& path);
    std::shared_ptr<GXAnimatedImageViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<GXAnimatedImageViewDelegate>& delegate);
    const std::shared_ptr<ui::WebView>& webView() const { return webView_; }
    // The still image; the first ask gives it the path, which starts its load.
    const std::shared_ptr<GXZoomableImageView>& imageView();
    void purgeImageData();

    std::shared_ptr<ui::View> hitTest(ui::Point point, ui::Event* event) override;
    void zoomableImageViewWillBeginZooming(GXImageView& v) override;
    void zoomableImageViewDidEndZooming(GXImageView& v) override;
    void zoomableImageViewWillHideZoomedImage(GXImageView& v) override;
    void zoomableImageViewDidHideZoomedImage(GXImageView& v) override;

    // The page for a path at a size: the size cut to whole points, the path escaped and quoted as the image's
    // source so that no path can start markup of its own.
    [[nodiscard]] static std::string pageForPath(const std::string& path, double width, double height);

protected:
    friend class ui::View;
    GXAnimatedImageView() = default;

private:
    void setUp();

    std::optional<std::string> urlPath_;
    std::weak_ptr<GXAnimatedImageViewDelegate> delegate_;
    std::shared_ptr<ui::WebView> webView_;
    std::shared_ptr<GXZoomableImageView> imageView_;
};
