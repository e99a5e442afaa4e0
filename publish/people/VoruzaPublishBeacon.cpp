#include "publish/people/VoruzaPublishBeacon.h"

#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/content/VoruzaPublishCalls.h"

#include <utility>

using namespace voruza_publish_calls;

namespace {

constexpr const char kBeacons[] = "/v2/project/beacon";
constexpr const char kBeacon[] = "/v2/project/beacon/%@";
constexpr const char kUserBeacons[] = "/v2/project/beacon/user";

void setIfGiven(ns::Dictionary& params, const char* key, const ns::Value& value)
{
    if (!value.isNull())
        params.setObject(value, key);
}

// The caller's extra parameters win over the call's own.
void addExtras(ns::Dictionary& params, const ns::DictionaryPtr& extras)
{
    if (!extras)
        return;
    for (const auto& key : extras->allKeys())
        params.setObject(extras->objectForKey(key), key);
}

void lookUp(std::optional<std::string> path, ns::DictionaryPtr params, VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(makeCall("GET", std::move(path), VoruzaPublishReplyShape::Array, "beacons",
                                             VoruzaPublishMappingOf<VoruzaPublishBeacon>(),
                                             VoruzaPublishSignIn::NotRequired, std::move(params)),
                                    std::move(completion));
}

// The id a successful change announces; none for an add whose reply holds no "beacon" object.
using Announced = std::function<std::optional<ns::Value>(const ns::Value& reply)>;

// A change: on success the notice first (posted whether or not there is a completion), then the completion
// with no result; a failure posts nothing.
void change(std::string method, std::optional<std::string> path, ns::DictionaryPtr params, const char* notice,
            Announced announced, VoruzaPublishCompletion completion)
{
    auto call = makeCall(std::move(method), std::move(path), VoruzaPublishReplyShape::Any, std::nullopt, {},
                         VoruzaPublishSignIn::NotRequired, std::move(params));
    VoruzaPublishAPIClient::request(
        std::move(call), [notice, announced = std::move(announced), completion = std::move(completion)](
                             const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            if (response && response->successful)
                if (const auto id = announced(response->responseObject))
                    ns::NotificationCenter::defaultCenter().postNotificationName(notice, &*id);
            if (completion)
                completion(response);
        });
}

std::optional<std::string> beaconPath(const ns::Value& beaconId)
{
    return pathFor(kBeacon, {beaconId});
}

} // namespace

std::shared_ptr<VoruzaPublishBeacon> VoruzaPublishBeacon::objectFromJson(const ns::Value& json)
{
    auto beacon = std::make_shared<VoruzaPublishBeacon>();
    beacon->beaconId = VoruzaPublishNumberKeyPathNilIfNull(json, "id").value_or(ns::Value());
    beacon->proximityUUID = VoruzaPublishStringKeyPathNilIfNull(json, "uuid");
    beacon->major = VoruzaPublishNumberKeyPathZeroIfNull(json, "major");
    beacon->minor = VoruzaPublishNumberKeyPathZeroIfNull(json, "minor");
    beacon->name = VoruzaPublishStringKeyPathNilIfNull(json, "project.name");
    beacon->location = {VoruzaPublishNumberKeyPathZeroIfNull(json, "latitude").doubleValue(),
                        VoruzaPublishNumberKeyPathZeroIfNull(json, "longitude").doubleValue()};
    beacon->projectId = VoruzaPublishNumberKeyPathNilIfNull(json, "project_id").value_or(ns::Value());
    beacon->createdDate = VoruzaPublishDateKeyPathNilIfNull(json, "created_on");
    beacon->modifiedDate = VoruzaPublishDateKeyPathNilIfNull(json, "modified_on");
    return beacon;
}

void VoruzaPublishBeacon::beaconByBeaconId(const ns::Value& beaconId, VoruzaPublishCompletion completion)
{
    auto first = [](const ns::Value& beacons) -> VoruzaPublishResult {
        const ns::ArrayPtr list = beacons.array();
        if (!list || list->count() == 0)
            return {};
        return VoruzaPublishResult(VoruzaPublishBeacon::objectFromJson((*list)[0]));
    };
    VoruzaPublishAPIClient::request(makeCall("GET", beaconPath(beaconId), VoruzaPublishReplyShape::Object, "beacons",
                                             first, VoruzaPublishSignIn::NotRequired),
                                    std::move(completion));
}

void VoruzaPublishBeacon::beaconsByUUID(const std::optional<std::string>& uuid, const ns::Value& major,
                                        const ns::Value& minor, const ns::DictionaryPtr& params,
                                        VoruzaPublishCompletion completion)
{
    auto query = ns::Dictionary::create();
    if (uuid)
        query->setObject(ns::Value(*uuid), "uuid");
    setIfGiven(*query, "major", major);
    setIfGiven(*query, "minor", minor);
    addExtras(*query, params);
    lookUp(kBeacons, query, std::move(completion));
}

void VoruzaPublishBeacon::beaconsByLocation(const cl::LocationCoordinate2D& coordinate, double radius,
                                            const ns::DictionaryPtr& params, VoruzaPublishCompletion completion)
{
    auto query = ns::Dictionary::create();
    query->setObject(ns::Value(coordinate.latitude), "latitude");
    query->setObject(ns::Value(coordinate.longitude), "longitude");
    query->setObject(ns::Value(radius), "distance");
    addExtras(*query, params);
    lookUp(kBeacons, query, std::move(completion));
}

void VoruzaPublishBeacon::beaconsForCurrentUserWithParams(const ns::DictionaryPtr& params,
                                                          VoruzaPublishCompletion completion)
{
    lookUp(kUserBeacons, copyOf(params), std::move(completion));
}

void VoruzaPublishBeacon::addBeaconWithUUID(const std::optional<std::string>& uuid, const ns::Value& major,
                                            const ns::Value& minor, const ns::Value& projectId,
                                            const ns::Value& latitude, const ns::Value& longitude,
                                            VoruzaPublishCompletion completion)
{
    auto form = ns::Dictionary::create();
    if (uuid)
        form->setObject(ns::Value(*uuid), "uuid");
    setIfGiven(*form, "major", major);
    setIfGiven(*form, "minor", minor);
    setIfGiven(*form, "project_id", projectId);
    setIfGiven(*form, "latitude", latitude);
    setIfGiven(*form, "longitude", longitude);
    auto added = [](const ns::Value& reply) -> std::optional<ns::Value> {
        auto dict = reply.dictionary();
        const ns::Value beacon = dict ? dict->objectForKey("beacon") : ns::Value();
        if (!beacon.dictionary())
            return std::nullopt;
        return beacon.dictionary()->objectForKey("id");
    };
    change("POST", kBeacons, form, VoruzaPublishBeaconAddedNotification, added, std::move(completion));
}

void VoruzaPublishBeacon::updateBeaconLocationWithBeaconId(const ns::Value& beaconId, const ns::Value& latitude,
                                                           const ns::Value& longitude,
                                                           VoruzaPublishCompletion completion)
{
    auto form = ns::Dictionary::create();
    setIfGiven(*form, "latitude", latitude);
    setIfGiven(*form, "longitude", longitude);
    change(
        "PATCH", beaconPath(beaconId), form, VoruzaPublishBeaconUpdatedNotification,
        [beaconId](const ns::Value&) { return std::optional<ns::Value>(beaconId); }, std::move(completion));
}

void VoruzaPublishBeacon::removeBeaconWithBeaconId(const ns::Value& beaconId, VoruzaPublishCompletion completion)
{
    change(
        "DELETE", beaconPath(beaconId), nullptr, VoruzaPublishBeaconRemovedNotification,
        [beaconId](const ns::Value&) { return std::optional<ns::Value>(beaconId); }, std::move(completion));
}
