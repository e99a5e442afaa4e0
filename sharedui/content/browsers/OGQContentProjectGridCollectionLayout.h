#pragma once

#include "platform/ui/lists/CollectionViewFlowLayout.h"

#include <memory>

// The project grid's flow layout: vertical, laid out again on every bounds change.
class OGQContentProjectGridCollectionLayout : public ui::CollectionViewFlowLayout {
public:
    static std::shared_ptr<OGQContentProjectGridCollectionLayout> init()
    {
        return std::shared_ptr<OGQContentProjectGridCollectionLayout>(new OGQContentProjectGridCollectionLayout());
    }
    bool shouldInvalidateLayoutForBoundsChange(const ui::Rect&) const override { return true; }

protected:
    OGQContentProjectGridCollectionLayout() = default;
};
