#include "sharedui/tour/OGQTourInspirationPageView.h"

#include "platform/ca/Layer.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/lists/ScrollView.h"
#include "sharedui/base/OGQUIUtilities.h"

#include <cmath>

namespace {
constexpr double kLoopSeconds = 90;
}

std::shared_ptr<OGQTourInspirationPageView>
OGQTourInspirationPageView::initWithFrame(const ui::Rect& frame, const std::string& iPadImageName,
                                          const std::string& iPhoneImageName)
{
    auto view = make<OGQTourInspirationPageView>();
    view->setFrame(frame);
    view->isPad_ = OGQUIDeviceCurrentDeviceIsPad();
    const cg::Image image = ui::imageNamed(view->isPad_ ? iPadImageName : iPhoneImageName);
    const ui::Size picture = image.size();
    ui::Size tile = picture;
    if (!view->isPad_ && picture.width > 0)
        tile = {frame.width(), std::round(picture.height / (picture.width / frame.width()))};
    view->scrollView_ = ui::ScrollView::create({0, 0, tile.width, tile.height});
    view->scrollView_->setScrollEnabled(false);
    view->addSubview(view->scrollView_);
    for (int copy = 0; copy < 2; ++copy) {
        auto artwork = ui::ImageView::create(image);
        artwork->setFrame(view->isPad_ ? ui::Rect{copy * picture.width, 0, picture.width, picture.height}
                                       : ui::Rect{0, copy * tile.height, tile.width, tile.height});
        view->scrollView_->addSubview(artwork);
    }
    view->scrollView_->setContentSize(view->isPad_ ? ui::Size{2 * tile.width, tile.height}
                                                   : ui::Size{tile.width, 2 * tile.height});
    return view;
}

void OGQTourInspirationPageView::startScrollingAnimation()
{
    scrollView_->setContentOffset({0, 0});
    const ui::Size content = scrollView_->contentSize();
    // Half the content is one tile, so the repeat starts where the first copy began.
    const ui::Point end =
        isPad_ ? ui::Point{std::round(content.width / 2), 0} : ui::Point{0, std::round(content.height / 2)};
    auto scroll = scrollView_;
    ui::View::animateWithDuration(
        kLoopSeconds, 0, ui::ViewAnimationOptionCurveLinear | ui::ViewAnimationOptionRepeat,
        [scroll, end] { scroll->setContentOffset(end); }, nullptr);
}

void OGQTourInspirationPageView::stopScrollingAnimation()
{
    scrollView_->layer()->removeAllAnimations();
}
