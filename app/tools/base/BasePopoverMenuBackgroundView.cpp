#include "app/tools/base/BasePopoverMenuBackgroundView.h"

#include "app/model/ViewConstants.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/ca/Layer.h"
#include "platform/ui/kernel/ViewController.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr unsigned kAllCorners = 15;

void maskBody(ui::View& body)
{
    twk::UIViewApplyRoundedCornerMask(body, kAllCorners, BasePopoverMenuBackgroundView::kCornerRadius);
}
} // namespace

ui::PopoverBackgroundViewClass BasePopoverMenuBackgroundView::viewClass()
{
    ui::PopoverBackgroundViewClass viewClass;
    viewClass.name = "BasePopoverMenuBackgroundView";
    viewClass.make = [] { return create(); };
    viewClass.arrowBase = arrowBase();
    viewClass.arrowHeight = arrowHeight();
    viewClass.contentViewInsets = contentViewInsets();
    return viewClass;
}

std::shared_ptr<BasePopoverMenuBackgroundView> BasePopoverMenuBackgroundView::initWithFrame(const ui::Rect& frame)
{
    auto view = make<BasePopoverMenuBackgroundView>();
    view->setFrame(frame);
    const double h = arrowHeight(), b = arrowBase();

    const cg::Rect app = ViewConstants::appFrame();
    view->background_ =
        ui::View::create({app.origin.x - frame.origin.x, app.origin.y - frame.origin.y, app.width(), app.height()});
    view->background_->setBackgroundColor(ui::Color{0, 0, 0, 1});
    view->background_->setAlpha(0.2);
    view->addSubview(view->background_);

    view->body_ = ui::View::create({0, h, frame.width(), frame.height() - h});
    view->body_->setBackgroundColor(backgroundColor());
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
    shape->setFillColor(backgroundColor());
    view->arrow_->layer()->addSublayer(shape);
    view->addSubview(view->arrow_);
    return view;
}

void BasePopoverMenuBackgroundView::layoutSubviews()
{
    PopoverBackgroundView::layoutSubviews();
    const double W = bounds().width(), H = bounds().height();
    const double h = arrowHeight(), b = arrowBase();
    const auto edge = [this, b](double length) {
        const float L = float(length);
        return double(std::round(std::max(11.0f, std::min(L - 11.0f, L / 2 + float(arrowOffset()) - float(b) / 2))));
    };
    switch (static_cast<unsigned long>(arrowDirection())) {
    case ui::PopoverArrowDirectionUp: {
        const double a = edge(W);
        body_->setFrame({0, h, W, H - h});
        arrow_->setTransform(ui::AffineTransform::identity());
        arrow_->setCenter({a + b / 2, h / 2});
        break;
    }
    case ui::PopoverArrowDirectionDown: {
        const double a = edge(W);
        body_->setFrame({0, 0, W, H - h});
        arrow_->setTransform(ui::AffineTransform::rotation(std::numbers::pi));
        arrow_->setCenter({a + b / 2, H - h / 2});
        break;
    }
    case ui::PopoverArrowDirectionLeft: {
        const double a = edge(H);
        body_->setFrame({h, 0, W - h, H});
        arrow_->setTransform(ui::AffineTransform::rotation(3 * std::numbers::pi / 2));
        arrow_->setCenter({h / 2, a + b / 2});
        break;
    }
    case ui::PopoverArrowDirectionRight: {
        const double a = edge(H);
        body_->setFrame({0, 0, W - h, H});
        arrow_->setTransform(ui::AffineTransform::rotation(std::numbers::pi / 2));
        arrow_->setCenter({W - h / 2, a + b / 2});
        break;
    }
    default:
        body_->setFrame({0, 0, 0, 0});
        arrow_->setTransform(ui::AffineTransform::identity());
        arrow_->setCenter({0, 0});
        break;
    }
    maskBody(*body_);

    // Over the whole of the top-most controller's view, wherever this view sits.
    auto top = twk::UIViewTopMostViewController();
    if (top && top->isViewLoaded()) {
        auto topView = top->view();
        const ui::Point origin = convertPointToView({0, 0}, topView.get());
        const ui::Size size = topView->bounds().size;
        background_->setFrame({-origin.x, -origin.y, size.width, size.height});
    }
}
