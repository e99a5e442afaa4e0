/*
 * Keeps one process-wide maker behind a mutex and has each target build its back end from it at
 * construction, so a maker must be installed first.
 */
#include "engine/renderer/ImageRenderTarget.h"

#include <mutex>
#include <stdexcept>

namespace renderer {

namespace {

std::mutex& makerLock()
{
    static std::mutex m;
    return m;
}

ImageRenderTarget::BackendMaker& maker()
{
    static ImageRenderTarget::BackendMaker m;
    return m;
}

} // namespace

// Targets built earlier keep the back end they already have.
void ImageRenderTarget::setBackendMaker(BackendMaker m)
{
    std::lock_guard lock(makerLock());
    maker() = std::move(m);
}

ImageRenderTarget::ImageRenderTarget(bool textured) : textured_(textured)
{
    {
        std::lock_guard lock(makerLock());
        if (maker()) {
            backend_ = maker()(textured);
        }
    }
    if (!backend_) {
        throw std::logic_error("ImageRenderTarget: no back end");
    }
}

ImageRenderTarget::~ImageRenderTarget() = default;

} // namespace renderer
