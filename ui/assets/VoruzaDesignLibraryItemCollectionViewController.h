/*
 * Declares a page that is its own grid's data source, delegate and layout adviser, so those
 * callbacks all answer from the same members. Two numberings run through the interface: a
 * section's position in the grid, passed as long, and its kind, passed as unsigned long.
 * sectionForSectionIndex() leads from the first to the second, and the item arrays are indexed by
 * the second. The library is set first, loading the view then builds the grid and the section
 * order, and appearing fills the arrays.
 */
#pragma once

#include "platform/ui/lists/CollectionViewWaterfallLayout.h"
#include "platform/ui/kernel/InterfaceOrientation.h"
#include "ui/assets/VoruzaAssetBrowserPages.h"
#include "ui/assets/VoruzaCommonAssetViewArrayDataSource.h"

#include <memory>
#include <vector>

namespace ui {
// A name is enough here, since a shared_ptr member does not need the complete type.
class RefreshControl;
}

// One library's items in six sections by kind (colours, colour themes, graphics, brushes, text styles,
// layer styles) on a waterfall layout: the kinds the browser's filter does not take are dimmed and come
// last, thumbnails come from the rendition cache, a pull reloads the library, a tap opens the one-up viewer.
class VoruzaDesignLibraryItemCollectionViewController : public VoruzaAssetBrowserViewController,
                                                        public ui::CollectionViewDataSource,
                                                        public ui::CollectionViewDelegateWaterfallLayout,
                                                        public VoruzaAssetDataSourceDelegate {
public:
    // The values index the item arrays and the implementation's tables, and the kinds from Brushes
    // on are always disabled, so a change of order or number has to be carried through there as
    // well.
    enum SectionType : unsigned long {
        Colors = 0,
        ColorThemes = 1,
        Graphics = 2,
        Brushes = 3,
        TextStyles = 4,
        LayerStyles = 5
    };
    static constexpr const char* kSceneIdentifier = "VoruzaDesignLibraryItemCollectionViewController";
    static std::shared_ptr<VoruzaDesignLibraryItemCollectionViewController> create();
    static void registerScene();

    const std::shared_ptr<VoruzaAssetLibrary>& library() const { return library_; }
    // The data source's library when it has one, else the library set.
    std::shared_ptr<VoruzaAssetLibrary> shownLibrary() const
    {
        // A data source whose target folder is not a library yields null; library_ does not step
        // in then.
        auto source = dataSource();
        return source ? std::dynamic_pointer_cast<VoruzaAssetLibrary>(source->targetFolder()) : library_;
    }
    // Only stores the pointer. The title is read in viewDidLoad(), and the arrays are filled in
    // viewWillAppear() or after a pull, so the library should be set before the page loads.
    void setLibrary(std::shared_ptr<VoruzaAssetLibrary> library) { library_ = std::move(library); }
    // False until the page first appears or a pull succeeds, whatever the library holds.
    bool isEmptyCollection() const { return emptyCollection_; }
    ui::InterfaceOrientation subclassedInterfaceOrientation() const { return orientation_; }
    const std::vector<unsigned long>& sectionOrderArray() const { return sectionOrder_; }
    // Null until a tap has first opened the viewer.
    const std::shared_ptr<VoruzaAssetBrowserDesignLibraryDataSource>& oneUpDataSource() const { return oneUp_; }
    // Null before loadView(), as is layout(); refreshControl() is null until viewDidLoad().
    const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
    const std::shared_ptr<ui::CollectionViewWaterfallLayout>& layout() const { return layout_; }
    const std::shared_ptr<ui::RefreshControl>& refreshControl() const { return refresh_; }

    // Reads the filter through the navigation controller, so the page has to be inside one for the
    // filter to count.
    void buildSectionOrderArray();
    void sortLibraryElementsIntoArraysOfValues();
    std::shared_ptr<VoruzaAssetBrowserDesignLibraryDataSource> buildOneUpDataSource() const;
    unsigned long sectionForSectionIndex(long position) const;
    bool shouldDisableItemForSection(unsigned long type) const;
    std::shared_ptr<VoruzaAssetLibraryItem> getItemAtIndexPath(const ns::IndexPath& path) const;
    // The position is the section's place in the grid, needed for the width of its column; the
    // width and height are the asset's own.
    ui::Size thumbnailSizeForAssetWithDimensions(double width, double height, long position) const;
    // The path must belong to this page's grid, because the cell is dequeued from there.
    std::shared_ptr<ui::CollectionViewCell> loadThumbnailForFile(const std::shared_ptr<VoruzaAssetFile>& file,
                                                                 const std::shared_ptr<VoruzaAssetLibraryItem>& item,
                                                                 const ns::IndexPath& path);
    // The pull's reload (what the refresh control's value-changed runs).
    void refresh();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Only the layout is renewed on a rotation; the items are not sorted or reloaded.
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;

    // The collection view's data source and delegate.
    long numberOfSectionsInCollectionView(ui::CollectionView&) override;
    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                                 const ns::IndexPath&) override;
    std::shared_ptr<ui::CollectionReusableView>
    collectionViewViewForSupplementaryElementOfKind(ui::CollectionView&, const std::string& kind,
                                                    const ns::IndexPath&) override;
    bool collectionViewShouldSelectItemAtIndexPath(ui::CollectionView&, const ns::IndexPath&) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ns::IndexPath&) override;

    // The layout's questions.
    ui::Size collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewWaterfallLayout&,
                                                        const ns::IndexPath&) override;
    long collectionViewLayoutColumnCountForSection(ui::CollectionView&, ui::CollectionViewWaterfallLayout&,
                                                   long section) override;
    double collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(ui::CollectionView&,
                                                                        ui::CollectionViewWaterfallLayout&,
                                                                        long section) override;
    double collectionViewLayoutMinimumColumnSpacingForSectionAtIndex(ui::CollectionView&,
                                                                     ui::CollectionViewWaterfallLayout&,
                                                                     long section) override;
    ui::EdgeInsets collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView&, ui::CollectionViewWaterfallLayout&,
                                                              long section) override;
    ui::EdgeInsets collectionViewLayoutInsetForHeaderInSection(ui::CollectionView&, ui::CollectionViewWaterfallLayout&,
                                                               long section) override;
    double collectionViewLayoutHeightForHeaderInSection(ui::CollectionView&, ui::CollectionViewWaterfallLayout&,
                                                        long section) override;
    ui::WaterfallItemWidthPolicy
    collectionViewLayoutItemWidthPolicyForSectionAtIndex(ui::CollectionView&, ui::CollectionViewWaterfallLayout&,
                                                         long section) override;

private:
    using Items = std::vector<std::shared_ptr<VoruzaAssetLibraryItem>>;
    // Returns the array itself, so the next sort changes what the reference shows.
    const Items& itemsOf(unsigned long type) const;
    unsigned long libraryCountOf(unsigned long type) const;
    bool isPad() const;
    bool isLandscape() const;
    std::shared_ptr<VoruzaAssetFile> thumbnailFileOf(unsigned long type,
                                                     const std::shared_ptr<VoruzaAssetLibraryItem>& item) const;

    // The arrays and the header counts are drawn from this library.
    std::shared_ptr<VoruzaAssetLibrary> library_;
    bool emptyCollection_ = false;
    // Portrait until the page appears and takes the status bar's orientation.
    ui::InterfaceOrientation orientation_ = ui::InterfaceOrientation::Portrait;
    // One sorted list per kind, indexed by SectionType and not by the section's position.
    Items arrays_[6];
    // The kind at each position, with every kind in it once; empty until buildSectionOrderArray()
    // has run.
    std::vector<unsigned long> sectionOrder_;
    std::shared_ptr<VoruzaAssetBrowserDesignLibraryDataSource> oneUp_;
    std::shared_ptr<ui::CollectionView> collectionView_;
    std::shared_ptr<ui::CollectionViewWaterfallLayout> layout_;
    std::shared_ptr<ui::RefreshControl> refresh_;
};
