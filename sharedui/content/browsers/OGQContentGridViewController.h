#pragma once

#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "sharedui/content/browsers/OGQContentGridProjectsCell.h"

#include <memory>

class OGQContentProjectCollectionData;

// Who hears which page the grid shows and which card was tapped: the content view controller.
class OGQContentGridViewControllerDelegate {
public:
    virtual ~OGQContentGridViewControllerDelegate() = default;
    virtual void isShowingProjectsCollection() = 0;
    virtual void isShowingCommunityCollection() = 0;
    virtual void gridCellTapped(OGQContentProjectGridCollectionCell& cell, const ns::IndexPath& path) = 0;
};

// The second layout of the projects: whole-screen pages side by side, the projects grid and, on a phone, the
// (empty) community page, which a phone shows first. Which page rests in view is told to the delegate after each
// drag; taps on cards are passed on. Its collection view is its view; it is that view's data source and
// delegate. Main thread.
class OGQContentGridViewController : public ui::ViewController,
                                     public ui::CollectionViewDataSource,
                                     public ui::CollectionViewDelegateFlowLayout,
                                     public OGQContentGridProjectsCellDelegate {
public:
    static constexpr const char* kProjectsCellIdentifier = "ContentGridProjectsCellIdentifier";
    static constexpr const char* kCommunityCellIdentifier = "ContentGridCommunityCellIdentifier";

    // The layout's item size is the size of a page.
    static std::shared_ptr<OGQContentGridViewController>
    initWithCollectionViewLayout(std::shared_ptr<ui::CollectionViewFlowLayout> layout,
                                 std::weak_ptr<OGQContentGridViewControllerDelegate> delegate);
    const char* className() const override { return "OGQContentGridViewController"; }
    void viewWillAppear(bool animated) override;

    const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
    std::shared_ptr<OGQContentGridViewControllerDelegate> delegate() const { return delegate_.lock(); }
    const std::shared_ptr<OGQContentProjectCollectionData>& projectCollectionData() const { return projects_; }
    // Lays out and reloads; the projects page's grid takes the list when it is filled.
    void setProjectCollectionData(std::shared_ptr<OGQContentProjectCollectionData> projects);
    // Page 0 the projects, 1 the community (phone); by the least movement that shows it. Dropped during a drag;
    // reports nothing.
    void scrollToItemAtIndex(unsigned long index, bool animated);
    // The grid's cards show a project's first pages as they are filled, so a new page waits for that.
    void insertPageCellAtIndexPath(const ns::IndexPath&, const ns::IndexPath&) {}
    // The projects page's grid, when the page exists.
    std::shared_ptr<OGQContentGridProjectsCell> projectsCell() const;

    long numberOfSectionsInCollectionView(ui::CollectionView&) override;
    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                                 const ns::IndexPath& path) override;
    void scrollViewDidEndDragging(ui::ScrollView&, bool decelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;

    void gridCellTapped(OGQContentProjectGridCollectionCell& cell, const ns::IndexPath& path) override;

protected:
    friend class ui::ViewController;
    OGQContentGridViewController() = default;

private:
    void setUp(std::shared_ptr<ui::CollectionViewFlowLayout> layout);
    void reportPage();

    std::shared_ptr<ui::CollectionView> collectionView_;
    std::weak_ptr<OGQContentGridViewControllerDelegate> delegate_;
    std::shared_ptr<OGQContentProjectCollectionData> projects_;
};
