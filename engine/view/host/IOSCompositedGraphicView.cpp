/*
 * Builds a render sequence on the view's own layer and a composited strategy on that sequence,
 * then passes the view's properties on to the two. Creation goes through the base's initWithFrame,
 * which calls the initPellocGraphicView override here. Changes the strategy reports reach the
 * base's notifyTargetChanged, which asks the frame loop for an update.
 */
#include "engine/view/host/IOSCompositedGraphicView.h"

#include "engine/renderer/groups/CARenderGroup.h"
#include "engine/renderer/groups/GPURenderGroupSequence.h"
#include "engine/view/host/RectGeometry.h"

std::shared_ptr<IOSCompositedGraphicView> IOSCompositedGraphicView::create(const ui::Rect& frame)
{
    auto view = make<IOSCompositedGraphicView>();
    view->initWithFrame(frame);
    return view;
}

void IOSCompositedGraphicView::initPellocGraphicView()
{
    setClipsToBounds(true);
    if (renderer::RenderGroupFactory::GPU::isSequenceLayer(layer().get()))
        sequence_ = renderer::RenderGroupFactory::GPU::createSequence(layer());
    else
        sequence_ = renderer::RenderGroupFactory::CA::createSequence(layer(), false);
    // Both closures hold the view unretained; the destructor takes them back.
    sequence_.setObserver(renderer::RenderGroup::Observer(
        base::Closure<IOSCompositedGraphicView, renderer::RenderGroup::ObserverMsg, renderer::RenderGroup::ObserverMsg>(
            this, &IOSCompositedGraphicView::notifySequence)));
    strategy_ = view::CompositedViewStrategy::create(sequence_);
    strategy_.setListener(base::closure<view::GraphicViewStrategy>(
        base::Closure<IOSPellocGraphicView, view::GraphicViewStrategy, view::GraphicViewStrategy>(
            this, &IOSPellocGraphicView::notifyTargetChanged)));
    strategy_.setPartitionStrategy(view::CompositedViewStrategy::kSplitFirstTwo);
    // Comes last because the base sets the first transform through strategy(), which needs the
    // strategy made above.
    IOSPellocGraphicView::initPellocGraphicView();
}

IOSCompositedGraphicView::~IOSCompositedGraphicView()
{
    // A view destroyed before its initialisation got this far may lack a sequence or a strategy,
    // hence the two checks.
    if (sequence_.valid())
        sequence_.setObserver(renderer::RenderGroup::Observer());
    if (strategy_.impl())
        strategy_.setListener(base::closure<view::GraphicViewStrategy>());
    strategy_ = view::CompositedViewStrategy();
}

void IOSCompositedGraphicView::setTarget(graphics::Graphic* target)
{
    if (target == this->target())
        return;
    IOSPellocGraphicView::setTarget(target);
    // No render mark is awaited here, unlike in IOSLayeredGraphicView: the contents count as ready
    // as soon as the target is handed over.
    setContentsAreReady(true);
}

cg::Rect IOSCompositedGraphicView::frameRect() const
{
    const geom::Box<float> f = strategy_.frame();
    // In single precision, so the empty frame reads back with infinitely negative sizes.
    return {f.xmin, f.ymin, f.xmax - f.xmin, f.ymax - f.ymin};
}

void IOSCompositedGraphicView::setFrameRect(const std::optional<cg::Rect>& rect)
{
    // A missing rectangle and the null rectangle both become the empty box.
    if (!rect || host::isNull(*rect)) {
        strategy_.setFrame(geom::Box<float>::empty());
        return;
    }
    // The box takes both x limits first, then both y limits: origin (10, 20) with size 100 by 50
    // becomes {10, 110, 20, 70}.
    const cg::Rect& r = *rect;
    strategy_.setFrame(
        {float(r.origin.x), float(r.origin.x + r.size.width), float(r.origin.y), float(r.origin.y + r.size.height)});
}

void IOSCompositedGraphicView::setBorderFill(const Color& color)
{
    sequence_.setBackgroundColor(color);
    strategy_.setBorderColor(color);
}

IOSCompositedGraphicView::Color IOSCompositedGraphicView::borderFill() const
{
    // setBorderFill writes the colour to both places, so reading one is enough as long as changes
    // go through it.
    return sequence_.backgroundColor();
}
