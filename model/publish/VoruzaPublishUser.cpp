#include "model/publish/VoruzaPublishUser.h"

#include "model/auth/base/VoruzaUXAuthManager.h"

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/URL.h"
#include "platform/net/HTTPClient.h"

#include <mutex>

namespace {

struct ServiceSlot {
    std::mutex mutex;
    std::shared_ptr<VoruzaPublishUserService> service;
};

ServiceSlot& serviceSlot()
{
    static ServiceSlot slot;
    return slot;
}

void answerOnMain(VoruzaPublishUser::Completion completion, std::shared_ptr<VoruzaPublishNetworkResponse> response)
{
    ns::dispatch::async(ns::dispatch::mainQueue(),
                        [completion = std::move(completion), response = std::move(response)] { completion(response); });
}

} // namespace

std::shared_ptr<VoruzaPublishUserService> VoruzaPublishUserService::shared()
{
    std::lock_guard lock(serviceSlot().mutex);
    return serviceSlot().service;
}

void VoruzaPublishUserService::setShared(std::shared_ptr<VoruzaPublishUserService> service)
{
    std::lock_guard lock(serviceSlot().mutex);
    serviceSlot().service = std::move(service);
}

void VoruzaPublishUser::meWithCompletion(Completion completion)
{
    auto auth = VoruzaUXAuthManager::sharedManager();
    if (!completion || !auth->isAuthenticated())
        return;
    const auto id = auth->voruzaID();
    auto service = VoruzaPublishUserService::shared();
    if (!id || id->empty() || !service) {
        answerOnMain(std::move(completion), std::make_shared<VoruzaPublishNetworkResponse>());
        return;
    }
    // The service's answer reaches the caller on the main queue whatever thread it comes from.
    service->me(*id, [completion](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
        answerOnMain(completion, response ? response : std::make_shared<VoruzaPublishNetworkResponse>());
    });
}

std::optional<std::string> VoruzaPublishUser::userPathWithIdentifier(const std::string& identifier)
{
    return ns::pathWithSegments("/v2/users/%@", {identifier});
}

void VoruzaPublishUser::userWithIdentifier(const std::string& identifier, Completion completion)
{
    if (!completion)
        return;
    auto service = VoruzaPublishUserService::shared();
    const auto path = userPathWithIdentifier(identifier);
    if (!service || !path) {
        answerOnMain(std::move(completion), std::make_shared<VoruzaPublishNetworkResponse>());
        return;
    }
    service->user(*path, [completion](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
        answerOnMain(completion, response ? response : std::make_shared<VoruzaPublishNetworkResponse>());
    });
}
