#include "engine/renderer/groups/GPURenderGroupSequence.h"

#include "engine/base/Fault.h"
#include "engine/base/jobs/JobQueue.h"
#include "engine/gpu/RenderContext.h"
#include "engine/renderer/groups/AppleCGGPURenderGroupTile.h"
#include "engine/renderer/groups/AppleGLRenderGroupSequenceLayer.h"
#include "engine/renderer/groups/DirectGPURenderGroup.h"
#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/renderer/groups/TexturedGPURenderGroupTile.h"
#include "engine/renderer/groups/TiledGPURenderGroup.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <typeinfo>

namespace renderer {

namespace {

using BufferName = gpu::RenderContext::BufferName;

bool isUnbounded(const geom::Box<float>& b)
{
    constexpr float m = std::numeric_limits<float>::max();
    return b.xmin <= -m && b.xmax >= m && b.ymin <= -m && b.ymax >= m;
}

} // namespace

GPURenderGroupSequence::GPURenderGroupSequence(GPURenderGroupUniverse& universe,
                                               std::unique_ptr<GPUOutputBuffer> outputBuffer)
    : universe_(universe), outputBuffer_(std::move(outputBuffer)), finalize_(std::make_shared<Finalize>(universe))
{
    universe_.factory.addEventListener(*this, &GPURenderGroupSequence::handleInvalidate);
    universe_.coordinator.addEventListener(*this, &GPURenderGroupSequence::handleUpdate);
    outputBuffer_->addEventListener(*this, &GPURenderGroupSequence::handleOutputChanged);
}

GPURenderGroupSequence::~GPURenderGroupSequence()
{
    universe_.factory.removeEventListener(*this, &GPURenderGroupSequence::handleInvalidate);
    universe_.coordinator.removeEventListener(*this, &GPURenderGroupSequence::handleUpdate);
    outputBuffer_->removeEventListener(*this, &GPURenderGroupSequence::handleOutputChanged);
    for (const RenderGroup& g : groups_) {
        gpuGroup(g).setContainer(nullptr);
    }
    if (gpu::RenderContext* context = universe_.factory.localTarget().renderContext()) {
        context->makeCurrent();
        outputBuffer_->detach(*context);
    }
    {
        base::JobQueue& queue = universe_.queue;
        queue.acquire();
        queue.erase(finalize_);
        queue.release();
    }
}

AnyGPURenderGroup& GPURenderGroupSequence::gpuGroup(const RenderGroup& group) const
{
    return static_cast<AnyGPURenderGroup&>(*group.impl());
}

void GPURenderGroupSequence::handleInvalidate(const GPUFactoryChanged&)
{
    setNeedsUpdate();
}

void GPURenderGroupSequence::handleUpdate(const UpdateGroups&)
{
    update();
}

void GPURenderGroupSequence::handleOutputChanged(const GPUOutputBufferChanged&)
{
    layout();
}

void GPURenderGroupSequence::update()
{
    base::JobQueue& queue = universe_.queue;
    queue.acquire();
    try {
        update(queue, asyncHint_);
    } catch (...) {
        queue.release();
        throw;
    }
    queue.release();
}

void GPURenderGroupSequence::layout()
{
    gpu::RenderContext* context = universe_.factory.localTarget().renderContext();
    if (context) {
        context->makeCurrent();
        outputBuffer_->layout(*context);
        outputLaidOut_ = true;
    }
    universe_.coordinator.notifyPending();
}

RenderGroup GPURenderGroupSequence::createGroup(const ContentDescriptor* descriptor, float width, float height,
                                                float contentsScale)
{
    return RenderGroupFactory::GPU::createGroup(universe_, descriptor, width, height, contentsScale);
}

void GPURenderGroupSequence::setBackgroundColor(const geom::Vector<4, float>& color)
{
    backgroundColor_ = color;
    // Either way: a translucent colour after an opaque one makes the layer translucent again.
    outputBuffer_->setOpaque(color.c[3] >= 1.0f);
}

std::int32_t GPURenderGroupSequence::mark()
{
    markRequest_ = markPending_ + 1;
    return markRequest_;
}

RenderGroup GPURenderGroupSequence::groupAt(int index)
{
    return groups_.at(std::size_t(index));
}

int GPURenderGroupSequence::indexOf(const RenderGroup& group) const
{
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        if (groups_[i] == group) {
            return int(i);
        }
    }
    return count();
}

void GPURenderGroupSequence::append(RenderGroup& group)
{
    auto* gpu = dynamic_cast<AnyGPURenderGroup*>(group.impl().get());
    if (!gpu) {
        throw std::invalid_argument("GPURenderGroupSequence::append - not a GPU render group");
    }
    groups_.push_back(group);
    gpu->setContainer(this);
    universe_.coordinator.notifyPending();
}

void GPURenderGroupSequence::erase(int index)
{
    const RenderGroup removed = groups_.at(std::size_t(index));
    groups_.erase(groups_.begin() + index);
    gpuGroup(removed).setContainer(nullptr);
    universe_.coordinator.notifyPending();
}

void GPURenderGroupSequence::move(int from, int to)
{
    const RenderGroup moved = groups_.at(std::size_t(from));
    if (to < 0 || to > count()) {
        throw std::out_of_range("GPURenderGroupSequence::move - index out of range");
    }
    groups_.insert(groups_.begin() + to, moved);
    groups_.erase(groups_.begin() + (to < from ? from + 1 : from));
    universe_.coordinator.notifyPending();
}

void GPURenderGroupSequence::update(base::JobQueue& queue, bool async)
{
    ++time_;
    GPUTarget& target = universe_.factory.localTarget();
    if (target.renderContext()) {
        target.renderContext()->makeCurrent();
    }
    target.resetProgram();
    for (const RenderGroup& g : groups_) {
        gpuGroup(g).layout(queue);
    }
    if (async) {
        for (const RenderGroup& g : groups_) {
            if (!gpuGroup(g).isValid(queue)) {
                return;
            }
        }
        std::int64_t lo = std::numeric_limits<std::int64_t>::min();
        std::int64_t hi = std::numeric_limits<std::int64_t>::max();
        for (const RenderGroup& g : groups_) {
            gpuGroup(g).intersectTime(queue, lo, hi);
        }
        if (lo <= hi) {
            renderGroups(queue);
        }
        updateGroups(queue);
    } else {
        updateGroups(queue);
        queue.erase(finalize_);
        queue.wait_empty();
        renderGroups(queue);
    }
}

void GPURenderGroupSequence::updateGroups(base::JobQueue& queue)
{
    const std::int32_t before = queue.count();
    for (const RenderGroup& g : groups_) {
        gpuGroup(g).update(queue);
    }
    markPending_ = markRequest_;
    markRequest_ = 0;
    if (queue.count() > before) {
        queue.repush(finalize_);
    } else {
        reportMark();
    }
}

void GPURenderGroupSequence::reportMark()
{
    if (markPending_ != 0) {
        if (const auto* observer = observer_.value()) {
            (*observer)(RenderGroup::ObserverMsg{RenderGroup::ObserverMsg::kMarkRendered, markPending_});
        }
        markPending_ = 0;
    }
}

void GPURenderGroupSequence::renderGroups(base::JobQueue& queue)
{
    gpu::RenderContext* contextPointer = universe_.factory.localTarget().renderContext();
    if (!contextPointer) {
        return;
    }
    gpu::RenderContext& context = *contextPointer;
    if (!outputBuffer_->canPresent()) {
        reportMark();
        if (outputBuffer_->isValid()) {
            universe_.coordinator.notifyPending();
        }
        return;
    }

    geom::Box<float> damage = geom::Box<float>::unbounded();
    if (outputBuffer_->isRetained()) {
        if (groups_.empty()) {
            return;
        }
    }
    if (outputBuffer_->isRetained() && !outputLaidOut_) {
        damage = geom::Box<float>::empty();
        for (const RenderGroup& g : groups_) {
            const AnyGPURenderGroup& group = gpuGroup(g);
            const geom::Box<float> p = group.pending();
            if (p.isEmpty()) {
                continue;
            }
            damage.unite(isUnbounded(p) ? p : group.transform().transform(p));
        }
        if (damage.isEmpty()) {
            return;
        }
    }

    outputBuffer_->bind(context);
    const geom::Box<float> b = bounds();
    // What the present reads back: everything, or the scissored pixels.
    geom::Box<float> presented = geom::Box<float>::unbounded();
    if (damage.xmin <= b.xmin && damage.xmax >= b.xmax && damage.ymin <= b.ymin && damage.ymax >= b.ymax) {
        context.disableScissor();
    } else {
        const geom::Box<float> ob = outputBuffer_->bounds();
        const float s = outputBuffer_->scale();
        // Whole pixels, clamped to the output so that a huge box stays representable.
        const geom::Box<float> clamped = intersection(damage, ob);
        const float x0 = std::floor(clamped.xmin * s), x1 = std::ceil(clamped.xmax * s);
        const float y0 = std::floor(clamped.ymin * s), y1 = std::ceil(clamped.ymax * s);
        context.enableScissor();
        context.setScissorRect(x0, (ob.ymax - ob.ymin) * s - y1, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
        damage = {x0 / s, x1 / s, y0 / s, y1 / s};
        presented = {x0 / s, x1 / s, y0 / s, y1 / s};
    }
    context.setClearColor(backgroundColor_.c[0], backgroundColor_.c[1], backgroundColor_.c[2], backgroundColor_.c[3]);
    context.clear(BufferName::Color);
    for (const RenderGroup& g : groups_) {
        AnyGPURenderGroup& group = gpuGroup(g);
        const geom::Box<float> local = isUnbounded(damage) ? damage : group.transform().inverse().transform(damage);
        group.render(queue, local);
    }
    context.disableScissor();
    context.flush();
    outputBuffer_->present(context, presented);
    outputLaidOut_ = false;
    reportMark();
}

namespace RenderGroupFactory {

std::shared_ptr<ca::Layer> GPU::sequenceClass()
{
    return AppleGLRenderGroupSequenceLayer::create();
}

bool GPU::isSequenceLayer(const ca::Layer* layer)
{
    return dynamic_cast<const AppleGLRenderGroupSequenceLayer*>(layer) != nullptr;
}

RenderGroup::Sequence GPU::createSequence(const std::shared_ptr<ca::Layer>& layer)
{
    return createSequence(GPURenderGroupUniverse::instance(), layer);
}

RenderGroup::Sequence GPU::createSequence(GPURenderGroupUniverse& universe, const std::shared_ptr<ca::Layer>& layer)
{
    auto glLayer = std::dynamic_pointer_cast<AppleGLRenderGroupSequenceLayer>(layer);
    if (layer && !glLayer) {
        return RenderGroup::Sequence();
    }
    auto buffer = std::make_unique<AppleGLRenderGroupSequenceOutputBuffer>(glLayer);
    return RenderGroup::Sequence(std::make_shared<GPURenderGroupSequence>(universe, std::move(buffer)));
}

void GPU::attachSequence(const RenderGroup::Sequence& sequence, const std::shared_ptr<ca::Layer>& layer)
{
    auto glLayer = std::dynamic_pointer_cast<AppleGLRenderGroupSequenceLayer>(layer);
    if (layer && !glLayer) {
        return;
    }
    auto& impl = dynamic_cast<GPURenderGroupSequence&>(*sequence.impl());
    auto& buffer = dynamic_cast<AppleGLRenderGroupSequenceOutputBuffer&>(impl.outputBuffer());
    buffer.attachLayer(glLayer);
}

void GPU::readPixels(ca::Layer* layer, int x, int y, int width, int height, void* destination)
{
    if (auto* glLayer = dynamic_cast<AppleGLRenderGroupSequenceLayer*>(layer)) {
        glLayer->readPixels(destination, x, y, width, height);
    }
}

RenderGroup GPU::createGroup(GPURenderGroupUniverse& universe, const ContentDescriptor* descriptor, float width,
                             float height, float scale)
{
    if (!descriptor) {
        return RenderGroup();
    }
    switch (descriptor->preferredAPI()) {
    case RenderAPI::CG:
        return RenderGroup(std::make_shared<TiledGPURenderGroup>(
            universe, descriptor, std::make_shared<AppleCGGPURenderGroupTile::Factory>(), width, height, scale));
    case RenderAPI::GL:
        return RenderGroup(std::make_shared<TiledGPURenderGroup>(
            universe, descriptor, std::make_shared<TexturedGPURenderGroupTile::Factory>(), width, height, scale));
    case RenderAPI::DirectCG:
        base::require(false, "RenderGroupFactory::GPU::createGroup() DirectCG unsupported");
        return RenderGroup();
    case RenderAPI::DirectGL:
        return RenderGroup(std::make_shared<DirectGPURenderGroup>(universe, descriptor, width, height, scale));
    }
    return RenderGroup();
}

} // namespace RenderGroupFactory

} // namespace renderer
