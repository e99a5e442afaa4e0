/*
 * Sets up the shared community cell as a gallery tile and supplies its two texts from the
 * organizer's own string keys.
 */
#include "app/organizer/gallery/GalleryProjectCollectionViewCell.h"

#include "kit/Localization.h"
#include "platform/ui/kernel/View.h"

std::shared_ptr<GalleryProjectCollectionViewCell> GalleryProjectCollectionViewCell::initWithFrame(const ui::Rect& frame)
{
    auto cell = make<GalleryProjectCollectionViewCell>();
    // These steps follow make() because a base constructor could not yet reach the text overrides
    // below.
    cell->setUpCell();
    cell->setFrame(frame);
    cell->build(frame);
    cell->divider()->setHidden(true);
    return cell;
}

// The %@ stands for the owner's name, so translations must keep it.
std::string GalleryProjectCollectionViewCell::artistFormat() const
{
    return twk::LocalizeZString("$$$/GalleryProjectCollectionViewCell/ArtistLabel/by=by %@");
}

std::string GalleryProjectCollectionViewCell::multipleOwnersText() const
{
    return twk::LocalizeZString("$$$/GalleryProjectCollectionViewCell/ArtistNameLabel/MultipleOwners=Multiple Owners");
}
