#pragma once

#include "platform/ui/lists/CollectionViewFlowLayout.h"

#include <memory>

// The project list's horizontal flow layout: a released list comes to rest with the card nearest the middle
// centred, and after every insertion or deletion the list goes back onto the focused project's card.
class ProjectCollectionViewLayout : public ui::CollectionViewFlowLayout {
public:
    static std::shared_ptr<ProjectCollectionViewLayout> create();

    ui::Point targetContentOffsetForProposedContentOffset(ui::Point proposed, ui::Point velocity) const override;
    bool shouldInvalidateLayoutForBoundsChange(const ui::Rect&) const override { return true; }
    void finalizeCollectionViewUpdates() override;

protected:
    ProjectCollectionViewLayout() = default;
};
