#pragma once

#include "platform/ui/lists/CollectionViewFlowLayout.h"

#include <memory>

// The project grid's flow: vertical, laid out afresh on every change of bounds.
class GridCollectionViewLayout : public ui::CollectionViewFlowLayout {
public:
    static std::shared_ptr<GridCollectionViewLayout> create();
    bool shouldInvalidateLayoutForBoundsChange(const ui::Rect&) const override { return true; }

protected:
    GridCollectionViewLayout() = default;
};
