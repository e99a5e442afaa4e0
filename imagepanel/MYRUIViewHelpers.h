#pragma once

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Geometry.h"

#include <memory>

namespace ui {
class View;
}

// A plain view of one colour: the panels' dividers.
class MYRUIViewHelpers {
public:
    static std::shared_ptr<ui::View> createDivider(const cg::Rect& frame, const cg::Color& color);
};
