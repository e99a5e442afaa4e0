#include "sharedui/tour/OGQTourVideoPageView.h"

#include "sharedui/tutorials/OGQVideoClipPlayer.h"

std::shared_ptr<OGQTourVideoPageView>
OGQTourVideoPageView::initWithFrame(const ui::Rect& frame, const cg::Image& videoImage,
                                    const std::optional<ns::URL>& videoURL,
                                    const std::optional<ui::Color>& loadingIndicatorColor)
{
    auto view = make<OGQTourVideoPageView>();
    view->setUpPageView(frame);
    view->setUserInteractionEnabled(false);
    view->videoPlayer_ = OGQVideoClipPlayer::initWithLoadingImage(videoImage, ui::Color{1, 1, 1, 1}, false);
    if (loadingIndicatorColor)
        view->videoPlayer_->setLoadingIndicatorColor(*loadingIndicatorColor);
    view->videoPlayer_->setFrame(frame);
    view->videoPlayer_->setVideoURL(videoURL);
    view->addSubview(view->videoPlayer_);
    return view;
}

void OGQTourVideoPageView::setVideoURL(const std::optional<ns::URL>& url)
{
    if (videoPlayer_)
        videoPlayer_->setVideoURL(url);
}

std::optional<ns::URL> OGQTourVideoPageView::videoURL() const
{
    return videoPlayer_ ? videoPlayer_->videoURL() : std::nullopt;
}
