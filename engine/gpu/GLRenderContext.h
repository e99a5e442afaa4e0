/*
 * Declares a backend that maps an abstract drawing interface onto GL calls, plus the enum
 * translators and the matrix layout used for uniforms. A derived class has to run setup once a GL
 * context is current, and teardown while it still is. In between, bindBuffer and unbindBuffer
 * trade textures on the shared framebuffer, and useProgram selects the bridge that the draw calls
 * use.
 */
#pragma once

#include "engine/gpu/RenderContext.h"

namespace gpu {

// The render context over OpenGL ES: one framebuffer object, colour attachment 0, reused for every
// render-to-texture.
class GLRenderContext : public RenderContext {
public:
    // The caller receives a newly allocated object and has to delete it or hand it on.
    State* createState() override;
    bool hasFeature(Feature feature) const override;
    int getIntFeature(Feature feature) const override;
    // Asks GL rather than cached state, so a binding made elsewhere is seen too.
    bool isBoundBuffer(BufferName name, const Texture& texture) override;
    bool bindBuffer(BufferName name, const Texture& texture, int level) override;
    void unbindBuffer(BufferName name) override;
    // The factor is the same with or without a target texture.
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
    void setBlendEquation(BlendEquation equation) override;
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
    // Flags are combined by value: 1 mipmaps, 2 repeat wrapping, 4 passed on to the image loader.
    std::shared_ptr<Texture> createTexture(const std::string& path, int flags) override;
    std::shared_ptr<Texture> createTexture(unsigned width, unsigned height, const void* pixels) override;
    std::shared_ptr<Texture> createSharedTexture(unsigned width, unsigned height) override;
    // Leaves the new texture bound on unit 0, which becomes the active unit; the caller's
    // framebuffer and viewport are put back.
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
    // 0 before setup and after teardown; isBoundBuffer then answers false.
    unsigned framebuffer_ = 0;
    // Not owned; null makes the draw calls throw std::logic_error.
    ProgramBridge* currentBridge_ = nullptr;
};

// Sixteen floats in GL's column-major order: the affine map in the x-y plane, z passed through.
struct GLmatrix {
    // Four columns of four: an element's index is 4 * column + row.
    float m[16];
    explicit GLmatrix(const geom::Affinity<float>& affinity);
};

// The GL constants of the abstraction's enums; other values throw std::invalid_argument.
unsigned getBufferName(RenderContext::BufferName name);
unsigned getBlendMode(RenderContext::BlendType type);
unsigned getTriangleOrientation(RenderContext::TriangleOrientation orientation);
unsigned getPrimitiveType(RenderContext::PrimitiveType primitive);

} // namespace gpu
