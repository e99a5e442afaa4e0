#include "publish/viewers/zoom/GXAnimatedImageView.h"

#include "platform/ui/controls/ActivityIndicatorView.h"
#include "publish/viewers/zoom/GXAnimatedImagePage.h"

std::shared_ptr<GXAnimatedImageView> GXAnimatedImageView::create(const ui::Rect& frame)
{
    auto view = make<GXAnimatedImageView>();
    view->setFrame(frame);
    view->setUp();
    return view;
}

void GXAnimatedImageView::setUp()
{
    imageView_ = GXZoomableImageView::create(bounds());
    imageView_->setAnimateInOnLoad(true);
    imageView_->setShowsLoadingIndicator(true);
    imageView_->setLoadingIndicatorStyle(ui::ActivityIndicatorViewStyle::Gray);
    imageView_->setLoadingColor(ui::Color{0, 0, 0, 0.1});
    imageView_->setZoomDelegate(std::static_pointer_cast<GXAnimatedImageView>(shared_from_this()));
    imageView_->setHidden(true);
    addSubview(imageView_);

    webView_ = ui::WebView::create(bounds());
    webView_->setUserInteractionEnabled(false);
    webView_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    webView_->setOpaque(false);
    addSubview(webView_);
}

std::string GXAnimatedImageView::pageForPath(const std::string& path, double width, double height)
{
    return GXAnimatedImagePage(path, width, height);
}

void GXAnimatedImageView::setUrlPath(const std::optional<std::string>& path)
{
    urlPath_ = path;
    webView_->loadHTMLString(pageForPath(path.value_or(""), bounds().width(), bounds().height()), std::nullopt);
}

void GXAnimatedImageView::setDelegate(const std::shared_ptr<GXAnimatedImageViewDelegate>& delegate)
{
    delegate_ = delegate;
    webView_->setDelegate(std::static_pointer_cast<ui::WebViewDelegate>(delegate));
    imageView_->setDelegate(std::static_pointer_cast<GXImageViewDelegate>(delegate));
}

const std::shared_ptr<GXZoomableImageView>& GXAnimatedImageView::imageView()
{
    const auto& still = imageView_->urlPath();
    if (!still || still->empty()) {
        imageView_->setUrlPath(urlPath_);
    }
    return imageView_;
}

void GXAnimatedImageView::purgeImageData()
{
    imageView_->setImage(cg::Image());
}

std::shared_ptr<ui::View> GXAnimatedImageView::hitTest(ui::Point point, ui::Event* event)
{
    auto hit = View::hitTest(point, event);
    if (hit.get() == this) {
        return imageView();
    }
    return hit;
}

void GXAnimatedImageView::zoomableImageViewWillBeginZooming(GXImageView& v)
{
    if (auto d = delegate()) {
        d->zoomableImageViewWillBeginZooming(v);
    }
}

void GXAnimatedImageView::zoomableImageViewDidEndZooming(GXImageView& v)
{
    if (auto d = delegate()) {
        d->zoomableImageViewDidEndZooming(v);
    }
}

void GXAnimatedImageView::zoomableImageViewWillHideZoomedImage(GXImageView& v)
{
    if (auto d = delegate()) {
        d->zoomableImageViewWillHideZoomedImage(v);
    }
}

void GXAnimatedImageView::zoomableImageViewDidHideZoomedImage(GXImageView& v)
{
    if (auto d = delegate()) {
        d->zoomableImageViewDidHideZoomedImage(v);
    }
    imageView_->setHidden(true);
}
