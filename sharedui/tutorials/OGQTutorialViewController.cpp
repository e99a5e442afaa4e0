/*
 * Builds the paged tutorial screen and keeps its pages in step with one scroll view. That scroll
 * view holds no pages: it supplies the dragging, the paging and an offset, while the pages are its
 * siblings, stacked above it. Each scroll notice is turned into one position per page and handed
 * to that page; the dots change when the scrolling comes to rest. The pad or phone choice is made
 * at creation and steers the layout, the rotation and the way to close. Both ways to close end in
 * dismiss().
 */
#include "sharedui/tutorials/OGQTutorialViewController.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "sharedui/paging/OGQPageControl.h"
#include "sharedui/paging/OGQPagePositions.h"
#include "sharedui/tutorials/OGQTutorialPageViewController.h"
#include "sharedui/base/OGQResources.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQViewConstants.h"

#include <cmath>

namespace {
constexpr double kCloseBarHeight = 44;
// Single precision, halves away from zero.
double nearest(double x)
{
    return std::round(float(x));
}
} // namespace

std::shared_ptr<OGQTutorialViewController>
OGQTutorialViewController::initWithPages(std::vector<std::shared_ptr<OGQTutorialPageViewController>> pages)
{
    auto viewer = make<OGQTutorialViewController>();
    viewer->pages_ = std::move(pages);
    // Null pages are dropped here, because the layout and scroll loops dereference each entry
    // unchecked.
    std::erase(viewer->pages_, nullptr);
    viewer->isPad_ = OGQUIDeviceCurrentDeviceIsPad();
    return viewer;
}

OGQTutorialViewController::~OGQTutorialViewController()
{
    // The scroll view is shared and handed out by scrollView(), so it can outlive the viewer. It
    // is null when the view was never loaded.
    if (scrollView_)
        scrollView_->setDelegate({});
}

// Uses just the size of the frame, so the result is in the root view's coordinates. In a 768 by
// 1024 frame the card starts at (768 - 480) / 2 = 144 and (1024 - 600) / 2 = 212. iPadSubviewSize_
// must be set first.
ui::Rect OGQTutorialViewController::centredCard(const ui::Rect& frame) const
{
    return {nearest((frame.width() - iPadSubviewSize_.width) / 2),
            nearest((frame.height() - iPadSubviewSize_.height) / 2), iPadSubviewSize_.width, iPadSubviewSize_.height};
}

void OGQTutorialViewController::loadView()
{
    const ui::Rect F = OGQViewConstants::appFrame();
    auto root = ui::View::create(F);
    root->setBackgroundColor(isPad_ ? ui::Color{0, 0, 0, 0} : ui::Color{1, 1, 1, 1});
    setView(root);
    auto self = std::static_pointer_cast<OGQTutorialViewController>(shared_from_this());

    ui::Size S{F.width(), F.height()};
    std::shared_ptr<ui::View> holder = root;
    if (isPad_) {
        iPadSubviewSize_ = {480, 600};
        scrimView_ = ui::View::create({0, 0, F.width(), F.height()});
        scrimView_->setBackgroundColor(ui::Color{0, 0, 0, 0.4});
        auto tap = ui::TapGestureRecognizer::create();
        // The closure ends up owned by the viewer's own view, so a strong pointer in it would keep
        // the viewer alive.
        std::weak_ptr<OGQTutorialViewController> weak = self;
        tap->addTarget(this, "handleBackgroundScrimTap:", [weak](ui::GestureRecognizer&) {
            if (auto viewer = weak.lock())
                viewer->handleBackgroundScrimTap();
        });
        scrimView_->addGestureRecognizer(tap);
        root->addSubview(scrimView_);
        containerView_ = ui::View::create(centredCard(F));
        containerView_->setBackgroundColor(ui::Color{1, 1, 1, 1});
        root->addSubview(containerView_);
        S = iPadSubviewSize_;
        holder = containerView_;
    }

    // The height leaves room for a gap, the dots and the close bar: a phone screen 568 high gives
    // 494, with the dots at 504 and the bar at 524. The same sum applies to the card, which has no
    // bar: 600 gives 526, with the dots at 580.
    scrollView_ = ui::ScrollView::create({0, 0, S.width, S.height - 10 - 20 - kCloseBarHeight});
    scrollView_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setBounces(false);
    scrollView_->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self));
    holder->addSubview(scrollView_);

    pageControl_ =
        OGQPageControl::initWithFrame({0, isPad_ ? S.height - 20 : S.height - 20 - kCloseBarHeight, S.width, 8});
    holder->addSubview(pageControl_);

    if (!isPad_) {
        closeBar_ = ui::View::create({0, S.height - kCloseBarHeight, S.width, kCloseBarHeight});
        closeBar_->setBackgroundColor(OGQViewConstants::headerFooterColor());
        closeButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
        closeButton_->setFrame({0, 0, S.width, kCloseBarHeight});
        closeButton_->setTitle(OGQLocalizeZString("$$$/OGQTutorials/CloseButtonLabel=Close"), ui::ControlStateNormal);
        closeButton_->setTitleColor(OGQUIColorWithHex(0x666666, 1), ui::ControlStateNormal);
        closeButton_->titleLabel()->setFont(OGQViewConstants::uiLightFontWithSize(14));
        closeButton_->addTarget(
            ns::Selector::weak(self, "closeButtonTapped:", &OGQTutorialViewController::closeButtonTapped),
            ui::ControlEventTouchUpInside);
        closeBar_->addSubview(closeButton_);
        if (isCloseHandleVisible_) {
            const ui::Rect button = closeButton_->frame();
            // A button 320 wide gives (320 - 25) / 2 = 147.5, rounded to 148. The top is 44 - 6 =
            // 38, which leaves 3 below the handle.
            closeHandle_ = ui::View::create({nearest((button.width() - 25) / 2), button.height() - 3 - 3, 25, 3});
            closeHandle_->setBackgroundColor(OGQUIColorWithHex(0xDDDDDD, 1));
            closeHandle_->layer()->setCornerRadius(1);
            // The handle lies over the button, so it must let touches through to it.
            closeHandle_->setUserInteractionEnabled(false);
            closeBar_->addSubview(closeHandle_);
            panGesture_ = ui::PanGestureRecognizer::create();
            closeBar_->addGestureRecognizer(panGesture_);
        }
        root->addSubview(closeBar_);
    }

    pageControl_->setNumberOfPages(std::int64_t(pages_.size()));
    const ui::Size pageSize = scrollView_->bounds().size;
    for (const auto& page : pages_) {
        page->view()->setFrame({0, 0, pageSize.width, pageSize.height});
        page->view()->setClipsToBounds(true);
        // Each page goes directly above the scroll view, hence under the pages inserted before it
        // and under the dots: the first page ends up on top of the others.
        holder->insertSubviewAbove(page->view(), scrollView_.get());
        addChildViewController(page);
        page->didMoveToParentViewController(this);
    }
    scrollView_->setContentSize({pageSize.width * double(pages_.size()), pageSize.height});
    // No scroll notice has come yet, so the pages get their first positions here.
    updatePagesForScrollView(*scrollView_);
}

// Without a presenter nothing happens and the delegate hears nothing. Otherwise it is told from
// the completion, provided the viewer still exists by then.
void OGQTutorialViewController::dismiss()
{
    auto* presenter = presentingViewController();
    if (!presenter)
        return;
    std::weak_ptr<OGQTutorialViewController> weak =
        std::static_pointer_cast<OGQTutorialViewController>(shared_from_this());
    presenter->dismissViewControllerAnimated(true, [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto d = self->delegate())
            d->didDismissTutorialViewController(*self);
    });
}

void OGQTutorialViewController::closeButtonTapped()
{
    dismiss();
}

void OGQTutorialViewController::handleBackgroundScrimTap()
{
    dismiss();
}

void OGQTutorialViewController::willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                                          double duration)
{
    ui::ViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
    if (isPad_)
        handleRotation();
}

// The card keeps its size and is just centred again, so the scroll view, its offset and the pages
// need no new layout. The scrim is created together with the card, so one null check covers both.
void OGQTutorialViewController::handleRotation()
{
    if (!isViewLoaded() || !containerView_)
        return;
    const ui::Rect F = OGQViewConstants::appFrame();
    view()->setFrame(F);
    scrimView_->setFrame(F);
    containerView_->setFrame(centredCard(F));
}

void OGQTutorialViewController::updatePagesForScrollView(const ui::ScrollView& scrollView)
{
    for (std::size_t i = 0; i < pages_.size(); ++i)
        pages_[i]->updateViewForScrollPosition(OGQPagePosition(scrollView, i, pages_.size()));
}

void OGQTutorialViewController::updatePageControlForScrollView(const ui::ScrollView& scrollView)
{
    pageControl_->setCurrentPage(OGQCurrentPage(scrollView, pages_.size()));
}

void OGQTutorialViewController::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    updatePagesForScrollView(scrollView);
}

void OGQTutorialViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView)
{
    updatePageControlForScrollView(scrollView);
}

void OGQTutorialViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate)
{
    // With deceleration still to come the page is not settled; scrollViewDidEndDecelerating sets
    // the dots then.
    if (!decelerate)
        updatePageControlForScrollView(scrollView);
}
