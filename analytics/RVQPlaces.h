#pragma once

#include "platform/foundation/objects/Value.h"

#include <optional>
#include <string>

class RVQMobileCore;

// A device location as the platform's location record gives it: degrees and metres.
struct RVQLocation {
    double latitude = 0;
    double longitude = 0;
    double horizontalAccuracy = -1;
};

// The platform's proximity classes of a beacon.
enum RVQBeaconProximity : int {
    RVQBeaconProximityUnknown = 0,
    RVQBeaconProximityImmediate = 1,
    RVQBeaconProximityNear = 2,
    RVQBeaconProximityFar = 3
};

// A Bluetooth beacon seen nearby, as the platform's beacon record gives it.
struct RVQBeacon {
    std::optional<double> major, minor;
    std::optional<std::string> proximityUUID;
    int proximity = RVQBeaconProximityUnknown;
};

// Location, beacon and coordinate hits. The checks and the lifecycle start run on the caller's thread, the
// hits and the parameter changes on the processing queue.
class RVQPlaces {
public:
    explicit RVQPlaces(RVQMobileCore& core) : core_(core) {}

    void trackLocation(const RVQLocation& location, const ns::DictionaryPtr& contextData);
    void trackBeacon(const RVQBeacon& beacon, const ns::DictionaryPtr& contextData);
    // Queued on the processing queue.
    void clearBeaconData();
    void trackCoordinateSpace(const std::string& name, float x, float y, const ns::DictionaryPtr& contextData);

private:
    void removeBeaconParameters();

    RVQMobileCore& core_;
};

// A coordinate in three pieces ("% 011.6f": a to the sixth character without blanks, b the 7th and 8th,
// c the 9th and 10th): 37.774929 gives 037.7, 74 and 92.
struct RVQCoordinatePieces {
    std::string a, b, c;
};
RVQCoordinatePieces RVQCoordinateToPieces(double degrees);

// The distance in metres over the earth's surface (haversine on a sphere of 6,371,008.8 m).
double RVQDistanceBetween(double latitude1, double longitude1, double latitude2, double longitude2);
