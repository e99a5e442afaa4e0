#pragma once

#include <string>

namespace voruzaaql {

// The watercolour medium's tuning, from the application's watercolour settings.
struct Parameters {
    float simulationTime = 60;
    bool waterVisualization = true;
    float evaporationRate = 0.15f;
    float rewetting = 0.025f;

    static const Parameters& defaults();
    // Relaxed JSON ("{ simulationTime : 30 , waterVisualization : 1 }"); text that does not parse leaves the
    // record as it was. Water visualisation is on only when the text says so with a number other than 0.
    void parse(const std::string& text);
};

} // namespace voruzaaql
