#include "ui/assets/common/VoruzaCommonPopoverDefaultBackgroundView.h"

#include "kit/utils/TWKUIUtilities.h"
#include "platform/ca/Layer.h"
#include "platform/ui/controls/BezierPath.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"
#include "ui/assets/common/VoruzaCommonHelpers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

void maskBody(ui::View& body)
{
    twk::UIViewApplyRoundedCornerMask(body, ui::RectCornerAllCorners, VoruzaCommonPopoverBodyAndArrow::kCornerRadius);
}

} // namespace

void VoruzaCommonPopoverBodyAndArrow::build(ui::View& view, const cg::Color& colour)
{
    const ui::Rect frame = view.frame();
    const double h = arrowHeight, b = arrowBase;
    const ui::Rect screen = ui::Screen::mainScreen()->bounds();
    veil =
        ui::View::create({screen.minX() - frame.minX(), screen.minY() - frame.minY(), screen.width(), screen.height()});
    veil->setBackgroundColor(ui::Color{0, 0, 0, 1});
    veil->setAlpha(0.2);
    veil->setUserInteractionEnabled(false);
    view.addSubview(veil);

    body = ui::View::create({0, h, frame.width(), std::max(0.0, frame.height() - h)});
    body->setBackgroundColor(colour);
    maskBody(*body);
    view.addSubview(body);

    arrow = ui::View::create({0, 0, b, h});
    arrow->setBackgroundColor(ui::Color{0, 0, 0, 0});
    arrow->setOpaque(false);
    cg::Path tip;
    tip.moveTo(0, h);
    tip.lineTo(b, h);
    tip.addArcToPoint(b / 2, 0, 0, h, kTipRadius);
    tip.lineTo(0, h);
    auto shape = ca::ShapeLayer::create();
    shape->setFrame({0, 0, b, h});
    shape->setPath(tip);
    shape->setFillColor(colour);
    arrow->layer()->addSublayer(shape);
    view.addSubview(arrow);
}

void VoruzaCommonPopoverBodyAndArrow::setColour(const cg::Color& colour) const
{
    body->setBackgroundColor(colour);
    for (const auto& sublayer : arrow->layer()->sublayers()) {
        if (auto* shape = dynamic_cast<ca::ShapeLayer*>(sublayer.get()))
            shape->setFillColor(colour);
    }
}

void VoruzaCommonPopoverBodyAndArrow::layOut(ui::View& view, unsigned long direction, double offset) const
{
    const double W = view.bounds().width(), H = view.bounds().height();
    const double h = arrowHeight, b = arrowBase;
    // Where the arrow's near side lies along a side of `length`: centred plus the offset, kept 11 points from the
    // corners with its whole base. In single precision, rounded halves away from zero.
    const auto start = [b, offset](double length) {
        const float wanted = float(length) / 2 + float(offset) - float(b) / 2;
        const float upper = float(length) - float(kCornerRadius) - float(b);
        return double(std::round(std::max(float(kCornerRadius), std::min(wanted, upper))));
    };
    switch (direction) {
    case ui::PopoverArrowDirectionUp:
        body->setFrame({0, h, W, H - h});
        arrow->setTransform(ui::AffineTransform::identity());
        arrow->setCenter({b / 2 + start(W), h / 2});
        break;
    case ui::PopoverArrowDirectionDown:
        body->setFrame({0, 0, W, H - h});
        arrow->setTransform(ui::AffineTransform::rotation(std::numbers::pi));
        arrow->setCenter({b / 2 + start(W), H - h + h / 2});
        break;
    case ui::PopoverArrowDirectionLeft:
        body->setFrame({h, 0, W - h, H});
        arrow->setTransform(ui::AffineTransform::rotation(3 * std::numbers::pi / 2));
        arrow->setCenter({h / 2, b / 2 + start(H)});
        break;
    case ui::PopoverArrowDirectionRight:
        body->setFrame({0, 0, W - h, H});
        arrow->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
        arrow->setCenter({W - h + h / 2, b / 2 + start(H)});
        break;
    default:
        body->setFrame({0, 0, 0, 0});
        arrow->setTransform(ui::AffineTransform::identity());
        arrow->setCenter({0, 0});
        break;
    }
    maskBody(*body);

    // Over the whole of the top-most controller's view, wherever the view sits in it; over the window where no
    // controller is at the top.
    auto top = twk::UIViewTopMostViewController();
    const ui::View* cover = top && top->isViewLoaded() ? top->view().get() : view.window();
    if (cover) {
        const ui::Point origin = view.convertPointToView({0, 0}, cover);
        veil->setFrame({-origin.x, -origin.y, cover->bounds().width(), cover->bounds().height()});
    }
}

cg::Color VoruzaCommonPopoverDefaultBackgroundView::backgroundColor()
{
    return VoruzaCommonColorWithHexString::colorWithHexString("#f1f1f1", 1);
}

ui::PopoverBackgroundViewClass VoruzaCommonPopoverDefaultBackgroundView::viewClass()
{
    ui::PopoverBackgroundViewClass viewClass;
    viewClass.name = "VoruzaCommonPopoverDefaultBackgroundView";
    viewClass.make = [] { return initWithFrame({}); };
    viewClass.arrowBase = arrowBase();
    viewClass.arrowHeight = arrowHeight();
    viewClass.contentViewInsets = contentViewInsets();
    viewClass.wantsDefaultContentAppearance = false;
    return viewClass;
}

std::shared_ptr<VoruzaCommonPopoverDefaultBackgroundView>
VoruzaCommonPopoverDefaultBackgroundView::initWithFrame(const ui::Rect& frame)
{
    auto view = make<VoruzaCommonPopoverDefaultBackgroundView>();
    view->setFrame(frame);
    view->bodyColor_ = backgroundColor();
    view->parts_.arrowHeight = arrowHeight();
    view->parts_.arrowBase = arrowBase();
    view->parts_.build(*view, view->bodyColor_);
    return view;
}

void VoruzaCommonPopoverDefaultBackgroundView::setBodyColor(const std::optional<cg::Color>& color)
{
    if (!color)
        return;
    bodyColor_ = *color;
    parts_.setColour(bodyColor_);
}

void VoruzaCommonPopoverDefaultBackgroundView::layoutSubviews()
{
    PopoverBackgroundView::layoutSubviews();
    parts_.layOut(*this, static_cast<unsigned long>(arrowDirection()), arrowOffset());
}
