/*
 * Fills the watercolour tuning record from relaxed JSON, one key at a time, and offers a shared
 * default record. A key that is absent or holds no number leaves its field at its earlier value,
 * except the visualisation switch, which a successful parse sets anew.
 */
#include "engine/operators/watercolor/AquarellParameters.h"

#include "engine/base/text/JSONParser.h"
#include "platform/foundation/Log.h"

#include <exception>

namespace voruzaaql {

const Parameters& Parameters::defaults()
{
    static const Parameters parameters;
    return parameters;
}

void Parameters::parse(const std::string& text)
{
    base::JSON::Object values;
    try {
        base::JSON::Parser parser;
        parser.setRelaxed(true);
        parser.parse(text.c_str(), values);
    } catch (const std::exception& e) {
        ns::logDebug(std::string("Watercolor parameters not read, defaults kept: ") + e.what());
        return;
    }
    auto number = [&](const char* key) -> const float* {
        auto found = values.find(key);
        if (found == values.end() || !found->second.is<float>()) {
            return nullptr;
        }
        return static_cast<const float*>(found->second.value());
    };
    if (const float* v = number("simulationTime")) {
        simulationTime = *v;
    }
    // Assigned even when the key is missing: { rewetting : 0.1 } turns visualisation off, although
    // the field starts out true.
    const float* visualization = number("waterVisualization");
    waterVisualization = visualization && *visualization != 0;
    if (const float* v = number("evaporationRate")) {
        evaporationRate = *v;
    }
    if (const float* v = number("rewetting")) {
        rewetting = *v;
    }
}

} // namespace voruzaaql
