/*
 * Puts the content browser's screen together and stands between its parts and weakly held hosts.
 * Tool bar taps and grid reports arrive as delegate calls and are passed on; scrolling and editing
 * arrive as notifications, subscribed to at creation. The parts are made in loadView, so handlers
 * that may run earlier test for them. Adding a project can span several calls: the tap sets a flag
 * and starts a scroll, the end of scrolling starts a short delay, and the delayed call clears the
 * flag and asks for the project.
 */
#include "sharedui/content/browsers/OGQContentViewController.h"

#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/objects/Selector.h"
#include "platform/ui/containers/StatusBar.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "sharedui/base/OGQResources.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQViewConstants.h"
#include "sharedui/content/OGQContentNotifications.h"
#include "sharedui/content/OGQContentProjectCollectionData.h"
#include "sharedui/content/OGQContentViewConstants.h"
#include "sharedui/content/browsers/OGQContentHorizontalViewController.h"
#include "sharedui/content/browsers/OGQContentNavigationController.h"
#include "sharedui/content/browsers/OGQContentProjectCollectionDelegate.h"

#include <chrono>

namespace {

// Counted from the end of scrolling, not from the tap.
constexpr auto kAddProjectDelay = std::chrono::milliseconds(250);
const char* const kAddProjectAfterScroll = "addProjectAfterScroll";
constexpr double kCoversFadeSeconds = 0.25;

} // namespace

std::shared_ptr<OGQContentViewController> OGQContentViewController::initWithContentViewDelegate(
    std::weak_ptr<OGQContentViewDelegate> contentViewDelegate,
    std::weak_ptr<OGQContentProjectCollectionDelegate> projectCollectionDelegate,
    std::weak_ptr<OGQCommunityDelegate> communityCollectionDelegate,
    std::shared_ptr<OGQContentProjectCollectionData> projectCollectionData)
{
    auto controller = make<OGQContentViewController>();
    controller->contentViewDelegate_ = std::move(contentViewDelegate);
    controller->projectDelegate_ = std::move(projectCollectionDelegate);
    controller->communityDelegate_ = std::move(communityCollectionDelegate);
    controller->projects_ = std::move(projectCollectionData);
    controller->addProjectAfterScroll_ = false;
    // Takes a weak pointer from shared_from_this, so it has to wait until the controller is owned;
    // the constructor could not do this.
    controller->observe();
    return controller;
}

// Cancels an add that is still waiting out its delay.
OGQContentViewController::~OGQContentViewController()
{
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
}

void OGQContentViewController::observe()
{
    std::weak_ptr<OGQContentViewController> weak =
        std::static_pointer_cast<OGQContentViewController>(shared_from_this());
    auto& centre = ns::NotificationCenter::defaultCenter();
    const auto on = [&](const char* name, void (OGQContentViewController::*handle)()) {
        // No sender is named, so a notice from any object counts, including the one a cover tap
        // posts from this controller. The weak pointer keeps the subscription from holding the
        // controller alive.
        observers_.push_back(centre.addObserver(name, nullptr, [weak, handle](const ns::Notification&) {
            if (auto controller = weak.lock())
                ((*controller).*handle)();
        }));
    };
    on(kOGQProjectScrollingBeganNotification, &OGQContentViewController::scrollingBegan);
    on(kOGQProjectScrollingEndedNotification, &OGQContentViewController::scrollingEnded);
    on(kOGQProjectEditingBeganNotification, &OGQContentViewController::editingBegan);
    on(kOGQProjectEditingEndedNotification, &OGQContentViewController::editingEnded);
}

// The order of adding is the order of stacking: picture, collections, status bar background, tool
// bar and, on a pad, the covers on top, where they catch taps meant for what lies beneath.
void OGQContentViewController::loadView()
{
    const cg::Rect screen = OGQContentViewConstants::fullScreenFrame();
    const double w = screen.width(), h = screen.height();
    auto root = ui::View::create(screen);
    root->setBackgroundColor(ui::Color{0, 0, 0, 0});
    setView(root);

    backgroundView_ = ui::ImageView::create(OGQResources::imageNamed("contentBrowser_background.png"));
    backgroundView_->setFrame({0, 0, w, h});
    root->addSubview(backgroundView_);

    auto self = std::static_pointer_cast<OGQContentViewController>(shared_from_this());
    contentNavigationController_ = OGQContentNavigationController::initWithGridViewControllerDelegate(
        std::static_pointer_cast<OGQContentGridViewControllerDelegate>(self), projectDelegate_, communityDelegate_);
    contentNavigationController_->setAccentColor(accentColor());
    contentNavigationController_->setNavigationBarHidden(true);
    root->addSubview(contentNavigationController_->view());
    addChildViewController(contentNavigationController_);
    contentNavigationController_->didMoveToParentViewController(this);
    if (projects_)
        contentNavigationController_->setProjectCollectionData(projects_);

    const bool pad = OGQUIDeviceCurrentDeviceIsPad();
    // A full-height column at the left on a pad; on a phone it is replaced by a band below the
    // status bar.
    ui::Rect toolsFrame{0, 0, OGQContentViewConstants::iPadContentToolsViewWidth(), h};
    if (!pad) {
        const ui::Rect bar = ui::StatusBar::frame();
        // The height is the same constant that places the top of the tool bar, so the two stay
        // matched whatever height the status bar reports.
        statusBarBackground_ =
            ui::View::create({bar.minX(), bar.minY(), bar.width(), OGQContentViewConstants::defaultStatusBarHeight()});
        statusBarBackground_->setBackgroundColor(accentColor());
        root->addSubview(statusBarBackground_);
        toolsFrame = {0, OGQContentViewConstants::defaultStatusBarHeight(), w,
                      OGQContentViewConstants::iPhoneContentToolsViewHeight()};
    }
    // While it is being built the tool bar already asks this object for the accent colour and, on
    // a pad, about the tooltip. contentToolsView_ is still null then, so those answers must not
    // rely on it.
    contentToolsView_ =
        OGQContentToolsView::initWithFrame(toolsFrame, std::static_pointer_cast<OGQContentToolsViewDelegate>(self));
    root->addSubview(contentToolsView_);
    if (!pad)
        return;

    std::weak_ptr<OGQContentViewController> weak = self;
    const auto cover = [&](const ui::Rect& frame) {
        auto view = ui::View::create(frame);
        view->setBackgroundColor(OGQViewConstants::translucentBackgroundColor());
        view->setAlpha(OGQViewConstants::translucentBackgroundAlpha());
        view->setHidden(true);
        auto tap = ui::TapGestureRecognizer::create();
        tap->addTarget(this, "handleCoverTap:", [weak](ui::GestureRecognizer&) {
            // Posting the notice instead of calling editingEnded lets other listeners learn of it
            // too; this controller's own subscription then fades the covers.
            if (auto controller = weak.lock())
                ns::NotificationCenter::defaultCenter().postNotificationName(kOGQProjectEditingEndedNotification,
                                                                             controller.get());
        });
        view->addGestureRecognizer(tap);
        root->addSubview(view);
        return view;
    };
    leftCover_ = cover(OGQContentViewConstants::projectEditModeLeftCoverFrame());
    rightCover_ = cover(OGQContentViewConstants::projectEditModeRightCoverFrame());
}

bool OGQContentViewController::prefersStatusBarHidden() const
{
    auto host = contentViewDelegate_.lock();
    return host && host->prefersStatusBarHidden();
}

std::optional<ui::Color> OGQContentViewController::accentColor()
{
    auto host = contentViewDelegate_.lock();
    return host ? std::optional<ui::Color>(host->accentColor()) : std::nullopt;
}

void OGQContentViewController::settingsButtonTapped()
{
    if (auto host = contentViewDelegate_.lock())
        host->settingsButtonTapped();
}

bool OGQContentViewController::horizontalOnTop() const
{
    return contentNavigationController_ && contentNavigationController_->topViewController() ==
                                               contentNavigationController_->horizontalViewController();
}

// The null test on the grid controller keeps a missing grid from matching a missing top
// controller.
bool OGQContentViewController::gridOnTop() const
{
    return contentNavigationController_ && contentNavigationController_->gridViewController() &&
           contentNavigationController_->topViewController() == contentNavigationController_->gridViewController();
}

// Acts only while the strip is on top, and asks for the new project at the front. With the strip
// at offset 640 and 3 projects it scrolls back first and leaves the rest to scrollingEnded; at
// offset 0, or with no projects, it asks at once.
void OGQContentViewController::addProjectButtonTapped()
{
    if (!horizontalOnTop())
        return;
    auto strip = contentNavigationController_->horizontalViewController();
    if (strip->collectionView()->contentOffset().x > 0 && projects_ && projects_->numberOfProjects() > 0) {
        // Set before the scroll starts, so that its end notice cannot arrive ahead of the flag.
        addProjectAfterScroll_ = true;
        strip->scrollToProjectIndex(0, true);
        return;
    }
    if (auto host = projectDelegate_.lock())
        host->addProjectAtIndexPath(ns::IndexPath::indexPathForItem(0, 0));
}

void OGQContentViewController::addProjectAfterScrollNow()
{
    // Cleared before the delegate is called, so a scroll ending during that call does not schedule
    // another add.
    addProjectAfterScroll_ = false;
    if (auto host = projectDelegate_.lock())
        host->addProjectAtIndexPath(ns::IndexPath::indexPathForItem(0, 0));
}

void OGQContentViewController::projectsLayoutButtonTapped()
{
    if (contentNavigationController_)
        contentNavigationController_->toggleProjectsLayout();
}

// The page number serves unchanged as the grid's item index, 0 for the projects and 1 for the
// community. It is ignored unless the grid is on top.
void OGQContentViewController::pageControlChangedToIndex(unsigned long index)
{
    if (gridOnTop())
        contentNavigationController_->gridViewController()->scrollToItemAtIndex(index, true);
}

bool OGQContentViewController::shouldShowAddProjectTooltip()
{
    auto host = contentViewDelegate_.lock();
    return host && host->shouldShowAddProjectTooltip();
}

void OGQContentViewController::didDismissAddProjectTooltip()
{
    if (auto host = contentViewDelegate_.lock())
        host->didDismissAddProjectTooltip();
}

// A report that comes before the tool bar is built is dropped.
void OGQContentViewController::isShowingProjectsCollection()
{
    if (contentToolsView_)
        contentToolsView_->isShowingProjectsCollection();
}

void OGQContentViewController::isShowingCommunityCollection()
{
    if (contentToolsView_)
        contentToolsView_->isShowingCommunityCollection();
}

void OGQContentViewController::gridCellTapped(OGQContentProjectGridCollectionCell& cell, const ns::IndexPath& path)
{
    if (contentNavigationController_)
        contentNavigationController_->gridCellTapped(cell, path);
}

// Keeps a tap from starting an add or a layout switch while the projects move. This is a switch
// and not a count, so one end notice restores touches however many scrolls began.
void OGQContentViewController::scrollingBegan()
{
    if (contentToolsView_)
        contentToolsView_->setUserInteractionEnabled(false);
}

void OGQContentViewController::scrollingEnded()
{
    if (contentToolsView_)
        contentToolsView_->setUserInteractionEnabled(true);
    // Without the flag, the end of a scroll only gives the tool bar its touches back.
    if (addProjectAfterScroll_)
        ns::RunLoop::main().performSelector(
            ns::Selector::weak(std::static_pointer_cast<OGQContentViewController>(shared_from_this()),
                               kAddProjectAfterScroll, &OGQContentViewController::addProjectAfterScrollNow),
            kAddProjectDelay);
}

void OGQContentViewController::editingBegan()
{
    // The right cover speaks for both, as they are shown and hidden together. It is null on a
    // phone, where editing dims nothing. A repeated notice stops here; otherwise the covers would
    // jump back to clear and fade in again.
    if (!rightCover_ || !rightCover_->isHidden())
        return;
    auto left = leftCover_, right = rightCover_;
    for (const auto& cover : {left, right}) {
        // Made clear before it is unhidden, so that it fades in instead of appearing at full
        // strength.
        cover->setAlpha(0);
        cover->setHidden(false);
    }
    // The block holds the covers themselves, so the fade does not depend on the controller staying
    // alive.
    ui::View::animateWithDuration(
        kCoversFadeSeconds, 0, 0,
        [left, right] {
            left->setAlpha(OGQViewConstants::translucentBackgroundAlpha());
            right->setAlpha(OGQViewConstants::translucentBackgroundAlpha());
        },
        nullptr);
}

void OGQContentViewController::editingEnded()
{
    if (!rightCover_ || rightCover_->isHidden())
        return;
    auto left = leftCover_, right = rightCover_;
    // The covers stay unhidden during the fade, or there would be nothing to see. Hiding them at
    // the end stops them from catching taps and lets the next editingBegan pass its test.
    ui::View::animateWithDuration(
        kCoversFadeSeconds, 0, 0,
        [left, right] {
            left->setAlpha(0);
            right->setAlpha(0);
        },
        // Finished or cut short, both go.
        [left, right](bool) {
            left->setHidden(true);
            right->setHidden(true);
        });
}
