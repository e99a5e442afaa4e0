/*
 * Turns one project dictionary into a record and then completes it asynchronously. The plain
 * fields are read at once, while each owner's name starts a user look-up whose answer appends to
 * the record later. A record just returned can therefore still lack owners, and its description
 * changes as they arrive.
 */
#include "sharedui/content/feed/OGQCommunityProjectAsset.h"

#include "publish/base/content/VoruzaPublishUser.h"
#include "sharedui/OGQFolivoUser.h"
#include "sharedui/content/feed/OGQCommunityConstants.h"

#include <cstdlib>

namespace {

// The platform's integerValue of a reply field: numbers and numeric text; anything else is 0.
std::int64_t integerField(const ns::Value& value)
{
    if (value.isNumber())
        return value.integerValue();
    // Text is read up to the first character that is no digit: "12abc" gives 12 and "abc" gives 0.
    if (const std::string* text = value.string())
        return std::int64_t(std::strtoll(text->c_str(), nullptr, 10));
    return 0;
}

std::string idText(const ns::Value& value)
{
    // Unsigned values have their own branch so that an id above the signed 64-bit range keeps its
    // digits.
    if (value.isInteger())
        return value.kind() == ns::Value::Kind::Unsigned ? std::to_string(value.unsignedValue())
                                                         : std::to_string(value.integerValue());
    if (value.isNumber())
        return value.description();
    return value.stringOr();
}

} // namespace

std::shared_ptr<OGQCommunityProjectAsset>
OGQCommunityProjectAsset::createWithDictionary(const ns::DictionaryPtr& record)
{
    auto asset = std::make_shared<OGQCommunityProjectAsset>();
    // A null record gives an asset with its defaults, not null, and starts no look-ups.
    if (!record)
        return asset;
    asset->assetId_ = idText(record->objectForKey("id"));
    asset->name_ = record->objectForKey("name").stringOr();
    // The cover is chosen for the 218-wide gallery image on every device, whatever the width of
    // the phone's row.
    asset->imageURL_ = imageURLFromDictionary(record->objectForKey("covers").dictionary(),
                                              std::int64_t(OGQCommunityConstants::galleryProjectImageSize().width));
    asset->fields_ = record->objectForKey("fields").array();
    // Without a stats dictionary the three counts stay 0.
    if (auto stats = record->objectForKey("stats").dictionary()) {
        asset->appreciationCount_ = integerField(stats->objectForKey("appreciations"));
        asset->commentCount_ = integerField(stats->objectForKey("comments"));
        asset->viewCount_ = integerField(stats->objectForKey("views"));
    }
    asset->ownersFromData(record->objectForKey("owners").array());
    asset->imageAssetType_ = 2;
    asset->isAppreciated_ = false;
    return asset;
}

void OGQCommunityProjectAsset::ownersFromData(const ns::ArrayPtr& owners)
{
    owners_.clear();
    if (!owners)
        return;
    owners_.reserve(owners->count());
    // Needs an asset already owned by a shared_ptr, so this method cannot be called from a
    // constructor.
    auto self = std::static_pointer_cast<OGQCommunityProjectAsset>(shared_from_this());
    for (const ns::Value& owner : *owners) {
        auto entry = owner.dictionary();
        // An entry that is no dictionary, or whose username is no text, is skipped without a
        // look-up.
        const std::string* username = entry ? entry->objectForKey("username").string() : nullptr;
        if (!username)
            continue;
        // The pending look-up keeps the record until it answers.
        VoruzaPublishUser::userWithIdentifier(
            *username, [self](const std::shared_ptr<VoruzaPublishNetworkResponse>& r) {
                // A failed look-up adds nobody and leaves the other owners' look-ups unaffected.
                auto user = r ? r->result.modelAs<VoruzaPublishUser>() : nullptr;
                if (!user)
                    return;
                // The owner is appended before the count is set, so an observer of "ownersCount"
                // already finds it in owners().
                self->owners_.push_back(OGQFolivoUser::createFromVoruzaPublishUser(user));
                self->setObservedValue("ownersCount", self->ownersCount_, std::int64_t(self->owners_.size()));
            });
    }
}

std::string OGQCommunityProjectAsset::description() const
{
    std::string owners = "(";
    // Two owners A and B give "(A, B)", none gives "()".
    for (std::size_t i = 0; i < owners_.size(); ++i)
        owners += (i ? ", " : "") + owners_[i]->description();
    owners += ")";
    return "<OGQCommunityProjectAsset assetId:" + assetId_ + " name:" + name_ +
           " imageURL:" + (imageURL_ ? imageURL_->absoluteString() : std::string("(null)")) + " owners:" + owners +
           " viewCount:" + std::to_string(viewCount_) + " appreciationCount:" + std::to_string(appreciationCount_) +
           " commentCount:" + std::to_string(commentCount_) + ">";
}
