#pragma once

#include "platform/ui/lists/CollectionViewFlowLayout.h"

#include <memory>

// A flow layout whose every scroll ends with the element nearest the middle of the proposed view centred,
// whatever the flick's speed; with no element there the proposed offset stands.
class VoruzaPublishSnappingFlowLayout : public ui::CollectionViewFlowLayout {
public:
    static std::shared_ptr<VoruzaPublishSnappingFlowLayout> create();

    using CollectionViewFlowLayout::targetContentOffsetForProposedContentOffset;
    ui::Point targetContentOffsetForProposedContentOffset(ui::Point proposed, ui::Point velocity) const override;

protected:
    VoruzaPublishSnappingFlowLayout() = default;
};
