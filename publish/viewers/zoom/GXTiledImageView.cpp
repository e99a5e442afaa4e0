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
        context->saveGState();
        const ui::Point phase = patternPhase();
        context->setPatternPhase({phase.x, phase.y});
        context->setFillPattern(image_);
        context->fillRect(bounds());
        context->restoreGState();
    }
    View::drawRect(rect);
}
