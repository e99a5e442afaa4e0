#include "sharedui/tutorials/OGQTutorialPageView.h"

#include "platform/graphics/AttributedString.h"
#include "platform/ui/controls/Label.h"
#include "sharedui/paging/OGQPageText.h"
#include "sharedui/tutorials/OGQVideoClipPlayer.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQViewConstants.h"

#include <algorithm>
#include <cmath>

namespace {
const ui::Color kDarkGray{1.0 / 3, 1.0 / 3, 1.0 / 3, 1};
const ui::Color kGray{0.5, 0.5, 0.5, 1};
} // namespace

std::shared_ptr<OGQTutorialPageView> OGQTutorialPageView::initWithFrame(const ui::Rect& frame,
                                                                        const cg::Image& videoImage,
                                                                        bool showLoadingIndicator,
                                                                        const ui::Color& loadingIndicatorColor)
{
    auto view = make<OGQTutorialPageView>();
    view->setFrame(frame);
    view->setUserInteractionEnabled(false);
    view->isPad_ = OGQUIDeviceCurrentDeviceIsPad();
    view->headingLabel_ = ui::Label::create();
    view->headingLabel_->setTextAlignment(cg::TextAlignment::Center);
    view->headingLabel_->setFont(OGQViewConstants::uiLightFontWithSize(24));
    view->headingLabel_->setTextColor(kDarkGray);
    view->addSubview(view->headingLabel_);
    view->descriptionLabel_ = ui::Label::create();
    view->descriptionLabel_->setLineBreakMode(ui::LineBreakMode::ByWordWrapping);
    view->descriptionLabel_->setNumberOfLines(0);
    view->descriptionLabel_->setFont(OGQViewConstants::uiLightFontWithSize(14));
    view->descriptionLabel_->setTextColor(kGray);
    view->addSubview(view->descriptionLabel_);
    view->videoPlayer_ =
        OGQVideoClipPlayer::initWithLoadingImage(videoImage, OGQUIColorWithHex(0xEFEFEF, 1), showLoadingIndicator);
    view->videoPlayer_->setLoadingIndicatorColor(loadingIndicatorColor);
    view->addSubview(view->videoPlayer_);
    return view;
}

double OGQTutorialPageView::maxTextWidth()
{
    return OGQUIDeviceCurrentDeviceIsPad() ? 400 : 300;
}

double OGQTutorialPageView::headingOffset()
{
    return OGQUIDeviceCurrentDeviceIsPad() ? 44 : 10;
}

double OGQTutorialPageView::descriptionOffset()
{
    return OGQUIDeviceCurrentDeviceIsPad() ? 14 : 0;
}

double OGQTutorialPageView::maxTextHeight()
{
    return OGQUIDeviceCurrentDeviceIsPad() ? 200 : 130;
}

std::string OGQTutorialPageView::headingText() const
{
    return headingLabel_->text();
}

void OGQTutorialPageView::setHeadingText(std::string text)
{
    headingLabel_->setText(std::move(text));
}

std::string OGQTutorialPageView::descriptionText() const
{
    return descriptionLabel_->text();
}

void OGQTutorialPageView::setDescriptionText(std::string text)
{
    OGQSetDescriptionText(*descriptionLabel_, std::move(text), 1.2);
}

void OGQTutorialPageView::setVideoURL(const std::optional<ns::URL>& url)
{
    if (videoPlayer_)
        videoPlayer_->setVideoURL(url);
}

std::optional<ns::URL> OGQTutorialPageView::videoURL() const
{
    return videoPlayer_ ? videoPlayer_->videoURL() : std::nullopt;
}

void OGQTutorialPageView::updateSubviewFrames()
{
    const double W = bounds().width(), H = bounds().height();
    const double V = isPad_ ? 360 : H - maxTextHeight();
    if (videoPlayer_)
        videoPlayer_->setFrame({0, 0, W, V});
    headingLabel_->setFrame({0, V + headingOffset(), W, 40});
    const double top = headingLabel_->frame().maxY() + descriptionOffset();
    const double limit = maxTextHeight() - 40 - headingOffset();
    const cg::Rect text = OGQMeasureDescription(*descriptionLabel_, maxTextWidth(), limit);
    // Unlike the tour's, the height is rounded up.
    descriptionLabel_->setFrame({std::floor((W - text.width()) / 2), top, text.width(), std::ceil(text.height())});
}
