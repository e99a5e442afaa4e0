#pragma once

#include "platform/foundation/objects/Connection.h"
#include "app/organizer/pages/PageCollectionViewHeader.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/QVReorderableCollectionViewFlowLayout.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class TWKProjectAsset;

// The pages of one project under its header: the first page large, the others in two columns. It opens a
// page, switches the edit modes, selects pages for duplication or deletion, reorders them by their thumb,
// adds pages and refuses to open pages of a project of a newer format. It is its own data source and
// delegate. Main thread.
class PageCollectionView : public ui::CollectionView,
                           public ui::CollectionViewDataSource,
                           public ui::CollectionViewDelegateFlowLayout,
                           public PageCollectionViewDelegate,
                           public ui::QVReorderableCollectionViewDataSource,
                           public ui::QVReorderableCollectionViewDelegateFlowLayout,
                           public ui::AlertViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "PageCollectionCellIdentifier";
    static constexpr const char* kHeaderIdentifier = "PageCollectionHeaderIdentifier";

    static std::shared_ptr<PageCollectionView> initWithFrame(const ui::Rect& frame,
                                                             std::shared_ptr<ui::CollectionViewLayout> layout);
    ~PageCollectionView() override;
    const char* className() const override { return "PageCollectionView"; }

    const std::shared_ptr<TWKProjectAsset>& project() const { return project_; }
    void setProject(const std::shared_ptr<TWKProjectAsset>& project);
    void reloadProject() { reloadData(); }

    // Touches on the empty background go to what lies behind the list.
    std::shared_ptr<ui::View> hitTest(ui::Point point, ui::Event* event) override;

    long numberOfSelectedPages() override;
    // Highest index first.
    std::vector<std::string> selectedPageGuidsInCollection();
    void clearSelectedPagesInCollection();
    void duplicateSelectedPagesInCollection() override;
    void deleteSelectedPagesInCollection() override;
    void addNewPageToCollection() override;
    void updateCellSubviews();

    // Data source and delegate.
    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                                 const ns::IndexPath& path) override;
    std::shared_ptr<ui::CollectionReusableView>
    collectionViewViewForSupplementaryElementOfKind(ui::CollectionView&, const std::string& kind,
                                                    const ns::IndexPath& path) override;
    std::optional<ui::Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                       const ns::IndexPath& path) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ns::IndexPath& path) override;
    void collectionViewDidDeselectItemAtIndexPath(ui::CollectionView&, const ns::IndexPath& path) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override;

    // Dragging a page by its thumb.
    bool collectionViewCanMoveItemAtIndexPathWithTouch(ui::CollectionView&, const ns::IndexPath& path,
                                                       ui::Touch& touch) override;
    void collectionViewItemAtIndexPathDidMoveToIndexPath(ui::CollectionView&, const ns::IndexPath& from,
                                                         const ns::IndexPath& to) override;
    void collectionViewLayoutWillBeginDraggingItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                              const ns::IndexPath& path) override;
    void collectionViewLayoutDidEndDraggingItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                           const ns::IndexPath& path) override;

    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, long index) override;

    // The page shown at a displayed item while a drag moves it among the others.
    long pageIndexForItem(long item) const;
    const std::shared_ptr<ui::AlertView>& projectVersionAlert() const { return projectVersionAlert_; }

protected:
    friend class ui::View;
    PageCollectionView() = default;

private:
    void setUpList();
    void addObservers();
    void removeObservers();
    bool isFocused() const;
    void appModeChanged();
    void modelChanged(const std::string& keyPath);

    std::shared_ptr<TWKProjectAsset> project_;
    std::optional<ns::IndexPath> moveFromPath_;
    std::optional<ns::IndexPath> moveToPath_;
    bool addPageAfterScroll_ = false;
    std::shared_ptr<ui::AlertView> projectVersionAlert_;
    std::vector<ns::Connection> observers_; // the model's and the shown project's
};
