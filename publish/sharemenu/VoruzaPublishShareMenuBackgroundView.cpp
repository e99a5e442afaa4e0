#include "publish/sharemenu/VoruzaPublishShareMenuBackgroundView.h"

#include "platform/ca/Layer.h"
#include "platform/graphics/Path.h"

#include <algorithm>
#include <numbers>

namespace {

constexpr double kArrowViewWidth = 20;
constexpr double kArrowViewHeight = 13;

// The arrow's leading coordinate kept on the body's side, worked in single precision as the frame math is.
double clampedOnto(double position, double sideLength)
{
    const float low = 2;
    const float high = static_cast<float>(sideLength) - 2;
    return std::max(low, std::min(static_cast<float>(position), high));
}

} // namespace

ui::PopoverBackgroundViewClass VoruzaPublishShareMenuPopoverBaseBackgroundView::viewClass()
{
    ui::PopoverBackgroundViewClass viewClass;
    viewClass.name = "VoruzaPublishShareMenuPopoverBaseBackgroundView";
    viewClass.make = [] { return initWithFrame({}); };
    viewClass.arrowBase = arrowBase();
    viewClass.arrowHeight = arrowHeight();
    viewClass.contentViewInsets = contentViewInsets();
    return viewClass;
}

std::shared_ptr<VoruzaPublishShareMenuPopoverBaseBackgroundView>
VoruzaPublishShareMenuPopoverBaseBackgroundView::initWithFrame(const ui::Rect& frame)
{
    auto view = make<VoruzaPublishShareMenuPopoverBaseBackgroundView>();
    view->setFrame(frame);
    view->body_ = ui::View::create();
    view->body_->setBackgroundColor(ui::Color{1, 1, 1, 0.95});
    view->addSubview(view->body_);

    view->arrow_ = ui::View::create({0, 0, kArrowViewWidth, kArrowViewHeight});
    view->arrow_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    view->arrow_->setOpaque(false);
    cg::Path triangle;
    triangle.moveTo(0, kArrowViewHeight);
    triangle.lineTo(kArrowViewWidth, kArrowViewHeight);
    triangle.lineTo(kArrowViewWidth / 2, 0);
    triangle.closeSubpath();
    auto shape = ca::ShapeLayer::create();
    shape->setFrame({0, 0, kArrowViewWidth, kArrowViewHeight});
    shape->setPath(triangle);
    shape->setFillColor(cg::Color{1, 1, 1, 1});
    view->arrow_->layer()->addSublayer(shape);
    view->addSubview(view->arrow_);
    return view;
}

void VoruzaPublishShareMenuPopoverBaseBackgroundView::layoutSubviews()
{
    ui::PopoverBackgroundView::layoutSubviews();
    const double W = bounds().width(), H = bounds().height();
    const double h = arrowHeight(), b = arrowBase();
    // The arrow keeps onto the body it is given here: measured on the body as it stood before, the first layout
    // (an empty body) would pin the arrow to the corner. The arrow's own width ignores its turn.
    const double arrowWidth = arrow_->bounds().width();
    const double offset = arrowOffset();
    ui::Rect body{0, 0, 0, 0};
    ui::Point origin{0, 0};
    double turn = 0;
    switch (arrowDirection()) {
    case ui::PopoverArrowDirectionUp:
        body = {0, h, W, H - h};
        origin = {clampedOnto(body.width() / 2 + offset - arrowWidth / 2, body.width()), 0};
        break;
    case ui::PopoverArrowDirectionDown:
        body = {0, 0, W, H - h};
        origin = {clampedOnto(body.width() / 2 + offset - b / 2, body.width()), body.height()};
        turn = std::numbers::pi;
        break;
    case ui::PopoverArrowDirectionLeft:
        body = {h, 0, W - h, H};
        origin = {0, clampedOnto(body.height() / 2 + offset - arrowWidth / 2, body.height())};
        turn = 3 * std::numbers::pi / 2;
        break;
    case ui::PopoverArrowDirectionRight:
        body = {0, 0, W - h, H};
        origin = {body.width(), clampedOnto(body.height() / 2 + offset - arrowWidth / 2, body.height())};
        turn = std::numbers::pi / 2;
        break;
    default:
        break; // no known side: body and arrow rest at the origin, the body empty
    }
    body_->setFrame(body);
    // The turn is about the arrow's own centre, so the frame is set untransformed first.
    arrow_->setTransform(ui::AffineTransform::identity());
    arrow_->setFrame({origin.x, origin.y, b, h});
    if (turn != 0)
        arrow_->setTransform(ui::AffineTransform::rotation(turn));
}
