#pragma once

#include "platform/ui/lists/CollectionViewFlowLayout.h"

#include <memory>

// The strip's flow layout: it scrolls horizontally, is laid out again on every bounds change, and a release
// comes to rest with the cell nearest the middle centred.
class OGQContentHorizontalLayout : public ui::CollectionViewFlowLayout {
public:
    static std::shared_ptr<OGQContentHorizontalLayout> init();

    bool shouldInvalidateLayoutForBoundsChange(const ui::Rect&) const override { return true; }
    ui::Point targetContentOffsetForProposedContentOffset(ui::Point proposed, ui::Point velocity) const override;

protected:
    OGQContentHorizontalLayout() = default;
};
