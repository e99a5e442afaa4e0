/*
 * Turns locations, beacon sightings and positions in a coordinate space into analytics hits whose
 * context data is a copy of the caller's entries plus the measured values. Location and beacon
 * hits also write their findings to the persistent personalisation parameters, so later requests
 * carry the last known place or beacon until it is replaced or removed. Those two do their work in
 * steps on the processing queue and count on the steps running in the order they were queued.
 */
#include "analytics/RVQPlaces.h"

#include "analytics/RVQAnalytics.h"
#include "analytics/RVQContextData.h"
#include "analytics/RVQDeviceInfo.h"
#include "analytics/RVQLifecycle.h"
#include "analytics/RVQLog.h"
#include "analytics/RVQMobileConfig.h"
#include "analytics/RVQMobileCore.h"
#include "analytics/RVQPivora.h"
#include "platform/foundation/text/Format.h"
#include "platform/ui/kernel/Application.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr double kEarthRadius = 6371008.8;

// Hits add their own keys to the context data, so they work on a fresh dictionary and leave the
// caller's unchanged; null input gives an empty one.
ns::DictionaryPtr placesMutableCopy(const ns::DictionaryPtr& data)
{
    auto copy = ns::Dictionary::create();
    if (data)
        copy->addEntriesFromDictionary(*data);
    return copy;
}

std::string trimmed(const std::string& text, const char* blanks)
{
    // Text made up of blanks alone ends here, so the search from the back below is sure to find a
    // character.
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Place hits from the foreground start the lifecycle first.
void startLifecycleInForeground(RVQMobileCore& core)
{
    // Every state other than Background counts as foreground here.
    if (ui::Application::sharedApplication()->applicationState() != ui::ApplicationState::Background)
        core.lifecycle().start();
}

constexpr const char* kBeaconParameters[] = {"a.beacon.major", "a.beacon.minor", "a.beacon.uuid", "a.beacon.prox"};

} // namespace

// The format pads to eleven characters with a leading blank or minus, which keeps the cuts at
// fixed positions for latitudes and longitudes alike. -122.419416 gives -122.4, 19 and 41, and the
// last digit is dropped; 5.5 becomes " 005.500000" and gives 005.5, 00 and 00. Only the first
// piece can hold the sign's blank, so only that one is trimmed.
RVQCoordinatePieces RVQCoordinateToPieces(double degrees)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "% 011.6f", degrees);
    const std::string text = buffer;
    auto piece = [&](std::size_t from, std::size_t length) {
        return from < text.size() ? text.substr(from, length) : std::string();
    };
    return {trimmed(piece(0, 6), " "), piece(6, 2), piece(8, 2)};
}

// Takes degrees. One degree of latitude along a meridian comes to about 111,195 m.
double RVQDistanceBetween(double latitude1, double longitude1, double latitude2, double longitude2)
{
    const double toRadians = M_PI / 180;
    double dLatitude = (latitude2 - latitude1) * toRadians;
    double dLongitude = (longitude2 - longitude1) * toRadians;
    double h = std::sin(dLatitude / 2) * std::sin(dLatitude / 2) +
               std::cos(latitude1 * toRadians) * std::cos(latitude2 * toRadians) * std::sin(dLongitude / 2) *
                   std::sin(dLongitude / 2);
    // Rounding can lift the root slightly above 1 for points on opposite sides of the globe, where
    // asin would return NaN; the cap prevents that.
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

void RVQPlaces::trackLocation(const RVQLocation& location, const ns::DictionaryPtr& contextData)
{
    startLifecycleInForeground(core_);
    core_.onProcessingQueue([this, location, contextData] {
        auto context = placesMutableCopy(contextData);
        RVQCoordinatePieces latitude = RVQCoordinateToPieces(location.latitude);
        RVQCoordinatePieces longitude = RVQCoordinateToPieces(location.longitude);
        context->setObject(latitude.a, "a.loc.lat.a");
        context->setObject(latitude.b, "a.loc.lat.b");
        context->setObject(latitude.c, "a.loc.lat.c");
        context->setObject(longitude.a, "a.loc.lon.a");
        context->setObject(longitude.b, "a.loc.lon.b");
        context->setObject(longitude.c, "a.loc.lon.c");
        // The default accuracy of -1 means none is known, and the entry is then left out.
        if (location.horizontalAccuracy > 0)
            context->setObject(ns::format("%.0f", {location.horizontalAccuracy}), "a.loc.acc");

        RVQPivoraParameters& parameters = core_.pivoraParameters();
        if (const ns::ArrayPtr& points = core_.config().pointsOfInterest()) {
            // The first point in configuration order whose radius covers the location wins, even
            // if a later one is nearer.
            for (const ns::Value& element : *points) {
                ns::ArrayPtr point = element.array();
                // An entry is name, latitude, longitude and radius in metres; one of another shape
                // is passed over without ending the search.
                if (!point || point->count() != 4)
                    continue;
                const std::string name = RVQValueText(point->objectAtIndex(0));
                double distance =
                    RVQDistanceBetween(location.latitude, location.longitude, point->objectAtIndex(1).doubleValue(),
                                       point->objectAtIndex(2).doubleValue());
                // A location exactly on the radius counts as inside. The radius is compared at
                // float precision.
                if (distance > double(float(point->objectAtIndex(3).doubleValue())))
                    continue;
                const std::string metres = ns::format("%.0f", {distance});
                context->setObject(name, "a.loc.poi");
                context->setObject(metres, "a.loc.dist");
                parameters.add("a.loc.poi", name);
                parameters.add("a.loc.dist", metres);
                core_.analytics().trackInternalNoThread("Location", context, RVQGetTimeSince1970());
                return;
            }
        }
        // Outside every point, the place found by an earlier hit must go, or later personalisation
        // requests would still name it.
        parameters.remove("a.loc.dist");
        parameters.remove("a.loc.poi");
        core_.analytics().trackInternalNoThread("Location", context, RVQGetTimeSince1970());
    });
}

void RVQPlaces::removeBeaconParameters()
{
    for (const char* key : kBeaconParameters)
        core_.pivoraParameters().remove(key);
}

void RVQPlaces::clearBeaconData()
{
    core_.onProcessingQueue([this] { removeBeaconParameters(); });
}

void RVQPlaces::trackBeacon(const RVQBeacon& beacon, const ns::DictionaryPtr& contextData)
{
    startLifecycleInForeground(core_);
    // Queued ahead of the hit's own step, so a value this beacon lacks is not left over from the
    // previous beacon.
    clearBeaconData();
    core_.onProcessingQueue([this, beacon, contextData] {
        auto context = placesMutableCopy(contextData);
        RVQPivoraParameters& parameters = core_.pivoraParameters();
        // The context data keeps the number as a number, while the persistent parameters take
        // text.
        auto number = [&](const std::optional<double>& value, const char* key) {
            if (!value)
                return;
            context->setObject(*value, key);
            parameters.add(key, RVQValueText(ns::Value(*value)));
        };
        number(beacon.major, "a.beacon.major");
        number(beacon.minor, "a.beacon.minor");
        if (beacon.proximityUUID) {
            context->setObject(*beacon.proximityUUID, "a.beacon.uuid");
            parameters.add("a.beacon.uuid", *beacon.proximityUUID);
        }
        // The field is a plain int, so a value outside the known classes is sent as 0, the same as
        // unknown.
        int proximity = 0;
        switch (beacon.proximity) {
        case RVQBeaconProximityImmediate:
        case RVQBeaconProximityNear:
        case RVQBeaconProximityFar:
            proximity = beacon.proximity;
            break;
        default:
            break;
        }
        context->setObject(proximity, "a.beacon.prox");
        parameters.add("a.beacon.prox", std::to_string(proximity));
        core_.analytics().trackInternalNoThread("Beacon", context, RVQGetTimeSince1970());
    });
}

void RVQPlaces::trackCoordinateSpace(const std::string& name, float x, float y, const ns::DictionaryPtr& contextData)
{
    if (x < 0 || x > 1 || y < 0 || y > 1) {
        RVQLogWarningFormat("Analytics - Trackcoordinates failed, the coordinates (x:%.3f, y:%.3f) must be between "
                            "0.0f & 1.0f.",
                            {double(x), double(y)});
        return;
    }
    // Trimming serves this check only; the name is sent with its surrounding blanks.
    if (trimmed(name, " \t\n\r\f\v").empty()) {
        RVQLogWarningFormat("Analytics - Trackcoordinates failed, the name was empty or only contained whitespace "
                            "and is required to map the coorindates to a coordinates space.");
        return;
    }
    auto context = placesMutableCopy(contextData);
    context->setObject(name, "a.map.name");
    // A negative zero passes the range check, and fabs keeps it from being written as "-0.00".
    context->setObject(ns::format("%.2f", {std::fabs(double(x))}), "a.map.x");
    context->setObject(ns::format("%.2f", {std::fabs(double(y))}), "a.map.y");
    // This runs on the caller's thread, so it uses trackInternal and passes the lifecycle start as
    // a choice, unlike the hits above, which are already on the processing queue.
    core_.analytics().trackInternal("Coordinates", context, RVQGetTimeSince1970(), RVQLifecycleStartChoice::Start);
}
