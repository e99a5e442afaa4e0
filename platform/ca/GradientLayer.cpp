/*
 * Paints a linear gradient over the layer's bounds with cairo at compositing time, holding no
 * bitmap of its own. The setters record a change and wrap the assignment in key-value
 * notifications; drawForCompositing then reads the stored colours and points afresh.
 */
#include "platform/ca/GradientLayer.h"

#include <cairo.h>

namespace ca {

std::shared_ptr<GradientLayer> GradientLayer::create()
{
    return std::shared_ptr<GradientLayer>(new GradientLayer());
}

void GradientLayer::setColors(std::vector<cg::Color> colors)
{
    noteChange();
    willChangeValueForKey("colors");
    colors_ = std::move(colors);
    didChangeValueForKey("colors");
}

void GradientLayer::setStartPoint(const cg::Point& point)
{
    noteChange();
    willChangeValueForKey("startPoint");
    startPoint_ = point;
    didChangeValueForKey("startPoint");
}

void GradientLayer::setEndPoint(const cg::Point& point)
{
    noteChange();
    willChangeValueForKey("endPoint");
    endPoint_ = point;
    didChangeValueForKey("endPoint");
}

bool GradientLayer::drawForCompositing(cg::BitmapContext& context)
{
    const cg::Rect b = bounds();
    // Returning false reports that nothing was drawn. The check also keeps the divisor below at 1
    // or more.
    if (colors_.size() < 2 || b.width() <= 0 || b.height() <= 0) {
        return false;
    }
    // Unit points scale with the bounds: with an origin of 10 and a width of 200, x = 0.5 lands at
    // 110.
    const double x0 = b.minX() + startPoint_.x * b.width(), y0 = b.minY() + startPoint_.y * b.height();
    const double x1 = b.minX() + endPoint_.x * b.width(), y1 = b.minY() + endPoint_.y * b.height();
    cairo_pattern_t* pattern = cairo_pattern_create_linear(x0, y0, x1, y1);
    const double last = static_cast<double>(colors_.size() - 1);
    for (std::size_t i = 0; i < colors_.size(); ++i) {
        const cg::Color& c = colors_[i];
        // Stops are evenly spaced from 0 to 1; three colours sit at 0, 0.5 and 1.
        cairo_pattern_add_color_stop_rgba(pattern, static_cast<double>(i) / last, c.red, c.green, c.blue, c.alpha);
    }
    // Beyond the two points the end colours go on, as on the platform.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_t* cr = context.cairo();
    cairo_save(cr);
    cairo_rectangle(cr, b.minX(), b.minY(), b.width(), b.height());
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    cairo_restore(cr);
    // The context was restored to its earlier source, so this drops the reference taken at
    // creation.
    cairo_pattern_destroy(pattern);
    // The gradient takes the place of contents.
    return true;
}

} // namespace ca
