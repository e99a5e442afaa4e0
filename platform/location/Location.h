#pragma once

#include <optional>
#include <string>

namespace cl {

// A place on the earth, in degrees.
struct LocationCoordinate2D {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const LocationCoordinate2D&) const = default;
};

// How near a ranged beacon is, as ranging reports it.
enum class Proximity : long { Unknown = 0, Immediate = 1, Near = 2, Far = 3 };

// The record of one ranged beacon: its identifiers, how near it is, the accuracy of that in metres (negative
// when unknown) and the received signal strength in decibel-milliwatts.
struct Beacon {
    std::string proximityUUID;
    long major = 0;
    long minor = 0;
    Proximity proximity = Proximity::Unknown;
    double accuracy = -1;
    long rssi = 0;
    bool operator==(const Beacon&) const = default;
};

// Something a map can place: its coordinate, and a title and subtitle it may provide.
class MapAnnotation {
public:
    virtual ~MapAnnotation();
    [[nodiscard]] virtual LocationCoordinate2D coordinate() const = 0;
    // Not provided unless the annotation says otherwise.
    [[nodiscard]] virtual std::optional<std::string> title() const;
    [[nodiscard]] virtual std::optional<std::string> subtitle() const;
};

} // namespace cl
