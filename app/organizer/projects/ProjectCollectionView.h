#pragma once

#include "platform/foundation/objects/Connection.h"
#include "app/organizer/projects/ProjectStoreFollower.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"

#include <vector>
#include <cstdint>
#include <memory>

class TWKCollectionAsset;

namespace ui {
class PinchGestureRecognizer;
}

// The home screen's strip of project cards, each with its page list, ending with the gallery card. It rests
// with one card centred (that card's project is the focused one), moves at least one card for every flick,
// scrolls back to the first card before a new project is made and follows projects being added and removed.
// Card i is item i of section 0; the gallery card is section 1, card index "project count" (or -1). It is its own
// data source and delegate. Main thread.
class ProjectCollectionView : public ui::CollectionView,
                              public ui::CollectionViewDataSource,
                              public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kCellIdentifier = "ProjectCollectionCellIdentifier";
    static constexpr const char* kGalleryCellIdentifier = "ProjectCollectionGalleryCellIdentifier";

    static std::shared_ptr<ProjectCollectionView> initWithFrame(const ui::Rect& frame,
                                                                std::shared_ptr<ui::CollectionViewLayout> layout);
    ~ProjectCollectionView() override;
    const char* className() const override { return "ProjectCollectionView"; }

    void scrollToProjectIndex(long index, bool animated);
    void createProject();
    ui::Point contentOffsetForItemIndex(long index);
    std::uint64_t indexOfItemAtContentOffset(ui::Point offset) const;
    // The focused project's card, -1 (the gallery card) when there is none or the store does not hold it.
    long focusedIndex() const;
    const std::shared_ptr<TWKCollectionAsset>& rootCollection() const { return follower_.collection(); }

    // Data source and flow-layout delegate.
    long numberOfSectionsInCollectionView(ui::CollectionView&) override { return 2; }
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

    // Dragging and settling.
    void scrollViewWillBeginDragging(ui::ScrollView&) override;
    void scrollViewWillEndDragging(ui::ScrollView&, ui::Point velocity, ui::Point* targetContentOffset) override;
    void scrollViewDidEndDragging(ui::ScrollView&, bool decelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override;

protected:
    friend class ui::View;
    ProjectCollectionView() = default;

private:
    void setUpList();
    void addObservers();
    void appModeChanged();
    void assetContextChanged();
    void projectAdded(long index);
    void projectRemoved(long index);
    void scrollAnimationEnded();
    void addProjectAfterScroll();
    void handlePinch(ui::PinchGestureRecognizer& pinch);
    long projectCount() const;

    ProjectStoreFollower follower_{[this](long index) { projectAdded(index); },
                                   [this](long index) { projectRemoved(index); }};
    ui::Point originalContentOffset_;
    bool addProjectAfterScroll_ = false;
    std::vector<ns::Connection> observers_; // the model's mode and asset context
};
