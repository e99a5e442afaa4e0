// Feeds text to the SVG path readers and the coordinate reader (in both dialects), writes back what they read
// and reads that again: the written text must read back to the same number of segments. The same bytes go to
// the keyed-archive reader as an archive of a line.
#include "device/vector/VoruzaDeviceVectorPath.h"

#include "platform/foundation/text/Data.h"
#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Path.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(const VoruzaDeviceVectorShape& shape)
{
    cg::Path path;
    shape.addShapeToCGPath(path);
    (void)shape.boundingBox();
    for (const auto& p : shape.paths()) {
        const std::string text = p->SVGString();
        const auto again = VoruzaDeviceVectorPath::shapePathForSVGString(text);
        // Numbers past a float's range read as infinite, which SVG text cannot carry back.
        const bool finite = text.find("inf") == std::string::npos && text.find("nan") == std::string::npos;
        if (finite && !p->segments().empty() && again->segments().size() != p->segments().size()) {
            std::abort();
        }
        // Resampling emits length / spacing points: only shapes of a screen's size are resampled.
        const cg::Rect box = p->boundingBox();
        if (!p->segments().empty() && box.width() < 5000 && box.height() < 5000) {
            const auto offset = p->closestPathOffestToPoint({1, 1});
            (void)p->copyFromPathOffset({}, offset);
            (void)p->interpolateFromPathOffset({}, offset, 5, 0.1, {-100, -100}, 8);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ns::LogCapture quiet([](ns::LogLevel, std::string_view) {});
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check(*VoruzaDeviceVectorShape::shapeForSVGString(text));
    check(*VoruzaDeviceVectorShape::shapeWithPaths({VoruzaDeviceVectorPath::shapePathForSVGString(text)}));
    check(*VoruzaDeviceVectorShape::shapeFromCoordString(text));
    check(*VoruzaDeviceVectorShape::shapeFromCoordString(text, VoruzaDeviceVectorShape::CoordDialect::Resource));
    VoruzaDeviceVectorSegmentLine::registerArchiveClass();
    if (const auto read = ns::KeyedUnarchiver::unarchiveObjectWithData(ns::Data(data, size))) {
        if (const auto line = read->objectAs<VoruzaDeviceVectorSegmentLine>()) {
            (void)line->SVGString();
        }
    }
    return 0;
}
