#include "ui/market/browser/VoruzaMarketSession.h"

#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "platform/foundation/runloop/Dispatch.h"

#include <utility>

// An asset's content, its copy on the service's side, and its addition to a design library.

namespace {

using Rule = VoruzaMarketSession::AnswerRule;

Rule rule(std::vector<int> statuses, const char* message)
{
    return Rule{std::move(statuses), message, VoruzaMarketSession::CompletionThread::Main};
}

} // namespace

VoruzaMarketSession::RequestPtr VoruzaMarketSession::getContentForAsset(const std::string& assetId,
                                                                        const Text& contentType, long requestPriority,
                                                                        const QueuePtr& handlerQueue,
                                                                        DataCompletion onCompletion, ErrorBlock onError)
{
    auto link = linkWithSegments("/api/v1/market/assets/%@/download", {assetId}, onError);
    if (!link)
        return nullptr;
    return getContentForAssetLink(*link, contentType, requestPriority, handlerQueue, std::move(onCompletion),
                                  std::move(onError));
}

VoruzaMarketSession::RequestPtr
VoruzaMarketSession::getContentForAssetLink(const std::string& link, const Text& contentType, long requestPriority,
                                            const QueuePtr&, DataCompletion onCompletion, ErrorBlock onError)
{
    return runData(link + "?", Authorization::IdentityToken, contentType, requestPriority,
                   rule({200}, "Download file does not return a valid file object."), std::move(onCompletion),
                   std::move(onError));
}

VoruzaMarketSession::RequestPtr VoruzaMarketSession::contentForAsset(const std::string& assetId,
                                                                     const std::string& withDownloadPath,
                                                                     const Text& mimeType, long requestPriority,
                                                                     const QueuePtr& handlerQueue,
                                                                     Completion onCompletion, ErrorBlock error)
{
    auto link = linkWithSegments("/api/v1/market/assets/%@/download", {assetId}, error);
    if (!link)
        return nullptr;
    return contentForAssetLink(*link, withDownloadPath, mimeType, requestPriority, handlerQueue,
                               std::move(onCompletion), std::move(error));
}

VoruzaMarketSession::RequestPtr VoruzaMarketSession::contentForAssetLink(const std::string& link,
                                                                         const std::string& withDownloadPath,
                                                                         const Text& mimeType, long priority,
                                                                         const QueuePtr&, Completion onCompletion,
                                                                         ErrorBlock error)
{
    ns::ErrorPtr linkError;
    std::optional<ns::URLRequest> request = requestForLink(link, Authorization::IdentityToken, &linkError);
    if (!request) {
        if (error)
            ns::dispatch::async(ns::dispatch::mainQueue(), [error, linkError] { error(linkError); });
        return nullptr;
    }
    if (mimeType)
        request->setValue(*mimeType, "Accept");
    return getResponseFor(*request, withDownloadPath, std::nullopt, priority,
                          [path = withDownloadPath, onCompletion = std::move(onCompletion),
                           error = std::move(error)](const ResponsePtr& response) {
                              ns::ErrorPtr failure;
                              if (fileAnswer(response, path, &failure)) {
                                  if (onCompletion)
                                      ns::dispatch::async(ns::dispatch::mainQueue(), onCompletion);
                              } else if (error) {
                                  ns::dispatch::async(ns::dispatch::mainQueue(), [error, failure] { error(failure); });
                              }
                          });
}

VoruzaMarketSession::RequestPtr VoruzaMarketSession::copyAssetContent(const std::string& assetId, long requestPriority,
                                                                      const QueuePtr& handlerQueue,
                                                                      DictionaryCompletion onCompletion,
                                                                      ErrorBlock onError)
{
    auto link = linkWithSegments("/api/v1/market/assets/%@/copy", {assetId}, onError);
    if (!link)
        return nullptr;
    return copyAssetContentForLink(*link, requestPriority, handlerQueue, std::move(onCompletion), std::move(onError));
}

VoruzaMarketSession::RequestPtr VoruzaMarketSession::copyAssetContentForLink(const std::string& link,
                                                                             long requestPriority, const QueuePtr&,
                                                                             DictionaryCompletion onCompletion,
                                                                             ErrorBlock onError)
{
    return runDictionary(link + "?", Authorization::IdentityToken, requestPriority,
                         rule({200, 202}, "Copy Asset Content does not return a valid JSON object."),
                         std::move(onCompletion), std::move(onError));
}

VoruzaMarketSession::RequestPtr
VoruzaMarketSession::getCopyStatusForAsset(const std::string& assetId, const std::string& ticket, long requestPriority,
                                           const QueuePtr& handlerQueue, DictionaryCompletion onCompletion,
                                           ErrorBlock onError)
{
    auto link = linkWithSegments("/api/v1/market/assets/%@/copy/status/%@", {assetId, ticket}, onError);
    if (!link)
        return nullptr;
    return getCopyStatusForLink(*link, requestPriority, handlerQueue, std::move(onCompletion), std::move(onError));
}

VoruzaMarketSession::RequestPtr VoruzaMarketSession::getCopyStatusForLink(const std::string& link, long requestPriority,
                                                                          const QueuePtr&,
                                                                          DictionaryCompletion onCompletion,
                                                                          ErrorBlock onError)
{
    return runDictionary(link + "?", Authorization::IdentityToken, requestPriority,
                         rule({200}, "Get Asset does not return a valid JSON object."), std::move(onCompletion),
                         std::move(onError));
}

VoruzaMarketSession::RequestPtr VoruzaMarketSession::addAsset(const std::string& assetId,
                                                              const std::string& intoDesignLibrary,
                                                              long requestPriority, const QueuePtr&,
                                                              Completion onCompletion, ErrorBlock onError)
{
    auto link = linkWithSegments("/api/v1/market/assets/%@/addtolibrary/%@", {assetId, intoDesignLibrary}, onError);
    if (!link)
        return nullptr;
    // The service answers the addition with 202 and an object, which tells the caller nothing more.
    DictionaryCompletion done;
    if (onCompletion)
        done = [onCompletion = std::move(onCompletion)](const ns::DictionaryPtr&) { onCompletion(); };
    return runDictionary(*link, Authorization::None, requestPriority,
                         rule({202}, "Get Category does not return a valid JSON object."), std::move(done),
                         std::move(onError));
}

// The operations no caller uses: nothing is sent and no block is called.

VoruzaMarketSession::RequestPtr VoruzaMarketSession::deleteAsset(const std::string&, long, const QueuePtr&,
                                                                 DictionaryCompletion, ErrorBlock)
{
    return nullptr;
}

VoruzaMarketSession::RequestPtr VoruzaMarketSession::updateMetadataforAsset(const std::string&,
                                                                            const ns::DictionaryPtr&, long,
                                                                            const QueuePtr&, DictionaryCompletion,
                                                                            ErrorBlock)
{
    return nullptr;
}

VoruzaMarketSession::RequestPtr VoruzaMarketSession::getContentForAssets(const Ids&, const Text&, long, const QueuePtr&,
                                                                         DataCompletion, ErrorBlock)
{
    return nullptr;
}

VoruzaMarketSession::RequestPtr VoruzaMarketSession::getSimilarAssetsForAsset(const std::string&, const Text&, Number,
                                                                              Number, const Text&, const Ids&,
                                                                              const Text&, const Ids&, long,
                                                                              const QueuePtr&, DictionaryCompletion,
                                                                              ErrorBlock)
{
    return nullptr;
}

VoruzaMarketSession::RequestPtr VoruzaMarketSession::reportAbuseForAsset(const std::string&, const ns::DictionaryPtr&,
                                                                         long, const QueuePtr&, DictionaryCompletion,
                                                                         ErrorBlock)
{
    return nullptr;
}

VoruzaMarketSession::RequestPtr VoruzaMarketSession::getCommentsForAsset(const std::string&, Number, Number, long,
                                                                         const QueuePtr&, DictionaryCompletion,
                                                                         ErrorBlock)
{
    return nullptr;
}

VoruzaMarketSession::RequestPtr VoruzaMarketSession::getInfoAboutComment(const std::string&, long, const QueuePtr&,
                                                                         DictionaryCompletion, ErrorBlock)
{
    return nullptr;
}

VoruzaMarketSession::RequestPtr VoruzaMarketSession::addComment(const std::string&, const std::string&, long,
                                                                const QueuePtr&, DictionaryCompletion, ErrorBlock)
{
    return nullptr;
}

VoruzaMarketSession::RequestPtr VoruzaMarketSession::deleteComment(const std::string&, long, const QueuePtr&,
                                                                   DictionaryCompletion, ErrorBlock)
{
    return nullptr;
}
