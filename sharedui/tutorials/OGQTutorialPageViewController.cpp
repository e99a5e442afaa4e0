#include "sharedui/tutorials/OGQTutorialPageViewController.h"

#include "platform/ui/controls/Label.h"
#include "sharedui/paging/OGQPagePositions.h"
#include "sharedui/tutorials/OGQTutorialPageView.h"
#include "sharedui/tutorials/OGQVideoClipPlayer.h"

#include <cmath>

std::shared_ptr<OGQTutorialPageViewController>
OGQTutorialPageViewController::initWithHeadingText(std::string heading, std::string description,
                                                   std::optional<ns::URL> videoURL, cg::Image videoImage,
                                                   bool showLoadingIndicator, ui::Color loadingIndicatorColor)
{
    auto page = make<OGQTutorialPageViewController>();
    page->headingText_ = std::move(heading);
    page->descriptionText_ = std::move(description);
    page->videoURL_ = std::move(videoURL);
    page->videoImage_ = std::move(videoImage);
    page->showLoadingIndicator_ = showLoadingIndicator;
    page->loadingIndicatorColor_ = loadingIndicatorColor;
    return page;
}

std::shared_ptr<OGQTutorialPageView> OGQTutorialPageViewController::pageView()
{
    return std::static_pointer_cast<OGQTutorialPageView>(view());
}

void OGQTutorialPageViewController::loadView()
{
    auto page =
        OGQTutorialPageView::initWithFrame({0, 0, 0, 0}, videoImage_, showLoadingIndicator_, loadingIndicatorColor_);
    page->setHeadingText(headingText_);
    page->setDescriptionText(descriptionText_);
    setView(page);
}

void OGQTutorialPageViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    pageView()->updateSubviewFrames();
}

void OGQTutorialPageViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    const auto& player = pageView()->videoPlayer();
    if (player && player->isPlaying())
        player->stop();
}

void OGQTutorialPageViewController::updateViewForScrollPosition(double p)
{
    auto page = pageView();
    const ui::Rect b = page->bounds();
    const double middle = b.minX() + b.width() / 2;
    const double d = b.width() * p;
    const auto& heading = page->headingLabel();
    heading->setCenter({middle + d, heading->center().y});
    const auto& player = page->videoPlayer();
    if (player)
        player->setCenter({middle + d, player->center().y});
    const auto& description = page->descriptionLabel();
    description->setCenter({middle + OGQDescriptionOffset(d), description->center().y});
    if (player) {
        if (p == 0) {
            page->setVideoURL(videoURL_);
            player->play();
        } else if (std::fabs(p) == 1) {
            player->stop();
        } else if (player->isPlaying()) {
            player->pause();
        }
    }
    page->setHidden(std::fabs(p) >= 1);
}
