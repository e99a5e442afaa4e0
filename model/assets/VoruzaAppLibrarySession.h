#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/SharedSlot.h"
#include "platform/foundation/objects/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ns {
class URLRequest;
}
class VoruzaNetworkHTTPRequest;
class VoruzaNetworkHTTPService;

// The app catalogue's disk cache (made by the catalogue's presenter) and its entries.
inline constexpr const char VoruzaAppLibrarySessionCacheID[] = "com.voruza.qj.appLibrary";
inline constexpr const char VoruzaAppLibraryListGUID[] = "AppLibraryList";
inline constexpr const char VoruzaAppLibraryListKey[] = "AppLibraryList";
inline constexpr const char VoruzaAppLibraryHeaderInfoKey[] = "headerInfo";
// The domain of the error of a catalogue that names no application.
inline constexpr const char VoruzaAppLibraryNoAppIdsDomain[] = "No App Ids found";

// The settings that hold the catalogue's hosts: its production and staging documents (full URLs ending in
// "/resources/appLibrary.json") and the store lookup's base URL ("/lookup" is appended).
inline constexpr const char VoruzaAppLibraryProductionURLSetting[] = "AppLibraryProductionURL";
inline constexpr const char VoruzaAppLibraryStagingURLSetting[] = "AppLibraryStagingURL";
inline constexpr const char VoruzaAppStoreLookupURLSetting[] = "AppStoreLookupURL";

// Fetches the catalogue of the maker's applications, keeps it in the catalogue cache revalidated by a HEAD
// request, and enriches it with the store's lookup of those applications. Every block runs on the main queue.
class VoruzaAppLibrarySession : public std::enable_shared_from_this<VoruzaAppLibrarySession> {
public:
    using ErrorBlock = std::function<void(const ns::ErrorPtr&)>;
    // {"description": the catalogue's, "results": the merged entries in lookup order}.
    using ResultCompletion = std::function<void(const ns::DictionaryPtr& result)>;
    using DataCompletion = std::function<void(const std::optional<ns::Data>& data, const ns::DictionaryPtr& headers)>;
    using HeadersCompletion = std::function<void(const ns::DictionaryPtr& headers)>;
    using FlagCompletion = std::function<void(bool shouldDownload)>;

    static constexpr std::size_t kMaximumLookupIds = 200;

    // One per process, over a service of its own with no base URL and no token.
    static std::shared_ptr<VoruzaAppLibrarySession> sharedSession();
    static std::shared_ptr<VoruzaAppLibrarySession>
    initWithHTTPService(std::shared_ptr<VoruzaNetworkHTTPService> service);
    const std::shared_ptr<VoruzaNetworkHTTPService>& service() const { return service_; }

    // The catalogue at `path` (a full URL), from the cache while its "last-modified" holds, merged with the
    // store's lookup at `priority`. Exactly one of the blocks runs.
    void appLibraryItemsFromPath(const std::string& path, long priority, ResultCompletion onCompletion,
                                 ErrorBlock onError);
    std::shared_ptr<VoruzaNetworkHTTPRequest>
    downloadThumbnailFromPath(const std::string& path, long priority, DataCompletion onCompletion, ErrorBlock onError);
    std::shared_ptr<VoruzaNetworkHTTPRequest> headerInfoFromPath(const std::string& path, long priority,
                                                                 HeadersCompletion onCompletion, ErrorBlock onError);
    // Sends the request; a transport failure, or a status outside 2xx (with the status in the error), reaches
    // the error block, anything else the completion with the body and the lower-cased headers.
    std::shared_ptr<VoruzaNetworkHTTPRequest> responseForURLRequest(const ns::URLRequest& request, long priority,
                                                                    DataCompletion onCompletion, ErrorBlock onError);

    // The steps of a load.
    void shouldDownloadAppLibraryJSONWithMetadataDictionary(const ns::DictionaryPtr& cachedHeaders,
                                                            const std::string& path, FlagCompletion onCompletion,
                                                            ErrorBlock onError);
    void downloadAppLibraryJSONFromServerPath(const std::string& path, long priority, ResultCompletion onCompletion,
                                              ErrorBlock onError);
    void downloadAppDataFromAppStoreForAppList(const std::optional<ns::Value>& catalogue, long priority,
                                               ResultCompletion onCompletion, ErrorBlock onError);
    // The merged result; never null. Lookup results pair with the catalogue's usable entries by position.
    static ns::DictionaryPtr parseLookupData(const std::optional<ns::Data>& lookupData,
                                             const std::optional<ns::Value>& catalogue);

    // The catalogue's entries the lookup may name: of its first 200, those whose "appId" is all digits (the rest
    // logged and dropped, so no id reaches a query or a cache name unescaped).
    static ns::ArrayPtr usableEntries(const std::optional<ns::Value>& catalogue);
    // "id=1,2,3" and "&lang=xx&country=YY" when the current locale's codes are both ISO codes.
    static std::string lookupQuery(const ns::Array& entries);

private:
    template <class> friend struct ns::testing::SharedInstance;
    static ns::SharedSlot<VoruzaAppLibrarySession>& sharedSlot();

    void readCachedCatalogue(const std::string& path, long priority, ResultCompletion onCompletion, ErrorBlock onError);

    std::shared_ptr<VoruzaNetworkHTTPService> service_;
};
