#pragma once

#include "model/network/VoruzaCloudServiceSession.h"
#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/SharedSlot.h"
#include "platform/foundation/objects/Value.h"
#include "platform/net/URLRequest.h"
#include "ui/market/service/VoruzaMarketLinks.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class FileManager;
class OperationQueue;
} // namespace ns
class VoruzaNetworkHTTPRequest;
class VoruzaNetworkHTTPResponse;

// The market cache in the shared two-level cache.
inline constexpr const char VoruzaMarketSessionCacheID[] = "com.voruza.qj.market";
inline constexpr const char VoruzaMarketServiceDisconnectedNotification[] = "VoruzaMarketServiceDisconnected";

// Whether a category answer carries the sub-categories.
enum class VoruzaMarketSubCategories { Excluded, Included };

// The client of the market service (service type 2). Every operation is one GET through `getResponseFor`,
// answered as a dictionary, as data or with nothing. Each calls at most one of its blocks, once, on the main
// queue (two information queries call their completion on the answer's thread, as noted), and returns the
// request's handle, or nullptr when nothing was sent. The handler queue is accepted and not used.
class VoruzaMarketSession : public VoruzaCloudServiceSession {
public:
    using Ptr = std::shared_ptr<VoruzaMarketSession>;
    using RequestPtr = std::shared_ptr<VoruzaNetworkHTTPRequest>;
    using ResponsePtr = std::shared_ptr<VoruzaNetworkHTTPResponse>;
    using QueuePtr = std::shared_ptr<ns::OperationQueue>;
    using ResponseHandler = std::function<void(const ResponsePtr&)>;
    using DictionaryCompletion = std::function<void(const ns::DictionaryPtr&)>;
    using DataCompletion = std::function<void(const ns::Data&)>;
    using Completion = std::function<void()>;
    using ErrorBlock = std::function<void(const ns::ErrorPtr&)>;
    using Number = VoruzaMarketLinks::Number;
    using Text = VoruzaMarketLinks::Text;
    using Ids = VoruzaMarketLinks::Ids;
    using SortType = VoruzaMarketAssetSortType;
    using Dimension = VoruzaMarketRenditionDimension;

    static constexpr VoruzaCloudServiceType kServiceType = 2;
    static constexpr std::int64_t kMemoryCacheSize = 16 * 1024 * 1024;
    static constexpr std::int64_t kDiskCacheSize = 128 * 1024 * 1024;
    static constexpr const char* kTmpDirName = "CommunityPlatformSessionTemp";
    // The settings that hold the service's base URLs.
    static constexpr const char* kProductionURLSetting = "MarketProductionURL";
    static constexpr const char* kStagingURLSetting = "MarketStagingURL";

    // The authentication manager's environment chooses the URL: 1 production, 2 and 3 staging, none otherwise.
    static VoruzaCloudEndpointPtr serviceEndpoint();
    // A new session; `serviceEndpoint()` for a null endpoint. nullptr when the temporary folder cannot be made.
    static Ptr sessionForCloudEndpoint(const VoruzaCloudEndpointPtr& endpoint);
    static Ptr sharedSession();
    // A session over a service of the caller's, without set-up, notifier or timer.
    static Ptr sessionWithHTTPService(const std::shared_ptr<VoruzaNetworkHTTPService>& service,
                                      const std::optional<std::string>& serviceName = std::nullopt);
    // Registers the class for service type 2 with the session registry.
    static void registerSessionClass();

    // Configures the market cache once for the signed-in user.
    void setUpService() override;
    std::optional<std::string> cacheID() const override { return std::string(VoruzaMarketSessionCacheID); }
    std::shared_ptr<ns::FileManager> fileManager() const;
    void setFileManager(std::shared_ptr<ns::FileManager> fileManager);

    // "CommunityPlatformSessionTemp" in the file manager's private temporary folder, made when missing; none
    // when it cannot be made, or is a link or not a folder.
    static std::optional<std::string> createTmpDir();
    // A fresh "temp<UUID>" path in that folder; nothing is made. None before the folder was recorded.
    static std::optional<std::string> createTmpFile();

    // The one request routine. With a stream path a GET downloads into it and any other method uploads from it.
    // Without a service the handler runs at once, on this thread, with code 9, and nullptr is returned.
    RequestPtr getResponseFor(const ns::URLRequest& request, const std::optional<std::string>& streamToOrFrom,
                              const std::optional<ns::Data>& data, long requestPriority,
                              ResponseHandler completionHandler);
    // 400 and 401 by their network codes; a cancel (4) and a connection lost while online (10) as the HTTP layer
    // reports them; the rest through the storage error mapping (asset code 2 by default). Each but those the HTTP
    // layer made says what failed: an answer refused for its size, no answer, a status, a sign-in not accepted.
    static ns::ErrorPtr errorFromResponse(const ResponsePtr& response, const Text& andPath, const Text& details);

    // The catalogue. Links given as links (the ones named …Link, and those from answers) go as they are.
    RequestPtr getAssets(long requestPriority, Number page, Number size, const Text& query, SortType sortOrder,
                         const Text& owner, const Text& creator, const Ids& mimeTypes, const Ids& categories,
                         const Ids& subCategories, const QueuePtr& handlerQueue, DictionaryCompletion onCompletion,
                         ErrorBlock onError);
    RequestPtr getAssetsForLink(const std::string& link, long requestPriority, const QueuePtr& handlerQueue,
                                DictionaryCompletion onCompletion, ErrorBlock onError);
    // The community is not used.
    RequestPtr searchAssetsWithQuery(const Text& query, const Text& forCommunity, Number page, Number size,
                                     SortType sortOrder, const Text& owner, const Text& creator, const Ids& mimeTypes,
                                     const Ids& categories, const Ids& subCategories, long requestPriority,
                                     const QueuePtr& handlerQueue, DictionaryCompletion onCompletion,
                                     ErrorBlock onError);
    RequestPtr getAvailableCategoriesForCommunity(const Text& community, VoruzaMarketSubCategories subCategories,
                                                  long requestPriority, const QueuePtr& handlerQueue,
                                                  DictionaryCompletion onCompletion, ErrorBlock onError);
    RequestPtr getSupportedTypesForCommunity(const Text& community, long requestPriority, const QueuePtr& handlerQueue,
                                             DictionaryCompletion onCompletion, ErrorBlock onError);
    RequestPtr getAvailableTermsForCommunity(const Text& community, long requestPriority, const QueuePtr& handlerQueue,
                                             DictionaryCompletion onCompletion, ErrorBlock onError);
    RequestPtr getDetailedInfoForCommunity(const std::string& communityId, long requestPriority,
                                           const QueuePtr& handlerQueue, DictionaryCompletion onCompletion,
                                           ErrorBlock onError);
    RequestPtr getAvailableCommunitiesWithRequestPriority(long requestPriority, const QueuePtr& handlerQueue,
                                                          DictionaryCompletion onCompletion, ErrorBlock onError);
    RequestPtr getInfoAboutUser(const std::string& userId, long requestPriority, const QueuePtr& handlerQueue,
                                DictionaryCompletion onCompletion, ErrorBlock onError);
    RequestPtr getInfoAboutUserLink(const std::string& link, long requestPriority, const QueuePtr& handlerQueue,
                                    DictionaryCompletion onCompletion, ErrorBlock onError);
    RequestPtr getInfoAboutAsset(const std::string& assetId, long requestPriority, const QueuePtr& handlerQueue,
                                 DictionaryCompletion onCompletion, ErrorBlock onError);
    RequestPtr getInfoAboutCreator(const std::string& creatorId, long requestPriority, const QueuePtr& handlerQueue,
                                   DictionaryCompletion onCompletion, ErrorBlock onError);
    RequestPtr getInfoAboutCreatorLink(const std::string& link, long requestPriority, const QueuePtr& handlerQueue,
                                       DictionaryCompletion onCompletion, ErrorBlock onError);
    RequestPtr getAvailableSubCategoriesForCategory(const std::string& categoryId, long requestPriority,
                                                    const QueuePtr& handlerQueue, DictionaryCompletion onCompletion,
                                                    ErrorBlock onError);
    // The completion runs on the answer's thread.
    RequestPtr getInfoAboutSubCategory(const std::string& subCategoryId, const std::string& forCategory,
                                       long requestPriority, const QueuePtr& handlerQueue,
                                       DictionaryCompletion onCompletion, ErrorBlock onError);
    RequestPtr getInfoAboutCategory(const std::string& categoryId, VoruzaMarketSubCategories subCategories,
                                    long requestPriority, const QueuePtr& handlerQueue,
                                    DictionaryCompletion onCompletion, ErrorBlock onError);
    // The flag is not used: the link says it.
    RequestPtr getInfoAboutCategoryForLink(const std::string& link, VoruzaMarketSubCategories subCategories,
                                           long requestPriority, const QueuePtr& handlerQueue,
                                           DictionaryCompletion onCompletion, ErrorBlock onError);
    // The completion runs on the answer's thread.
    RequestPtr getInfoAboutTerm(const std::string& termId, long requestPriority, const QueuePtr& handlerQueue,
                                DictionaryCompletion onCompletion, ErrorBlock onError);
    RequestPtr getDownLoadedAssetsForPage(Number page, Number size, long requestPriority, const QueuePtr& handlerQueue,
                                          DictionaryCompletion onCompletion, ErrorBlock onError);
    // Carries the identity token as "Authorization" on the market's own origin only.
    RequestPtr getDownLoadedAssetsForLink(const std::string& link, long requestPriority, const QueuePtr& handlerQueue,
                                          DictionaryCompletion onCompletion, ErrorBlock onError);

    // Images.
    RequestPtr getThumbnailForAsset(const std::string& thumbnailLink, Dimension dimension,
                                    std::optional<std::uint64_t> size, long requestPriority,
                                    const QueuePtr& handlerQueue, DataCompletion onCompletion, ErrorBlock onError);
    RequestPtr getThumbnailForAssetWithLink(const std::string& link, long requestPriority, const QueuePtr& handlerQueue,
                                            DataCompletion onCompletion, ErrorBlock onError);
    RequestPtr getPreviewForAssetWithLink(const std::string& link, long requestPriority, const QueuePtr& handlerQueue,
                                          DataCompletion onCompletion, ErrorBlock onError);
    RequestPtr getRenditionForAssetWithLink(const std::string& link, long requestPriority, const QueuePtr& handlerQueue,
                                            DataCompletion onCompletion, ErrorBlock onError);
    RequestPtr getPreviewForAsset(const std::string& assetId, Dimension dimension, std::optional<std::uint64_t> size,
                                  long requestPriority, const QueuePtr& handlerQueue, DataCompletion onCompletion,
                                  ErrorBlock onError);
    RequestPtr getAvatarForCreator(const std::string& avatarLink, long requestPriority, const QueuePtr& handlerQueue,
                                   DataCompletion onCompletion, ErrorBlock onError);

    // Content, copies and libraries. Those that say so carry the identity token as "Authorization", on the
    // market's own origin only.
    RequestPtr getContentForAsset(const std::string& assetId, const Text& contentType, long requestPriority,
                                  const QueuePtr& handlerQueue, DataCompletion onCompletion, ErrorBlock onError);
    // With "Authorization".
    RequestPtr getContentForAssetLink(const std::string& link, const Text& contentType, long requestPriority,
                                      const QueuePtr& handlerQueue, DataCompletion onCompletion, ErrorBlock onError);
    RequestPtr contentForAsset(const std::string& assetId, const std::string& withDownloadPath, const Text& mimeType,
                               long requestPriority, const QueuePtr& handlerQueue, Completion onCompletion,
                               ErrorBlock error);
    // Streams the body into the path, with "Authorization"; a failure carries the path under VoruzaErrorPathKey.
    RequestPtr contentForAssetLink(const std::string& link, const std::string& withDownloadPath, const Text& mimeType,
                                   long priority, const QueuePtr& handlerQueue, Completion onCompletion,
                                   ErrorBlock error);
    RequestPtr copyAssetContent(const std::string& assetId, long requestPriority, const QueuePtr& handlerQueue,
                                DictionaryCompletion onCompletion, ErrorBlock onError);
    // 200 and 202 succeed; with "Authorization".
    RequestPtr copyAssetContentForLink(const std::string& link, long requestPriority, const QueuePtr& handlerQueue,
                                       DictionaryCompletion onCompletion, ErrorBlock onError);
    RequestPtr getCopyStatusForAsset(const std::string& assetId, const std::string& ticket, long requestPriority,
                                     const QueuePtr& handlerQueue, DictionaryCompletion onCompletion,
                                     ErrorBlock onError);
    // With "Authorization".
    RequestPtr getCopyStatusForLink(const std::string& link, long requestPriority, const QueuePtr& handlerQueue,
                                    DictionaryCompletion onCompletion, ErrorBlock onError);
    // Only 202 with a dictionary succeeds; the completion gets nothing.
    RequestPtr addAsset(const std::string& assetId, const std::string& intoDesignLibrary, long requestPriority,
                        const QueuePtr& handlerQueue, Completion onCompletion, ErrorBlock onError);

    // Declared by the service's interface and used by nothing here: each returns nullptr and calls no block.
    RequestPtr deleteAsset(const std::string& assetId, long requestPriority, const QueuePtr& handlerQueue,
                           DictionaryCompletion onCompletion, ErrorBlock onError);
    RequestPtr updateMetadataforAsset(const std::string& assetId, const ns::DictionaryPtr& withMetaData,
                                      long requestPriority, const QueuePtr& handlerQueue,
                                      DictionaryCompletion onCompletion, ErrorBlock onError);
    RequestPtr getContentForAssets(const Ids& assetIds, const Text& contentType, long requestPriority,
                                   const QueuePtr& handlerQueue, DataCompletion onCompletion, ErrorBlock onError);
    RequestPtr getSimilarAssetsForAsset(const std::string& assetId, const Text& focus, Number page, Number size,
                                        const Text& owner, const Ids& mimeTypes, const Text& category,
                                        const Ids& subCategories, long requestPriority, const QueuePtr& handlerQueue,
                                        DictionaryCompletion onCompletion, ErrorBlock onError);
    RequestPtr reportAbuseForAsset(const std::string& assetId, const ns::DictionaryPtr& body, long requestPriority,
                                   const QueuePtr& handlerQueue, DictionaryCompletion onCompletion, ErrorBlock onError);
    RequestPtr getCommentsForAsset(const std::string& assetId, Number page, Number size, long requestPriority,
                                   const QueuePtr& handlerQueue, DictionaryCompletion onCompletion, ErrorBlock onError);
    RequestPtr getInfoAboutComment(const std::string& commentId, long requestPriority, const QueuePtr& handlerQueue,
                                   DictionaryCompletion onCompletion, ErrorBlock onError);
    RequestPtr addComment(const std::string& comment, const std::string& toAsset, long requestPriority,
                          const QueuePtr& handlerQueue, DictionaryCompletion onCompletion, ErrorBlock onError);
    RequestPtr deleteComment(const std::string& commentId, long requestPriority, const QueuePtr& handlerQueue,
                             DictionaryCompletion onCompletion, ErrorBlock onError);

    // Where a completion is called: the main queue, or the thread that delivers the answer.
    enum class CompletionThread { Main, Answer };
    // How a successful answer is read, with the operation's message for a body of the wrong kind. A listing keeps
    // at most `listedAssets` of the assets of its page ("_embedded" -> "assets"); the rest are read past, never
    // built. A data answer is held to the bound of its kind (a picture's, or any other's); a dictionary answer is a
    // listing's.
    struct AnswerRule {
        std::vector<int> successStatuses{200};
        std::string message;
        CompletionThread thread = CompletionThread::Main;
        std::optional<std::size_t> listedAssets = std::nullopt;
        ns::URLAnswerKind dataKind = ns::URLAnswerKind::Other;
    };
    // The assets a listing link asks for: its "size", or the market's page of 20 when it names none.
    static std::size_t assetsAskedBy(const std::string& link);
    // How an answer ends an operation of each kind: its result, or (nullptr, none or false) with the error the
    // caller gets. A transport error or a status the rule does not list fails through errorFromResponse; a
    // dictionary answer fails with code 2 and the message for JSON that is no object, with the parser's error
    // otherwise; a data answer without a body fails with code 2 and the message. A file answer succeeds on 200
    // alone, and its failures carry the path.
    static ns::DictionaryPtr dictionaryAnswer(const ResponsePtr& response, const AnswerRule& rule, ns::ErrorPtr* error);
    static std::optional<ns::Data> dataAnswer(const ResponsePtr& response, const AnswerRule& rule, ns::ErrorPtr* error);
    static bool fileAnswer(const ResponsePtr& response, const std::string& path, ns::ErrorPtr* error);

private:
    template <class> friend struct ns::testing::SharedInstance;
    static ns::SharedSlot<VoruzaMarketSession>& sharedSlot();

    enum class Authorization { None, IdentityToken };
    // The GET of a link; none when the link is not one (`error` then says why).
    std::optional<ns::URLRequest> requestForLink(const std::string& link, Authorization authorization,
                                                 ns::ErrorPtr* error) const;
    RequestPtr runDictionary(const std::string& link, Authorization authorization, long priority,
                             const AnswerRule& rule, DictionaryCompletion onCompletion, ErrorBlock onError);
    RequestPtr runData(const std::string& link, Authorization authorization, const Text& accept, long priority,
                       const AnswerRule& rule, DataCompletion onCompletion, ErrorBlock onError);
    // A link with one id segment in place of "%s"; a bad id is answered with network code 0 and nothing is sent.
    static std::optional<std::string> linkWithSegments(const std::string& pattern, const std::vector<std::string>& ids,
                                                       const ErrorBlock& onError);

    // Set-up runs again at each sign-in, while other threads may read the file manager.
    mutable std::mutex fileManagerMutex_; // guards fileManager_
    std::shared_ptr<ns::FileManager> fileManager_;
};
