#include "device/ruler/VoruzaDeviceStraven.h"

#include "device/vector/VoruzaDeviceVectorPath.h"

std::shared_ptr<VoruzaDeviceVectorPath> VoruzaDeviceStraven::subPathOnTracedPathBeyondStartingPoint(cg::Point,
                                                                                                    cg::Point)
{
    return VoruzaDeviceVectorPath::pathWithSegments({}, false);
}
