#pragma once

#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "model/storage/library/VoruzaColorTheme.h"
#include "model/storage/library/VoruzaLibraryCategory.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryElement.h"
#include "model/storage/library/VoruzaLibraryMerger.h"
#include "model/storage/library/VoruzaLibraryRepresentation.h"
#include "platform/foundation/text/Data.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/archives/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

// Shared by the fuzz targets and the suite's run over mutated seeds: the readers of library files that
// come from outside (library.plist, a theme's swatches, a library's manifest). Nothing may crash or
// throw, and a broken invariant aborts.
namespace libraryfuzz {

inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Whatever map a plist gives is written again and reads back the same.
inline void checkLibraryPlist(const std::uint8_t* bytes, std::size_t size)
{
    const auto map = VoruzaLibraryComposite::readLibraryPlist(ns::Data(bytes, size));
    auto again = VoruzaLibraryComposite::archiveLibraryPlist(map);
    if (!again)
        return; // texts that are not UTF-8 cannot be written as a property list
    require(VoruzaLibraryComposite::readLibraryPlist(*again) == map);
}

// Swatch data arrives as JSON or a property list; each gives at most one colour per swatch.
inline void checkSwatches(const std::uint8_t* bytes, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    auto value = ns::JSONSerialization::JSONObjectWithData(text);
    if (!value)
        value = ns::PropertyListSerialization::propertyListWithData(ns::Data(bytes, size));
    if (!value)
        return;
    auto colours = VoruzaColorTheme::swatchesToUIColorArray(*value);
    require(colours.has_value() == value->isArray());
    if (colours)
        require(colours->size() <= value->array()->count());
    auto theme = VoruzaColorTheme::initWithDCXSwatches(*value);
    require(theme->colors().size() == (colours ? colours->size() : 0));
}

// The local side a pulled manifest is compared with: the "ours-two-elements" seed with its first element
// restamped and its second replaced by one of its own, so a seed reports a change, an addition and a removal.
inline constexpr const char kLocalManifest[] =
    R"json({"children":[{"children":[{"children":[{"color#data":"{\"mode\":\"RGB\"}","id":"DBFE58D2-8FDF-4E95-81B2-4BDCC1499C47","library#rel":"primary","type":"application/vnd.voruza.color+json"}],"id":"CC06B260-A4B9-4BAE-B498-20B944256B86","library#category":"38897B90-1F55-4112-B00D-98D9077EDE9F","library#created":86400000.0,"library#modified":90000000.0,"name":"Red","path":"CC06B260-A4B9-4BAE-B498-20B944256B86","type":"application/vnd.voruza.element.color+dcx"},{"children":[{"color#data":"{\"mode\":\"RGB\"}","id":"B0000000-0000-4000-8000-000000000002","library#rel":"primary","type":"application/vnd.voruza.color+json"}],"id":"B0000000-0000-4000-8000-000000000001","library#category":"38897B90-1F55-4112-B00D-98D9077EDE9F","library#created":86400000.0,"library#modified":90000000.0,"name":"Base only","path":"B0000000-0000-4000-8000-000000000001","type":"application/vnd.voruza.element.color+dcx"}],"id":"0841A02C-ADC1-4241-9DFF-875067283538","name":"elements"},{"children":[{"id":"38897B90-1F55-4112-B00D-98D9077EDE9F","name":"Warm"}],"id":"917FE087-F2A4-4411-BABB-8A5BE6619CCD","name":"categories"}],"id":"662A9989-EEA5-48C8-8A9F-69EE0F33E57E","library#created":86400000.0,"library#modified":86400000.0,"library#version":1,"local":{"copyOnWrite#storageIds":{"D969F246-A48C-4074-B906-0D7E69F7CF37":"084ECFC5-D4D0-4952-9DA5-74D770FA2F3E.brush"},"manifestSaveId":"BC381003-9A79-4024-BF6B-674E53C3E0D6"},"manifest-format-version":5,"name":"Seed library","state":"modified","type":"application/vnd.voruza.library+dcx"})json";

// The pull completion's change records between `from` and `to`: each element reported as one kind, an
// addition only in `to`, a removal only in `from`, a change in both.
inline void checkChangeRecords(const std::shared_ptr<VoruzaDCXComposite>& composite,
                               const std::shared_ptr<VoruzaDCXCompositeBranch>& to,
                               const std::shared_ptr<VoruzaDCXCompositeBranch>& from)
{
    std::map<std::string, int> reported;
    auto into = [&reported](int kind) {
        return [&reported, kind](const std::string& id, const std::string&) {
            // The records are keyed by id: a manifest listing an element twice may report it twice, alike.
            auto [entry, added] = reported.emplace(id, kind);
            require(added || entry->second == kind);
            return true;
        };
    };
    VoruzaLibraryMerger::determineChangesInBranch(composite, to, from, into(0), into(1), into(2), std::nullopt);
    for (const auto& [id, kind] : reported) {
        const bool inTo = to->getChildWithId(id) != nullptr;
        const bool inFrom = from->getChildWithId(id) != nullptr;
        require(kind == 0 ? inTo && !inFrom : kind == 1 ? inTo && inFrom : inFrom && !inTo);
    }
}

// A library folder holding these bytes as its manifest opens or is refused; an opened one lists, and as a
// pulled version its changes against a local library are recorded both ways.
inline void checkManifest(const std::uint8_t* bytes, std::size_t size)
{
    static const std::string folder = [] {
        std::string pattern =
            std::filesystem::temp_directory_path().string() + "/libraryfuzz-" + std::to_string(::getpid()) + "-XXXXXX";
        require(::mkdtemp(pattern.data()) != nullptr);
        return pattern;
    }();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
    ns::ErrorPtr error;
    require(ns::FileManager::defaultManager()->writeData(ns::Data(bytes, size), folder + "/manifest", false, &error));
    auto library = VoruzaLibraryComposite::libraryWithPath(folder, &error);
    if (!library) {
        require(error != nullptr);
        return;
    }
    (void)library->name();
    (void)library->getVersion();
    (void)library->isPendingDelete();
    (void)library->categories();
    const auto elements = library->allElements();
    require(elements.size() == library->totalElementCount() || library->totalElementCount() == 0);
    VoruzaLibraryElementFilter filter;
    filter.name = "a";
    filter.category = "b";
    filter.contentTypes = std::vector<std::string>{"image/png"};
    filter.matchAny = true;
    require(library->allElementsWithFilter(&filter).size() <= elements.size());
    for (const auto& element : elements) {
        (void)element->categoryId();
        (void)library->categoryWithId(element->categoryId());
        for (const auto& representation : library->representationsForElement(element)) {
            (void)representation->relationship();
            (void)representation->isFullSize();
            (void)library->haveLocalFileForRepresentation(representation);
        }
        (void)library->primaryRepresentationForElement(element);
    }
    auto composite = library->dcxComposite();
    auto pulled = composite ? composite->current() : nullptr;
    static const auto local = VoruzaDCXManifest::createWithData(ns::Data(kLocalManifest, sizeof(kLocalManifest) - 1));
    require(local != nullptr);
    if (!pulled)
        return;
    auto mine = VoruzaDCXCompositeMutableBranch::compositeBranchWithComposite(composite, local->copy());
    checkChangeRecords(composite, pulled, mine);
    checkChangeRecords(composite, mine, pulled);
}

} // namespace libraryfuzz
