/*
 * Puts a single render group in the view's layer under a basic strategy, and paints the page
 * backing itself. The strategy reports target changes to the base class through a closure holding
 * a bare pointer to this view, which ties the order of teardown to the view's life.
 */
#include "engine/view/host/IOSBasicGraphicView.h"

#include "engine/renderer/groups/CARenderGroup.h"
#include "engine/renderer/ContentDescriptor.h"
#include "engine/view/host/RectGeometry.h"

#include <limits>

std::shared_ptr<IOSBasicGraphicView> IOSBasicGraphicView::create(const ui::Rect& frame)
{
    auto view = make<IOSBasicGraphicView>();
    view->initWithFrame(frame);
    return view;
}

void IOSBasicGraphicView::initPellocGraphicView()
{
    const renderer::RenderGroup group =
        renderer::RenderGroupFactory::CA::createGroup(layer(), renderer::kVectorContent, true);
    strategy_ = view::BasicViewStrategy::create(group);
    // Unretained: the destructor lets go of the strategy first.
    strategy_.setListener(base::closure<view::GraphicViewStrategy>(
        base::Closure<IOSPellocGraphicView, view::GraphicViewStrategy, view::GraphicViewStrategy>(
            this, &IOSPellocGraphicView::notifyTargetChanged)));
    // Runs last, so a base initialiser that asks for strategy() finds the one made above.
    IOSPellocGraphicView::initPellocGraphicView();
}

IOSBasicGraphicView::~IOSBasicGraphicView()
{
    // The empty closure replaces the one pointing at this view before the strategy goes. There is
    // no implementation to reset if the initialiser never ran.
    if (strategy_.impl())
        strategy_.setListener(base::closure<view::GraphicViewStrategy>());
    strategy_ = view::BasicViewStrategy();
}

void IOSBasicGraphicView::setFrameRect(const std::optional<cg::Rect>& rect)
{
    const cg::Rect value = rect ? *rect : host::nullRect();
    if (value == frameRect_)
        return;
    frameRect_ = value;
    setNeedsDisplay();
}

void IOSBasicGraphicView::drawRect(const ui::Rect& r)
{
    cg::BitmapContext* context = ui::graphicsGetCurrentContext();
    if (!context)
        return;
    // Without a page, an opaque view must still cover its pixels, so it fills white; otherwise the
    // area is cleared.
    if (host::isEmpty(frameRect_)) {
        if (!isOpaque()) {
            context->clearRect(r);
        } else {
            context->setFillColor({1, 1, 1, 1});
            context->fillRect(r);
        }
        return;
    }
    const cg::Rect f = host::apply(frameRect_, targetToViewTransform());
    // A redraw wholly inside the page needs neither the grey surround nor the border.
    if (host::contains(f, r)) {
        context->setFillColor({1, 1, 1, 1});
        context->fillRect(r);
        return;
    }
    context->setFillColor({0.75, 0.75, 0.75, 1});
    context->fillRect(r);
    context->setFillColor({1, 1, 1, 1});
    context->fillRect(f);
    context->setStrokeColor({0, 0, 0, 1});
    context->strokeRect(f);
}
