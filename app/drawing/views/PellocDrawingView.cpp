/*
 * Creates a clipped view on the GPU sequence layer and binds a new engine view to that layer.
 */
#include "app/drawing/views/PellocDrawingView.h"

#include "engine/renderer/groups/GPURenderGroupSequence.h"
#include "engine/view/host/IOSLayeredGraphicView.h"
#include "platform/ca/Layer.h"

std::shared_ptr<PellocDrawingView> PellocDrawingView::initWithFrame(const ui::Rect& frame)
{
    auto view = make<PellocDrawingView>();
    view->setFrame(frame);
    view->layer()->setMasksToBounds(true);
    // The frame is set before this, so the engine view receives a layer that already has its size.
    view->presenter_ = IOSLayeredGraphicView::createWithLayer(view->layer());
    return view;
}

ca::LayerPtr PellocDrawingView::layerClass() const
{
    return renderer::RenderGroupFactory::GPU::sequenceClass();
}
