/*
 * Fills a collection row from its model: the cover is copied, and the follow button is shown
 * first, then hidden if the current user proves to be an owner.
 */
#include "publish/kit/items/GXContentTableItems.h"

#include "model/publish/VoruzaPublishKeyPathReaders.h"

void GXCollectionTableItem::fill(std::shared_ptr<VoruzaPublishCollection> wrapped)
{
    collection = std::move(wrapped);
    imageURL = collection ? collection->coverImageUrl : std::nullopt;
    showsFollowButton = true;
    const auto me = VoruzaPublishUser::currentUser();
    // Without a person, an id or a collection, ownership cannot be told, so the button stays.
    if (!me || me->uniqueID.isNull() || !collection)
        return;
    // Ids compare as numbers: an owner's id given as text is the same person.
    for (const auto& owner : collection->owners)
        if (owner && !owner->uniqueID.isNull() &&
            VoruzaPublishIntegerValue(owner->uniqueID) == VoruzaPublishIntegerValue(me->uniqueID)) {
            showsFollowButton = false;
            return;
        }
}
