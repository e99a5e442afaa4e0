/*
 * Reads one byte buffer as a manifest and checks what the package and library readers build from
 * it. The manifest first fills three kinds of paged package, whose pages must lie in the package
 * folder, in rising order and tied to their owner. It then fills a library, whose colours must be
 * displayable and whose files must lie in the library folder. Both halves rest on the same test of
 * an href against its folder, and the first failure is returned as text.
 */
#pragma once

#include "model/assets/VoruzaAssetLibrary.h"
#include "model/assets/VoruzaAssetPackage.h"
#include "model/storage/VoruzaStorageResourceCollection.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace voruzaassets::fuzz {

// Whether the href names one file directly inside the folder.
inline bool staysIn(const std::optional<std::string>& href, const std::string& folder)
{
    // A missing href fails here, so callers that allow an absent file must test for that
    // themselves.
    if (!href || href->rfind(folder, 0) != 0)
        return false;
    // What follows the folder must be a single real name: for a folder ending in lib/, lib/a.png
    // passes, while lib/, lib/.. and lib/a/b.png fail.
    const std::string segment = href->substr(folder.size());
    return !segment.empty() && segment != "." && segment != ".." && segment.find('/') == std::string::npos;
}

// An absent colour passes; a present one needs each channel within 0 to 1 and an alpha of exactly
// 1.
inline bool opaqueInRange(const std::optional<cg::Color>& colour)
{
    // Written as two positive comparisons so that NaN, for which both are false, is refused.
    const auto unit = [](double v) { return v >= 0 && v <= 1; };
    return !colour || (unit(colour->red) && unit(colour->green) && unit(colour->blue) && colour->alpha == 1);
}

// Feeds the bytes, as a manifest, to the page builders of the three package kinds and to the library's element
// readers (colours, themes, character styles and the rendered kinds). Returns a description of the first broken
// promise, or the empty string.
inline std::string readPackageInputs(const std::uint8_t* bytes, std::size_t size)
{
    ns::ErrorPtr error;
    auto manifest = VoruzaDCXManifest::createWithData(ns::Data(bytes, size), &error);
    // Bytes that form no manifest give the readers nothing to work on, so the run ends without a
    // complaint.
    if (!manifest)
        return {};

    const std::string book = "assets/voruzapelloc/book/";
    const auto collection = [](const std::string& href) {
        return VoruzaStorageResourceCollection::collectionFromHref(href);
    };
    // Each kind gets its own collection object for the same folder, and all are held by their
    // common base so one loop can check them.
    std::shared_ptr<VoruzaAssetPackagePages> kinds[] = {
        VoruzaAssetPellocbook::initWithResourceCollection(collection(book), nullptr),
        VoruzaAssetVexelFile::initWithResourceCollection(collection(book), nullptr),
        VoruzaAssetStreloFile::initWithResourceCollection(collection(book), nullptr),
    };
    for (const auto& package : kinds) {
        (void)package->readPages(*manifest);
        // Starting at 0 makes the first page number at least 1. Numbers must then rise strictly:
        // 1, 2, 5 passes, while 1, 1 and 2, 1 fail.
        unsigned long last = 0;
        for (const auto& page : package->pages()) {
            if (!staysIn(page->href(), book))
                return "a page's href leaves its package: " + page->href().value_or("none");
            if (page->pageNumber() <= last)
                return "pages are out of order";
            last = page->pageNumber();
            // Compares pointers, so the page must lead back to this very package object, not to an
            // equal one.
            if (page->package() != package)
                return "a page lost its package";
        }
        (void)package->description();
    }

    const std::string folder = "assets/voruza-libraries/lib/";
    auto library = VoruzaAssetLibrary::initWithResourceCollection(collection(folder), nullptr);
    library->readElements(*manifest);
    if (library->count() != library->colors().size() + library->colorThemes().size() + library->images().size() +
                                library->brushes().size() + library->characterStyles().size() +
                                library->layoutStyles().size())
        return "the count is not the tables' sum";
    // An element may lack a file, but a file that is there must have an href directly inside the
    // library folder.
    const auto fileStays = [&](const std::shared_ptr<VoruzaAssetFile>& file) {
        return !file || staysIn(file->href(), folder);
    };
    for (const auto& [id, colour] : library->colors()) {
        // Tested before the ranges, because the range test lets an absent colour through.
        if (!colour->color())
            return "a colour without a colour was kept";
        if (!opaqueInRange(colour->color()) || !opaqueInRange(colour->rgbColor()) ||
            !opaqueInRange(colour->rgbRenditionColor()))
            return "a display colour left its range";
        // Absent texts are skipped; a present one must have 7 or 3 characters, so #ff8800 passes
        // and #ff88000 does not.
        for (const auto& hex : {colour->hex(), colour->renditionHex(), colour->rgbHex(), colour->hsbHex()})
            if (hex && hex->size() != 7 && hex->size() != 3)
                return "a hex text has digits to spare: " + *hex;
        (void)colour->colorNameOrHexValue();
    }
    // No result is compared for themes; reading them only has to finish without throwing.
    for (const auto& [id, theme] : library->colorThemes()) {
        (void)theme->getRGBColors();
        (void)theme->tags();
    }
    for (const auto& [id, style] : library->characterStyles()) {
        (void)style->nameOrIdForDisplay();
        if (!fileStays(style->rendition()))
            return "a style's rendition leaves the library";
    }
    for (const auto& [id, brush] : library->brushes())
        if (!fileStays(brush->brush()) || !fileStays(brush->rendition()))
            return "a brush's file leaves the library";
    for (const auto& [id, image] : library->images())
        if (!fileStays(image->image()) || !fileStays(image->rendition()))
            return "an image's file leaves the library";
    for (const auto& [id, layout] : library->layoutStyles())
        if (!fileStays(layout->layout()) || !fileStays(layout->rendition()))
            return "a layout's file leaves the library";
    return {};
}

} // namespace voruzaassets::fuzz
