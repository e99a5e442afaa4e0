/*
 * Turns raw bytes into one HTTP response and an answer rule, then holds the market's answer
 * functions and readers to their rules. checkInput leads: it asks for the three kinds of answer in
 * turn and, when a dictionary comes out, passes it to checkTree and checkRecords, which goes on to
 * checkAsset and checkCreator. A broken rule ends in fail, so a return from checkInput means that
 * every check it reached has held.
 */
#pragma once

// What the market reads from an answer (the dictionary, data and file answers, the category tree, and the page,
// asset and creator readers), checked on any input. The first byte picks the status, the second the
// operation's rule; the rest is the body (none when the second byte's top bit is set).

#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "ui/market/browser/VoruzaMarketAsset.h"
#include "ui/market/browser/VoruzaMarketCategory.h"
#include "ui/market/browser/VoruzaMarketCreator.h"
#include "ui/market/browser/VoruzaMarketSession.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace marketfuzz {

// Names the rule and aborts, so the process stops at the input that broke it. Callers rely on this
// not returning: a null category is dereferenced right after its test.
inline void fail(const char* what)
{
    std::fprintf(stderr, "market answers: %s\n", what);
    std::abort();
}

// The recursion passes false, so a tree has two levels at most: a top category must have a list,
// even an empty one, and a category inside it must have none. Equal names may follow each other,
// and a missing name sorts as an empty one.
inline void checkTree(const VoruzaMarketCategory::Categories& categories, bool topLevel)
{
    for (std::size_t i = 0; i < categories.size(); ++i) {
        const auto& category = categories[i];
        if (!category)
            fail("a category is missing");
        if (i > 0 && categories[i]->categoryName().value_or("") < categories[i - 1]->categoryName().value_or(""))
            fail("categories out of order");
        if (topLevel != category->subCategories().has_value())
            fail("only top-level categories hold a list");
        if (category->subCategories())
            checkTree(*category->subCategories(), false);
    }
}

// Width 0 goes with no avatar link at all; the other way round, a width of 50, 115 or 138 without
// a link is accepted.
inline void checkCreator(const VoruzaMarketCreator& creator)
{
    const double width = creator.avatarSize().width;
    if (width != 0 && width != 50 && width != 115 && width != 138)
        fail("the avatar size is one of the three widths");
    if (width == 0 && (creator.hrefAvatarSmall() || creator.hrefAvatarMedium() || creator.hrefAvatarLarge()))
        fail("an avatar link comes with its entry's size");
}

inline void checkAsset(VoruzaMarketAsset& asset)
{
    const cg::Size size = asset.dimensions();
    if ((size.width == 0 || size.height == 0) && size != asset.previewDimensions())
        fail("an asset without a size of its own takes the preview's");
    if (!asset.category())
        fail("an asset always has a category");
    if (asset.creator())
        checkCreator(*asset.creator());
    // Each value serves as both dimension and type, so the pairs tried are 0 with 0 and 1 with 1.
    for (long type : {0L, 1L}) {
        auto link = asset.renditionLink(VoruzaMarketRenditionDimension(type), 700, VoruzaMarketRenditionType(type));
        if (bool(link) != bool(asset.hrefCustom()))
            fail("a rendition link exactly when there is a template");
        if (link &&
            (link->url.find("{format}") != std::string::npos || link->url.find("{dimension}") != std::string::npos ||
             link->url.find("{size}") != std::string::npos))
            fail("a filled template keeps no placeholder");
        if (link && link->cacheKey.rfind("custom_", 0) != 0)
            fail("a rendition's key is custom_ and its size");
    }
}

// The page, asset and creator readers over any dictionary.
inline void checkRecords(const ns::DictionaryPtr& dictionary)
{
    for (const auto& asset : VoruzaMarketAsset::assetsFromReply(dictionary, nullptr)) {
        if (!asset)
            fail("an asset is missing");
        checkAsset(*asset);
    }
    // The same dictionary is also read as a single asset and a single creator, whatever it holds;
    // both readers must give a record, since the results are dereferenced.
    auto single = VoruzaMarketAsset::initWithData(dictionary, nullptr);
    checkAsset(*single);
    checkCreator(*VoruzaMarketCreator::initWithData(dictionary, nullptr));
}

inline void checkInput(const std::uint8_t* data, std::size_t size)
{
    static const int statuses[] = {200, 202, 201, 204, 400, 401, 404, 500, 0, 299};
    // A first byte of 13 picks index 3, status 204. Empty input means status 200 with an empty
    // body, which is kept apart from no body at all.
    const int status = size > 0 ? statuses[data[0] % std::size(statuses)] : 200;
    const std::uint8_t flags = size > 1 ? data[1] : 0;
    auto response = VoruzaNetworkHTTPResponse::create();
    response->setStatusCode(status);
    if (!(flags & 0x80) && size > 2)
        response->setData(ns::Data(data + 2, size - 2));
    else if (!(flags & 0x80))
        response->setData(ns::Data());

    VoruzaMarketSession::AnswerRule rule;
    rule.message = "fuzz";
    // Bit 0 wins over bit 1; with neither set the rule keeps its default statuses.
    if (flags & 1)
        rule.successStatuses = {200, 202};
    else if (flags & 2)
        rule.successStatuses = {202};
    const bool listed =
        std::find(rule.successStatuses.begin(), rule.successStatuses.end(), status) != rule.successStatuses.end();

    ns::ErrorPtr error;
    ns::DictionaryPtr dictionary = VoruzaMarketSession::dictionaryAnswer(response, rule, &error);
    if (!dictionary == !error)
        fail("a dictionary answer gives exactly one of its result and its error");
    if (dictionary && !listed)
        fail("a status the rule does not list succeeded");
    if (dictionary) {
        checkTree(VoruzaMarketCategory::categoriesFromReply(dictionary), true);
        checkRecords(dictionary);
    }

    std::optional<ns::Data> body = VoruzaMarketSession::dataAnswer(response, rule, &error);
    // The error variable still holds what the dictionary answer left, so a success here must also
    // have cleared it.
    if (!body == !error)
        fail("a data answer gives exactly one of its result and its error");
    if (body && (!listed || *body != *response->data()))
        fail("a data answer hands over the body of a listed status only");

    // Takes no rule: 202 has to fail here even where the rule lists it.
    const bool stored = VoruzaMarketSession::fileAnswer(response, "/tmp/fuzz", &error);
    if (stored == bool(error) || stored != (status == 200))
        fail("a file answer succeeds on 200 alone");
    if (error && error->domain() == VoruzaAssetErrorDomain && error->userInfo() &&
        error->userInfo()->objectForKey("VoruzaErrorPathKey").stringOr() != "/tmp/fuzz")
        fail("a failed file answer names its path");
}

} // namespace marketfuzz
