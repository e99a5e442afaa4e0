#pragma once

#include "engine/base/jobs/Job.h"
#include "engine/renderer/groups/AnyGPURenderGroup.h"
#include "engine/renderer/targets/GPUOutputBuffer.h"
#include "engine/renderer/groups/GPURenderGroupUniverse.h"
#include "engine/renderer/groups/RenderGroup.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ca {
class Layer;
}

namespace renderer {

struct GPUFactoryChanged;

// A stack of GPU groups shown in one output buffer. Once per frame, on UpdateGroups, it lays its groups
// out, starts re-rendering changed content on the render job queue and composites the groups, bottom
// first, over its background colour. All on the main thread.
class GPURenderGroupSequence final : public RenderGroup::Sequence::Impl, public AnyGPURenderGroup::Container {
public:
    // Runs after the tile jobs queued by an update and asks for the frame that shows them.
    class Finalize final : public base::Job {
    public:
        explicit Finalize(GPURenderGroupUniverse& universe) : universe_(universe) {}
        void run() override { universe_.coordinator.notifyPending(); }

    private:
        GPURenderGroupUniverse& universe_;
    };

    GPURenderGroupSequence(GPURenderGroupUniverse& universe, std::unique_ptr<GPUOutputBuffer> outputBuffer);
    ~GPURenderGroupSequence() override;

    void handleInvalidate(const GPUFactoryChanged&);
    void handleUpdate(const UpdateGroups&);
    void handleOutputChanged(const GPUOutputBufferChanged&);
    void update();
    void layout();
    GPUOutputBuffer& outputBuffer() const { return *outputBuffer_; }
    const std::shared_ptr<Finalize>& finalize() const { return finalize_; }

    void setObserver(const RenderGroup::Observer& observer) override { observer_ = observer; }
    using RenderGroup::Sequence::Impl::createGroup;
    RenderGroup createGroup(const ContentDescriptor* descriptor, float width, float height,
                            float contentsScale) override;
    void setBackgroundColor(const geom::Vector<4, float>& color) override;
    geom::Vector<4, float> backgroundColor() const override { return backgroundColor_; }
    void setAsyncHint(bool async) override { asyncHint_ = async; }
    bool asyncHint() const override { return asyncHint_; }
    std::int32_t mark() override;
    int count() const override { return int(groups_.size()); }
    RenderGroup groupAt(int index) override;
    int indexOf(const RenderGroup& group) const override;
    // Throws std::invalid_argument for a group that is not a GPU group.
    void append(RenderGroup& group) override;
    void erase(int index) override;
    void move(int from, int to) override;

    std::int64_t time() const override { return time_; }
    geom::Box<float> bounds() const override { return outputBuffer_->bounds(); }
    float contentsScale() const override { return outputBuffer_->scale(); }
    void scheduleUpdate(AnyGPURenderGroup&) override { universe_.coordinator.notifyPending(); }

private:
    AnyGPURenderGroup& gpuGroup(const RenderGroup& group) const;
    void update(base::JobQueue& queue, bool async);
    void updateGroups(base::JobQueue& queue);
    void renderGroups(base::JobQueue& queue);
    void reportMark();

    GPURenderGroupUniverse& universe_;
    std::unique_ptr<GPUOutputBuffer> outputBuffer_;
    std::int64_t time_ = 0;
    std::vector<RenderGroup> groups_;
    std::shared_ptr<Finalize> finalize_;
    RenderGroup::Observer observer_;
    std::int32_t markRequest_ = 0;
    std::int32_t markPending_ = 0;
    bool asyncHint_ = true;
    // A laid-out output holds new storage: whatever was drawn before, the next frame draws all of it.
    bool outputLaidOut_ = true;
    geom::Vector<4, float> backgroundColor_{0.2f, 0.2f, 0.2f, 1.0f};
};

namespace RenderGroupFactory {

// The GPU back end: sequences shown in AppleGLRenderGroupSequenceLayer layers.
struct GPU {
    // The layer class host views use: a new layer of it.
    static std::shared_ptr<ca::Layer> sequenceClass();
    static bool isSequenceLayer(const ca::Layer* layer);
    // An invalid sequence for a layer of another class; a null layer is allowed.
    static RenderGroup::Sequence createSequence(const std::shared_ptr<ca::Layer>& layer);
    static RenderGroup::Sequence createSequence(GPURenderGroupUniverse& universe,
                                                const std::shared_ptr<ca::Layer>& layer);
    // Throws std::bad_cast when the sequence or its buffer is of another kind.
    static void attachSequence(const RenderGroup::Sequence& sequence, const std::shared_ptr<ca::Layer>& layer);
    // RGBA, rows bottom-up; nothing for a layer of another class.
    static void readPixels(ca::Layer* layer, int x, int y, int width, int height, void* destination);
    // Throws std::logic_error "RenderGroupFactory::GPU::createGroup() DirectCG unsupported".
    static RenderGroup createGroup(GPURenderGroupUniverse& universe, const ContentDescriptor* descriptor, float width,
                                   float height, float scale);
};

} // namespace RenderGroupFactory

} // namespace renderer
