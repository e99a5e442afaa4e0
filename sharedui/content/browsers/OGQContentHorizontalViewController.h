#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "sharedui/content/browsers/OGQContentHorizontalProjectCell.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class OGQCommunityDelegate;
class OGQContentProjectCollectionData;
class OGQContentProjectCollectionDelegate;
namespace ns {
struct Notification;
}

// The browser's main screen: a strip of large project cells, one rests centred (the focused one, the only one
// that takes touches), and the community cell at its end. Every flick moves at least one cell; where the strip
// comes to rest is posted as scrolling-ended and told to the host. Project i rests at offset 738 × i on a
// 1024-point screen, the community cell at 738 × n + 3. Its collection view is its view; it is that view's data
// source and delegate. Main thread.
class OGQContentHorizontalViewController : public ui::ViewController,
                                           public ui::CollectionViewDataSource,
                                           public ui::CollectionViewDelegateFlowLayout,
                                           public OGQContentHorizontalProjectCellDelegate {
public:
    static constexpr const char* kProjectCellIdentifier = "ContentHorizontalProjectCellIdentifier";
    static constexpr const char* kCommunityCellIdentifier = "ContentHorizontalCommunityCellIdentifier";
    static double cellSpacing() { return 72; }
    static ui::EdgeInsets gallerySectionInset() { return {0, 70, 0, 174}; }
    static ui::EdgeInsets gallerySectionInsetNoProjects() { return {0, 174, 0, 174}; }
    static ui::Size gallerySectionItemSize() { return {676, 768}; }

    static std::shared_ptr<OGQContentHorizontalViewController>
    initWithCollectionViewLayout(std::shared_ptr<ui::CollectionViewLayout> layout,
                                 std::weak_ptr<OGQContentProjectCollectionDelegate> projectCollectionDelegate,
                                 std::weak_ptr<OGQCommunityDelegate> communityCollectionDelegate);
    ~OGQContentHorizontalViewController() override;
    const char* className() const override { return "OGQContentHorizontalViewController"; }

    const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
    const std::shared_ptr<OGQContentProjectCollectionData>& projectCollectionData() const { return projects_; }
    // Reloads; with a list the strip shows at its initially focused project at once, without one it hides.
    void setProjectCollectionData(std::shared_ptr<OGQContentProjectCollectionData> projects);
    const std::optional<ui::Color>& accentColor() const { return accentColor_; }
    // Reaches the cells as they are filled again.
    void setAccentColor(std::optional<ui::Color> color) { accentColor_ = std::move(color); }

    // -1 is the community cell. Dropped during a drag or when already there.
    void scrollToProjectIndex(long index, bool animated);
    // Into that project's page collection when its cell exists; otherwise the page shows when it is next filled.
    void insertPageCellAtIndexPath(const ns::IndexPath& pagePath, const ns::IndexPath& projectPath);
    void deletePageCellAtIndexPath(const ns::IndexPath& pagePath, const ns::IndexPath& projectPath);
    ui::Point contentOffsetForItemIndex(long index) const;
    std::uint64_t indexOfItemAtContentOffset(ui::Point offset) const;
    // -1 for the community cell (or none).
    long focusedProjectIndex() const { return focusedIndex_; }

    // Project cell delegate.
    bool areProjectsScrolling() const override { return scrolling_; }
    bool isFocusedCell(const OGQContentHorizontalProjectCell& cell) const override;
    void addPageInCell(OGQContentHorizontalProjectCell& cell) override;
    void removeProjectInCell(OGQContentHorizontalProjectCell& cell) override;
    void renameProjectInCell(OGQContentHorizontalProjectCell& cell, const std::string& newName) override;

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
    std::optional<double> collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(ui::CollectionView&,
                                                                                       ui::CollectionViewLayout&,
                                                                                       long section) override;

    // Dragging and resting.
    void scrollViewWillBeginDragging(ui::ScrollView&) override;
    void scrollViewWillEndDragging(ui::ScrollView&, ui::Point velocity, ui::Point* targetContentOffset) override;
    void scrollViewDidEndDragging(ui::ScrollView&, bool decelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override;

protected:
    friend class ui::ViewController;
    OGQContentHorizontalViewController() = default;

private:
    void setUp(std::shared_ptr<ui::CollectionViewLayout> layout);
    void reportRestPosition();
    void scrollingBegan();
    void scrollingEnded(const ns::Notification& notification);
    void postScrollingEnded(long index);
    std::uint64_t numberOfProjects() const;
    std::shared_ptr<OGQContentHorizontalProjectCell> projectCellAt(const ns::IndexPath& path) const;

    std::shared_ptr<ui::CollectionView> collectionView_;
    bool scrolling_ = false;
    ui::Point dragStartOffset_;
    long focusedIndex_ = -1;
    std::weak_ptr<OGQContentProjectCollectionDelegate> projectDelegate_;
    std::weak_ptr<OGQCommunityDelegate> communityDelegate_;
    std::shared_ptr<OGQContentProjectCollectionData> projects_;
    std::optional<ui::Color> accentColor_;
    std::vector<ns::Connection> observers_; // the two scrolling notices
};
