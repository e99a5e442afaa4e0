/*
 * Turns each catalogue read into a link and an AnswerRule, then hands both, with the caller's
 * completion and error blocks, to runDictionary for JSON or runData for pictures. The helpers at
 * the top build the rules, so a method states its message and, where it differs, its asset limit,
 * thread or data kind. Methods that take ids build their link with linkWithSegments and return
 * nullptr when it gives none. Methods that take a finished link skip that step, and some id
 * methods end by calling their link counterpart. Nothing is stored here between calls.
 */
#include "ui/market/browser/VoruzaMarketSession.h"

#include "ui/market/browser/VoruzaMarketAsset.h"

#include <algorithm>
#include <cstddef>
#include <utility>

// The catalogue's read operations: listings, search, categories, people, and the images of assets and creators.

namespace {

using Rule = VoruzaMarketSession::AnswerRule;

// Builds the usual rule: 200 is the one status listed and the completion belongs to the main
// thread. The statuses form a list, so a read that has to accept a further code needs it added to
// its own rule, not here, where it would widen nearly every read in the catalogue.
Rule onMain(const char* message)
{
    return Rule{{200}, message, VoruzaMarketSession::CompletionThread::Main};
}

// Differs from onMain in the completion thread alone. A completion passed to a method that uses
// this rule must not count on being on the main thread, so moving a read between the two helpers
// changes what its callers may do inside their block.
Rule onAnswerThread(const char* message)
{
    return Rule{{200}, message, VoruzaMarketSession::CompletionThread::Answer};
}

// Who wrote a listing link's size: the caller, asking for its page, or the service, in a next page's link.
enum class LinkFrom { Caller, Service };

// A page of assets keeps the assets its link asks for; a link of the service's, no more than the market's page.
Rule listingOf(const std::string& link, const char* message, LinkFrom from)
{
    Rule listing = onMain(message);
    // The limit is read back out of the link instead of being taken as a parameter. It therefore
    // follows the very text that is sent, and it works the same for a link that was handed in
    // ready made.
    const std::size_t asked = VoruzaMarketSession::assetsAskedBy(link);
    // Were kPageSize 100, a service link asking for 500 assets would be held to 100 and one asking
    // for 20 would stay at 20, while a caller's link asking for 500 keeps its 500. The conversion
    // to std::size_t gives both arguments of std::min the one type its template needs.
    listing.listedAssets =
        from == LinkFrom::Service ? std::min(asked, std::size_t(VoruzaMarketAsset::kPageSize)) : asked;
    return listing;
}

Rule picture(const char* message)
{
    // Starts from onMain so that pictures share the status and thread of the JSON reads. The data
    // kind is the one thing changed, and it has to be set before the rule goes to runData.
    Rule image = onMain(message);
    image.dataKind = ns::URLAnswerKind::Picture;
    return image;
}

// The result goes straight into a query string. It can be joined without escaping because it is
// one of two fixed words, and a value other than Included reads as "false".
const char* flagText(VoruzaMarketSubCategories subCategories)
{
    return subCategories == VoruzaMarketSubCategories::Included ? "true" : "false";
}

// The caller picks the separator because it alone knows whether its link already has a question
// mark. With "?" and a size of 256 the result is "?dimension=", the dimension's name, then
// "&size=256". The two fields go together: the dimension says which side the size measures.
std::string sizeQuery(const char* separator, VoruzaMarketRenditionDimension dimension, std::uint64_t size)
{
    return std::string(separator) + "dimension=" + VoruzaMarketLinks::dimensionName(dimension) +
           "&size=" + std::to_string(size);
}

} // namespace

// The queue parameter is unnamed and unused, here and in the other reads that end in runDictionary
// or runData. The thread of the completion comes from the rule, so passing a different queue
// changes nothing.
VoruzaMarketSession::RequestPtr VoruzaMarketSession::getAssets(long requestPriority, Number page, Number size,
                                                               const Text& query, SortType sortOrder, const Text& owner,
                                                               const Text& creator, const Ids& mimeTypes,
                                                               const Ids& categories, const Ids& subCategories,
                                                               const QueuePtr&, DictionaryCompletion onCompletion,
                                                               ErrorBlock onError)
{
    // The filters in braces are matched by position. Owner and creator share one type, as do the
    // three id lists, so swapping two of them would still compile and would quietly filter by the
    // wrong field. The link is kept in a local because the request and the asset limit must both
    // come from the same text.
    const std::string link = VoruzaMarketLinks::listingLink(page, size, query, sortOrder,
                                                            {owner, creator, mimeTypes, categories, subCategories});
    return runDictionary(link, Authorization::None, requestPriority,
                         listingOf(link, "Get Assets does not return a valid JSON object.", LinkFrom::Caller),
                         std::move(onCompletion), std::move(onError));
}

// Fetches a further page by the link found in an earlier answer. No filters or sort order are
// taken, since the link has to carry them already, and LinkFrom::Service caps the number of assets
// however many the link asks for.
VoruzaMarketSession::RequestPtr VoruzaMarketSession::getAssetsForLink(const std::string& link, long requestPriority,
                                                                      const QueuePtr&,
                                                                      DictionaryCompletion onCompletion,
                                                                      ErrorBlock onError)
{
    return runDictionary(link, Authorization::None, requestPriority,
                         listingOf(link, "Get Assets does not return a valid JSON object.", LinkFrom::Service),
                         std::move(onCompletion), std::move(onError));
}

// The second text parameter is unnamed and does not reach the link. Mind the order of the
// arguments when changing a call between this and getAssets: here the query comes first and the
// priority follows the filters, while getAssets starts with the priority.
VoruzaMarketSession::RequestPtr
VoruzaMarketSession::searchAssetsWithQuery(const Text& query, const Text&, Number page, Number size, SortType sortOrder,
                                           const Text& owner, const Text& creator, const Ids& mimeTypes,
                                           const Ids& categories, const Ids& subCategories, long requestPriority,
                                           const QueuePtr&, DictionaryCompletion onCompletion, ErrorBlock onError)
{
    // The filters are given in the same order as in getAssets, and the size asked for stays the
    // caller's own, so a search is not capped at the market's page.
    const std::string link = VoruzaMarketLinks::searchLink(query, page, size, sortOrder,
                                                           {owner, creator, mimeTypes, categories, subCategories});
    return runDictionary(link, Authorization::None, requestPriority,
                         listingOf(link, "Search Assets does not return a valid JSON object.", LinkFrom::Caller),
                         std::move(onCompletion), std::move(onError));
}

// The community is unnamed and leaves no trace in the link, so the same request goes out whichever
// community is named. Only the flag varies it, as in
// "/api/v1/market/categories?sub_categories=true".
VoruzaMarketSession::RequestPtr
VoruzaMarketSession::getAvailableCategoriesForCommunity(const Text&, VoruzaMarketSubCategories subCategories,
                                                        long requestPriority, const QueuePtr&,
                                                        DictionaryCompletion onCompletion, ErrorBlock onError)
{
    return runDictionary(std::string("/api/v1/market/categories?sub_categories=") + flagText(subCategories),
                         Authorization::None, requestPriority,
                         onMain("Get Available Categories does not return a valid JSON object."),
                         std::move(onCompletion), std::move(onError));
}

// Sends one fixed link, whatever community is given. With no id to place in the path there is no
// link to fail, so this method has no early nullptr of its own, unlike the reads that take an id.
VoruzaMarketSession::RequestPtr VoruzaMarketSession::getSupportedTypesForCommunity(const Text&, long requestPriority,
                                                                                   const QueuePtr&,
                                                                                   DictionaryCompletion onCompletion,
                                                                                   ErrorBlock onError)
{
    return runDictionary("/api/v1/market/types?", Authorization::None, requestPriority,
                         onMain("Get Available Terms does not return a valid JSON object."), std::move(onCompletion),
                         std::move(onError));
}

VoruzaMarketSession::RequestPtr VoruzaMarketSession::getAvailableTermsForCommunity(const Text&, long requestPriority,
                                                                                   const QueuePtr&,
                                                                                   DictionaryCompletion onCompletion,
                                                                                   ErrorBlock onError)
{
    // The link is a constant here too, so callers who want one term by its id need
    // getInfoAboutTerm instead.
    return runDictionary("/api/v1/market/terms?", Authorization::None, requestPriority,
                         onMain("Get Available Terms does not return a valid JSON object."), std::move(onCompletion),
                         std::move(onError));
}

VoruzaMarketSession::RequestPtr VoruzaMarketSession::getDetailedInfoForCommunity(const std::string& communityId,
                                                                                 long requestPriority, const QueuePtr&,
                                                                                 DictionaryCompletion onCompletion,
                                                                                 ErrorBlock onError)
{
    // linkWithSegments is given onError before the block is moved into the request below. The
    // order matters: once moved from, the block could no longer be relied on to report a link that
    // cannot be built. The other id reads follow the same pattern.
    auto link = linkWithSegments("/api/v1/communities/%@?", {communityId}, onError);
    // Without a link nothing is sent and the caller gets nullptr in place of a request, so a
    // returned pointer has to be checked before it is used. The check also guards the dereference
    // that follows.
    if (!link)
        return nullptr;
    return runDictionary(*link, Authorization::None, requestPriority,
                         onMain("Get Community does not return a valid JSON object."), std::move(onCompletion),
                         std::move(onError));
}

VoruzaMarketSession::RequestPtr
VoruzaMarketSession::getAvailableCommunitiesWithRequestPriority(long requestPriority, const QueuePtr&,
                                                                DictionaryCompletion onCompletion, ErrorBlock onError)
{
    return runDictionary("/api/v1/communities?", Authorization::None, requestPriority,
                         onMain("Get Available Communities does not return a valid JSON object."),
                         std::move(onCompletion), std::move(onError));
}

VoruzaMarketSession::RequestPtr VoruzaMarketSession::getInfoAboutUser(const std::string& userId, long requestPriority,
                                                                      const QueuePtr& handlerQueue,
                                                                      DictionaryCompletion onCompletion,
                                                                      ErrorBlock onError)
{
    // This path ends without a question mark, unlike most templates here, because
    // getInfoAboutUserLink adds one. Adding it here as well would turn "/api/v1/market/users/7"
    // into a link ending in two.
    auto link = linkWithSegments("/api/v1/market/users/%@", {userId}, onError);
    if (!link)
        return nullptr;
    return getInfoAboutUserLink(*link, requestPriority, handlerQueue, std::move(onCompletion), std::move(onError));
}

VoruzaMarketSession::RequestPtr VoruzaMarketSession::getInfoAboutUserLink(const std::string& link, long requestPriority,
                                                                          const QueuePtr&,
                                                                          DictionaryCompletion onCompletion,
                                                                          ErrorBlock onError)
{
    // The question mark is appended unconditionally, so the link given must be a bare path with no
    // query, such as the self link of a user. "/api/v1/market/users/7" is sent as
    // "/api/v1/market/users/7?".
    return runDictionary(link + "?", Authorization::None, requestPriority,
                         onMain("Get User does not return a valid JSON object."), std::move(onCompletion),
                         std::move(onError));
}

VoruzaMarketSession::RequestPtr VoruzaMarketSession::getInfoAboutAsset(const std::string& assetId, long requestPriority,
                                                                       const QueuePtr&,
                                                                       DictionaryCompletion onCompletion,
                                                                       ErrorBlock onError)
{
    // The template already ends in its question mark, so the link is sent as built, with no
    // further step through a link method as there is for users and creators.
    auto link = linkWithSegments("/api/v1/market/assets/%@?", {assetId}, onError);
    if (!link)
        return nullptr;
    return runDictionary(*link, Authorization::None, requestPriority,
                         onMain("Get Asset does not return a valid JSON object."), std::move(onCompletion),
                         std::move(onError));
}

VoruzaMarketSession::RequestPtr VoruzaMarketSession::getInfoAboutCreator(const std::string& creatorId,
                                                                         long requestPriority,
                                                                         const QueuePtr& handlerQueue,
                                                                         DictionaryCompletion onCompletion,
                                                                         ErrorBlock onError)
{
    // Built bare for the same reason as the user's link: the method it is handed to completes it.
    // The blocks are moved only in that last call, after the link is known to exist.
    auto link = linkWithSegments("/api/v1/market/creators/%@", {creatorId}, onError);
    if (!link)
        return nullptr;
    return getInfoAboutCreatorLink(*link, requestPriority, handlerQueue, std::move(onCompletion), std::move(onError));
}

VoruzaMarketSession::RequestPtr VoruzaMarketSession::getInfoAboutCreatorLink(const std::string& link,
                                                                             long requestPriority, const QueuePtr&,
                                                                             DictionaryCompletion onCompletion,
                                                                             ErrorBlock onError)
{
    // Takes a bare path and completes it here, as for users. This keeps the two ways in, by id and
    // by link, on one message and one rule.
    return runDictionary(link + "?", Authorization::None, requestPriority,
                         onMain("Get Creator does not return a valid JSON object."), std::move(onCompletion),
                         std::move(onError));
}

VoruzaMarketSession::RequestPtr
VoruzaMarketSession::getAvailableSubCategoriesForCategory(const std::string& categoryId, long requestPriority,
                                                          const QueuePtr&, DictionaryCompletion onCompletion,
                                                          ErrorBlock onError)
{
    // The id fills a slot in the middle of the path: "icons" gives
    // "/api/v1/market/categories/icons/subcategories?". The answer lists all sub-categories of
    // that one category, and getInfoAboutSubCategory asks for a single one.
    auto link = linkWithSegments("/api/v1/market/categories/%@/subcategories?", {categoryId}, onError);
    if (!link)
        return nullptr;
    return runDictionary(*link, Authorization::None, requestPriority,
                         onMain("Get Available Subcategories does not return a valid JSON object."),
                         std::move(onCompletion), std::move(onError));
}

VoruzaMarketSession::RequestPtr VoruzaMarketSession::getInfoAboutSubCategory(const std::string& subCategoryId,
                                                                             const std::string& forCategory,
                                                                             long requestPriority, const QueuePtr&,
                                                                             DictionaryCompletion onCompletion,
                                                                             ErrorBlock onError)
{
    // The slots are filled left to right, so the category comes first although the method takes
    // the sub-category first. Both are strings, and swapping them would compile and ask for a path
    // with the two ids in each other's place.
    auto link =
        linkWithSegments("/api/v1/market/categories/%@/subcategories/%@?", {forCategory, subCategoryId}, onError);
    if (!link)
        return nullptr;
    // The list of sub-categories completes on the main thread, but this single one uses the answer
    // thread. A completion shared by both reads must therefore cope with either.
    return runDictionary(*link, Authorization::None, requestPriority,
                         onAnswerThread("Get Available Subcategories does not return a valid JSON object."),
                         std::move(onCompletion), std::move(onError));
}

VoruzaMarketSession::RequestPtr
VoruzaMarketSession::getInfoAboutCategory(const std::string& categoryId, VoruzaMarketSubCategories subCategories,
                                          long requestPriority, const QueuePtr& handlerQueue,
                                          DictionaryCompletion onCompletion, ErrorBlock onError)
{
    // The flag is joined to the template before the ids are placed. That is harmless because
    // neither "true" nor "false" contains a placeholder, so the one slot still matches the one id.
    auto link = linkWithSegments(std::string("/api/v1/market/categories/%@?sub_categories=") + flagText(subCategories),
                                 {categoryId}, onError);
    if (!link)
        return nullptr;
    // The flag is passed along to satisfy the signature only. By this point the link's query has
    // already settled whether sub-categories are included.
    return getInfoAboutCategoryForLink(*link, subCategories, requestPriority, handlerQueue, std::move(onCompletion),
                                       std::move(onError));
}

// The sub-category choice is unnamed and ignored: the link's own query decides. A link that says
// "sub_categories=true" is sent like that even if the caller passes the other value.
VoruzaMarketSession::RequestPtr VoruzaMarketSession::getInfoAboutCategoryForLink(const std::string& link,
                                                                                 VoruzaMarketSubCategories,
                                                                                 long requestPriority, const QueuePtr&,
                                                                                 DictionaryCompletion onCompletion,
                                                                                 ErrorBlock onError)
{
    return runDictionary(link, Authorization::None, requestPriority,
                         onMain("Get Category does not return a valid JSON object."), std::move(onCompletion),
                         std::move(onError));
}

VoruzaMarketSession::RequestPtr VoruzaMarketSession::getInfoAboutTerm(const std::string& termId, long requestPriority,
                                                                      const QueuePtr&,
                                                                      DictionaryCompletion onCompletion,
                                                                      ErrorBlock onError)
{
    auto link = linkWithSegments("/api/v1/market/terms/%@?", {termId}, onError);
    if (!link)
        return nullptr;
    // Like the single sub-category, a term is delivered under the answer-thread rule, whereas the
    // list of terms completes on the main thread.
    return runDictionary(*link, Authorization::None, requestPriority,
                         onAnswerThread("Get Term does not return a valid JSON object."), std::move(onCompletion),
                         std::move(onError));
}

VoruzaMarketSession::RequestPtr VoruzaMarketSession::getDownLoadedAssetsForPage(Number page, Number size,
                                                                                long requestPriority, const QueuePtr&,
                                                                                DictionaryCompletion onCompletion,
                                                                                ErrorBlock onError)
{
    const std::string link = VoruzaMarketLinks::downloadsLink(page, size);
    // The two downloads listings are the reads here that ask with the identity token, since what
    // they list depends on who is asking. The page size is the caller's own, so its limit is left
    // as asked.
    return runDictionary(
        link, Authorization::IdentityToken, requestPriority,
        listingOf(link, "Get Downloaded Assets does not return a valid JSON object.", LinkFrom::Caller),
        std::move(onCompletion), std::move(onError));
}

VoruzaMarketSession::RequestPtr VoruzaMarketSession::getDownLoadedAssetsForLink(const std::string& link,
                                                                                long requestPriority, const QueuePtr&,
                                                                                DictionaryCompletion onCompletion,
                                                                                ErrorBlock onError)
{
    // A next page needs the token just as the first page does, because the link alone does not say
    // who the user is. Its size was written by the service, so the limit is capped.
    return runDictionary(
        link, Authorization::IdentityToken, requestPriority,
        listingOf(link, "Get Downloaded Assets does not return a valid JSON object.", LinkFrom::Service),
        std::move(onCompletion), std::move(onError));
}

VoruzaMarketSession::RequestPtr
VoruzaMarketSession::getThumbnailForAsset(const std::string& thumbnailLink, Dimension dimension,
                                          std::optional<std::uint64_t> size, long requestPriority, const QueuePtr&,
                                          DataCompletion onCompletion, ErrorBlock onError)
{
    // The question mark is added whether or not a size follows, so thumbnailLink must come without
    // a query. This is also why the size below starts with "&" and not with "?".
    std::string link = thumbnailLink + "?";
    // Without a size the dimension is dropped too, as it would have nothing to measure, and the
    // service picks the picture's size.
    if (size)
        link += sizeQuery("&", dimension, *size);
    return runData(link, Authorization::None, std::nullopt, requestPriority,
                   picture("Get Thumbnail does not return a valid JSON object."), std::move(onCompletion),
                   std::move(onError));
}

// Takes the link exactly as given and adds neither a question mark nor a size. Use it when the
// link already has its query, and getThumbnailForAsset when the size is still to be added to a
// bare link.
VoruzaMarketSession::RequestPtr VoruzaMarketSession::getThumbnailForAssetWithLink(const std::string& link,
                                                                                  long requestPriority, const QueuePtr&,
                                                                                  DataCompletion onCompletion,
                                                                                  ErrorBlock onError)
{
    return runData(link, Authorization::None, std::nullopt, requestPriority,
                   picture("Get Thumbnail does not return a valid JSON object."), std::move(onCompletion),
                   std::move(onError));
}

VoruzaMarketSession::RequestPtr VoruzaMarketSession::getPreviewForAssetWithLink(const std::string& link,
                                                                                long requestPriority, const QueuePtr&,
                                                                                DataCompletion onCompletion,
                                                                                ErrorBlock onError)
{
    // The link is passed untouched, so a wanted size must be in it already. getPreviewForAsset
    // builds the link from an id and can add the size itself.
    return runData(link, Authorization::None, std::nullopt, requestPriority,
                   picture("Get Preview does not return a valid JSON object."), std::move(onCompletion),
                   std::move(onError));
}

VoruzaMarketSession::RequestPtr VoruzaMarketSession::getRenditionForAssetWithLink(const std::string& link,
                                                                                  long requestPriority, const QueuePtr&,
                                                                                  DataCompletion onCompletion,
                                                                                  ErrorBlock onError)
{
    // A rendition is fetched like a preview: no token, the link as given, and a picture rule. The
    // format and size are chosen by whoever wrote the link.
    return runData(link, Authorization::None, std::nullopt, requestPriority,
                   picture("Get Preview does not return a valid JSON object."), std::move(onCompletion),
                   std::move(onError));
}

VoruzaMarketSession::RequestPtr VoruzaMarketSession::getPreviewForAsset(const std::string& assetId, Dimension dimension,
                                                                        std::optional<std::uint64_t> size,
                                                                        long requestPriority, const QueuePtr&,
                                                                        DataCompletion onCompletion, ErrorBlock onError)
{
    auto link = linkWithSegments("/api/v1/market/assets/%@/preview", {assetId}, onError);
    if (!link)
        return nullptr;
    // The path has no question mark yet, so the size brings its own, unlike the thumbnail's. For
    // an asset "a" and a size of 256 this gives ".../assets/a/preview?dimension=", the name, then
    // "&size=256"; with no size the path is sent without a query.
    if (size)
        *link += sizeQuery("?", dimension, *size);
    return runData(*link, Authorization::None, std::nullopt, requestPriority,
                   picture("Get Preview does not return a valid JSON object."), std::move(onCompletion),
                   std::move(onError));
}

VoruzaMarketSession::RequestPtr VoruzaMarketSession::getAvatarForCreator(const std::string& avatarLink,
                                                                         long requestPriority, const QueuePtr&,
                                                                         DataCompletion onCompletion,
                                                                         ErrorBlock onError)
{
    // Creator avatars come in ready links, with the wanted width already part of the link if there
    // is one, so nothing is added here.
    return runData(avatarLink, Authorization::None, std::nullopt, requestPriority,
                   picture("Get Avatar does not return a valid JSON object."), std::move(onCompletion),
                   std::move(onError));
}
