#include "device/ui/VoruzaDevicePopoverBackgroundView.h"

#include "platform/ca/Layer.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Path.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// The transparent background's class settings; main thread only, as every view.
struct TransparentSettings {
    double arrowBase = 35;
    double arrowHeight = 19;
    double contentInset = 9;
    std::optional<ui::Color> tint;
    bool shadow = false;
    cg::Image body, up, right, down, left;
};

TransparentSettings& settings()
{
    static TransparentSettings s;
    return s;
}

cg::Image filled(double width, double height, const ui::Color& colour, const cg::Path& path)
{
    auto context = cg::BitmapContext::create(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)),
                                             cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft, 1);
    context->setFillColor(colour);
    context->beginPath();
    context->addPath(path);
    context->fillPath();
    return context->makeImage();
}

cg::Path polygon(std::initializer_list<cg::Point> points)
{
    cg::Path path;
    path.addLines(points);
    path.closeSubpath();
    return path;
}

// Half away from zero, in single precision.
float roundHalfAway(float v)
{
    return std::round(v);
}

} // namespace

double VoruzaDeviceTransparentPopoverBackgroundView::arrowBase()
{
    return settings().arrowBase;
}
double VoruzaDeviceTransparentPopoverBackgroundView::arrowHeight()
{
    return settings().arrowHeight;
}
ui::EdgeInsets VoruzaDeviceTransparentPopoverBackgroundView::contentViewInsets()
{
    const double i = settings().contentInset;
    return {i, i, i, i};
}
void VoruzaDeviceTransparentPopoverBackgroundView::setArrowBase(double base)
{
    settings().arrowBase = base;
}
void VoruzaDeviceTransparentPopoverBackgroundView::setArrowHeight(double height)
{
    settings().arrowHeight = height;
}
void VoruzaDeviceTransparentPopoverBackgroundView::setContentInset(double inset)
{
    settings().contentInset = inset;
}
void VoruzaDeviceTransparentPopoverBackgroundView::setTintColor(std::optional<ui::Color> color)
{
    settings().tint = color;
}
void VoruzaDeviceTransparentPopoverBackgroundView::setShadowEnabled(bool enabled)
{
    settings().shadow = enabled;
}

void VoruzaDeviceTransparentPopoverBackgroundView::setBackgroundImage(cg::Image body, cg::Image up, cg::Image right,
                                                                      cg::Image down, cg::Image left)
{
    auto& s = settings();
    s.body = std::move(body);
    s.up = std::move(up);
    s.right = std::move(right);
    s.down = std::move(down);
    s.left = std::move(left);
}

void VoruzaDeviceTransparentPopoverBackgroundView::rebuildArrowImages()
{
    buildArrowImagesWithTintColor(settings().tint.value_or(ui::Color{0, 0, 0, 0}));
}

void VoruzaDeviceTransparentPopoverBackgroundView::buildArrowImagesWithTintColor(const ui::Color& c)
{
    const double b = arrowBase(), h = arrowHeight();
    cg::Path body;
    body.addRoundedRect({0, 0, 40, 40}, 8, 8);
    setBackgroundImage(
        filled(40, 40, c, body).resizableImageWithCapInsets({16, 16, 16, 16}),
        filled(b, h, c, polygon({{b / 2, 0}, {b, h}, {0, h}})), filled(h, b, c, polygon({{0, 0}, {h, b / 2}, {0, b}})),
        filled(b, h, c, polygon({{0, 0}, {b, 0}, {b / 2, h}})), filled(h, b, c, polygon({{h, 0}, {h, b}, {0, b / 2}})));
}

cg::Image VoruzaDeviceTransparentPopoverBackgroundView::bodyImage()
{
    return settings().body;
}

cg::Image VoruzaDeviceTransparentPopoverBackgroundView::arrowImage(ui::PopoverArrowDirection direction)
{
    auto& s = settings();
    switch (direction) {
    case ui::PopoverArrowDirectionUp:
        return s.up;
    case ui::PopoverArrowDirectionDown:
        return s.down;
    case ui::PopoverArrowDirectionLeft:
        return s.left;
    case ui::PopoverArrowDirectionRight:
        return s.right;
    default:
        return {};
    }
}

ui::PopoverBackgroundViewClass VoruzaDeviceTransparentPopoverBackgroundView::viewClass()
{
    ui::PopoverBackgroundViewClass c;
    c.name = "VoruzaDeviceTransparentPopoverBackgroundView";
    c.make = [] { return initWithFrame({}); };
    c.arrowBase = arrowBase();
    c.arrowHeight = arrowHeight();
    c.contentViewInsets = contentViewInsets();
    return c;
}

std::shared_ptr<VoruzaDeviceTransparentPopoverBackgroundView>
VoruzaDeviceTransparentPopoverBackgroundView::initWithFrame(const ui::Rect& frame)
{
    auto& s = settings();
    if (!s.body || !s.up || !s.right || !s.down || !s.left) {
        if (!s.tint)
            s.tint = ui::Color{0, 0, 0, 0};
        rebuildArrowImages();
    }
    auto view = make<VoruzaDeviceTransparentPopoverBackgroundView>();
    view->setFrame(frame);
    view->body_ = ui::ImageView::create(s.body);
    view->arrow_ = ui::ImageView::create();
    view->addSubview(view->body_);
    view->addSubview(view->arrow_);
    for (const auto& v : {view->body_, view->arrow_}) {
        const auto& layer = v->layer();
        if (s.shadow) {
            layer->setShadowColor({0, 0, 0, 1});
            layer->setShadowOpacity(0.4);
            layer->setShadowRadius(2);
            layer->setShadowOffset({0, 1.5});
        } else {
            layer->setShadowOpacity(0);
        }
    }
    if (s.shadow)
        view->arrow_->layer()->setMasksToBounds(true);
    return view;
}

void VoruzaDeviceTransparentPopoverBackgroundView::layoutSubviews()
{
    PopoverBackgroundView::layoutSubviews();
    const double W = bounds().width(), H = bounds().height();
    const double b = arrowBase(), h = arrowHeight();
    const auto direction = arrowDirection();
    const bool vertical = direction == ui::PopoverArrowDirectionUp || direction == ui::PopoverArrowDirectionDown;
    const float L = static_cast<float>(vertical ? W : H);
    float p = roundHalfAway(static_cast<float>(arrowOffset()) + (L - static_cast<float>(b)) / 2);
    // Kept off the corners: first away from the far end, then away from the near one.
    if (p + b > L - 8)
        p -= 8;
    if (p < 8)
        p += 8;
    switch (direction) {
    case ui::PopoverArrowDirectionUp:
        arrow_->setImage(arrowImage(direction));
        arrow_->setFrame({p, 0, b, h});
        body_->setFrame({0, h, W, H - h});
        break;
    case ui::PopoverArrowDirectionDown:
        arrow_->setImage(arrowImage(direction));
        arrow_->setFrame({p, H - h, b, h});
        body_->setFrame({0, 0, W, H - h});
        break;
    case ui::PopoverArrowDirectionLeft:
        arrow_->setImage(arrowImage(direction));
        arrow_->setFrame({0, p, h, b});
        body_->setFrame({h, 0, W - h, H});
        break;
    case ui::PopoverArrowDirectionRight:
        arrow_->setImage(arrowImage(direction));
        arrow_->setFrame({W - h, p, h, b});
        body_->setFrame({0, 0, W - h, H});
        break;
    default:
        arrow_->setFrame({0, 0, b, h});
        body_->setFrame({0, 0, W, H});
        break;
    }
}

ui::PopoverBackgroundViewClass VoruzaDevicePopoverBackgroundView::viewClass()
{
    ui::PopoverBackgroundViewClass c;
    c.name = "VoruzaDevicePopoverBackgroundView";
    c.make = [] { return initWithFrame({}); };
    c.arrowBase = kArrowBase;
    c.arrowHeight = kArrowHeight;
    c.contentViewInsets = {0, 0, 0, 0};
    return c;
}

std::shared_ptr<VoruzaDevicePopoverBackgroundView>
VoruzaDevicePopoverBackgroundView::initWithFrame(const ui::Rect& frame)
{
    auto view = make<VoruzaDevicePopoverBackgroundView>();
    view->setFrame(frame);
    view->background_ = ui::View::create({-1024, -1024, 2048, 2048});
    view->background_->setBackgroundColor(ui::Color{0, 0, 0, 1});
    view->background_->setAlpha(0.2);
    view->body_ = ui::View::create({0, 12, frame.width(), frame.height() - 12});
    view->body_->setBackgroundColor(backgroundColor());
    view->body_->layer()->setCornerRadius(11);
    view->arrow_ = ui::View::create({0, 0, kArrowBase, kArrowHeight});
    // Up from the base, a round tip of radius 5 tangent to both sides at the apex (10, 0).
    const double r = 5, half = std::atan2(10.0, 12.0);
    const double d = r / std::sin(half), along = r / std::tan(half);
    const double sideX = 10 / std::hypot(10.0, 12.0), sideY = 12 / std::hypot(10.0, 12.0);
    const double cy = d;
    const double start = std::atan2(along * sideY - cy, along * sideX); // right tangent point
    const double end = std::atan2(along * sideY - cy, -along * sideX);  // left tangent point
    cg::Path tip;
    tip.moveTo(0, 12);
    tip.lineTo(20, 12);
    tip.lineTo(10 + along * sideX, along * sideY);
    tip.addArc(10, cy, r, start, end, true);
    tip.lineTo(0, 12);
    tip.closeSubpath();
    auto shape = ca::ShapeLayer::create();
    shape->setFrame({0, 0, kArrowBase, kArrowHeight});
    shape->setPath(tip);
    shape->setFillColor(backgroundColor());
    view->arrow_->layer()->addSublayer(shape);
    view->addSubview(view->background_);
    view->addSubview(view->body_);
    view->addSubview(view->arrow_);
    view->layer()->setShadowColor({0, 0, 0, 0});
    return view;
}

void VoruzaDevicePopoverBackgroundView::layoutSubviews()
{
    PopoverBackgroundView::layoutSubviews();
    const double W = bounds().width(), H = bounds().height();
    const double h = kArrowHeight, b = kArrowBase;
    const auto direction = arrowDirection();
    const bool vertical = direction == ui::PopoverArrowDirectionUp || direction == ui::PopoverArrowDirectionDown;
    const float L = static_cast<float>(vertical ? W : H);
    const float q = roundHalfAway(
        std::max(11.0f, std::min(L - 11.0f, L / 2 + static_cast<float>(arrowOffset()) - static_cast<float>(b) / 2)));
    switch (direction) {
    case ui::PopoverArrowDirectionUp:
        body_->setFrame({0, h, W, H - h});
        arrow_->setTransform(ui::AffineTransform::identity());
        arrow_->setCenter({q + b / 2, h / 2});
        break;
    case ui::PopoverArrowDirectionDown:
        body_->setFrame({0, 0, W, H - h});
        arrow_->setTransform(ui::AffineTransform::rotation(M_PI));
        arrow_->setCenter({q + b / 2, H - h / 2});
        break;
    case ui::PopoverArrowDirectionLeft:
        body_->setFrame({h, 0, W - h, H});
        arrow_->setTransform(ui::AffineTransform::rotation(3 * M_PI / 2));
        arrow_->setCenter({h / 2, q + b / 2});
        break;
    case ui::PopoverArrowDirectionRight:
        body_->setFrame({0, 0, W - h, H});
        arrow_->setTransform(ui::AffineTransform::rotation(M_PI / 2));
        arrow_->setCenter({W - h / 2, q + b / 2});
        break;
    default:
        body_->setFrame({0, 0, 0, 0});
        arrow_->setTransform(ui::AffineTransform::identity());
        arrow_->setCenter({0, 0});
        break;
    }
    body_->layer()->setCornerRadius(11);
    background_->setFrame({-1024, -1024, 2048, 2048});
}
