/*
 * Checks the photo service's answer readers by giving them all the same bytes and testing what
 * each one keeps. Catalogs, albums and photos must have hrefs that resolve to the service, and a
 * reader that reports an error must not also hand back results. Later parts test membership
 * answers, rendition generation, paging cursors and the GUIDs taken from hrefs. One error variable
 * is passed from reader to reader and looked at right after each call, so the checks count on each
 * reader leaving it in step with its own outcome.
 */
#pragma once

#include "model/assets/photo/VoruzaPhotoAsset.h"
#include "model/assets/photo/VoruzaPhotoCatalog.h"
#include "model/assets/photo/VoruzaPhotoCollection.h"
#include "model/assets/photo/VoruzaPhotoSession.h"
#include "model/assets/photo/VoruzaPhotoUtils.h"
#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/foundation/text/RegularExpression.h"
#include "platform/foundation/urls/URLResolution.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

namespace photoanswers::fuzz {

// Serves both as the base the listing readers are given and as the one their hrefs are resolved
// against, so the two must stay the same.
inline constexpr const char* kBase = "https://photos.invalid/";

inline std::string lowered(std::string text)
{
    // The cast matters because tolower is undefined for negative values, which a plain char can
    // hold.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Whether an href the readers kept leads back to the service: same scheme, host and port.
inline bool onTheService(const std::optional<std::string>& href)
{
    // An absent href leads nowhere, so it passes.
    if (!href)
        return true;
    auto base = ns::URL::URLWithString(kBase);
    auto resolved = ns::URLWithStringRelativeToURL(*href, *base);
    return resolved && lowered(resolved->host()) == "photos.invalid" && lowered(resolved->scheme()) == "https" &&
           resolved->port().value_or(443) == 443;
}

// The photo's renditions are each under its own type string, once.
inline std::string renditionsProblem(const VoruzaPhotoAsset& photo)
{
    const VoruzaPhotoAsset::Renditions renditions = photo.renditions();
    for (std::size_t i = 0; i < renditions.size(); ++i) {
        const auto& [name, rendition] = renditions[i];
        // The stored name must equal the string made from the rendition's own type, and a null
        // rendition is refused before its type is read.
        if (!rendition || VoruzaPhotoAssetRenditionTypeString(rendition->type()) != name)
            return "a rendition is under another type's name";
        // Comparing only with later entries tests each pair once.
        for (std::size_t j = i + 1; j < renditions.size(); ++j)
            if (renditions[j].first == name)
                return "a rendition name stands twice";
    }
    return {};
}

inline std::string archiveProblem(const VoruzaPhotoAsset::Ptr& photo)
{
    // The photo is archived through its base pointer yet must decode as the derived class, so the
    // archive has to record the real type.
    auto data =
        ns::KeyedArchiver::archivedDataWithRootObject(ns::Archivable(std::static_pointer_cast<VoruzaPhoto>(photo)));
    if (!data)
        return "a photo has no archive";
    auto decoded = ns::KeyedUnarchiver::unarchiveObjectWithData(*data);
    auto back = decoded ? decoded->objectAs<VoruzaPhotoAsset>() : nullptr;
    if (!back || back->GUID() != photo->GUID() || back->name() != photo->name() ||
        back->renditions().size() != photo->renditions().size() || back->size() != photo->size())
        return "an archived photo came back otherwise";
    auto copy = std::static_pointer_cast<VoruzaPhotoAsset>(photo->copy());
    // Equality is asked only of a photo that has both a GUID and a catalog; for others the copy is
    // made but not compared.
    if (photo->GUID() && photo->catalog() && !copy->isEqualToAsset(*photo))
        return "a copy is another photo";
    return {};
}

// Feeds the bytes to the photo service's readers: as a guarded answer into a catalog, a catalog listing of
// each kind, an album listing, a photo and a photo listing, and as a link into the cursor and href readers.
// Returns a description of the first broken promise, or the empty string.
inline std::string readPhotoAnswers(const std::uint8_t* bytes, std::size_t size)
{
    static const bool registered = [] {
        VoruzaPhotoAsset::registerArchiveClass();
        return true;
    }();
    (void)registered;
    const ns::Data data(bytes, size);
    const std::string text(reinterpret_cast<const char*>(bytes), size);

    // Stripping the guard may only remove text: the result has to be one unbroken piece of the
    // input.
    if (VoruzaPhotoUtils::withoutGuard(text).size() > text.size() ||
        text.find(VoruzaPhotoUtils::withoutGuard(text)) == std::string::npos)
        return "the guard reader made text up";

    auto catalog = VoruzaPhotoCatalog::initWithName(std::string("lumaro"), std::nullopt, nullptr);
    ns::ErrorPtr error;
    // False from updateFromData is the successful outcome here and true the failure, for the
    // catalog and for the photo further down.
    if (!catalog->updateFromData(data, &error)) {
        if (!catalog->name() || catalog->name()->empty())
            return "a catalog read without a name";
        (void)catalog->description();
    } else if (!error && !data.empty()) {
        // Empty input is excused: a catalog may fail on it without setting an error.
        return "a catalog reading failed without an error";
    }

    // The same bytes go through both listing types, so each input exercises the two readings.
    for (long type : {0L, 1L}) {
        auto catalogs = VoruzaPhotoSession::catalogsFromListing(data, type, nullptr, std::string(kBase), &error);
        for (const auto& listed : catalogs) {
            if (!listed->name())
                return "a listed catalog has no name";
            if (!onTheService(listed->href()))
                return "a listed catalog's href leads elsewhere";
        }
        // A listing is all or nothing: an error together with some catalogs would leave a caller
        // with a partial list.
        if (error && !catalogs.empty())
            return "a failed listing still listed catalogs";
    }

    // Starts without a name, tied to the catalog filled above, whatever came of that reading.
    auto photo = VoruzaPhotoAsset::initWithName(std::nullopt, std::string("p"), catalog);
    if (!photo->updateFromData(data, catalog, &error)) {
        if (error)
            return "a photo read with an error";
        if (std::string problem = renditionsProblem(*photo); !problem.empty())
            return problem;
        if (std::string problem = archiveProblem(photo); !problem.empty())
            return problem;
        (void)photo->description();
    } else if (!error) {
        // Unlike the catalog, a photo has to report an error even for empty input.
        return "a photo reading failed without an error";
    }

    auto albums = VoruzaPhotoSession::collectionsFromListing(data, catalog, std::string(kBase), &error);
    for (const auto& album : albums) {
        if (!album->name() || album->name()->empty())
            return "a listed album has no name";
        // The cover is a photo with an href of its own, so it is held to the service as well.
        if (!onTheService(album->href()) || (album->coverAsset() && !onTheService(album->coverAsset()->href())))
            return "a listed album's href leads elsewhere";
        // Pointer comparison: albums must share the catalog object passed in, not hold a copy of
        // it.
        if (album->catalog() != catalog)
            return "a listed album left its catalog";
    }
    if (error && !albums.empty())
        return "a failed album listing still listed albums";

    // Both pages start null and stay so when the reader sets no neighbour, which the checks below
    // accept.
    VoruzaPhotoPage::Ptr previous, next;
    auto photos =
        VoruzaPhotoSession::photosFromListing(data, catalog, nullptr, std::string(kBase), &previous, &next, &error);
    for (const auto& listed : photos) {
        if (!onTheService(listed->href()))
            return "a listed photo's href leads elsewhere";
        if (listed->catalog() != catalog)
            return "a listed photo left its catalog";
        if (std::string problem = renditionsProblem(*listed); !problem.empty())
            return problem;
    }

    // A listing page's cursors are keys the answer's own links hold.
    for (const VoruzaPhotoPage::Ptr& page : {previous, next})
        if (page && (!page->key() || text.find(*page->key()) == std::string::npos))
            return "a listing page's cursor is in none of its links";
    // After an error the page cursors must be null too, not just the photo list empty.
    if (error && (!photos.empty() || previous || next))
        return "a failed photo listing still listed photos or pages";

    // Membership: only photos that were given come back, in the order given, each once.
    std::vector<VoruzaPhotoAsset::Ptr> given;
    for (const char* id : {"g1", "g2", "g3"})
        given.push_back(VoruzaPhotoAsset::initWithName(std::nullopt, std::string(id), catalog));
    // An empty result means the answer could not be used, which is different from an answer that
    // names no photos.
    const VoruzaPhotoSession::Assets taken = VoruzaPhotoSession::takenFromAnswer(data, given, &error);
    if (taken) {
        if (error)
            return "a membership answer named photos with an error";
        std::size_t at = 0;
        for (const auto& photo : *taken) {
            // The position only moves forward, which tests order, origin and repeats in one pass.
            // For g1, g3 it skips g2 and ends at 3; for g3, g1 or g1, g1 the second search runs
            // off the end.
            while (at < given.size() && given[at] != photo)
                ++at;
            if (at == given.size())
                return "a membership answer handed back a photo out of order or not given";
            ++at;
        }
    }

    // Generation: the answer's links rebuild the renditions, or nothing changes.
    auto generated = VoruzaPhotoAsset::initWithName(std::nullopt, std::string("p"), catalog);
    // Seeds exactly one rendition, 144h, so that a failed answer that adds, drops or replaces one
    // can be noticed.
    generated->updateRenditionLinksFromDictionary(
        ns::Dictionary::create({{"/rels/rendition_type/144h",
                                 ns::Value(ns::Dictionary::create({{"href", ns::Value(std::string("/r/144h"))}}))}}));
    ns::ErrorPtr generationError;
    VoruzaPhotoSession::readGenerationAnswer(data, *generated, &generationError);
    if (std::string problem = renditionsProblem(*generated); !problem.empty())
        return problem;
    // Only the count and the name are compared, so a changed link under 144h would not show here.
    if (generationError && (generated->renditions().size() != 1 || generated->renditions()[0].first != "144h"))
        return "a failed generation answer changed the renditions";

    VoruzaPhotoSession::parseNavigationLink(text, [&](const VoruzaPhotoPage::Ptr& page, const ns::ErrorPtr& failure) {
        // The callback reports through the error variable: code 1 for a page that comes with a
        // failure, or whose key is missing, not in the text or without an equals sign; code 2 for
        // neither page nor failure. A good outcome clears it.
        if (page && (failure || !page->key() || text.find(*page->key()) == std::string::npos ||
                     page->key()->find('=') == std::string::npos))
            error = ns::Error::create("fuzz", 1);
        else if (!page && !failure)
            error = ns::Error::create("fuzz", 2);
        else
            error = nullptr;
    });
    // The domain tells the callback's own marks from an error an earlier reader may have left in
    // the variable.
    if (error && error->domain() == "fuzz")
        return "a cursor came from no cursor";

    // The href readers answer as the expressions themselves do, the quick path included.
    static const auto revisionPattern =
        ns::RegularExpression::create(R"(/revisions/(.\w+))", ns::RegularExpression::CaseInsensitive);
    // The closing $ ties the match to the end: /revisions/ab/renditions/cd gives cd as group 2,
    // while a further /x gives no match. Each group needs at least two characters, one of any kind
    // and then word characters.
    static const auto renditionPattern = ns::RegularExpression::create(R"(/revisions/(.\w+)/renditions/(.\w+)$)",
                                                                       ns::RegularExpression::CaseInsensitive);
    // Gives nothing when the pattern or the group does not match, so the comparisons below also
    // require the readers to report no GUID in that case.
    const auto group = [&](const ns::RegularExpression& pattern, std::size_t index) -> std::optional<std::string> {
        auto match = pattern.firstMatchInString(text);
        auto range = match ? match->rangeAtIndex(index) : std::nullopt;
        return range ? std::optional<std::string>(text.substr(range->location, range->length)) : std::nullopt;
    };
    if (VoruzaPhotoAssetRevision::initWithHref(text)->GUID() != group(*revisionPattern, 1))
        return "a revision GUID differs from the expression's";
    auto rendition = VoruzaPhotoAssetRendition::initWithHref(text, VoruzaPhotoAssetRenditionType::Image2048);
    if (rendition->GUID() != group(*renditionPattern, 2))
        return "a rendition GUID differs from the expression's";
    (void)rendition->description();
    return {};
}

} // namespace photoanswers::fuzz
