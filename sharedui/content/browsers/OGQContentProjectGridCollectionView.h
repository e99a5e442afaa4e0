#pragma once

#include "platform/ui/lists/CollectionViewFlowLayout.h"

#include <memory>

class OGQContentProjectCollectionData;

// One card per project, in the list's order: three to a row on a pad, one across a phone. Its own data source
// and flow-layout delegate. Main thread.
class OGQContentProjectGridCollectionView : public ui::CollectionView,
                                            public ui::CollectionViewDataSource,
                                            public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kCellIdentifier = "ContentProjectGridCollectionCellIdentifier";
    static std::shared_ptr<OGQContentProjectGridCollectionView>
    initWithFrame(const ui::Rect& frame, std::shared_ptr<ui::CollectionViewLayout> layout);
    const char* className() const override { return "OGQContentProjectGridCollectionView"; }

    const std::shared_ptr<OGQContentProjectCollectionData>& projectCollectionData() const { return projects_; }
    // Lays out and reloads.
    void setProjectCollectionData(std::shared_ptr<OGQContentProjectCollectionData> projects);
    // A card's size for a grid this wide: the pad's fixed one; on a phone the width less 24, down to a multiple
    // of 4, and a height that holds the hero page, the strip below it and the title band.
    static ui::Size itemSizeForWidth(double width);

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

protected:
    friend class ui::View;
    OGQContentProjectGridCollectionView() = default;

private:
    void setUpGrid();

    std::shared_ptr<OGQContentProjectCollectionData> projects_;
};
