/*
 * Checks that asset records built from arbitrary bytes agree with the data they came from. The
 * same bytes are read in separate ways: as a folder listing, as a JSON answer and as plain text.
 * Each record made from the listing is compared with its folder, its storage item, its copy and
 * its archived form. The first mismatch ends the run with a text naming it, so a later check runs
 * only once the earlier ones have held.
 */
#pragma once

#include "model/assets/VoruzaAssetFile.h"
#include "model/assets/VoruzaAssetFolder.h"
#include "model/storage/VoruzaStorageResourceCollection.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/archives/KeyedArchive.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

namespace voruzaassets::fuzz {

// Feeds the bytes to the record builders: as a folder listing whose children become records, as a video-metadata
// answer whose playlist and expiry are read, and as a storage date and a user-given name. Returns a description of
// the first broken promise, or the empty string.
inline std::string readAssetInputs(const std::uint8_t* bytes, std::size_t size)
{
    // Registration comes before the archive round trip below, and the static local runs it once
    // per process, however many inputs follow.
    static const bool registered = [] {
        VoruzaAssetFile::registerArchiveClass();
        VoruzaAssetFolder::registerArchiveClass();
        return true;
    }();
    (void)registered;
    const ns::Data data(bytes, size);
    const std::string text(reinterpret_cast<const char*>(bytes), size);

    auto listing = VoruzaStorageResourceCollection::collectionFromHref("files/Set/");
    ns::ErrorPtr listingError;
    (void)listing->updateFromData(data, false, &listingError);
    if (auto children = listing->children()) {
        for (const auto& child : *children) {
            auto record = VoruzaAssetFolder::recordForChild(child, listing);
            if (!record)
                continue;
            if (record->parentHref() != std::optional<std::string>("files/Set/"))
                return "a listed record lost its parent";
            // Searching backwards from position 0 is a prefix test. The closing slash matters:
            // files/Set/a.png passes, files/Settings/a.png does not.
            if (!record->href() || record->href()->rfind("files/Set/", 0) != 0)
                return "a listed record left its folder";
            if (auto file = std::dynamic_pointer_cast<VoruzaAssetFile>(record)) {
                auto item = file->asrItem();
                const auto& metadata = item ? item->optionalMetadata() : nullptr;
                const std::string* contentType = metadata ? metadata->objectForKey("content-type").string() : nullptr;
                // When the item's type is the storage file document, the content type in its
                // metadata wins: with image/png there, the record must report image/png.
                if (item && item->type() == std::optional<std::string>("application/vnd.voruza.file+json") &&
                    contentType && file->type() != std::optional<std::string>(*contentType))
                    return "a storage file document kept its own type";
                // A creation date needs a source: it is reported only when the record has no
                // modification date and its item has no created value either.
                if (file->creationDate() && !file->modificationDate() && item && !item->created())
                    return "a creation date came from nowhere";
            }
            (void)record->description();
            auto copy = record->copy();
            if (!copy || copy->GUID() != record->GUID() || copy->href() != record->href())
                return "a copy lost a base field";
            auto archived = ns::KeyedArchiver::archivedDataWithRootObject(ns::Archivable(record));
            if (!archived)
                return "a record has no archive";
            auto decoded = ns::KeyedUnarchiver::unarchiveObjectWithData(*archived);
            // Asking for the base type lets one check serve both folder and file records.
            auto back = decoded ? decoded->objectAs<VoruzaAsset>() : nullptr;
            if (!back || back->GUID() != record->GUID() || back->href() != record->href() ||
                back->name() != record->name())
                return "an archived record came back otherwise";
        }
    }

    if (auto parsed = ns::JSONSerialization::JSONObjectWithData(data)) {
        if (auto answer = parsed->dictionary()) {
            if (auto playlist = VoruzaAssetFile::acceptedPlaylist(answer->objectForKey("hls_playlist"))) {
                std::string scheme = playlist->substr(0, 8);
                for (char& c : scheme)
                    c = char(std::tolower(static_cast<unsigned char>(c)));
                if (scheme.rfind("http://", 0) != 0 && scheme.rfind("https://", 0) != 0)
                    return "a playlist that is no web address was kept";
            }
            if (const std::string* raw = answer->objectForKey("hls_playlist").string())
                (void)VoruzaAssetFile::playlistExpiry(*raw);
        }
    }
    (void)VoruzaAssetFile::playlistExpiry(text);
    (void)VoruzaAsset::convertStringToDate(text);

    if (auto escaped = VoruzaAsset::validateAssetName(text, nullptr)) {
        // The cast keeps bytes of 128 and above from counting as control characters where char is
        // signed: 0xC3 compares as 195, not -61.
        for (char c : *escaped)
            if (c == '/' || c == '\\' || c == ' ' || c == '"' || static_cast<unsigned char>(c) < 32)
                return "an accepted name kept a character storage refuses in its escaped form";
    }
    return {};
}

} // namespace voruzaassets::fuzz
