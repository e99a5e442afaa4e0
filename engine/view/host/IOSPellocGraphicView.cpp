/*
 * Connects a strategy supplied by a subclass to the frame loop and converts between platform and
 * engine geometry. Creation sets the frame and the coordinator, then runs the virtual
 * initPellocGraphicView, where a subclass makes its strategy before calling the base version. From
 * then on a reported change asks the coordinator for a pass, and the coordinator's event brings
 * the strategy up to date.
 */
#include "engine/view/host/IOSPellocGraphicView.h"

#include "engine/view/GraphicViewStrategy.h"
#include "engine/view/ViewCoordinator.h"
#include "platform/ca/Layer.h"

#include <stdexcept>

std::shared_ptr<IOSPellocGraphicView> IOSPellocGraphicView::create(const ui::Rect& frame)
{
    auto view = make<IOSPellocGraphicView>();
    view->initWithFrame(frame);
    return view;
}

void IOSPellocGraphicView::initWithFrame(const ui::Rect& frame)
{
    // The frame and the coordinator must be set before initPellocGraphicView, which reads the
    // bounds and registers with the coordinator.
    setFrame(frame);
    setContentsAreReady(true);
    coordinator_ = &view::ViewCoordinator::instance();
    initPellocGraphicView();
}

void IOSPellocGraphicView::initPellocGraphicView()
{
    // Unretained: the destructor takes the listener back.
    coordinator_->addEventListener(*this, &IOSPellocGraphicView::updateView);
    // Set as soon as the listener is added: if strategy() throws below, the destructor still
    // removes it.
    listening_ = true;
    layoutSize_ = {};
    // Cleared before the transform is set, so that a change reported by that call stays pending.
    schedulePending_ = false;
    const cg::Rect b = bounds();
    setTargetToViewTransform({1, 0, 0, -1, float(b.size.width) * 0.5f, float(b.size.height) * 0.5f});
}

IOSPellocGraphicView::~IOSPellocGraphicView()
{
    // By now a subclass's part is gone and strategy() would resolve to the throwing base version,
    // so nothing here may use it.
    if (listening_)
        coordinator_->removeEventListener(*this, &IOSPellocGraphicView::updateView);
}

view::GraphicViewStrategy& IOSPellocGraphicView::strategy()
{
    throw std::logic_error("undefined");
}

graphics::Graphic* IOSPellocGraphicView::target() const
{
    return strategy().target();
}

void IOSPellocGraphicView::setTarget(graphics::Graphic* target)
{
    strategy().setTarget(target);
}

cg::AffineTransform IOSPellocGraphicView::targetToViewTransform() const
{
    const geom::Affinity<float> m = strategy().transform();
    return {m.a, m.c, m.b, m.d, m.tx, m.ty};
}

void IOSPellocGraphicView::setTargetToViewTransform(const cg::AffineTransform& t)
{
    // The engine's b and c are the platform's c and b, hence the swapped order.
    strategy().setTransform(
        geom::Affinity<float>{float(t.a), float(t.c), float(t.b), float(t.d), float(t.tx), float(t.ty)});
}

cg::AffineTransform IOSPellocGraphicView::viewToTargetTransform() const
{
    const geom::Affinity<float> m = strategy().transform();
    // In the platform's names: x' = a x + c y + tx, y' = b x + d y + ty.
    const float a = m.a, b = m.c, c = m.b, d = m.d, tx = m.tx, ty = m.ty;
    // Must not be zero, since every term of the inverse is divided by it.
    const float det = a * d - c * b;
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

cg::Point IOSPellocGraphicView::targetToView(cg::Point point) const
{
    return targetToViewTransform().apply(point);
}

cg::Point IOSPellocGraphicView::viewToTarget(cg::Point point) const
{
    return viewToTargetTransform().apply(point);
}

cg::Rect IOSPellocGraphicView::frameRect() const
{
    throw std::logic_error("undefined");
}

void IOSPellocGraphicView::setFrameRect(const std::optional<cg::Rect>&)
{
    throw std::logic_error("undefined");
}

cg::AffineTransform IOSPellocGraphicView::centeredFromViewTransform(const cg::AffineTransform& t) const
{
    const cg::Rect b = bounds();
    // Takes the bounds' origin into account, not just their size. With bounds of 320 by 480 at the
    // origin and t the identity, view point (170, 220) becomes (10, 20).
    const double mx = b.origin.x + b.size.width * 0.5, my = b.origin.y + b.size.height * 0.5;
    return t.concat({1, 0, 0, -1, -mx, my});
}

cg::AffineTransform IOSPellocGraphicView::viewFromCenteredTransform(const cg::AffineTransform& t) const
{
    const cg::Rect b = bounds();
    const double mx = b.origin.x + b.size.width * 0.5, my = b.origin.y + b.size.height * 0.5;
    // Undoes centeredFromViewTransform for the same bounds: (10, 20) becomes (10 + 160, -20 + 240)
    // = (170, 220).
    return t.concat({1, 0, 0, -1, mx, my});
}

void IOSPellocGraphicView::layoutSubviews()
{
    const cg::Rect b = layer()->bounds();
    // Only the size is compared, so moving the bounds' origin alone leaves the sublayers as they
    // are.
    if (b.size == layoutSize_)
        return;
    layoutSize_ = b.size;
    for (const auto& sublayer : layer()->sublayers())
        sublayer->setBounds(b);
}

void IOSPellocGraphicView::notifyTargetChanged(const view::GraphicViewStrategy&)
{
    // A request is already waiting, and one update will cover this change too.
    if (schedulePending_)
        return;
    schedulePending_ = true;
    coordinator_->notifyPending();
}

void IOSPellocGraphicView::updateView(const view::UpdateViews&)
{
    scheduleUpdate();
}

void IOSPellocGraphicView::scheduleUpdate()
{
    // Cleared first, so that a change reported during the update can ask for another pass.
    schedulePending_ = false;
    strategy().scheduleUpdate();
}
