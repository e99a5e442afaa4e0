#pragma once

#include "platform/foundation/objects/Connection.h"
#include "app/organizer/projects/ProjectStoreFollower.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"

#include <vector>
#include <memory>

class TWKCollectionAsset;

namespace ui {
class PinchGestureRecognizer;
} // namespace ui

// All of the user's projects at once, three to a row, in the store's order. Keeps in step with projects added
// and removed, creates projects after scrolling back to the top, and hands its pinches and cell taps to the
// home screen. Its own data source and delegate. Main thread.
class GridCollectionView : public ui::CollectionView,
                           public ui::CollectionViewDataSource,
                           public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kCellIdentifier = "GridCollectionCellIdentifier";

    static std::shared_ptr<GridCollectionView> initWithFrame(const ui::Rect& frame,
                                                             std::shared_ptr<ui::CollectionViewLayout> layout);
    ~GridCollectionView() override;
    const char* className() const override { return "GridCollectionView"; }

    // Centres the project's cell, at once. A negative index is the first project, one past the end the last.
    void scrollToProjectIndex(long index);
    void scrollToTop();
    void createProject();
    const std::shared_ptr<TWKCollectionAsset>& rootCollection() const { return follower_.collection(); }

    long numberOfSectionsInCollectionView(ui::CollectionView&) override { return 1; }
    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                                 const ns::IndexPath& path) override;
    std::optional<ui::Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                       const ns::IndexPath& path) override;
    std::optional<ui::EdgeInsets>
    collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView&, ui::CollectionViewLayout&, long section) override;
    std::optional<double> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(ui::CollectionView&,
                                                                                  ui::CollectionViewLayout&,
                                                                                  long section) override;
    std::optional<double> collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(ui::CollectionView&,
                                                                                       ui::CollectionViewLayout&,
                                                                                       long section) override;

    // A tapped cell goes to the home screen: the scroll view's own tap handling also takes quick taps, which a
    // tap recognizer beside its pan would miss.
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ns::IndexPath& path) override;

    void scrollViewWillBeginDragging(ui::ScrollView&) override;
    void scrollViewDidEndDragging(ui::ScrollView&, bool decelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override;

protected:
    friend class ui::View;
    GridCollectionView() = default;

private:
    void setUpGrid();
    void appModeChanged();
    void assetContextChanged();
    void projectAdded(long index);
    void projectRemoved(long index);
    void handlePinch(ui::PinchGestureRecognizer& pinch);
    void scrollAnimationEnded();
    void addProjectAfterScroll();
    long projectCount() const;

    ProjectStoreFollower follower_{[this](long index) { projectAdded(index); },
                                   [this](long index) { projectRemoved(index); }};
    bool addProjectAfterScroll_ = false;
    std::vector<ns::Connection> observers_; // the model's mode and asset context
};
