#pragma once

#include "model/publish/VoruzaPublishBaseModel.h"
#include "model/publish/VoruzaPublishNetworkResponse.h"
#include "platform/foundation/dates/Date.h"
#include "platform/foundation/objects/Value.h"
#include "platform/location/Location.h"

#include <memory>
#include <optional>
#include <string>

// Posted on the main queue before the change's completion, only when the change succeeded. The notice's object
// is the address of the beacon id (an ns::Value), valid while the observers run: for an add the id of the
// reply's "beacon" (null when it has none), otherwise the id that was passed in. An add whose reply has no
// "beacon" object posts nothing.
inline constexpr const char VoruzaPublishBeaconAddedNotification[] = "VoruzaPublishBeaconAddedNotification";
inline constexpr const char VoruzaPublishBeaconUpdatedNotification[] = "VoruzaPublishBeaconUpdatedNotification";
inline constexpr const char VoruzaPublishBeaconRemovedNotification[] = "VoruzaPublishBeaconRemovedNotification";

// A portfolio project tied to a proximity beacon and a place on the map, with the beacon calls. No call needs
// a signed-in person; each answers once, on the main queue. A beacon id is one path segment: one that is no
// segment sends nothing and fails.
class VoruzaPublishBeacon : public VoruzaPublishBaseModel, public cl::MapAnnotation {
public:
    // Always a new beacon: a missing latitude or longitude is 0, a missing major or minor the number 0, a
    // missing id or project id null.
    static std::shared_ptr<VoruzaPublishBeacon> objectFromJson(const ns::Value& json);
    std::string archiveClassName() const override { return "VoruzaPublishBeacon"; }

    [[nodiscard]] cl::LocationCoordinate2D coordinate() const override { return location; }
    // The project id's.
    [[nodiscard]] std::string description() const { return projectId.description(); }

    // The first of "beacons", none when the list is empty.
    static void beaconByBeaconId(const ns::Value& beaconId, VoruzaPublishCompletion completion);
    // "beacons". The uuid, major and minor only when given (a null number is not given); then every extra
    // parameter, which wins over one of the same name.
    static void beaconsByUUID(const std::optional<std::string>& uuid, const ns::Value& major, const ns::Value& minor,
                              const ns::DictionaryPtr& params, VoruzaPublishCompletion completion);
    // "beacons" within `radius` of `coordinate` ("latitude", "longitude", "distance"), then the extra parameters.
    static void beaconsByLocation(const cl::LocationCoordinate2D& coordinate, double radius,
                                  const ns::DictionaryPtr& params, VoruzaPublishCompletion completion);
    // "beacons" of the signed-in person, with the parameters as they are.
    static void beaconsForCurrentUserWithParams(const ns::DictionaryPtr& params, VoruzaPublishCompletion completion);
    // The changes send only the values given and answer no result.
    static void addBeaconWithUUID(const std::optional<std::string>& uuid, const ns::Value& major,
                                  const ns::Value& minor, const ns::Value& projectId, const ns::Value& latitude,
                                  const ns::Value& longitude, VoruzaPublishCompletion completion);
    static void updateBeaconLocationWithBeaconId(const ns::Value& beaconId, const ns::Value& latitude,
                                                 const ns::Value& longitude, VoruzaPublishCompletion completion);
    static void removeBeaconWithBeaconId(const ns::Value& beaconId, VoruzaPublishCompletion completion);

    ns::Value beaconId;
    std::optional<std::string> proximityUUID;
    ns::Value major{0};
    ns::Value minor{0};
    std::optional<std::string> name;
    cl::LocationCoordinate2D location;
    ns::Value projectId;
    std::optional<ns::Date> createdDate;
    std::optional<ns::Date> modifiedDate;
    // Kept for the caller; no reply fills them.
    std::optional<ns::Date> locationLastUpdatedDate;
    std::optional<ns::Date> expirationDate;
    ns::Value visits;
    // The record of the beacon the caller ranged, when it attached one.
    std::optional<cl::Beacon> beaconData;
};
