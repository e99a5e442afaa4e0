#pragma once

#include "engine/operators/watercolor/AquarellParameters.h"
#include "engine/renderer/textured/TexturedSurface.h"

#include <chrono>

namespace aql {
class IAquarell2;
}

namespace renderer {

// The wet area of a watercolour layer over the process's one simulation: it sizes the simulation to the
// layer, advances simulated time in steps of 1/32 s, shows the wet state and dries it into the layer.
class AquarellPigmentBuffer : public TexturedSurface::PigmentBuffer {
public:
    // Hands out the one working buffer; the medium's parameters live here too.
    class Pool {
    public:
        // Null while a buffer is out; otherwise a new buffer, owned by the caller.
        AquarellPigmentBuffer* acquire();
        void release(AquarellPigmentBuffer* buffer);
        void setParameters(const voruzaaql::Parameters& parameters);
        const voruzaaql::Parameters& parameters() const { return parameters_; }
        int users() const { return users_; }
        AquarellPigmentBuffer* active() const { return active_; }

    private:
        int users_ = 0;
        voruzaaql::Parameters parameters_;
        AquarellPigmentBuffer* active_ = nullptr;
    };

    // The most steps one advance runs; a frame on time owes at most this many.
    static constexpr int kMaxStepsPerAdvance = 4;
    // Past this, an advance takes no further step: the frame is late already.
    static constexpr std::chrono::milliseconds kStepTimeBudget{40};

    explicit AquarellPigmentBuffer(Pool& pool);

    // Throws std::bad_cast unless `color` is a GL texture.
    bool acquire(GPUTarget& target, gpu::Texture& color, int width, int height) override;
    void destroy() override;
    void clear(GPUTarget& target) override;
    void draw(GPUTarget& target, const geom::Affinity<float>& transform, const geom::Box<float>& box,
              bool flag) override;
    void dry(GPUTarget& target, gpu::Texture& color) override;
    float time() const override { return time_; }
    void advanceTimeTo(GPUTarget& target, gpu::Texture& color, float time) override;

    aql::IAquarell2& aquarell() const { return *aquarell_; }
    void touch() { touched_ = 1; }
    bool touched() const { return touched_ != 0; }

private:
    Pool& pool_;
    aql::IAquarell2* aquarell_;
    float time_ = 0;
    int touched_ = 0;
};

// The surface factory the watercolour medium installs: the first surface to ask gets the working buffer.
class AquarellSurfaceFactory : public TexturedSurface::Factory {
public:
    static AquarellPigmentBuffer::Pool& pool();
    TexturedSurface::PigmentBuffer* createPigmentBuffer() const override;
};

} // namespace renderer
