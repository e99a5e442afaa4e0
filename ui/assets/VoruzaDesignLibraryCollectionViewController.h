#pragma once

#include "platform/ui/lists/CollectionViewWaterfallLayout.h"
#include "ui/assets/VoruzaAssetBrowserPages.h"

#include <memory>
#include <vector>

class VoruzaLibraryComposite;
class VoruzaDesignLibraryCollectionViewCell;

// The page of one library: its title in the bar over the embedded item grid.
class VoruzaDesignLibraryItemsContainerViewController : public VoruzaAssetBrowserViewController {
public:
    static constexpr const char* kSceneIdentifier = "VoruzaDesignLibraryItemsContainerViewController";
    static constexpr const char* kEmbedSegue = "EmbedItemGrid";
    static std::shared_ptr<VoruzaDesignLibraryItemsContainerViewController> create();
    const std::shared_ptr<VoruzaAssetLibrary>& library() const { return library_; }
    void setLibrary(std::shared_ptr<VoruzaAssetLibrary> library) { library_ = std::move(library); }
    // The embedded grid, once the view is loaded.
    std::shared_ptr<ui::ViewController> grid() const { return grid_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void prepareForSegue(ui::StoryboardSegue& segue, ns::Object* sender) override;

private:
    std::shared_ptr<VoruzaAssetLibrary> library_;
    std::shared_ptr<ui::ViewController> grid_;
};

// The list of the user's design libraries; choosing one opens its page.
class VoruzaDesignLibraryCollectionViewController : public VoruzaAssetBrowserViewController,
                                                    public ui::CollectionViewDataSource,
                                                    public ui::CollectionViewDelegateWaterfallLayout {
public:
    static constexpr const char* kSceneIdentifier = "VoruzaDesignLibraryCollectionViewController";
    static std::shared_ptr<VoruzaDesignLibraryCollectionViewController> create();
    // The browser's scenes: this list, the library page and its grid, and the one-up viewer.
    static void registerScenes();

    // Read from the library manager at each appearance; none shows the one empty cell.
    const std::vector<std::shared_ptr<VoruzaAssetLibrary>>& libraries() const { return libraries_; }
    void reloadLibraries();
    const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
    // Fills a cell as the list does.
    void configureCell(VoruzaDesignLibraryCollectionViewCell& cell, const std::shared_ptr<VoruzaAssetLibrary>& library,
                       const ns::IndexPath& path);
    // Opens a library's page in the browser navigation.
    void openLibrary(const std::shared_ptr<VoruzaAssetLibrary>& library);

    // Columns, insets and spacings for the device and the orientation; an empty list asked to check takes one column.
    void resetLayoutForOrientation(ui::InterfaceOrientation orientation, bool emptyCheck);
    bool isEmptyCollection() const { return libraries_.empty(); }
    bool didLayoutCollectionView() const { return didLayoutCollectionView_; }
    const std::shared_ptr<ui::CollectionViewWaterfallLayout>& layout() const { return layout_; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;

    ui::Size collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewWaterfallLayout&,
                                                        const ns::IndexPath&) override;
    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                                 const ns::IndexPath&) override;
    bool collectionViewShouldSelectItemAtIndexPath(ui::CollectionView&, const ns::IndexPath&) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ns::IndexPath&) override;

private:
    std::vector<std::shared_ptr<VoruzaAssetLibrary>> libraries_;
    std::shared_ptr<ui::CollectionView> collectionView_;
    std::shared_ptr<ui::CollectionViewWaterfallLayout> layout_;
    ui::InterfaceOrientation orientation_ = ui::InterfaceOrientation::Portrait;
    bool didLayoutCollectionView_ = false;
};
