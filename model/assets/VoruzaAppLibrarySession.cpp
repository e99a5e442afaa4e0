/*
 * Loads the app catalogue, a JSON listing, and joins it with the store's lookup of the ids it
 * names. A load either downloads the listing or takes the cached one after a HEAD has shown that
 * its "last-modified" still holds. Both ways end in downloadAppDataFromAppStoreForAppList, which
 * asks the store, and parseLookupData, which pairs answer and listing by position. Each request
 * passes through responseForURLRequest, which moves the answer to the main queue and turns
 * failures into errors. The listing and its headers are cached; the lookup is asked for again on
 * each load.
 */
#include "model/assets/VoruzaAppLibrarySession.h"

#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/dates/TimeZone.h"
#include "platform/net/URLRequest.h"

#include <algorithm>

namespace {

using ResponsePtr = std::shared_ptr<VoruzaNetworkHTTPResponse>;

// Catalogue entries are kept on disk only.
constexpr VoruzaCommonCacheOptions kDiskOnly = VoruzaCommonCacheOptionDisk;

// A catalogue or lookup document nests a few levels; deeper parts are not ours to read.
constexpr std::size_t kMaximumDepth = 16;

// A catalogue or lookup document whose "results" keep at most `results` entries (the catalogue's that a lookup
// can name, or the lookup's that the ids asked for): the rest are read past, never built.
std::optional<ns::Value> parseJSON(const std::optional<ns::Data>& data, std::size_t results)
{
    // No data is no failure of its own here: the callers treat a missing value like a document
    // without entries.
    if (!data)
        return std::nullopt;
    return ns::JSONSerialization::JSONObjectWithDataReadingRecords(data->view(),
                                                                   {{"results"}, results, nullptr, kMaximumDepth});
}

std::optional<ns::Value> parseCatalogue(const std::optional<ns::Data>& data)
{
    // The bound is the one usableEntries applies, so whatever is read past could not have been
    // used later either.
    return parseJSON(data, VoruzaAppLibrarySession::kMaximumLookupIds);
}

// The response may be null, for failures that come before any answer, such as a text that is no
// URL.
ns::ErrorPtr unexpectedAnswer(const ResponsePtr& response, const std::string& details)
{
    return VoruzaStorageErrorUtils::ErrorWithCode(VoruzaAssetErrorUnexpectedResponse, VoruzaAssetErrorDomain, response,
                                                  details);
}

bool isAllDigits(const std::string& text)
{
    // The ids go into the lookup query as they are, and a comma or an ampersand inside one would
    // change that query. "0123" passes; "12a" and an empty text do not.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Null stands for a missing key, a value that is no text and an empty text alike, so that one
// check covers them.
const std::string* nonEmptyString(const ns::Dictionary& dictionary, const std::string& key)
{
    const std::string* text = dictionary.objectForKey(key).string();
    return text && !text->empty() ? text : nullptr;
}

void copyIfPresent(const ns::Dictionary& from, const std::string& key, ns::Dictionary& to)
{
    // A JSON null counts as absent, so the target lacks the key instead of holding a null.
    if (from.containsKey(key) && !from.objectForKey(key).isNull())
        to.setObject(from.objectForKey(key), key);
}

// A request of that method for a full URL, its answer held to its kind's bound; none, with the error block told,
// for text that is no URL.
std::optional<ns::URLRequest> requestFor(const std::string& path, const std::string& method, ns::URLAnswerKind kind,
                                         const VoruzaAppLibrarySession::ErrorBlock& onError)
{
    auto url = ns::URL::URLWithString(path);
    if (!url) {
        if (onError)
            onError(unexpectedAnswer(nullptr, "Not a URL: " + path));
        return std::nullopt;
    }
    ns::URLRequest request(*url);
    request.setHTTPMethod(method);
    request.setAnswerKind(kind);
    return request;
}

std::string lastModified(const ns::DictionaryPtr& headers)
{
    // An empty text covers both missing headers and headers without the stamp; either way the
    // cached catalogue is taken as stale.
    return headers ? headers->objectForKey("last-modified").stringOr() : std::string();
}

} // namespace

ns::SharedSlot<VoruzaAppLibrarySession>& VoruzaAppLibrarySession::sharedSlot()
{
    // A local static is set up once, even when several threads arrive here first together.
    static auto* slot = new ns::SharedSlot<VoruzaAppLibrarySession>; // outlives main(), as every shared slot
    return *slot;
}

std::shared_ptr<VoruzaAppLibrarySession> VoruzaAppLibrarySession::sharedSession()
{
    return sharedSlot().get([] {
        auto main = ns::Bundle::mainBundle();
        // The service gets no base address, because each request made in this file carries a full
        // URL. Without a main bundle the identifier is empty.
        return initWithHTTPService(
            VoruzaNetworkHTTPService::initWithUrl(std::nullopt, main ? main->bundleIdentifier() : std::string(), {}));
    });
}

// The service must not be null: responseForURLRequest uses it without a check.
std::shared_ptr<VoruzaAppLibrarySession>
VoruzaAppLibrarySession::initWithHTTPService(std::shared_ptr<VoruzaNetworkHTTPService> service)
{
    auto session = std::make_shared<VoruzaAppLibrarySession>();
    session->service_ = std::move(service);
    return session;
}

// The common path of the GET and HEAD requests here. For each answer it calls either onError or
// onCompletion, not both, and leaves out a block that is absent. The returned handle belongs to
// the caller, who may drop it if the request need not be cancelled.
std::shared_ptr<VoruzaNetworkHTTPRequest> VoruzaAppLibrarySession::responseForURLRequest(const ns::URLRequest& request,
                                                                                         long priority,
                                                                                         DataCompletion onCompletion,
                                                                                         ErrorBlock onError)
{
    return service_->getResponseForDataRequest(
        request, priority, {},
        [onCompletion = std::move(onCompletion), onError = std::move(onError)](const ResponsePtr& response) {
            // Posting to the main queue lets the callers touch their state without locks. When the
            // service answers on the main queue itself, the blocks still run later and not inside
            // this call.
            ns::dispatch::async(ns::dispatch::mainQueue(), [response, onCompletion, onError] {
                // The null test comes first, as the other tests read the response. The service's
                // own error wins over the status. Of the statuses 200 to 299 pass, so 204
                // completes while 304 and 404 become errors.
                ns::ErrorPtr error;
                if (!response)
                    error = unexpectedAnswer(nullptr, "No answer");
                else if (response->error())
                    error = response->error();
                else if (response->statusCode() < 200 || response->statusCode() > 299)
                    // An error page is no catalogue: it never reaches the cache or the parser.
                    error = unexpectedAnswer(response, "The service answered with status " +
                                                           std::to_string(response->statusCode()));
                if (error) {
                    if (onError)
                        onError(error);
                    return;
                }
                // The completion may get no data, but its headers are never null: an empty
                // dictionary stands in for them.
                if (onCompletion)
                    onCompletion(response->data(),
                                 response->headers() ? response->headers() : ns::Dictionary::create());
            });
        });
}

std::shared_ptr<VoruzaNetworkHTTPRequest>
VoruzaAppLibrarySession::downloadThumbnailFromPath(const std::string& path, long priority, DataCompletion onCompletion,
                                                   ErrorBlock onError)
{
    auto request = requestFor(path, "GET", ns::URLAnswerKind::Picture, onError);
    // When there is no request, requestFor has already told onError, so null is returned without a
    // second report. The block is moved only after that call, which still needs it.
    return request ? responseForURLRequest(*request, priority, std::move(onCompletion), std::move(onError)) : nullptr;
}

std::shared_ptr<VoruzaNetworkHTTPRequest> VoruzaAppLibrarySession::headerInfoFromPath(const std::string& path,
                                                                                      long priority,
                                                                                      HeadersCompletion onCompletion,
                                                                                      ErrorBlock onError)
{
    auto request = requestFor(path, "HEAD", ns::URLAnswerKind::Other, onError);
    if (!request)
        return nullptr;
    // Only the headers of a HEAD are of interest, so the data argument is dropped.
    return responseForURLRequest(
        *request, priority,
        [onCompletion = std::move(onCompletion)](const std::optional<ns::Data>&, const ns::DictionaryPtr& headers) {
            if (onCompletion)
                onCompletion(headers);
        },
        std::move(onError));
}

void VoruzaAppLibrarySession::appLibraryItemsFromPath(const std::string& path, long priority,
                                                      ResultCompletion onCompletion, ErrorBlock onError)
{
    auto cache = VoruzaCommonCache::sharedCache();
    ns::ErrorPtr error;
    // A cache the presenter has not made yet holds nothing: the catalogue comes from the server.
    const bool cached = cache->doesCacheExist(VoruzaAppLibrarySessionCacheID) &&
                        cache->containsItemWithGUID(VoruzaAppLibraryListGUID, std::string(VoruzaAppLibraryListKey),
                                                    VoruzaAppLibrarySessionCacheID, &error);
    // Without a cached listing no HEAD is sent, since the GET brings its own headers. Exactly one
    // of the two paths runs, which is why the blocks can be moved into either.
    if (!cached) {
        downloadAppLibraryJSONFromServerPath(path, priority, std::move(onCompletion), std::move(onError));
        return;
    }
    readCachedCatalogue(path, priority, std::move(onCompletion), std::move(onError));
}

// Reads the listing's bytes, then its stored headers, then asks the server by HEAD whether they
// are still current. The bytes are carried through all the steps, so the cache is not read again
// once the answer is known.
void VoruzaAppLibrarySession::readCachedCatalogue(const std::string& path, long priority, ResultCompletion onCompletion,
                                                  ErrorBlock onError)
{
    // The steps below end after this method has returned; each holds this reference so that the
    // session outlives them.
    auto self = shared_from_this();
    auto cache = VoruzaCommonCache::sharedCache();
    const auto main = ns::OperationQueue::mainQueue();
    // The blocks are copied, not moved, because the path through the cache needs them as well.
    auto download = [self, path, priority, onCompletion, onError] {
        self->downloadAppLibraryJSONFromServerPath(path, priority, onCompletion, onError);
    };
    ns::ErrorPtr error;
    const bool started = cache->getDataFromGUID(
        VoruzaAppLibraryListGUID, std::string(VoruzaAppLibraryListKey), kDiskOnly, VoruzaAppLibrarySessionCacheID,
        [self, path, priority, onCompletion, onError, download, main](const ns::Data& bytes,
                                                                      VoruzaCommonCacheHitLocation) {
            ns::ErrorPtr headerError;
            const bool headersStarted = VoruzaCommonCache::sharedCache()->getDictionaryFromGUID(
                VoruzaAppLibraryListGUID, std::string(VoruzaAppLibraryHeaderInfoKey), kDiskOnly,
                VoruzaAppLibrarySessionCacheID,
                [self, path, priority, onCompletion, onError, download, bytes](const ns::DictionaryPtr& headers,
                                                                               VoruzaCommonCacheHitLocation) {
                    self->shouldDownloadAppLibraryJSONWithMetadataDictionary(
                        headers, path,
                        [self, priority, onCompletion, onError, download, bytes](bool shouldDownload) {
                            if (!shouldDownload) {
                                // An unchanged listing saves its own download only: the store is
                                // still asked, at the caller's priority, since its answer is not
                                // kept.
                                self->downloadAppDataFromAppStoreForAppList(parseCatalogue(bytes), priority,
                                                                            onCompletion, onError);
                                return;
                            }
                            // The old set goes before the new one is fetched, so after a failed
                            // download the next load finds no listing and starts with a GET. If
                            // the removal fails, the download is still made.
                            ns::ErrorPtr removeError;
                            if (!VoruzaCommonCache::sharedCache()->removeSetWithGUID(
                                    VoruzaAppLibraryListGUID, VoruzaAppLibrarySessionCacheID, &removeError))
                                ns::logWarning("app catalogue: the stale catalogue stays in the cache: " +
                                               (removeError ? removeError->description() : std::string()));
                            download();
                        },
                        onError);
                },
                main, download, main, &headerError);
            if (!headersStarted && onError)
                onError(headerError);
        },
        main, download, main, &error);
    // A read that could not start is reported here and does not turn into a download.
    if (!started && onError)
        onError(error);
}

// Answers true when the listing must be fetched again. A failed HEAD gives no answer at all:
// onError is called in its place.
void VoruzaAppLibrarySession::shouldDownloadAppLibraryJSONWithMetadataDictionary(const ns::DictionaryPtr& cachedHeaders,
                                                                                 const std::string& path,
                                                                                 FlagCompletion onCompletion,
                                                                                 ErrorBlock onError)
{
    // Copied out now, so the block carries the one text it needs and not the whole dictionary.
    const std::string cachedStamp = lastModified(cachedHeaders);
    (void)headerInfoFromPath( // the HEAD is not cancelled on its own; its handle is not kept
        path, 0,
        [cachedStamp, onCompletion = std::move(onCompletion)](const ns::DictionaryPtr& headers) {
            // With a cached stamp A, the answer A gives false, while B or no stamp gives true. A
            // server that sends no "last-modified" therefore has its listing downloaded on each
            // load.
            const std::string stamp = lastModified(headers);
            if (onCompletion)
                onCompletion(stamp.empty() || cachedStamp.empty() || stamp != cachedStamp);
        },
        std::move(onError));
}

void VoruzaAppLibrarySession::downloadAppLibraryJSONFromServerPath(const std::string& path, long priority,
                                                                   ResultCompletion onCompletion, ErrorBlock onError)
{
    // A path that is no URL has been reported by requestFor already, so the return below says
    // nothing more.
    auto request = requestFor(path, "GET", ns::URLAnswerKind::Listing, onError);
    if (!request)
        return;
    auto self = shared_from_this();
    // The catalogue itself always comes at high priority; the caller's is the lookup's.
    (void)responseForURLRequest( // the handle is not kept: a load is not cancelled
        *request, 4,
        [self, priority, onCompletion, onError](const std::optional<ns::Data>& data, const ns::DictionaryPtr& headers) {
            auto catalogue = parseCatalogue(data);
            // A successful answer may still hold something other than a listing. Only a dictionary
            // is stored, so such a body does not replace the cache's contents.
            if (catalogue && catalogue->isDictionary()) {
                // A failed store costs the next load a download, nothing more: logged, never a second outcome.
                auto cache = VoruzaCommonCache::sharedCache();
                ns::ErrorPtr error;
                // The headers are stored only after the bytes have been, so this call does not add
                // a stamp for bytes that were refused.
                if (!cache->addData(data, VoruzaAppLibraryListGUID, std::string(VoruzaAppLibraryListKey), kDiskOnly,
                                    VoruzaAppLibrarySessionCacheID, &error) ||
                    !cache->addDictionary(headers, VoruzaAppLibraryListGUID, std::string(VoruzaAppLibraryHeaderInfoKey),
                                          kDiskOnly, VoruzaAppLibrarySessionCacheID, &error))
                    ns::logWarning("app catalogue: not cached: " + (error ? error->description() : std::string()));
            }
            // Called for an unreadable listing too: it has no usable entries, so the load ends
            // there with the error for missing ids.
            self->downloadAppDataFromAppStoreForAppList(catalogue, priority, onCompletion, onError);
        },
        onError);
}

// Called twice for one load, for the query and again for the pairing. Both calls must give the
// same entries in the same order, or results would land on the wrong applications; keep it
// dependent on the catalogue alone. Ids "111", "x2", "333" give two entries, so the second result
// belongs to "333".
ns::ArrayPtr VoruzaAppLibrarySession::usableEntries(const std::optional<ns::Value>& catalogue)
{
    auto entries = ns::Array::create();
    if (!catalogue || !catalogue->isDictionary())
        return entries;
    auto results = catalogue->dictionary()->objectForKey("results").array();
    if (!results)
        return entries;
    // Only the first 200 are used, whatever they hold.
    for (std::size_t i = 0; i < std::min(results->count(), kMaximumLookupIds); ++i) {
        const ns::Value& entry = results->objectAtIndex(i);
        auto fields = entry.dictionary();
        const std::string* appId = fields ? fields->objectForKey("appId").string() : nullptr;
        // The id must be a text: one written as a JSON number is left out as well. An entry left
        // out still uses up its place, so 200 entries with 3 bad ones give 197, even if more
        // follow.
        if (!appId || !isAllDigits(*appId)) {
            ns::logWarning("app catalogue: an entry without a numeric application id is left out: " +
                           entry.description());
            continue;
        }
        entries->addObject(entry);
    }
    return entries;
}

// Expects the list from usableEntries, as each entry is read as a dictionary without a check. Ids
// 111 and 333 with language "en" and country "US" give "id=111,333&lang=en&country=US".
std::string VoruzaAppLibrarySession::lookupQuery(const ns::Array& entries)
{
    std::string query = "id=";
    bool first = true;
    for (const auto& entry : entries) {
        if (!first)
            query += ",";
        first = false;
        query += entry.dictionary()->objectForKey("appId").stringOr();
    }
    const std::string language = ns::Locale::languageCode();
    const std::string country = ns::Locale::countryCode();
    const auto& languages = ns::Locale::ISOLanguageCodes();
    const auto& countries = ns::Locale::ISOCountryCodes();
    // Language and country are sent together or not at all, so one unknown code drops both. The
    // binary search relies on both code lists being sorted.
    if (!language.empty() && !country.empty() && std::binary_search(languages.begin(), languages.end(), language) &&
        std::binary_search(countries.begin(), countries.end(), country))
        query += "&lang=" + language + "&country=" + country;
    return query;
}

void VoruzaAppLibrarySession::downloadAppDataFromAppStoreForAppList(const std::optional<ns::Value>& catalogue,
                                                                    long priority, ResultCompletion onCompletion,
                                                                    ErrorBlock onError)
{
    auto entries = usableEntries(catalogue);
    // A lookup without ids would ask for nothing, so none is sent. The error has a domain of its
    // own, which lets a caller tell this case from a failed request.
    if (entries->empty()) {
        if (onError)
            onError(ns::Error::create(VoruzaAppLibraryNoAppIdsDomain, 0));
        return;
    }
    std::string base = ns::AppConfiguration::stringForKey(VoruzaAppStoreLookupURLSetting);
    // The path added below begins with a slash, so those at the end of the setting are taken off
    // first, however many there are. A setting of slashes alone becomes empty.
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    auto url = ns::URL::URLWithString(base + "/lookup?" + lookupQuery(*entries));
    // The base is tested on its own because an empty one leaves "/lookup?" and the query, a text
    // that may still parse as a URL but has no host.
    if (base.empty() || !url) {
        if (onError)
            onError(unexpectedAnswer(nullptr, "The store lookup has no address"));
        return;
    }
    ns::URLRequest request(*url);
    request.setHTTPMethod("GET");
    request.setAnswerKind(ns::URLAnswerKind::Listing);
    (void)responseForURLRequest( // the handle is not kept: a load is not cancelled
        request, priority,
        [catalogue, onCompletion = std::move(onCompletion)](const std::optional<ns::Data>& data,
                                                            const ns::DictionaryPtr&) {
            // The block holds its own copy of the catalogue, so the answer is paired with the very
            // entries the query was built from.
            if (onCompletion)
                onCompletion(parseLookupData(data, catalogue));
        },
        std::move(onError));
}

// Does not return null and reports no error: an unreadable lookup gives an empty "results" list,
// with the catalogue's "description" if it has one. It uses no session state, so the block that
// calls it needs no reference to the session.
ns::DictionaryPtr VoruzaAppLibrarySession::parseLookupData(const std::optional<ns::Data>& lookupData,
                                                           const std::optional<ns::Value>& catalogue)
{
    auto result = ns::Dictionary::create();
    auto merged = ns::Array::create();
    if (catalogue && catalogue->isDictionary())
        copyIfPresent(*catalogue->dictionary(), "description", *result);
    // Set before the early return below, so that callers find a list even when the lookup has
    // none.
    result->setObject(merged, "results");

    const auto entries = usableEntries(catalogue);
    // The lookup answers at most one result per id asked.
    const auto lookup = parseJSON(lookupData, entries->count());
    auto results = lookup && lookup->isDictionary() ? lookup->dictionary()->objectForKey("results").array() : nullptr;
    if (!results)
        return result;
    // Pairing is by position; a result past the catalogue's entries names no entry of ours and is dropped.
    const std::size_t count = std::min(results->count(), entries->count());
    for (std::size_t i = 0; i < count; ++i) {
        auto found = results->objectAtIndex(i).dictionary();
        auto entry = entries->objectAtIndex(i).dictionary();
        // A result that is no dictionary costs only its own item. The index moves on in both lists
        // together, so the later pairs keep their places.
        if (!found)
            continue;
        auto item = ns::Dictionary::create();
        // The id, the category and the scheme come from the catalogue's entry; the names, the
        // bundle id, the picture and the devices come from the store's result.
        copyIfPresent(*entry, "appId", *item);
        for (const char* key : {"artistId", "artistName", "bundleId"})
            copyIfPresent(*found, key, *item);
        // The store's "trackName" becomes "title", the key initWithData reads. A value that is no
        // text is left out.
        if (found->objectForKey("trackName").isString())
            item->setObject(found->objectForKey("trackName"), "title");
        auto image = ns::Dictionary::create();
        if (const std::string* artwork = nonEmptyString(*found, "artworkUrl512"))
            image->setObject(*artwork, "url");
        // The dictionary is set even without an address, so each merged entry has an "image",
        // which may be empty.
        item->setObject(image, "image");
        // Empty texts must stay out: initWithData goes by whether "categoryId" is there at all,
        // and an empty one would hide a usable "category".
        for (const char* key : {"category", "categoryId", "urlScheme"})
            if (const std::string* text = nonEmptyString(*entry, key))
                item->setObject(*text, key);
        auto devices = found->objectForKey("supportedDevices").array();
        // An empty list is left out like a missing one; both make the item's device type Both.
        if (devices && !devices->empty())
            item->setObject(devices, "supportedDevices");
        merged->addObject(item);
    }
    return result;
}
