#pragma once

#include "platform/graphics/BitmapContext.h"

#include <functional>
#include <memory>
#include <optional>

class PellocCanvasView;
class VoruzaDeviceVectorShape;

// Drawing helpers of the tool bar, the tour and the ruler. Main thread only.
class PellocUtils {
public:
    // Light enough for dark marks on it; a colour without readable components is not.
    static bool isLightColor(const std::optional<cg::Color>& color);
    // Draws each path of a ruler shape (in canvas view points) as one stroke of the current tool, traced at
    // 500 artwork units a second and taking at least a second. Nothing while an edit is in progress.
    static void stampShape(const std::shared_ptr<VoruzaDeviceVectorShape>& shape);

    // The canvas the page container shows; the container installs its accessor.
    using CanvasViewAccessor = std::function<std::shared_ptr<PellocCanvasView>()>;
    static void setCanvasViewAccessor(CanvasViewAccessor accessor);
};
