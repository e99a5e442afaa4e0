/*
 * Judges whether a colour is nearly white and replays a vector shape as pen strokes on the visible
 * canvas. The canvas is reached through an installed accessor, looked up anew for each stamp. Each
 * path becomes a chain of cubic curves in target coordinates, then goes to StrokeCommands in a
 * fixed order: begin, curve, end. Pressure depends on the current marking tool.
 */
#include "app/drawing/PellocUtils.h"

#include "app/drawing/state/PageEditState.h"
#include "app/drawing/views/PellocCanvasView.h"
#include "app/drawing/commands/StrokeCommands.h"
#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/MarkingTool.h"
#include "app/model/Model.h"
#include "device/vector/VoruzaDeviceVectorPath.h"
#include "kit/utils/TWKUIUtilities.h"

#include <algorithm>
#include <cmath>

namespace {

PellocUtils::CanvasViewAccessor& canvasAccessor()
{
    static PellocUtils::CanvasViewAccessor accessor;
    return accessor;
}

double stampPressure()
{
    auto model = Model::instance();
    auto tool = model && model->appData() && model->appData()->appState()
                    ? model->appData()->appState()->currentMarkingTool()
                    : nullptr;
    // Without a reachable tool the pencil type stands in, so a pressure is still returned.
    const std::int32_t type = tool ? tool->markingType() : kMarkingTypePencil;
    if (type == kMarkingTypeEraser)
        return 0.21;
    if (type == kMarkingTypeSmallCopic)
        return 0.1;
    return 0.25;
}

} // namespace

bool PellocUtils::isLightColor(const std::optional<cg::Color>& color)
{
    if (!color)
        return false;
    // The weights add up to 1, so white gives 1. Grey at 0.95 passes, while pure yellow gives
    // 0.299 + 0.587 = 0.886 and does not. Alpha plays no part.
    return 0.299 * color->red + 0.587 * color->green + 0.114 * color->blue > 0.92;
}

void PellocUtils::setCanvasViewAccessor(CanvasViewAccessor accessor)
{
    canvasAccessor() = std::move(accessor);
}

void PellocUtils::stampShape(const std::shared_ptr<VoruzaDeviceVectorShape>& shape)
{
    auto model = Model::instance();
    auto edit = model ? model->pageEditState() : nullptr;
    if (!shape || (edit && edit->editInProgress()))
        return;
    // Calling an empty std::function throws, hence the test before the call.
    auto canvas = canvasAccessor() ? canvasAccessor()() : nullptr;
    if (!canvas)
        return;
    const StrokeData data = StrokeDataMake(true, stampPressure(), -1, true, 0);
    for (const auto& path : shape->paths()) {
        if (!path)
            continue;
        std::vector<cg::Point> points;
        const auto segments = path->segments();
        for (std::size_t i = 0; i < segments.size(); ++i) {
            const auto& segment = segments[i];
            // Later segments add no start of their own, so a path's segments must join end to
            // start.
            if (i == 0)
                points.push_back(canvas->viewToTarget(segment->start()));
            cg::Point c1, c2;
            if (auto curve = std::dynamic_pointer_cast<VoruzaDeviceVectorSegmentBezierCurve>(segment)) {
                c1 = curve->control1();
                c2 = curve->control2();
            } else {
                // Control points at one and two thirds make the cubic trace the straight line at
                // even speed.
                c1 = twk::CGInterpolatePoints(segment->start(), segment->end(), 1.0 / 3);
                c2 = twk::CGInterpolatePoints(segment->start(), segment->end(), 2.0 / 3);
            }
            points.push_back(canvas->viewToTarget(c1));
            points.push_back(canvas->viewToTarget(c2));
            points.push_back(canvas->viewToTarget(segment->end()));
        }
        if (points.empty())
            continue;
        // One start plus three points per segment: two segments give 7 points, and (7 - 1) / 3 = 2
        // curves.
        const int count = int((points.size() - 1) / 3);
        const double scale = twk::CGAffineTransformGetScale(canvas->viewToTargetTransform());
        const double length = StrokeCommands::measure(points, count);
        // A length of 1200 takes 2.4 seconds; one of 300 would take 0.6 and is raised to 1.
        const double duration = std::max(length / 500, 1.0);
        StrokeCommands::beginStamp(points.front(), 0, scale, data);
        StrokeCommands::addCurve(std::vector<cg::Point>(points.begin() + 1, points.end()), count, duration, data);
        StrokeCommands::end(duration, data);
    }
}
