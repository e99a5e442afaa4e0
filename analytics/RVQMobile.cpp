#include "analytics/RVQMobile.h"

#include "analytics/RVQMobileRecorder.h"

#include <mutex>

namespace {

std::mutex& clientMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<RVQMobileClient>& clientSlot()
{
    static std::shared_ptr<RVQMobileClient> c = std::make_shared<RVQMobileRecorder>();
    return c;
}

} // namespace

std::shared_ptr<RVQMobileClient> RVQMobile::client()
{
    std::lock_guard lock(clientMutex());
    return clientSlot();
}

void RVQMobile::setClient(std::shared_ptr<RVQMobileClient> client)
{
    if (!client)
        client = std::make_shared<RVQMobileRecorder>();
    std::lock_guard lock(clientMutex());
    clientSlot() = std::move(client);
}

void RVQMobile::trackState(const std::string& state, const ns::DictionaryPtr& data)
{
    client()->trackState(state, data);
}

void RVQMobile::trackAction(const std::string& action, const ns::DictionaryPtr& data)
{
    client()->trackAction(action, data);
}

void RVQMobile::trackActionFromBackground(const std::string& action, const ns::DictionaryPtr& data)
{
    client()->trackActionFromBackground(action, data);
}

void RVQMobile::trackTimedActionStart(const std::string& action, const ns::DictionaryPtr& data)
{
    client()->trackTimedActionStart(action, data);
}

void RVQMobile::trackTimedActionUpdate(const std::string& action, const ns::DictionaryPtr& data)
{
    client()->trackTimedActionUpdate(action, data);
}

void RVQMobile::trackTimedActionEnd(const std::string& action, RVQTimedActionEndLogic logic)
{
    client()->trackTimedActionEnd(action, std::move(logic));
}

void RVQMobile::setUserIdentifier(const std::string& identifier)
{
    client()->setUserIdentifier(identifier);
}

void RVQMobile::setPrivacyStatus(int status)
{
    client()->setPrivacyStatus(status);
}

int RVQMobile::privacyStatus()
{
    return client()->privacyStatus();
}

void RVQMobile::collectLifecycleData()
{
    client()->collectLifecycleData();
}
