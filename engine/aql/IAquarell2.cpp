/*
 * Drives the one shared simulation for callers that hold plain numbers and GL names. The bundle
 * name is set first, then create sizes the grid and wraps the caller's texture as the target;
 * until then simulate does nothing. Draw and stroke calls are handed on with blending switched
 * off.
 */
#include "engine/aql/IAquarell2.h"

#include "engine/aql/AquarellBundle.h"
#include "platform/gl/GL.h"

#include <algorithm>

namespace aql {

// The name stays stored even when the answer is false, so asking also replaces a name set earlier.
bool IAquarell2::available(const std::string& bundleName)
{
    AquarellBundle::setBundleName(bundleName);
    return AquarellBundle::findBundle() != nullptr;
}

void IAquarell2::initialize(const std::string& bundleName, float granularity)
{
    AquarellBundle::setBundleName(bundleName);
    Aquarell2::AQL_SIMULATION_SPATIAL_GRANULARITY = granularity;
    Aquarell2::singleton().init();
}

IAquarell2& IAquarell2::instance()
{
    static IAquarell2* front = new IAquarell2;
    return *front;
}

IAquarell2::IAquarell2() : simulation_(Aquarell2::singleton()) {}

void IAquarell2::create(int width, int height, unsigned texture)
{
    AutoGPUState saved;
    simulation_.init();
    if (!framebuffer_ || simulation_.width() == 0) {
        // A grid made again in another share group needs a framebuffer of that group too.
        framebuffer_ = FrameBuffer().name;
    }
    // A layer of the same size reuses the grid, and the clear below wipes what it held.
    if (simulation_.width() != width || simulation_.height() != height) {
        simulation_.create(width, height, -1);
    }
    simulation_.clear();
    target_ = Surface(texture, width, height, framebuffer_);
    hasTarget_ = true;
}

void IAquarell2::clear()
{
    AutoGPUState saved;
    simulation_.clear();
}

void IAquarell2::simulate(float dt, bool flag)
{
    if (!hasTarget_) {
        return;
    }
    AutoGPUState saved;
    // A dt under 0.01 is raised to 0.01, so even 0 advances the sheet.
    simulation_.simulate(std::max(dt, 0.01f), target_, flag);
}

void IAquarell2::draw(const float* matrix, bool visualise)
{
    const bool blend = glIsEnabled(GL_BLEND);
    glDisable(GL_BLEND);
    const float w = float(simulation_.width()), h = float(simulation_.height());
    // Takes -1..1 on each axis to 0..w and 0..h: with w = 800, x = -1 gives -400 + 400 = 0 and x =
    // 1 gives 800. It is the right-hand factor below, so it applies before the caller's
    // pixel-to-clip matrix.
    Eigen::Matrix4f toPixels = Eigen::Matrix4f::Identity();
    toPixels(0, 0) = w / 2;
    toPixels(0, 3) = w / 2;
    toPixels(1, 1) = h / 2;
    toPixels(1, 3) = h / 2;
    const Eigen::Map<const Eigen::Matrix4f> m(matrix);
    simulation_.draw(m * toPixels, visualise);
    if (blend) {
        glEnable(GL_BLEND);
    }
}

void IAquarell2::setSize(float x)
{
    x = std::min(x, 200.0f);
    // 300 is capped at 200 and gives 1, 100 gives 0.5, and 4 or less gives 0.02.
    simulation_.size = x > 4 ? x / 200 : 0.02f;
}

void IAquarell2::setLevels(float water, float pigment)
{
    simulation_.waterLevel = water;
    simulation_.pigmentLevel = pigment;
}

void IAquarell2::startStroke(float x, float y, float pressure)
{
    glDisable(GL_BLEND);
    simulation_.startStroke(Eigen::Vector2f(x, y), pressure);
}

void IAquarell2::moveStroke(float x, float y, float pressure, NoiseFunction& noise)
{
    glDisable(GL_BLEND);
    simulation_.moveStroke(Eigen::Vector2f(x, y), pressure, noise);
}

void IAquarell2::endStroke(float x, float y, float pressure)
{
    glDisable(GL_BLEND);
    simulation_.endStroke(Eigen::Vector2f(x, y), pressure);
}

} // namespace aql
