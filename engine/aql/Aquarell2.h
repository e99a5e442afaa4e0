#pragma once

#include "engine/aql/Surface.h"

#include <Eigen/Core>

#include <array>
#include <string>

namespace aql {

class NoiseFunction;

// The watercolour sheet: a lattice-Boltzmann fluid on a coarse grid moves the stamped water, and the wet
// pigment on the fine grid is carried along with it and settles into the layer where the paper dries. One grid
// for the whole process.
class Aquarell2 {
public:
    // Fine pixels per lattice cell along each axis.
    static float AQL_SIMULATION_SPATIAL_GRANULARITY;

    static Aquarell2& singleton();

    // Compiles the programs and makes the quad, once per process.
    void init();
    // Makes the grid for a W x H layer and draws once with each program, off the first stroke's path; a brush
    // index of 0 or more loads that brush.
    void create(int width, int height, int brush);
    void destroy();
    void setBrush(int index);
    void clear();
    int width() const { return width_; }
    int height() const { return height_; }

    // One time step of dt seconds; the pigment that settles goes into `target`.
    void simulate(float dt, const Surface& target, bool flag);
    // Shows the wet sheet over what the bound framebuffer holds, quad mapped by `mvp`.
    void draw(const Eigen::Matrix4f& mvp, bool visualise);

    void startStroke(const Eigen::Vector2f& point, float pressure);
    void moveStroke(const Eigen::Vector2f& point, float pressure, NoiseFunction& noise);
    void endStroke(const Eigen::Vector2f& point, float pressure);
    // water w of a stamp of size s centred on the point, in simulation pixels.
    void stampBrush(const Eigen::Vector2f& point, const Eigen::Vector4f& stamp, float size);
    Eigen::Matrix4f buildRectMVP(float x0, float y0, float x1, float y1) const;

    // Seconds after which water at the stamps' maximum level has evaporated.
    static float dryingTimeUpperBound(float evaporation);
    // Diameter in pixels of a stamp of size s.
    static float diameter(float size) { return 200 * size + 4 * (1 - size); }

    float size = 1.0f;
    Eigen::Vector4f color{0.1f, 0.05f, 0.8f, 1.0f};
    float waterLevel = 1.0f;
    float pigmentLevel = 0.6f;
    float evaporation = 0.15f;
    float rewetting = 0.025f;
    float paperWeight = 0.2f;

    // For tests: every stamp as it is made (centre, water, size), when set.
    struct StampRecord {
        Eigen::Vector2f centre;
        float water = 0, size = 0;
    };
    std::vector<StampRecord>* stampLog = nullptr;

    // The grid, for read-back in tests and the display.
    const Surface& flow() const { return flow_; }
    const Surface& block() const { return block_; }
    const Slab& pigment() const { return pigment_; }
    const Slab& distributions1() const { return dist1_; }
    const Slab& distributions2() const { return dist2_; }
    // What the drying pass decided for the transport: each pixel's shares, and its kept share and lift.
    const Surface& shares() const { return shares_; }
    const Surface& keepAndLift() const { return keepLift_; }
    int brushIndex() const { return brushIndex_; }
    bool noStampYet() const { return noStampYet_; }
    const Eigen::Vector2f& penPosition() const { return penPosition_; }

private:
    Aquarell2() = default;
    void stampAt(const Eigen::Vector2f& point, float water, float size);
    // Draws with every program once, leaving the grid clear, and filters the paper under the pixels.
    void warmPrograms();

    Surface flow_, block_, paper_, disorder_, checker_, brush_;
    Slab dist1_, dist2_, pigment_;
    // What the drying pass decides for each pixel and the transport reads: the shares of its pigment sent to
    // each neighbour; the share it keeps, and whether it settled or how much of the layer lifted.
    Surface shares_, keepLift_;
    // The paper's height under each pixel, filtered once for the sheet's size.
    Surface paperUnder_;
    // The lattice passes' framebuffer, targets attached for each pass, over a depth buffer in which collision marks
    // the cells that stay as they are, so that streaming's and velocity's depth tests pass them by.
    unsigned targetsFramebuffer_ = 0, stillCells_ = 0;
    // The pixel passes' framebuffer, targets attached for each pass, over a depth buffer in which the drying pass
    // marks the pixels whose pigment stays as it is, so that the transport's depth test passes them by.
    unsigned pixelFramebuffer_ = 0, stillPixels_ = 0;
    int brushIndex_ = -1;
    int width_ = 0, height_ = 0;
    Eigen::Vector2f penPosition_{0, 0};
    float penSize_ = 1;
    bool noStampYet_ = true;
    bool initialized_ = false;
};

} // namespace aql
