/*
 * Switches between two collections that stay allocated: the grid is pushed over the strip or
 * popped off it, and both view controllers are held here between switches. The factory makes the
 * strip, and the setters and the toggle use it unchecked, so instances must come from there. The
 * project list and accent colour are stored as well, so a view controller made later starts with
 * current values. A tapped card scrolls the strip, informs the host, is measured, and then starts
 * a spring that takes the shared progress function from 1 to 0 before the grid is popped.
 */
#include "sharedui/content/browsers/OGQContentNavigationController.h"

#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/content/OGQContentViewConstants.h"
#include "sharedui/content/browsers/OGQContentGridViewController.h"
#include "sharedui/content/browsers/OGQContentHorizontalLayout.h"
#include "sharedui/content/browsers/OGQContentHorizontalViewController.h"
#include "sharedui/content/browsers/OGQContentProjectCollectionDelegate.h"
#include "sharedui/content/pages/OGQContentProjectGridCollectionCell.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kZoomBackSeconds = 0.5;
constexpr float kZoomBackDamping = 0.8f;
constexpr float kStripShrink = 0.67f;

// Halves away from zero, in single precision.
double roundedInFloat(double value)
{
    // Narrowing comes before rounding, and that can change the result: 0.49999999 becomes 0.5 as a
    // float and rounds to 1, while rounding the double would give 0.
    return double(std::round(float(value)));
}

ui::AffineTransform scaledAndMoved(double scale, double tx, double ty)
{
    // The move is not scaled: tx and ty are points in the parent's space, so callers that want a
    // scaled move multiply it themselves.
    return {scale, 0, 0, scale, tx, ty};
}

} // namespace

std::shared_ptr<OGQContentNavigationController> OGQContentNavigationController::initWithGridViewControllerDelegate(
    std::weak_ptr<OGQContentGridViewControllerDelegate> gridDelegate,
    std::weak_ptr<OGQContentProjectCollectionDelegate> projectCollectionDelegate,
    std::weak_ptr<OGQCommunityDelegate> communityCollectionDelegate)
{
    // The delegates must be stored before the strip is created, because its initialiser receives
    // them. The strip must exist before it can become the root of the stack.
    auto controller = make<OGQContentNavigationController>();
    controller->gridDelegate_ = std::move(gridDelegate);
    controller->projectDelegate_ = std::move(projectCollectionDelegate);
    controller->communityDelegate_ = std::move(communityCollectionDelegate);
    controller->createContentHorizontalViewController();
    controller->setViewControllers({controller->horizontal_}, false);
    controller->transitionManager_ = OGQContentTransitionManager::initWithCollectionView(
        controller->grid_ ? controller->grid_->collectionView().get() : nullptr);
    controller->transitionManager_->setDelegate(
        std::static_pointer_cast<OGQContentTransitionManagerDelegate>(controller));
    return controller;
}

void OGQContentNavigationController::loadView()
{
    ui::NavigationController::loadView();
    view()->setAccessibilityLabel(std::string("OGQContentNavigationController"));
}

void OGQContentNavigationController::createContentHorizontalViewController()
{
    auto layout = OGQContentHorizontalLayout::init();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    horizontal_ = OGQContentHorizontalViewController::initWithCollectionViewLayout(std::move(layout), projectDelegate_,
                                                                                   communityDelegate_);
    // Both values may still be empty here, as they are when the factory calls this; the setters
    // pass later ones on.
    horizontal_->setProjectCollectionData(projects_);
    horizontal_->setAccentColor(accentColor_);
}

void OGQContentNavigationController::createContentGridViewController()
{
    auto layout = ui::CollectionViewFlowLayout::create();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    // The item size is a snapshot of this controller's view at the first switch to the grid;
    // nothing here updates it afterwards.
    layout->setItemSize(view()->frame().size);
    grid_ = OGQContentGridViewController::initWithCollectionViewLayout(std::move(layout), gridDelegate_);
    grid_->setProjectCollectionData(projects_);
}

void OGQContentNavigationController::setProjectCollectionData(std::shared_ptr<OGQContentProjectCollectionData> projects)
{
    projects_ = std::move(projects);
    // Before the first switch there is no grid to tell. It picks up projects_ when it is created.
    if (grid_)
        grid_->setProjectCollectionData(projects_);
    horizontal_->setProjectCollectionData(projects_);
}

void OGQContentNavigationController::setAccentColor(std::optional<ui::Color> color)
{
    accentColor_ = color;
    horizontal_->setAccentColor(std::move(color));
}

void OGQContentNavigationController::toggleProjectsLayout()
{
    const auto top = topViewController();
    if (top == horizontal_) {
        if (!grid_)
            createContentGridViewController();
        // No animation: the push is immediate, and the alphas and transforms below settle both
        // collections in the same call.
        pushViewController(grid_, false);
        horizontal_->collectionView()->setAlpha(0);
        grid_->collectionView()->setAlpha(1);
        // An earlier zoom back leaves the grid at three times its size, so progress 1 is applied
        // to restore its identity transform. The strip is left shrunk and moved, which does no
        // harm at alpha 0; resetTransforms() undoes it on the way back.
        setCollectionViewStatesForGridTransitionProgress(1, {0, 0});
        return;
    }
    // The grid_ test also covers an empty stack, where a null top would otherwise equal a null
    // grid_.
    if (!grid_ || top != grid_)
        return;
    (void)popToRootViewControllerAnimated(false); // the grid is kept, so what leaves the stack is not needed
    horizontal_->collectionView()->setAlpha(1);
    grid_->collectionView()->setAlpha(0);
    resetTransforms();
}

void OGQContentNavigationController::resetTransforms()
{
    horizontal_->collectionView()->setTransform(ui::AffineTransform::identity());
    if (grid_)
        grid_->collectionView()->setTransform(ui::AffineTransform::identity());
}

ui::Point OGQContentNavigationController::focusPoint()
{
    const cg::EdgeInsets section = OGQContentViewConstants::horizontalViewControllerProjectSectionInset();
    const cg::Size hero = OGQContentViewConstants::pageCollectionHeroCellSize();
    const cg::EdgeInsets pages = OGQContentViewConstants::pageCollectionInset();
    const cg::Size header = OGQContentViewConstants::pageCollectionHeaderSize();
    // Half the hero size is added to the insets that precede it, with the header counted only
    // vertically. With a left inset of 20 and a hero 301 wide, x is 20 + 150.5 = 170.5, rounded to
    // 171.
    return {roundedInFloat(section.left + hero.width / 2), roundedInFloat(pages.top + header.height + hero.height / 2)};
}

void OGQContentNavigationController::setCollectionViewStatesForGridTransitionProgress(double p,
                                                                                      ui::Point gridCellCenter)
{
    const ui::Point f = focusPoint();
    // The vector from the strip's focus point to the card. Both transforms below use it, so the
    // two collections move along the same line.
    const double dx = gridCellCenter.x - f.x, dy = gridCellCenter.y - f.y;
    if (grid_) {
        // The scale runs from 1 at progress 1 to 3 at progress 0. The product s * k reduces to p -
        // s, so the move is 0 at progress 1, -1.5 times the vector at 0.5 (s = 2, k = -0.75) and
        // -3 times at 0.
        const double s = 1 + 2 * (1 - p);
        const double k = (p - s) / s;
        auto& gridView = *grid_->collectionView();
        gridView.setTransform(p == 1 ? ui::AffineTransform::identity() : scaledAndMoved(s, s * k * dx, s * k * dy));
        // The fades overlap only in the middle half: the grid is gone at progress 0.25 and below
        // and opaque from 0.75 up, with the strip the reverse. At 0.5 both have alpha 0.5.
        gridView.setAlpha(std::clamp(2 * p - 0.5, 0.0, 1.0));
    }
    // Full size at progress 0, about 0.33 at progress 1, where the strip is also moved by the
    // whole vector towards the card.
    const double m = 1 - double(kStripShrink) * p;
    auto& strip = *horizontal_->collectionView();
    strip.setTransform(p == 0 ? ui::AffineTransform::identity() : scaledAndMoved(m, p * dx, p * dy));
    strip.setAlpha(std::clamp(2 * (1 - p) - 0.5, 0.0, 1.0));
}

void OGQContentNavigationController::gridCellTapped(OGQContentProjectGridCollectionCell& cell,
                                                    const ns::IndexPath& path)
{
    if (!OGQUIDeviceCurrentDeviceIsPad() || !grid_ || topViewController() != grid_)
        return;
    // Scrolled without animation, so the strip already rests on the tapped project when the zoom
    // begins to reveal it.
    horizontal_->scrollToProjectIndex(path.item, false);
    if (auto host = projectDelegate_.lock())
        host->selectProjectAtIndexPath(path);
    if (!horizontal_)
        createContentHorizontalViewController();
    // Transforms are cleared before the card is measured, since one left on the grid would shift
    // the converted centre.
    resetTransforms();
    const ui::View* holder = cell.superview();
    // The cell's centre is in its superview's coordinates, while the progress function expects
    // this controller's. A cell without a superview has nothing to convert from, so its centre is
    // used unchanged.
    const ui::Point centre = holder ? holder->convertPointToView(cell.center(), view().get()) : cell.center();
    goToHorizontalListViewWithGridCellCenter(centre, 1, 0, true);
}

void OGQContentNavigationController::goToHorizontalListViewWithGridCellCenter(ui::Point gridCellCenter,
                                                                              double currentProgress, double velocity,
                                                                              bool animated)
{
    // The animation blocks hold the controller weakly, so a running spring does not keep it alive,
    // and each block does nothing once it is gone.
    std::weak_ptr<OGQContentNavigationController> weak =
        std::static_pointer_cast<OGQContentNavigationController>(shared_from_this());
    if (!animated) {
        (void)popToRootViewControllerAnimated(false); // the grid is kept
        return;
    }
    // Sets the starting state outside the animation block; the spring then runs from here to
    // progress 0.
    setCollectionViewStatesForGridTransitionProgress(currentProgress, gridCellCenter);
    // The strip returns beneath the grid while the grid zooms away.
    auto strip = horizontal_->collectionView();
    // Inserted only if the strip has no superview, so one already on screen keeps its place and
    // frame.
    if (isViewLoaded() && !strip->superview() && grid_) {
        strip->setFrame(view()->bounds());
        view()->insertSubviewBelow(strip, grid_->collectionView().get());
    }
    ui::View::animateWithDurationUsingSpringWithDamping(
        kZoomBackSeconds, 0, double(kZoomBackDamping), velocity, 0,
        [weak, gridCellCenter] {
            if (auto controller = weak.lock())
                controller->setCollectionViewStatesForGridTransitionProgress(0, gridCellCenter);
        },
        // Finished or cut short, the strip is what stays.
        [weak](bool) {
            if (auto controller = weak.lock())
                (void)controller->popToRootViewControllerAnimated(false); // the grid is kept
        });
}

void OGQContentNavigationController::insertProjectCellAtIndexPath(const ns::IndexPath& path)
{
    // The count in projects_ must already include the new project, since a collection view checks
    // its item count against the inserted paths.
    horizontal_->collectionView()->insertItemsAtIndexPaths({path});
    // Passing the same list again is how the grid is told to refresh; the pointer itself has not
    // changed.
    if (grid_)
        grid_->setProjectCollectionData(projects_);
}

void OGQContentNavigationController::deleteProjectCellAtIndexPath(const ns::IndexPath& path)
{
    horizontal_->collectionView()->deleteItemsAtIndexPaths({path});
    if (grid_)
        grid_->setProjectCollectionData(projects_);
}

void OGQContentNavigationController::insertPageCellAtIndexPath(const ns::IndexPath& pagePath,
                                                               const ns::IndexPath& projectPath)
{
    horizontal_->insertPageCellAtIndexPath(pagePath, projectPath);
    // A grid that does not exist yet needs no insertion, because it will read the page from
    // projects_ when made.
    if (grid_)
        grid_->insertPageCellAtIndexPath(pagePath, projectPath);
}

void OGQContentNavigationController::deletePageCellAtIndexPath(const ns::IndexPath& pagePath,
                                                               const ns::IndexPath& projectPath)
{
    horizontal_->deletePageCellAtIndexPath(pagePath, projectPath);
}
