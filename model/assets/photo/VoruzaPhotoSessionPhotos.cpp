/*
 * Turns the body of a photo listing into asset records, plus the pages before and after it.
 * photosFromListing parses the body, takes the neighbour pages from "links" through pageOf, and
 * reads each dictionary under "assets" into a new VoruzaPhotoAsset. The list is all or nothing:
 * one entry that fails to read gives an empty list and that entry's error.
 */
#include "model/assets/photo/VoruzaPhotoAsset.h"
#include "model/assets/photo/VoruzaPhotoCatalog.h"
#include "model/assets/photo/VoruzaPhotoSession.h"
#include "model/assets/photo/VoruzaPhotoUtils.h"

namespace {

// The page of a "prev" or "next" link; none when the link or its cursor is missing, which fails no listing.
VoruzaPhotoPage::Ptr pageOf(const ns::DictionaryPtr& links, const char* which)
{
    ns::DictionaryPtr link = links ? links->objectForKey(which).dictionary() : nullptr;
    const std::string* href = link ? link->objectForKey("href").string() : nullptr;
    if (!href)
        return nullptr;
    VoruzaPhotoPage::Ptr page;
    // The callback writes to a local that is returned next, so it has to run before this call
    // ends. A link error is dropped and fails nothing.
    VoruzaPhotoSession::parseNavigationLink(
        *href, [&](const VoruzaPhotoPage::Ptr& found, const ns::ErrorPtr&) { page = found; });
    return page;
}

} // namespace

std::vector<VoruzaPhotoSession::AssetPtr>
VoruzaPhotoSession::photosFromListing(const std::optional<ns::Data>& data, const CatalogPtr& catalog,
                                      const std::shared_ptr<VoruzaCloud>& cloud,
                                      const std::optional<std::string>& baseHref, VoruzaPhotoPage::Ptr* previous,
                                      VoruzaPhotoPage::Ptr* next, ns::ErrorPtr* error, unsigned long limit)
{
    // Cleared first, so that an early return leaves nothing from an earlier call.
    if (previous)
        *previous = nullptr;
    if (next)
        *next = nullptr;
    if (error)
        *error = nullptr;
    std::optional<ns::Value> value =
        VoruzaPhotoUtils::JSONObjectWithDataReadingRecords(data, {{"assets"}, limit, nullptr}, error);
    ns::DictionaryPtr answer = value ? value->dictionary() : nullptr;
    ns::ArrayPtr entries = answer ? answer->objectForKey("assets").array() : nullptr;
    // An answer without an "assets" array is an empty listing; this branch adds no error of its
    // own.
    if (!entries)
        return {};
    if (ns::DictionaryPtr links = answer->objectForKey("links").dictionary()) {
        if (previous)
            *previous = pageOf(links, "prev");
        if (next)
            *next = pageOf(links, "next");
    }
    const std::optional<ns::URL> base = baseHref ? ns::URL::URLWithString(*baseHref) : std::nullopt;
    std::vector<AssetPtr> photos;
    photos.reserve(entries->count());
    for (std::size_t i = 0; i < entries->count(); ++i) {
        ns::DictionaryPtr entry = entries->objectAtIndex(i).dictionary();
        if (!entry)
            continue;
        auto photo = std::make_shared<VoruzaPhotoAsset>();
        photo->setCloud(cloud);
        photo->setBaseHref(baseHref);
        ns::ErrorPtr failure;
        // True means failure here. The pages set above stay set.
        if (photo->updateFromDictionary(entry, catalog, &failure)) {
            if (error)
                *error = failure;
            return {};
        }
        // Comes after the read, so that the link checked is the one the entry brought.
        keepOwnHref(*photo, base);
        photos.push_back(std::move(photo));
    }
    return photos;
}
