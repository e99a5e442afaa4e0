#pragma once

#include "engine/aql/Aquarell2.h"

#include <memory>
#include <string>

namespace aql {

// Perturbs a stamp: position, then three values by reference.
class NoiseFunction {
public:
    virtual ~NoiseFunction() = default;
    virtual void operator()(float t, float& x, float& y, float& z) = 0;
};

class NoNoise : public NoiseFunction {
public:
    void operator()(float, float&, float&, float&) override {}
};

// The process-wide front of the simulation: it sizes the grid to a layer, wraps the layer's texture as the
// target that settled pigment goes into, and keeps the caller's GL state around every step.
class IAquarell2 {
public:
    static bool available(const std::string& bundleName);
    static void initialize(const std::string& bundleName, float granularity);
    static float maxDryingTime(float evaporation) { return Aquarell2::dryingTimeUpperBound(evaporation); }
    static IAquarell2& instance();

    void create(int width, int height, unsigned texture);
    int width() const { return simulation_.width(); }
    int height() const { return simulation_.height(); }
    void clear();
    void simulate(float dt, bool flag);
    // A column-major 4 x 4 matrix mapping simulation pixels to clip space.
    void draw(const float* matrix, bool visualise);

    void setEvaporation(float e) { simulation_.evaporation = e; }
    void setRewetting(float r) { simulation_.rewetting = r; }
    void setSize(float x);
    void setLevels(float water, float pigment);
    void setColor(float r, float g, float b) { simulation_.color = Eigen::Vector4f(r, g, b, 1); }
    void setBrush(int index) { simulation_.setBrush(index); }

    // Points in simulation pixels; the pressure is not used.
    void startStroke(float x, float y, float pressure);
    void moveStroke(float x, float y, float pressure, NoiseFunction& noise);
    void endStroke(float x, float y, float pressure);

    Aquarell2& simulation() { return simulation_; }
    bool hasTarget() const { return hasTarget_; }
    const Surface& target() const { return target_; }

private:
    IAquarell2();

    unsigned framebuffer_ = 0;
    Aquarell2& simulation_;
    Surface target_;
    bool hasTarget_ = false;
};

} // namespace aql
