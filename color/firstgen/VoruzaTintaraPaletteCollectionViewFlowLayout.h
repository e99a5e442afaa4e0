#pragma once

#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/DynamicAnimator.h"

#include <memory>

// A flow layout of 340 by 80 point items whose elements hang on rigid attachments of a dynamic animator made
// on the first layout pass, and are shifted against the scroll in proportion to their distance from the
// touch; a bounds change never invalidates it. Elements that arrive after the first pass have no attachment
// and keep the flow layout's own places, unshifted. Main thread only.
class VoruzaTintaraPaletteCollectionViewFlowLayout : public ui::CollectionViewFlowLayout {
public:
    static constexpr double kResistanceDistance = 500;

    static std::shared_ptr<VoruzaTintaraPaletteCollectionViewFlowLayout> create();

    // None before the first layout pass.
    ui::DynamicAnimator* dynamicAnimator() const { return dynamicAnimator_.get(); }

    void prepareLayout() override;
    std::vector<ui::CollectionViewLayoutAttributesPtr>
    layoutAttributesForElementsInRect(const ui::Rect& rect) const override;
    ui::CollectionViewLayoutAttributesPtr layoutAttributesForItemAtIndexPath(const ns::IndexPath& path) const override;
    bool shouldInvalidateLayoutForBoundsChange(const ui::Rect& newBounds) const override;

protected:
    VoruzaTintaraPaletteCollectionViewFlowLayout() = default;

private:
    void initSetup();
    std::unique_ptr<ui::DynamicAnimator> dynamicAnimator_;
};
