#include "sharedui/tour/OGQTourVideoPageViewController.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/ui/controls/ImageNamed.h"
#include "sharedui/tour/OGQTourPageView.h"
#include "sharedui/tour/OGQTourVideoPageView.h"
#include "sharedui/tutorials/OGQVideoClipPlayer.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQViewConstants.h"

#include <algorithm>
#include <cmath>

std::shared_ptr<OGQTourVideoPageViewController> OGQTourVideoPageViewController::videoPageControllerWithHeadingText(
    std::string heading, std::string description, std::string iPadVideoName, std::string iPadVideoImageName,
    std::string iPhoneVideoName, std::string iPhoneVideoImageName)
{
    auto page = initWithIPadVideoNamed(std::move(iPadVideoName), std::move(iPadVideoImageName),
                                       std::move(iPhoneVideoName), std::move(iPhoneVideoImageName));
    page->setHeadingText(std::move(heading));
    page->setDescriptionText(std::move(description));
    return page;
}

std::shared_ptr<OGQTourVideoPageViewController>
OGQTourVideoPageViewController::initWithIPadVideoNamed(std::string iPadVideoName, std::string iPadVideoImageName,
                                                       std::string iPhoneVideoName, std::string iPhoneVideoImageName)
{
    auto page = make<OGQTourVideoPageViewController>();
    page->iPadVideoName_ = std::move(iPadVideoName);
    page->iPadVideoImageName_ = std::move(iPadVideoImageName);
    page->iPhoneVideoName_ = std::move(iPhoneVideoName);
    page->iPhoneVideoImageName_ = std::move(iPhoneVideoImageName);
    page->isPad_ = OGQUIDeviceCurrentDeviceIsPad();
    const std::string& video = page->isPad_ ? page->iPadVideoName_ : page->iPhoneVideoName_;
    // The name carries its extension.
    if (auto path = ns::Bundle::mainBundle()->pathForResource(video, ""))
        page->videoURL_ = ns::URL::fileURLWithPath(*path);
    else
        ns::logWarning("Tour video page: no clip named \"" + video + "\"; showing its picture only");
    page->videoImage_ = ui::imageNamed(page->isPad_ ? page->iPadVideoImageName_ : page->iPhoneVideoImageName_);
    return page;
}

ui::Size OGQTourVideoPageViewController::contentSize()
{
    if (OGQUIDeviceCurrentDeviceIsPad())
        return {1024, 444};
    const ui::Rect app = OGQViewConstants::appFrame();
    return {app.width(), app.height() - 210};
}

void OGQTourVideoPageViewController::loadView()
{
    OGQTourPageViewController::loadView();
    const ui::Size size = contentSize();
    videoView_ =
        OGQTourVideoPageView::initWithFrame({0, 0, size.width, size.height}, videoImage_, videoURL_,
                                            accentGiven_ ? std::optional<ui::Color>(accentColor()) : std::nullopt);
    pageView()->contentView()->addSubview(videoView_);
}

void OGQTourVideoPageViewController::setAccentColor(const ui::Color& color)
{
    OGQTourPageViewController::setAccentColor(color);
    accentGiven_ = true;
    if (videoView_ && videoView_->videoPlayer())
        videoView_->videoPlayer()->setLoadingIndicatorColor(color);
}

void OGQTourVideoPageViewController::updateViewForScrollPosition(double p)
{
    OGQTourPageViewController::updateViewForScrollPosition(p);
    const auto& content = pageView()->contentView();
    content->setAlpha(std::clamp((0.5 - std::fabs(p)) / 0.3, 0.0, 1.0));
    content->setBackgroundColor(ui::Color{1, 1, 1, 1});
    const ui::Rect frame = content->frame();
    videoView_->setFrame({frame.width() * p, 0, frame.width() - frame.width() * p, frame.height()});
    const auto& player = videoView_->videoPlayer();
    if (p == 0 && !player->isPlaying())
        player->play();
    else if (std::fabs(p) == 1)
        player->pause();
    view()->setHidden(std::fabs(p) >= 1);
}

void OGQTourVideoPageViewController::viewDidAppear(bool animated)
{
    OGQTourPageViewController::viewDidAppear(animated);
    view()->setHidden(std::fabs(scrollPosition()) >= 1);
    const auto& player = videoView_->videoPlayer();
    if (!view()->isHidden() && !player->isPlaying())
        player->play();
}

void OGQTourVideoPageViewController::viewDidDisappear(bool animated)
{
    OGQTourPageViewController::viewDidDisappear(animated);
    view()->setHidden(true);
    if (videoView_->videoPlayer())
        videoView_->videoPlayer()->pause();
}
