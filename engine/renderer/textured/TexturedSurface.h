/*
 * Declares the contract between a raster surface and the code that draws on it, with one
 * implementation built on GPU textures. Surfaces come from the factory, which hands them a
 * platform bridge and a pigment buffer to own. Scratch textures and vector contexts are lent
 * through scope objects that call back to the surface, so a borrower must end before its surface
 * does. A surface also has an explicit destroy, which takes its GPU textures down without waiting
 * for the destructor.
 */
#pragma once

#include "engine/base/AdoptPtr.h"
#include "engine/geom/Affinity.h"
#include "engine/geom/Box.h"
#include "engine/renderer/Context.h"

#include <memory>
#include <vector>

namespace gpu {
class RenderContext;
class Texture;
} // namespace gpu

namespace renderer {

class AppleQuartzContext;
class GPUAnyBlendProgram;
class GPUTarget;

// The GPU pixel store of one raster area: a colour texture, an optional pigment buffer, a pool of
// scratch textures of the same size and a bridge for Core Graphics drawing into a texture.
class TexturedSurface {
public:
    // Holds paint apart from the colour texture. Calls that need the colour texture receive it as
    // an argument, and the surface stays its owner.
    class PigmentBuffer {
    public:
        virtual ~PigmentBuffer() = default;
        // A false result makes the surface's own acquire fail too, and the factory then destroys
        // the surface and returns null.
        virtual bool acquire(GPUTarget& target, gpu::Texture& color, int width, int height) = 0;
        virtual void destroy() = 0;
        virtual void clear(GPUTarget& target) = 0;
        virtual void draw(GPUTarget& target, const geom::Affinity<float>& transform, const geom::Box<float>& box,
                          bool flag) = 0;
        virtual void dry(GPUTarget& target, gpu::Texture& color) = 0;
        virtual float time() const = 0;
        virtual void advanceTimeTo(GPUTarget& target, gpu::Texture& color, float time) = 0;
    };

    // The pigment buffer of surfaces without wet paint: it only keeps a time that never goes back.
    class NullPigmentBuffer : public PigmentBuffer {
    public:
        bool acquire(GPUTarget&, gpu::Texture&, int, int) override { return true; }
        void destroy() override {}
        // The one way back: clearing starts the time again at 0.
        void clear(GPUTarget&) override { time_ = 0; }
        void draw(GPUTarget&, const geom::Affinity<float>&, const geom::Box<float>&, bool) override {}
        void dry(GPUTarget&, gpu::Texture&) override {}
        float time() const override { return time_; }
        void advanceTimeTo(GPUTarget&, gpu::Texture&, float time) override
        {
            // With time_ at 5, a call with 3 leaves 5 and a call with 8 moves it to 8.
            if (time > time_) {
                time_ = time;
            }
        }

    private:
        float time_ = 0;
    };

    class PlatformBridge {
    public:
        virtual ~PlatformBridge() = default;
        virtual void destroy() = 0;
        // Null means failure, and then release must not be called. After a success, release has to
        // follow with the same texture.
        virtual Context* acquire(GPUTarget& target, const geom::Affinity<float>& transform, const geom::Box<float>& box,
                                 gpu::Texture& texture) = 0;
        virtual void release(GPUTarget& target, gpu::Texture& texture) = 0;
    };

    // A snapshot of the colour buffer.
    class Memento {
    public:
        virtual void destroy() = 0;
        virtual void save(GPUTarget& target, TexturedSurface& surface) = 0;
        virtual void restore(GPUTarget& target, TexturedSurface& surface) = 0;

    protected:
        // Protected and not virtual, so a memento can't be deleted through this type. A shared_ptr
        // made from the concrete class remembers the right destructor by itself.
        ~Memento() = default;
    };

    class Factory {
    public:
        virtual ~Factory() = default;
        // The caller owns the object returned. Subclasses override this to supply a buffer that
        // holds real paint.
        virtual PigmentBuffer* createPigmentBuffer() const { return new NullPigmentBuffer; }

        // Null on failure. The pigment buffer comes from createPigmentBuffer only when `withPigment`.
        std::shared_ptr<TexturedSurface> create(GPUTarget& target, int width, int height, bool withPigment) const;
        // Gives the same result as create with `withPigment` true.
        std::shared_ptr<TexturedSurface> createShared(GPUTarget& target, int width, int height) const;
        // Takes over bridge and pigment, also when it returns null. The other two overloads end up
        // here.
        std::shared_ptr<TexturedSurface> create(base::adopt_ptr<PlatformBridge>& bridge,
                                                base::adopt_ptr<PigmentBuffer>& pigment, GPUTarget& target, int width,
                                                int height, int scratchCount, bool shared) const;
    };

    // Borrows a scratch texture for a scope.
    class ScratchBuffer {
    public:
        ScratchBuffer() = default;
        // Throws std::bad_alloc when no scratch texture is free.
        ScratchBuffer(GPUTarget& target, TexturedSurface& surface);
        ~ScratchBuffer();
        // A copy would return the same texture to the pool twice.
        ScratchBuffer(const ScratchBuffer&) = delete;
        ScratchBuffer& operator=(const ScratchBuffer&) = delete;

        bool acquire(GPUTarget& target, TexturedSurface& surface);
        // Null until an acquire has succeeded.
        gpu::Texture* texture() const { return texture_; }

    private:
        TexturedSurface* surface_ = nullptr;
        gpu::Texture* texture_ = nullptr;
    };

    // Borrows the surface's vector drawing context over a texture for a scope.
    class VectorContext {
    public:
        VectorContext() = default;
        ~VectorContext() { release(); }
        VectorContext(const VectorContext&) = delete;
        VectorContext& operator=(const VectorContext&) = delete;

        bool acquire(GPUTarget& target, TexturedSurface& surface, gpu::Texture& texture,
                     const geom::Affinity<float>& transform, const geom::Box<float>& box);
        // May be called before the scope ends, and more than once; afterwards context() is null.
        void release();
        Context* context() const { return context_; }

    private:
        GPUTarget* target_ = nullptr;
        TexturedSurface* surface_ = nullptr;
        gpu::Texture* texture_ = nullptr;
        Context* context_ = nullptr;
    };

    // Saves the surface's pixels under "color.tiff" and restores them.
    class StateMediator : public Context::StateMediator {
    public:
        StateMediator(GPUTarget& target, TexturedSurface& surface, bool blitRestore)
            : target_(&target), surface_(&surface), blitRestore_(blitRestore)
        {
        }
        void reset() override;
        void save(base::KeyValueStore& store) const override;
        void restore(const base::KeyValueStore& store) override;

    private:
        // Neither pointer is owned, so target and surface must outlive the mediator.
        GPUTarget* target_;
        TexturedSurface* surface_;
        // True uploads a stored image into a scratch texture and draws it across; false writes it
        // straight to the colour texture.
        bool blitRestore_;
    };

    virtual ~TexturedSurface() = default;
    virtual void destroy() = 0;
    virtual const std::shared_ptr<gpu::Texture>& colorBuffer() = 0;
    virtual PigmentBuffer& pigmentBuffer() = 0;
    virtual void clear(GPUTarget& target, bool opaque) = 0;
    // The caller makes `program` current and sets its matrix beforehand, as StateMediator::save
    // does; `transform` is meant for the pigment.
    virtual void draw(GPUTarget& target, GPUAnyBlendProgram& program, const geom::Affinity<float>& transform,
                      const geom::Box<float>& box, bool flag) = 0;
    virtual void dry(GPUTarget& target) = 0;
    virtual std::shared_ptr<Memento> createMemento(GPUTarget& target) = 0;
    // Returns false when there is no texture to lend. Each success needs one matching
    // releaseScratchBuffer, which ScratchBuffer takes care of.
    virtual bool acquireScratchBuffer(GPUTarget& target, gpu::Texture*& texture) = 0;
    virtual void releaseScratchBuffer(gpu::Texture* texture) = 0;
    virtual bool acquireVectorContext(GPUTarget& target, gpu::Texture& texture, const geom::Affinity<float>& transform,
                                      const geom::Box<float>& box, Context*& context) = 0;
    virtual void releaseVectorContext(GPUTarget& target, gpu::Texture& texture) = 0;
};

class GenericTexturedSurface : public TexturedSurface {
public:
    class Memento : public TexturedSurface::Memento {
    public:
        explicit Memento(std::shared_ptr<gpu::Texture> snapshot) : snapshot_(std::move(snapshot)) {}
        void destroy() override;
        void save(GPUTarget& target, TexturedSurface& surface) override;
        void restore(GPUTarget& target, TexturedSurface& surface) override;

    private:
        // Has the size of the colour buffer; save must fill it before restore draws it back.
        std::shared_ptr<gpu::Texture> snapshot_;
    };

    GenericTexturedSurface(std::unique_ptr<PlatformBridge> bridge, std::unique_ptr<PigmentBuffer> pigment);
    ~GenericTexturedSurface() override;

    // The colour buffer and its pigment now; the `scratchCount` scratch textures when they are first borrowed.
    bool acquire(GPUTarget& target, int width, int height, int scratchCount, bool shared);

    void destroy() override;
    const std::shared_ptr<gpu::Texture>& colorBuffer() override { return color_; }
    PigmentBuffer& pigmentBuffer() override { return *pigment_; }
    void clear(GPUTarget& target, bool opaque) override;
    void draw(GPUTarget& target, GPUAnyBlendProgram& program, const geom::Affinity<float>& transform,
              const geom::Box<float>& box, bool flag) override;
    void dry(GPUTarget& target) override;
    std::shared_ptr<TexturedSurface::Memento> createMemento(GPUTarget& target) override;
    bool acquireScratchBuffer(GPUTarget& target, gpu::Texture*& texture) override;
    void releaseScratchBuffer(gpu::Texture* texture) override;
    bool acquireVectorContext(GPUTarget& target, gpu::Texture& texture, const geom::Affinity<float>& transform,
                              const geom::Box<float>& box, Context*& context) override;
    void releaseVectorContext(GPUTarget& target, gpu::Texture& texture) override;

private:
    std::unique_ptr<PlatformBridge> bridge_;
    std::unique_ptr<PigmentBuffer> pigment_;
    // Made as borrowers ask for them, up to scratchCount_: a page that only takes strokes drawn straight never
    // holds one, each the size of the whole surface.
    std::vector<std::shared_ptr<gpu::Texture>> scratch_;
    // Points to the textures in scratch_ that are not on loan. scratch_ owns them and keeps the
    // lent ones too, so its size is what counts against scratchCount_.
    std::vector<gpu::Texture*> free_;
    std::shared_ptr<gpu::Texture> color_;
    std::size_t scratchCount_ = 0;
    // Remembered from acquire, so that scratch textures made later are of the same kind as color_.
    bool shared_ = false;
};

// Core Graphics drawing straight into a shared texture's locked pixels.
class TexturedSurfaceAppleBridge : public TexturedSurface::PlatformBridge {
public:
    TexturedSurfaceAppleBridge();
    ~TexturedSurfaceAppleBridge() override;

    // There is nothing to do by hand: the unique_ptr members free their objects along with the
    // bridge.
    void destroy() override {}
    Context* acquire(GPUTarget& target, const geom::Affinity<float>& transform, const geom::Box<float>& box,
                     gpu::Texture& texture) override;
    void release(GPUTarget& target, gpu::Texture& texture) override;

    bool direct = true;

private:
    std::unique_ptr<AppleQuartzContext> quartz_;
    // Defined in the .cpp file, which keeps the bitmap type out of this header. The destructor has
    // to be defined there as well, where Lent is complete.
    struct Lent;
    // Set from a successful acquire until release. It has room for one loan, so a second acquire
    // must wait for the release.
    std::unique_ptr<Lent> lent_;
};

} // namespace renderer
