/*
 * Creates, shares and releases a platform GL context and makes textures in it. Creation makes the
 * context current before the base class sets up its GL objects, and destruction tears those down
 * before letting the context go. Texture creation reports failure with a null pointer.
 */
#include "engine/gpu/AppleGLRenderContext.h"

#include "engine/gpu/GLSharedTexture.h"
#include "engine/gpu/GLTexture.h"
#include "platform/gl/Context.h"
#include "platform/gl/GL.h"
#include "platform/gl/TextureLoader.h"

namespace gpu {

AppleGLRenderContext::~AppleGLRenderContext()
{
    // Only this object's own context is unset; another context that is current on the thread stays
    // in place.
    if (context_ && gles::Context::currentContext() == context_) {
        gles::Context::setCurrentContext(nullptr);
    }
}

bool AppleGLRenderContext::create(const AppleGLRenderContext* share)
{
    // A repeated call succeeds without making the context current again, so callers that need it
    // current must use makeCurrent.
    if (context_) {
        return true;
    }
    // A share partner without a context is an error; going on would give a context that silently
    // shares nothing.
    if (share && !share->context_) {
        return false;
    }
    context_ = share ? gles::Context::create(share->context_->sharegroup()) : gles::Context::create();
    // The order matters: setup runs only once the context is current. A failure at any stage goes
    // through destroy.
    if (!context_ || !gles::Context::setCurrentContext(context_) || !setup()) {
        destroy();
        return false;
    }
    return true;
}

void AppleGLRenderContext::destroy()
{
    if (!context_) {
        return;
    }
    teardown();
    if (gles::Context::currentContext() == context_) {
        gles::Context::setCurrentContext(nullptr);
        context_.reset();
    }
}

void* AppleGLRenderContext::platformContext() const
{
    return context_.get();
}

bool AppleGLRenderContext::makeCurrent() const
{
    return context_ && gles::Context::setCurrentContext(context_);
}

std::shared_ptr<Texture> AppleGLRenderContext::createTexture(const std::string& path, int flags)
{
    gles::TextureLoaderOptions options;
    options.generateMipmaps = false;
    // Bit 4 of the flags asks the loader to premultiply alpha. The remaining handling of the flags
    // happens in applyFileFlags once the texture exists.
    options.applyPremultiplication = (flags & 4) != 0;
    auto info = gles::TextureLoader::textureWithContentsOfFile(path, options);
    if (!info) {
        return nullptr;
    }
    auto texture = std::make_shared<GLTexture>();
    texture->create(unsigned(info->width), unsigned(info->height), info->name);
    applyFileFlags(*texture, flags);
    return texture;
}

std::shared_ptr<Texture> AppleGLRenderContext::createSharedTexture(unsigned width, unsigned height)
{
    auto texture = std::make_shared<GLSharedTexture>();
    return texture->create(width, height) ? texture : nullptr;
}

} // namespace gpu
