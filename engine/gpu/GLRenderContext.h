#pragma once

#include "engine/gpu/RenderContext.h"

namespace gles {
class Context;
}

namespace gpu {

// The render context over OpenGL ES: one framebuffer object, colour attachment 0, reused for every
// render-to-texture.
class GLRenderContext : public RenderContext {
public:
    State* createState() override;
    bool hasFeature(Feature feature) const override;
    int getIntFeature(Feature feature) const override;
    bool isBoundBuffer(BufferName name, const Texture& texture) override;
    bool bindBuffer(BufferName name, const Texture& texture, int level) override;
    void unbindBuffer(BufferName name) override;
    float ndcOrientation() const override { return 1.0f; }
    float ndcOrientation(const Texture&) const override { return 1.0f; }
    void setClearColor(float red, float green, float blue, float alpha) override;
    void clear(BufferName name) override;
    void enableScissor() override;
    void disableScissor() override;
    void setScissorRect(float x, float y, float width, float height) override;
    void enableBlending() override;
    void disableBlending() override;
    void setBlendMode(BlendType source, BlendType destination) override;
    void setBlendModeSeparate(BlendType sourceColor, BlendType destinationColor, BlendType sourceAlpha,
                              BlendType destinationAlpha) override;
    void setFrontFace(TriangleOrientation orientation) override;
    void enableCulling() override;
    void disableCulling() override;
    void setLineWidth(float width) override;
    void setFillMode(FillMode mode) override;
    bool useProgram(ProgramBridge& bridge) override;
    bool draw(PrimitiveType primitive, unsigned count) override;
    bool drawIndexed(PrimitiveType primitive, unsigned count, const unsigned short* indices) override;
    void flush() const override;
    void finish() const override;
    std::shared_ptr<Texture> createTexture(const TextureProvider& provider) override;
    std::shared_ptr<Texture> createTexture(const std::string& path, int flags) override;
    std::shared_ptr<Texture> createTexture(unsigned width, unsigned height, const void* pixels) override;
    std::shared_ptr<Texture> createSharedTexture(unsigned width, unsigned height) override;
    std::shared_ptr<Texture> createMipMappedTexture(const Texture& strip, unsigned width, unsigned height) override;
    std::shared_ptr<ProgramBridge> createProgramInstance() override;
    std::shared_ptr<SyncFence> createSyncFence() override;

    unsigned framebuffer() const { return framebuffer_; }

protected:
    bool setup();
    void teardown();
    // Applies the file-texture flags to a texture made from a file.
    void applyFileFlags(Texture& texture, int flags);

private:
    unsigned framebuffer_ = 0;
    ProgramBridge* currentBridge_ = nullptr;
};

class GLRenderContextState : public RenderContext::State {
public:
    explicit GLRenderContextState(GLRenderContext* context) : context_(context) {}
    void restore() override;
    void saveScissor() override;
    void saveColorBuffer() override;

private:
    GLRenderContext* context_;
    unsigned flags_ = 0; // bit 0 scissor saved, bit 1 colour buffer saved
    bool scissor_ = false;
    unsigned colorAttachment_ = 0;
    int viewport_[4] = {0, 0, 0, 0};
};

// The platform's GL context: an ES context of the headless display, in a share group.
class AppleGLRenderContext : public GLRenderContext {
public:
    AppleGLRenderContext() = default;
    ~AppleGLRenderContext() override;

    // Makes the platform context (in the share group of `share` when given) current on this thread.
    bool create(const AppleGLRenderContext* share = nullptr);
    void destroy() override;
    void* platformContext() const override;
    bool makeCurrent() const override;
    std::shared_ptr<Texture> createTexture(const std::string& path, int flags) override;
    std::shared_ptr<Texture> createSharedTexture(unsigned width, unsigned height) override;
    using GLRenderContext::createTexture;

    const std::shared_ptr<gles::Context>& context() const { return context_; }

private:
    std::shared_ptr<gles::Context> context_;
};

} // namespace gpu
