#pragma once

#include "model/assets/VoruzaAssetFile.h"
#include "model/assets/VoruzaAssetFolder.h"
#include "model/assets/testing/ScriptedAssetFolder.h"
#include "model/storage/VoruzaStorageResourceCollection.h"
#include "platform/foundation/text/DiacriticFolding.h"
#include "ui/assets/files/VoruzaAssetFilteredDataSource.h"
#include "ui/assets/files/VoruzaFileBrowserCollations.h"
#include "ui/assets/files/VoruzaFileBrowserGridCells.h"
#include "ui/assets/files/VoruzaFileBrowserGridViewController.h"
#include "ui/assets/oneup/fuzz/InfoRowsFuzz.h"

#include <cstddef>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace voruzafiles::fuzz {

// Whether the text is whole UTF-8 (no cut sequence).
inline bool wholeUTF8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x6  ? 2
                                   : (lead >> 4) == 0xE  ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

// What a collation must keep whatever the listing: every entry in the section its number names, every item once.
inline std::string checkCollation(const VoruzaFileBrowserSortIndexCollation& collation, std::size_t items)
{
    const auto& sections = collation.sectionDataArray();
    if (!sections)
        return "no sections after a build";
    std::size_t entries = 0;
    for (std::size_t s = 0; s < sections->size(); ++s) {
        if ((*sections)[s].empty())
            return "an empty stored section";
        for (const auto& entry : (*sections)[s]) {
            if (entry->sectionNumber() != long(s))
                return "an entry outside the section its number names";
            ++entries;
        }
    }
    if (entries != items || collation.flattenedItems().size() != items)
        return "items lost or doubled";
    if (auto titles = collation.sectionTitles(); titles && titles->size() != sections->size())
        return "titles out of step with the sections";
    if (auto index = collation.sectionIndexTitles())
        for (const auto& title : *index)
            if (!wholeUTF8(title))
                return "an index title that is not whole UTF-8";
    return {};
}

// What a tile and its thumbnail must be whatever a file's metadata says: the column's width (a folder its fixed
// size), a finite height of at least one point, the thumbnail no taller than the cap or, when smaller than the
// column both ways, its own height.
inline std::string checkTileSizes(const VoruzaAsset& asset)
{
    struct Column {
        double width, cap;
        bool tablet;
    };
    for (const Column& c : {Column{175, 150, false}, Column{175.2, 500, true}, Column{175, 750, true}}) {
        const ui::Size tile = VoruzaFileBrowserGridViewController::tileSizeForAsset(asset, c.width, c.cap, c.tablet);
        if (!std::isfinite(tile.width) || !std::isfinite(tile.height) || tile.height < 1)
            return "a tile without a finite height";
        const bool folder = dynamic_cast<const VoruzaAssetFolder*>(&asset) != nullptr;
        if (!folder && tile.width != c.width)
            return "a file's tile not as wide as its column";
        // 250: the side asked when no pixel size is recorded, whatever the cap.
        if (tile.height > std::max({c.cap, c.width, 250.0}) + VoruzaFileBrowserGridViewAssetViewCell::kTitleHeight)
            return "a tile taller than the cap and its title";
        auto* file = dynamic_cast<const VoruzaAssetFile*>(&asset);
        if (!file || !file->optionalMetadata())
            continue;
        const auto dimension = [&](const char* key) {
            const ns::Value value = file->optionalMetadata()->objectForKey(key);
            return value.isNumber() ? long(value.integerValue()) : 0L;
        };
        const ui::Size thumbnail = VoruzaFileBrowserGridViewController::thumbnailSizeInColumn(
            dimension("width"), dimension("height"), c.width, c.cap);
        const bool unknown = thumbnail.width == 250 && thumbnail.height == 250;
        if (!unknown &&
            (thumbnail.width != c.width || !(thumbnail.height > 0) || thumbnail.height > std::max(c.cap, c.width)))
            return "a thumbnail outside its column or over the cap";
    }
    return {};
}

// Feeds the bytes as a folder listing through the records' builder, every record's tile sizes, both collations (built
// from the first half and extended by the rest), the filtered source's search (with a needle cut from the bytes), its
// one-up list and the one-up info rows of every listed file. Returns a description of the first broken promise, or the
// empty string.
inline std::string readListingIntoSources(const std::uint8_t* bytes, std::size_t size)
{
    const ns::Data data(bytes, size);
    auto listing = VoruzaStorageResourceCollection::collectionFromHref("files/Set/");
    ns::ErrorPtr listingError;
    (void)listing->updateFromData(data, false, &listingError); // a broken listing lists nothing
    VoruzaFileBrowserSortIndexCollation::Items records;
    if (auto children = listing->children())
        for (const auto& child : *children)
            if (auto record = VoruzaAssetFolder::recordForChild(child, listing))
                records.push_back(record);
    for (const auto& record : records) {
        if (auto file = std::dynamic_pointer_cast<VoruzaAssetFile>(record))
            if (auto problem = voruzaoneup::fuzz::checkInfoRows(file, bytes, size); !problem.empty())
                return problem;
        if (auto problem = checkTileSizes(*record); !problem.empty())
            return problem;
    }

    const std::size_t half = records.size() / 2;
    const VoruzaFileBrowserSortIndexCollation::Items first(records.begin(), records.begin() + long(half));
    const VoruzaFileBrowserSortIndexCollation::Items rest(records.begin() + long(half), records.end());
    VoruzaFileBrowserTimeIndexCollation time;
    VoruzaFileBrowserAlphaIndexCollation alpha;
    for (VoruzaFileBrowserSortIndexCollation* collation : {static_cast<VoruzaFileBrowserSortIndexCollation*>(&time),
                                                           static_cast<VoruzaFileBrowserSortIndexCollation*>(&alpha)}) {
        collation->createSectionDataFromMaster(first);
        std::size_t counted = 0;
        for (const auto& [section, added] : collation->insertNewItemsIntoSections(rest)) {
            if (section >= collation->numberOfSections())
                return "a count for a section that is not there";
            counted += added;
        }
        if (counted != rest.size())
            return "a page's counts do not add up";
        if (auto problem = checkCollation(*collation, records.size()); !problem.empty())
            return problem;
    }

    auto folder = std::make_shared<voruza::testing::ScriptedAssetFolder>();
    auto source = VoruzaAssetFilteredDataSource::create();
    source->setTargetFolder(folder);
    if (!source->loadItems() || folder->requests.empty())
        return "a fresh source asked for no page";
    folder->answerOldest(first, true);
    (void)source->loadItems(); // the second page, unless the first is still merging
    if (!folder->requests.empty())
        folder->answerOldest(rest, false);
    if (source->items().size() != records.size())
        return "a merged page went missing";
    const std::string needle(reinterpret_cast<const char*>(bytes), std::min<std::size_t>(size, 3));
    source->filterWithSearchString(needle);
    const std::string folded = ns::foldingForSearch(needle);
    std::set<const VoruzaAsset*> all;
    for (const auto& item : source->items())
        all.insert(item.get());
    for (const auto& match : source->assetsToDisplay()) {
        if (!all.count(match.get()))
            return "a match that is no item";
        if (!needle.empty() && !ns::foldedContains(ns::foldingForSearch(match->name()), folded))
            return "a match without the search text";
    }
    for (const auto& file : source->purifiedAssetsToDisplay())
        if (!std::dynamic_pointer_cast<VoruzaAssetFile>(file) || !all.count(file.get()))
            return "the one-up list holds what is not a listed file";
    source->filterWithSearchString(std::nullopt);
    if (source->count() != records.size())
        return "clearing the search did not show every item";
    return {};
}

} // namespace voruzafiles::fuzz
