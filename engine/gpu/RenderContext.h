#pragma once

#include "engine/geom/Affinity.h"

#include <memory>
#include <string>

namespace gpu {

class ProgramBridge;
class SyncFence;
class Texture;
class TextureProvider;

// The one OpenGL ES abstraction every GPU drawing part goes through.
class RenderContext {
public:
    enum class BufferName { Color = 1, Depth = 2, Stencil = 3 };
    enum class BlendType { Zero = 0, One = 1, SrcAlpha = 2, OneMinusSrcAlpha = 3, OneMinusSrcColor = 4 };
    // How the blended source and destination combine: their weighted sum, or each component's larger value
    // (the factors then play no part).
    enum class BlendEquation { Add = 0, Max = 1 };
    enum class TriangleOrientation { Clockwise = 0, CounterClockwise = 1 };
    enum class PrimitiveType { Points = 0, Lines = 1, LineLoop = 2, Triangles = 3, TriangleStrip = 4 };
    enum class Feature { LuminanceTextures = 0, MaxTextureSize = 1 };
    enum class FillMode { Solid = 0, Wireframe = 1 };

    // Saved pieces of GL state, put back by `restore`.
    class State {
    public:
        virtual ~State() = default;
        virtual void restore() = 0;
        virtual void saveScissor() = 0;
        virtual void saveColorBuffer() = 0;
    };

    virtual ~RenderContext() = default;

    // Releases the platform context and the GL objects the context owns.
    virtual void destroy() = 0;
    virtual void* platformContext() const = 0;
    virtual bool makeCurrent() const = 0;
    virtual State* createState() = 0;
    virtual bool hasFeature(Feature feature) const = 0;
    virtual int getIntFeature(Feature feature) const = 0;
    virtual bool isBoundBuffer(BufferName name, const Texture& texture) = 0;
    virtual bool bindBuffer(BufferName name, const Texture& texture, int level) = 0;
    virtual void unbindBuffer(BufferName name) = 0;
    virtual float ndcOrientation() const = 0;
    virtual float ndcOrientation(const Texture& texture) const = 0;
    virtual void setClearColor(float red, float green, float blue, float alpha) = 0;
    virtual void clear(BufferName name) = 0;
    virtual void enableScissor() = 0;
    virtual void disableScissor() = 0;
    virtual void setScissorRect(float x, float y, float width, float height) = 0;
    virtual void enableBlending() = 0;
    virtual void disableBlending() = 0;
    virtual void setBlendMode(BlendType source, BlendType destination) = 0;
    virtual void setBlendModeSeparate(BlendType sourceColor, BlendType destinationColor, BlendType sourceAlpha,
                                      BlendType destinationAlpha) = 0;
    virtual void setBlendEquation(BlendEquation equation) = 0;
    virtual void setFrontFace(TriangleOrientation orientation) = 0;
    virtual void enableCulling() = 0;
    virtual void disableCulling() = 0;
    virtual void setLineWidth(float width) = 0;
    virtual void setFillMode(FillMode mode) = 0;
    virtual bool useProgram(ProgramBridge& bridge) = 0;
    virtual bool draw(PrimitiveType primitive, unsigned count) = 0;
    virtual bool drawIndexed(PrimitiveType primitive, unsigned count, const unsigned short* indices) = 0;
    virtual void flush() const = 0;
    virtual void finish() const = 0;
    virtual std::shared_ptr<Texture> createTexture(const TextureProvider& provider) = 0;
    // Flags: bit 0 mipmapped, bit 1 repeat, bit 2 premultiply.
    virtual std::shared_ptr<Texture> createTexture(const std::string& path, int flags) = 0;
    // Tightly packed RGBA; null pixels leave the contents undefined.
    virtual std::shared_ptr<Texture> createTexture(unsigned width, unsigned height, const void* pixels) = 0;
    virtual std::shared_ptr<Texture> createSharedTexture(unsigned width, unsigned height) = 0;
    virtual std::shared_ptr<Texture> createMipMappedTexture(const Texture& strip, unsigned width, unsigned height) = 0;
    virtual std::shared_ptr<ProgramBridge> createProgramInstance() = 0;
    virtual std::shared_ptr<SyncFence> createSyncFence() = 0;

    // Calls `destroy` on a set pointer, then resets it.
    static void destroy(std::shared_ptr<RenderContext>& context);
};

// Restores and deletes a saved state when the scope ends.
class AutoSaveState {
public:
    explicit AutoSaveState(RenderContext::State* state) : state_(state) {}
    ~AutoSaveState()
    {
        if (state_) {
            state_->restore();
        }
    }
    AutoSaveState(const AutoSaveState&) = delete;
    AutoSaveState& operator=(const AutoSaveState&) = delete;

    RenderContext::State* operator->() const { return state_.get(); }
    RenderContext::State* get() const { return state_.get(); }

private:
    std::unique_ptr<RenderContext::State> state_;
};

// Makes platform contexts: alone, or in the share group of an existing one.
class RenderContextManager {
public:
    static std::shared_ptr<RenderContext> create();
    // Empty when `share` is not a platform GL context or creation fails.
    static std::shared_ptr<RenderContext> create(const std::shared_ptr<RenderContext>& share);
};

std::string shaderResourcePath(const std::string& resource);
// UTF-8 text of the resource; empty when missing or unreadable.
std::string loadShader(const std::string& resource);
// A new[] block of width·height·4 RGBA bytes (the caller frees it), or null when the file cannot be decoded.
unsigned char* loadTextureImage(const std::string& path, unsigned& width, unsigned& height, unsigned& bytesPerPixel,
                                bool premultiply);
void convertFto16F(const float* source, unsigned short* destination, unsigned count);

} // namespace gpu
