#include "engine/operators/watercolor/AquarellPigmentBuffer.h"

#include "engine/aql/IAquarell2.h"
#include "engine/gpu/GLAnyTexture.h"
#include "engine/renderer/targets/GPUTarget.h"
#include "engine/base/jobs/JobQueue.h"
#include "engine/renderer/groups/RenderGroup.h"
#include "platform/foundation/runloop/Clock.h"
#include "platform/gl/GL.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace renderer {

AquarellPigmentBuffer* AquarellPigmentBuffer::Pool::acquire()
{
    if (users_ > 0) {
        return nullptr;
    }
    users_ = 1;
    active_ = new AquarellPigmentBuffer(*this);
    return active_;
}

void AquarellPigmentBuffer::Pool::release(AquarellPigmentBuffer* buffer)
{
    users_ -= 1;
    if (active_ == buffer) {
        active_ = nullptr;
    }
}

void AquarellPigmentBuffer::Pool::setParameters(const voruzaaql::Parameters& parameters)
{
    parameters_ = parameters;
    if (active_) {
        active_->aquarell().setEvaporation(parameters_.evaporationRate);
        active_->aquarell().setRewetting(parameters_.rewetting);
    }
}

AquarellPigmentBuffer::AquarellPigmentBuffer(Pool& pool) : pool_(pool), aquarell_(&aql::IAquarell2::instance()) {}

bool AquarellPigmentBuffer::acquire(GPUTarget&, gpu::Texture& color, int width, int height)
{
    gpu::GLAnyTexture& texture = dynamic_cast<gpu::GLAnyTexture&>(color);
    aquarell_->create(width, height, texture.textureId());
    aquarell_->setEvaporation(pool_.parameters().evaporationRate);
    aquarell_->setRewetting(pool_.parameters().rewetting);
    return true;
}

void AquarellPigmentBuffer::destroy()
{
    pool_.release(this);
}

void AquarellPigmentBuffer::clear(GPUTarget&)
{
    aquarell_->clear();
    time_ = 0;
}

void AquarellPigmentBuffer::draw(GPUTarget& target, const geom::Affinity<float>& A, const geom::Box<float>& box,
                                 bool flag)
{
    if (!touched_) {
        return;
    }
    const float W = float(aquarell_->width()), H = float(aquarell_->height());
    // S: simulation pixels onto the box; F: the simulation upside down.
    const geom::Affinity<float> S{(box.xmax - box.xmin) / W, 0, 0, (box.ymax - box.ymin) / H, box.xmin, box.ymin};
    const geom::Affinity<float> F{1, 0, 0, -1, 0, H};
    const geom::Affinity<float> m = A * S * F;
    const float matrix[16] = {m.a, m.c, 0, 0, m.b, m.d, 0, 0, 0, 0, 1, 0, m.tx, m.ty, 0, 1};
    aquarell_->draw(matrix, flag && pool_.parameters().waterVisualization);
    target.resetProgram();
}

void AquarellPigmentBuffer::dry(GPUTarget& target, gpu::Texture&)
{
    if (!touched_) {
        return;
    }
    const float W = float(aquarell_->width()), H = float(aquarell_->height());
    const float matrix[16] = {2 / W, 0, 0, 0, 0, 2 / H, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
    // The sheet is cleared next: a scissor left by the caller's clip would lose the pigment outside it.
    const bool scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    aquarell_->draw(matrix, false);
    if (scissor) {
        glEnable(GL_SCISSOR_TEST);
    }
    aquarell_->clear();
    target.resetProgram();
    touched_ = 0;
}

void AquarellPigmentBuffer::advanceTimeTo(GPUTarget& target, gpu::Texture& color, float t)
{
    const float d = t - time_;
    if (d <= 0) {
        return;
    }
    const int n = int(std::floor(d * 32));
    int run = 0;
    if (touched_) {
        // A late frame catches up a few steps at most, and fewer once they have taken its time; the rest of
        // the owed time goes. Run in full, a slow GPU would owe more with every frame, and neither the next
        // stroke nor a request to quit would get through. While someone waits for the render queue to empty
        // (a save, the way out), drying waits too.
        const int steps = job_queue().isWaitedOn() ? 0 : std::min(n, kMaxStepsPerAdvance);
        const ns::Clock::TimePoint start = ns::Clock::currentNow();
        while (run < steps && (run == 0 || ns::Clock::currentNow() - start < kStepTimeBudget)) {
            aquarell_->simulate(1.0f / 32, false);
            ++run;
        }
        target.resetProgram();
        color.resetState();
    }
    time_ += float(n) / 32;
}

AquarellPigmentBuffer::Pool& AquarellSurfaceFactory::pool()
{
    static AquarellPigmentBuffer::Pool* pool = new AquarellPigmentBuffer::Pool;
    return *pool;
}

TexturedSurface::PigmentBuffer* AquarellSurfaceFactory::createPigmentBuffer() const
{
    if (AquarellPigmentBuffer* buffer = pool().acquire()) {
        return buffer;
    }
    return TexturedSurface::Factory::createPigmentBuffer();
}

} // namespace renderer
