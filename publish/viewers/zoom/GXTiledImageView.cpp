#include "publish/viewers/zoom/GXTiledImageView.h"

#include "platform/graphics/BitmapContext.h"

#include <cmath>

std::shared_ptr<GXTiledImageView> GXTiledImageView::create(const ui::Rect& frame)
{
    auto view = make<GXTiledImageView>();
    view->setFrame(frame);
    return view;
}

void GXTiledImageView::setContentMode(ui::ViewContentMode mode)
{
    View::setContentMode(mode);
    switch (contentMode()) {
    case ui::ViewContentMode::Center:
        anchor_ = {0.5, 0.5};
        break;
    case ui::ViewContentMode::Top:
        anchor_ = {0.5, 0};
        break;
    case ui::ViewContentMode::Bottom:
        anchor_ = {0.5, 1};
        break;
    case ui::ViewContentMode::Left:
        anchor_ = {0, 0.5};
        break;
    case ui::ViewContentMode::Right:
        anchor_ = {1, 0.5};
        break;
    case ui::ViewContentMode::TopLeft:
        anchor_ = {0, 0};
        break;
    case ui::ViewContentMode::TopRight:
        anchor_ = {1, 0};
        break;
    case ui::ViewContentMode::BottomLeft:
        anchor_ = {0, 1};
        break;
    case ui::ViewContentMode::BottomRight:
        anchor_ = {1, 1};
        break;
    case ui::ViewContentMode::ScaleToFill:
    case ui::ViewContentMode::ScaleAspectFit:
    case ui::ViewContentMode::ScaleAspectFill:
    case ui::ViewContentMode::Redraw:
        anchor_ = {0, 0};
        break;
    }
}

ui::Point GXTiledImageView::patternPhase() const
{
    const ui::Size b = bounds().size;
    const ui::Size t = image_ ? image_.size() : ui::Size{};
    return {std::ceil(anchor_.x * (b.width - t.width)), std::ceil(anchor_.y * (b.height - t.height))};
}

void GXTiledImageView::drawRect(const ui::Rect& rect)
{
    auto* context = ui::graphicsGetCurrentContext();
    if (image_ && context) {
        const ui::Size t = image_.size();
        if (t.width > 0 && t.height > 0) {
            context->saveGState();
            const ui::Rect b = bounds();
            context->clipToRect(b);
            // The pattern's grid: one tile at the phase, the others repeating from it both ways.
            const ui::Point phase = patternPhase();
            const double x0 = phase.x - std::ceil(phase.x / t.width) * t.width;
            const double y0 = phase.y - std::ceil(phase.y / t.height) * t.height;
            for (double y = y0; y < b.height(); y += t.height) {
                for (double x = x0; x < b.width(); x += t.width) {
                    context->drawImage(image_, {b.minX() + x, b.minY() + y, t.width, t.height});
                }
            }
            context->restoreGState();
        }
    }
    View::drawRect(rect);
}
