#pragma once

#include "device/vector/VoruzaDeviceVectorPath.h"
#include "platform/graphics/Path.h"

#include <optional>
#include <vector>

// Turns the elements of an outline into ruler paths, one per sub-path: lines and cubics become segments, a close
// only flags the path closed. Quadratic curves are dropped (contours hold none).
class CGPathToVoruzaDevicePathConverter {
public:
    explicit CGPathToVoruzaDevicePathConverter(std::vector<VoruzaDeviceVectorPathPtr>& paths) : paths_(paths) {}

    void applier(const cg::Path::Element& element);
    // Finishes the sub-path being built, if any.
    void endPath();

private:
    std::vector<VoruzaDeviceVectorPathPtr>& paths_;
    std::optional<std::vector<VoruzaDeviceVectorSegmentPtr>> segments_;
    cg::Point currentPoint_;
    bool closed_ = false;
    bool filled_ = true;
};
