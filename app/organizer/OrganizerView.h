#pragma once

#include "platform/foundation/objects/Connection.h"
#include "app/organizer/base/OrganizerViewDelegate.h"
#include "platform/foundation/objects/IndexPath.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/ViewController.h"
#include "sharedui/tutorials/OGQTutorialViewController.h"

#include <vector>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class GalleryProjectDelegate;
class GridCollectionView;
class OrganizerToolsView;
class PageCollectionView;
class PageRendition;
class ProjectCollectionView;
class TWKAnyProjectAsset;
class TWKProjectAsset;

namespace ui {
class GestureRecognizer;
class ImageView;
} // namespace ui

// The home screen: a background with the blurred first page of the focused project, the horizontal project list,
// the tool strip, the two covers that dim the sides in the project's edit modes and, while reached by a pinch,
// the project grid. It follows the application mode, shows the expired sign-in and rating alerts, moves between
// list and grid under the user's pinch, and zooms a page open into the drawing screen and back. Main thread.
class OrganizerView : public ui::View,
                      public OrganizerViewDelegate,
                      public OGQTutorialDelegate,
                      public ui::ViewControllerTransitioningDelegate,
                      public ui::AlertViewDelegate {
public:
    // While a grid transition runs the mode is 1.
    enum GridTransitionMode : std::int32_t { List = 0, Transitioning = 1, Grid = 2 };

    static std::shared_ptr<OrganizerView> initWithFrame(const ui::Rect& frame);
    ~OrganizerView() override;
    const char* className() const override { return "OrganizerView"; }

    void projectsLoaded() override;
    void createProject() override;
    void selectProject(const std::shared_ptr<TWKAnyProjectAsset>& project) override;
    void selectGalleryProject(const std::shared_ptr<GalleryProjectAsset>& project) override;
    void openPageAtCell(const std::shared_ptr<ui::CollectionViewCell>& cell,
                        const std::shared_ptr<ui::CollectionView>& collectionView) override;
    void closePage() override;
    void projectCollectionPinchGestureDidUpdate(ui::PinchGestureRecognizer& pinch) override;
    void gridCollectionPinchGestureDidUpdate(ui::PinchGestureRecognizer& pinch) override;
    void gridCollectionCellTapped(const std::shared_ptr<ui::CollectionViewCell>& cell) override;

    void didDismissTutorialViewController(OGQTutorialViewController&) override;
    std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
    animationControllerForPresentedController(ui::ViewController&, ui::ViewController&, ui::ViewController&) override;
    std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
    animationControllerForDismissedController(ui::ViewController&) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, long index) override;

    // Opens and closes the open page (saving it); the page commands sit above this library, so the root
    // view controller gives them.
    using PageOpener = std::function<void(const std::string& pageGuid)>;
    void setPageOpener(PageOpener opener) { pageOpener_ = std::move(opener); }
    using PageCloser = std::function<void()>;
    void setPageCloser(PageCloser closer) { pageCloser_ = std::move(closer); }

    // The list and grid transition: p runs from 0 (list) to 1 (grid); C is the grid cell's centre.
    void setGridTransitionMode(std::int32_t mode);
    std::int32_t gridTransitionMode() const { return gridTransitionMode_; }
    void setCollectionViewStatesForGridTransitionProgress(double progress, ui::Point gridCellCenter);
    void goToGridViewWithGridCellCenter(ui::Point center, double currentProgress, double velocity, bool animated);
    void goToHorizontalListViewWithGridCellCenter(ui::Point center, double currentProgress, double velocity,
                                                  bool animated);
    void updateCurrentProjectForIndexPath(const ns::IndexPath& path);
    // Where the list card's centre sits.
    static ui::Point listCardCenter();

    void handleCoverViewTap();
    void perhapsShowExpiredAlert();
    void perhapsShowAppRatingAlert();

    const std::shared_ptr<ProjectCollectionView>& projectCollectionView() const { return projectCollectionView_; }
    const std::shared_ptr<GridCollectionView>& gridCollectionView() const { return gridCollectionView_; }
    const std::shared_ptr<OrganizerToolsView>& organizerToolsView() const { return organizerToolsView_; }
    const std::shared_ptr<ui::ImageView>& backgroundImageView() const { return backgroundImageView_; }
    const std::shared_ptr<PageRendition>& backgroundRendition() const { return backgroundRendition_; }
    const std::shared_ptr<ui::View>& projectEditModeLeftCoverView() const { return leftCoverView_; }
    const std::shared_ptr<ui::View>& projectEditModeRightCoverView() const { return rightCoverView_; }
    const std::shared_ptr<ui::AlertView>& authExpiredAlert() const { return authExpiredAlert_; }
    const std::shared_ptr<ui::AlertView>& appRatingAlert() const { return appRatingAlert_; }
    ui::Rect selectedPellocFrame() const { return selectedPellocFrame_; }
    // The focused card's page list while it is shown.
    std::shared_ptr<PageCollectionView> pageCollectionView() const;

    void layoutSubviews() override;

protected:
    friend class ui::View;
    OrganizerView() = default;

private:
    void build(const ui::Rect& frame);
    std::shared_ptr<ui::View> makeCoverView(const ui::Rect& frame);
    void addObservers();
    void observeFocusedProject();
    void modelChanged(const std::string& keyPath);
    ui::Rect listFrame() const;

    std::shared_ptr<PageRendition> currentBackgroundRendition() const;
    void updateBackgroundRendition();
    void updateBackgroundImage();
    void updateBackground();
    void projectsScrollingChanged();
    void fadeOutBackground();
    void fadeInBackground();
    void updateViewVisibility();
    void fadeInEditModeCoverViews();
    void fadeOutEditModeCoverViews();
    void keepListInWindow(bool shown);

    void createGridCollectionView(const ui::Rect& frame);
    void dropGridCollectionView();
    void resetTransforms();
    // While the pinch moves between list and grid, the two lists keep their pictures.
    void keepListPicturesWhileTransitioning(bool keep);
    std::optional<ui::Point> gridCellCenter(const ns::IndexPath& path) const;
    // A running transition's pinch moved to progress p, or ended; cancelled, it goes back to where it began.
    void followTransitionPinch(ui::PinchGestureRecognizer& pinch, double p, std::int32_t cancelledTo);
    void showTutorials();

    PageOpener pageOpener_;
    PageCloser pageCloser_;
    std::shared_ptr<TWKProjectAsset> focusedProject_;
    std::shared_ptr<PageRendition> backgroundRendition_;
    std::shared_ptr<ui::ImageView> backgroundGradientView_;
    std::shared_ptr<ui::ImageView> backgroundImageView_;
    std::shared_ptr<ProjectCollectionView> projectCollectionView_;
    std::shared_ptr<GridCollectionView> gridCollectionView_;
    std::shared_ptr<OrganizerToolsView> organizerToolsView_;
    std::shared_ptr<GalleryProjectDelegate> galleryProjectDelegate_;
    std::shared_ptr<ui::View> leftCoverView_;
    std::shared_ptr<ui::View> rightCoverView_;
    ui::Rect selectedPellocFrame_;
    std::shared_ptr<ui::AlertView> authExpiredAlert_;
    std::shared_ptr<ui::AlertView> appRatingAlert_;
    std::int32_t gridTransitionMode_ = List;
    std::optional<ns::IndexPath> pinchedIndexPath_;
    std::vector<ns::Connection> observers_;        // the model's and the account's
    std::vector<ns::Connection> projectObservers_; // the focused project's counts
    ns::Connection backgroundObserver_;            // the background rendition's changes
    // Only compared, never used: the recognizer belongs to its list.
    const ui::GestureRecognizer* gridTransitionGesture_ = nullptr;
    // While a page zooms open or shut the list stays in the window under it.
    bool zooming_ = false;
};
