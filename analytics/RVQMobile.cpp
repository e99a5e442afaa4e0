/*
 * Gives the application one static entry point and forwards its calls to a replaceable client.
 * Apart from version, a forwarding method fetches the client from a slot guarded by a mutex and
 * calls it after the lock is released, so a slow call does not block others here. Each call looks
 * the client up again, so two calls in a row can reach different clients if setClient runs between
 * them. What a client has gathered stays with it; nothing is carried over to its successor.
 */
#include "analytics/RVQMobile.h"

#include "analytics/RVQMobileDefaultClient.h"

#include <mutex>

namespace {

// A local static is built on first use, so the mutex is ready even for calls made while other
// global objects are being initialised.
std::mutex& clientMutex()
{
    static std::mutex m; // guards the client slot
    return m;
}

// Call with clientMutex held, for the returned reference points at the shared slot itself. The
// first use builds the default client under that lock, so its constructor must not ask RVQMobile
// for the client: the same thread would take the mutex twice.
std::shared_ptr<RVQMobileClient>& clientSlot()
{
    static std::shared_ptr<RVQMobileClient> c = std::make_shared<RVQMobileDefaultClient>();
    return c;
}

} // namespace

// Returns a shared pointer by value, so a client that is replaced in the middle of a call lives
// until that call is done with it.
std::shared_ptr<RVQMobileClient> RVQMobile::client()
{
    std::lock_guard lock(clientMutex());
    return clientSlot();
}

// Null does not empty the slot but installs a fresh default client, so client() has one to return.
// If this is the first use of the slot, a default client is still built and then replaced.
void RVQMobile::setClient(std::shared_ptr<RVQMobileClient> client)
{
    if (!client)
        client = std::make_shared<RVQMobileDefaultClient>();
    // Declared before the inner block so that it outlives the lock; inside the block after the
    // lock, it would be destroyed while the mutex is still held.
    std::shared_ptr<RVQMobileClient> previous;
    {
        std::lock_guard lock(clientMutex());
        previous = std::exchange(clientSlot(), std::move(client));
    }
    // The old client goes outside the lock: its ending may wait for its own work.
}

// Answered without a client, so asking for the version does not create one.
std::string RVQMobile::version()
{
    return "4.1.2";
}

int RVQMobile::privacyStatus()
{
    return client()->privacyStatus();
}

// The number goes to the client as given; no meaning is attached to it here.
void RVQMobile::setPrivacyStatus(int status)
{
    client()->setPrivacyStatus(status);
}

double RVQMobile::lifetimeValue()
{
    return client()->lifetimeValue();
}

// An empty optional stays distinct from an empty string on the way back.
std::optional<std::string> RVQMobile::userIdentifier()
{
    return client()->userIdentifier();
}

void RVQMobile::setUserIdentifier(const std::string& identifier)
{
    client()->setUserIdentifier(identifier);
}

bool RVQMobile::debugLogging()
{
    return client()->debugLogging();
}

void RVQMobile::setDebugLogging(bool debugLogging)
{
    client()->setDebugLogging(debugLogging);
}

void RVQMobile::collectLifecycleData()
{
    client()->collectLifecycleData();
}

void RVQMobile::keepLifecycleSessionAlive()
{
    client()->keepLifecycleSessionAlive();
}

// The dictionary is handed on as the same pointer, null included. No copy is made here, so a
// caller that changes it afterwards changes what the client was given.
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

void RVQMobile::trackLocation(const RVQLocation& location, const ns::DictionaryPtr& data)
{
    client()->trackLocation(location, data);
}

void RVQMobile::trackBeacon(const RVQBeacon& beacon, const ns::DictionaryPtr& data)
{
    client()->trackBeacon(beacon, data);
}

void RVQMobile::trackingClearCurrentBeacon()
{
    client()->trackingClearCurrentBeacon();
}

void RVQMobile::trackLifetimeValueIncrease(double amount, const ns::DictionaryPtr& data)
{
    client()->trackLifetimeValueIncrease(amount, data);
}

void RVQMobile::trackCoordinateSpace(const std::string& name, float x, float y, const ns::DictionaryPtr& data)
{
    client()->trackCoordinateSpace(name, x, y, data);
}

// Start, update and end find each other by the action name alone, and all three must reach the
// same client. After a setClient in between, the end goes to a client that was not told of the
// start.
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

bool RVQMobile::trackingTimedActionExists(const std::string& action)
{
    return client()->trackingTimedActionExists(action);
}

std::optional<std::string> RVQMobile::trackingIdentifier()
{
    return client()->trackingIdentifier();
}

void RVQMobile::trackingSendQueuedHits()
{
    client()->trackingSendQueuedHits();
}

void RVQMobile::trackingClearQueue()
{
    client()->trackingClearQueue();
}

unsigned long RVQMobile::trackingGetQueueSize()
{
    return client()->trackingGetQueueSize();
}

// The length comes second here but last in RVQMediaSettingsWith, so arguments cannot be copied
// from one call to the other in the same order.
std::shared_ptr<RVQMediaSettings> RVQMobile::mediaCreateSettings(const std::string& name, double length,
                                                                 const std::string& playerName,
                                                                 const std::string& playerID)
{
    return client()->mediaCreateSettings(name, length, playerName, playerID);
}

// Four of the arguments after the length are strings, and swapping two of them still compiles.
// RVQMediaAdSettingsWith takes CPM before the length and the pod position, unlike this method.
std::shared_ptr<RVQMediaSettings> RVQMobile::mediaAdCreateSettings(const std::string& name, double length,
                                                                   const std::string& playerName,
                                                                   const std::string& parentName,
                                                                   const std::string& parentPod,
                                                                   double parentPodPosition, const std::string& CPM)
{
    return client()->mediaAdCreateSettings(name, length, playerName, parentName, parentPod, parentPodPosition, CPM);
}

// The settings object is shared with the client, not copied here. Later media calls refer to the
// item by name, so they need the name given in the settings.
void RVQMobile::mediaOpen(const std::shared_ptr<RVQMediaSettings>& settings, RVQMediaCallback callback)
{
    client()->mediaOpen(settings, std::move(callback));
}

void RVQMobile::mediaClose(const std::string& name)
{
    client()->mediaClose(name);
}

void RVQMobile::mediaPlay(const std::string& name, double offset)
{
    client()->mediaPlay(name, offset);
}

void RVQMobile::mediaComplete(const std::string& name, double offset)
{
    client()->mediaComplete(name, offset);
}

void RVQMobile::mediaStop(const std::string& name, double offset)
{
    client()->mediaStop(name, offset);
}

void RVQMobile::mediaClick(const std::string& name, double offset)
{
    client()->mediaClick(name, offset);
}

void RVQMobile::mediaTrack(const std::string& name, const ns::DictionaryPtr& data)
{
    client()->mediaTrack(name, data);
}

void RVQMobile::pivoraLoadRequest(const std::shared_ptr<RVQPivoraLocationRequest>& request, RVQPivoraCallback callback)
{
    client()->pivoraLoadRequest(request, std::move(callback));
}

std::shared_ptr<RVQPivoraLocationRequest> RVQMobile::pivoraCreateRequest(const std::string& name,
                                                                         const std::string& defaultContent,
                                                                         const ns::DictionaryPtr& parameters)
{
    return client()->pivoraCreateRequest(name, defaultContent, parameters);
}

// Four strings in a row: the compiler will not notice a swapped order id and product id. The total
// is text too and is passed on unformatted.
std::shared_ptr<RVQPivoraLocationRequest>
RVQMobile::pivoraCreateOrderConfirmRequest(const std::string& name, const std::string& orderId,
                                           const std::string& orderTotal, const std::string& productPurchasedId,
                                           const ns::DictionaryPtr& parameters)
{
    return client()->pivoraCreateOrderConfirmRequest(name, orderId, orderTotal, productPurchasedId, parameters);
}

void RVQMobile::pivoraClearCookies()
{
    client()->pivoraClearCookies();
}

ns::DictionaryPtr RVQMobile::audienceVisitorProfile()
{
    return client()->audienceVisitorProfile();
}

// Both arguments are strings, so their order is the only thing that tells them apart.
void RVQMobile::audienceSetDpid(const std::string& dpid, const std::string& dpuuid)
{
    client()->audienceSetDpid(dpid, dpuuid);
}

std::optional<std::string> RVQMobile::audienceDpid()
{
    return client()->audienceDpid();
}

std::optional<std::string> RVQMobile::audienceDpuuid()
{
    return client()->audienceDpuuid();
}

void RVQMobile::audienceSignal(const ns::DictionaryPtr& data, RVQAudienceCallback callback)
{
    client()->audienceSignal(data, std::move(callback));
}

// Reaches the client in the slot at this moment and builds the default one if there is none yet.
// setClient makes no such call for a client it installs later.
void RVQMobile::runOnLoad()
{
    client()->makeNotificationHandler();
}
