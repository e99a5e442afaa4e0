#include "ui/assets/common/VoruzaCommonPopoverDefaultBackgroundView.h"

#include "kit/utils/TWKUIUtilities.h"
#include "platform/ca/Layer.h"
#include "platform/ui/controls/BezierPath.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/ViewController.h"
#include "ui/assets/common/VoruzaCommonHelpers.h"
#include "ui/assets/common/VoruzaUXCommon.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

void maskBody(ui::View& body)
{
    twk::UIViewApplyRoundedCornerMask(body, ui::RectCornerAllCorners,
                                      VoruzaCommonPopoverDefaultBackgroundView::kCornerRadius);
}

// Where the arrow's near side lies along a side of `length`: centred plus the offset, kept 11 points from the
// corners so the whole base stays on the body. In single precision, rounded halves away from zero.
double arrowStart(double length, double offset)
{
    const float base = float(VoruzaCommonPopoverDefaultBackgroundView::arrowBase());
    const float wanted = float(length) / 2 + float(offset) - base / 2;
    const float upper = float(length) - 11.0f - base;
    return double(std::round(std::max(11.0f, std::min(wanted, upper))));
}

} // namespace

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
    const double h = arrowHeight(), b = arrowBase();

    const ui::Rect screen = ui::Screen::mainScreen()->bounds();
    view->background_ =
        ui::View::create({screen.minX() - frame.minX(), screen.minY() - frame.minY(), screen.width(), screen.height()});
    view->background_->setBackgroundColor(ui::Color{0, 0, 0, 0.2});
    view->addSubview(view->background_);

    view->body_ = ui::View::create({0, h, frame.width(), std::max(0.0, frame.height() - h)});
    view->body_->setBackgroundColor(view->bodyColor_);
    maskBody(*view->body_);
    view->addSubview(view->body_);

    view->arrow_ = ui::View::create({0, 0, b, h});
    cg::Path tip;
    tip.moveTo(0, h);
    tip.lineTo(b, h);
    tip.addArcToPoint(b / 2, 0, 0, h, kTipRadius);
    tip.lineTo(0, h);
    auto shape = ca::ShapeLayer::create();
    shape->setFrame({0, 0, b, h});
    shape->setPath(tip);
    shape->setFillColor(view->bodyColor_);
    view->arrow_->layer()->addSublayer(shape);
    view->addSubview(view->arrow_);
    return view;
}

void VoruzaCommonPopoverDefaultBackgroundView::setBodyColor(const std::optional<cg::Color>& color)
{
    if (!color)
        return;
    bodyColor_ = *color;
    body_->setBackgroundColor(bodyColor_);
    for (const auto& sublayer : arrow_->layer()->sublayers()) {
        if (auto* shape = dynamic_cast<ca::ShapeLayer*>(sublayer.get()))
            shape->setFillColor(bodyColor_);
    }
}

void VoruzaCommonPopoverDefaultBackgroundView::layoutSubviews()
{
    PopoverBackgroundView::layoutSubviews();
    const double W = bounds().width(), H = bounds().height();
    const double h = arrowHeight(), b = arrowBase();
    switch (static_cast<unsigned long>(arrowDirection())) {
    case ui::PopoverArrowDirectionUp:
        body_->setFrame({0, h, W, H - h});
        arrow_->setTransform(ui::AffineTransform::identity());
        arrow_->setCenter({b / 2 + arrowStart(W, arrowOffset()), h / 2});
        break;
    case ui::PopoverArrowDirectionDown:
        body_->setFrame({0, 0, W, H - h});
        arrow_->setTransform(ui::AffineTransform::rotation(std::numbers::pi));
        arrow_->setCenter({b / 2 + arrowStart(W, arrowOffset()), H - h + h / 2});
        break;
    case ui::PopoverArrowDirectionLeft:
        body_->setFrame({h, 0, W - h, H});
        arrow_->setTransform(ui::AffineTransform::rotation(3 * std::numbers::pi / 2));
        arrow_->setCenter({h / 2, b / 2 + arrowStart(H, arrowOffset())});
        break;
    case ui::PopoverArrowDirectionRight:
        body_->setFrame({0, 0, W - h, H});
        arrow_->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
        arrow_->setCenter({W - h + h / 2, b / 2 + arrowStart(H, arrowOffset())});
        break;
    default:
        body_->setFrame({0, 0, 0, 0});
        arrow_->setTransform(ui::AffineTransform::identity());
        arrow_->setCenter({0, 0});
        break;
    }
    maskBody(*body_);

    // Over the whole of the top-most controller's view, wherever this view sits in it.
    auto top = VoruzaUXCommon::topmostViewController();
    if (top && top->isViewLoaded()) {
        auto topView = top->view();
        const ui::Point origin = convertPointToView({0, 0}, topView.get());
        background_->setFrame({-origin.x, -origin.y, topView->bounds().width(), topView->bounds().height()});
    }
}
