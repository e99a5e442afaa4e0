/*
 * Carries out abstract rendering calls on GL: enums are translated to GL constants, state setters
 * pass straight through, and factory methods hand out textures, programs and fences. setup must
 * make the framebuffer before anything renders to a texture, and useProgram must choose a bridge
 * before draw or drawIndexed, which bracket the GL draw with that bridge's setup and cleanup.
 * Render-to-texture calls swap the colour attachment of the one framebuffer. The texture factories
 * return null when creation fails.
 */
#include "engine/gpu/GLRenderContext.h"

#include "engine/gpu/GLGenericSharedTexture.h"
#include "engine/gpu/GLProgramBridge.h"
#include "engine/gpu/GLRenderContextState.h"
#include "engine/gpu/GLSyncFence.h"
#include "engine/gpu/GLTexture.h"
#include "platform/gl/GL.h"

#include <stdexcept>

namespace gpu {

namespace {

// Being noreturn, it lets the translators below end without a return value after their switch.
[[noreturn]] void noMapping()
{
    throw std::invalid_argument("key mapping not defined!");
}

} // namespace

unsigned getBufferName(RenderContext::BufferName name)
{
    switch (name) {
    case RenderContext::BufferName::Color:
        return GL_COLOR_BUFFER_BIT;
    case RenderContext::BufferName::Depth:
        return GL_DEPTH_BUFFER_BIT;
    case RenderContext::BufferName::Stencil:
        return GL_STENCIL_BUFFER_BIT;
    }
    noMapping();
}

unsigned getBlendMode(RenderContext::BlendType type)
{
    switch (type) {
    case RenderContext::BlendType::Zero:
        return GL_ZERO;
    case RenderContext::BlendType::One:
        return GL_ONE;
    case RenderContext::BlendType::SrcAlpha:
        return GL_SRC_ALPHA;
    case RenderContext::BlendType::OneMinusSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case RenderContext::BlendType::OneMinusSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    }
    noMapping();
}

unsigned getTriangleOrientation(RenderContext::TriangleOrientation orientation)
{
    switch (orientation) {
    case RenderContext::TriangleOrientation::Clockwise:
        return GL_CW;
    case RenderContext::TriangleOrientation::CounterClockwise:
        return GL_CCW;
    }
    noMapping();
}

unsigned getPrimitiveType(RenderContext::PrimitiveType primitive)
{
    switch (primitive) {
    case RenderContext::PrimitiveType::Points:
        return GL_POINTS;
    case RenderContext::PrimitiveType::Lines:
        return GL_LINES;
    case RenderContext::PrimitiveType::LineLoop:
        return GL_LINE_LOOP;
    case RenderContext::PrimitiveType::Triangles:
        return GL_TRIANGLES;
    case RenderContext::PrimitiveType::TriangleStrip:
        return GL_TRIANGLE_STRIP;
    }
    noMapping();
}

// A point (x, y) maps to (a*x + b*y + tx, c*x + d*y + ty). Each run of four values is a column, so
// the translation sits in m[12] and m[13]: with a = d = 1, b = c = 0, tx = 10 and ty = 5, the
// point (2, 3) becomes (12, 8).
GLmatrix::GLmatrix(const geom::Affinity<float>& f) : m{f.a, f.c, 0, 0, f.b, f.d, 0, 0, 0, 0, 1, 0, f.tx, f.ty, 0, 1} {}

bool GLRenderContext::setup()
{
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    framebuffer_ = name;
    return framebuffer_ != 0;
}

void GLRenderContext::teardown()
{
    if (framebuffer_) {
        GLuint name = framebuffer_;
        glDeleteFramebuffers(1, &name);
    }
    framebuffer_ = 0;
    // With the bridge forgotten, a draw throws until useProgram is called again.
    currentBridge_ = nullptr;
}

RenderContext::State* GLRenderContext::createState()
{
    return new GLRenderContextState(this);
}

bool GLRenderContext::hasFeature(Feature feature) const
{
    return feature == Feature::LuminanceTextures;
}

int GLRenderContext::getIntFeature(Feature feature) const
{
    if (feature != Feature::MaxTextureSize) {
        return 0;
    }
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size;
}

bool GLRenderContext::isBoundBuffer(BufferName, const Texture& texture)
{
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    // The second test rules out a match on 0, the default framebuffer, before setup has run.
    if (GLuint(bound) != framebuffer_ || !framebuffer_) {
        return false;
    }
    GLint type = GL_NONE, attached = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                          &type);
    // Renderbuffers have ids of their own that can equal a texture's, so the attachment's type is
    // checked before its name.
    if (type != GL_TEXTURE) {
        return false;
    }
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                          &attached);
    return GLuint(attached) == texture.textureId();
}

// The buffer name is ignored: the texture becomes the colour attachment whatever was asked for. On
// false the framebuffer stays bound and the viewport is unchanged.
bool GLRenderContext::bindBuffer(BufferName, const Texture& texture, int level)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture.textureId(), level);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        return false;
    }
    // Each level halves the size: a 256×128 texture at level 2 gives a 64×32 viewport.
    glViewport(0, 0, GLsizei(texture.width() >> level), GLsizei(texture.height() >> level));
    return true;
}

// Detaches the texture but leaves this framebuffer bound, so bindBuffer or another framebuffer is
// needed before the next drawing.
void GLRenderContext::unbindBuffer(BufferName)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
}

void GLRenderContext::setClearColor(float red, float green, float blue, float alpha)
{
    glClearColor(red, green, blue, alpha);
}

void GLRenderContext::clear(BufferName name)
{
    glClear(getBufferName(name));
}

void GLRenderContext::enableScissor()
{
    glEnable(GL_SCISSOR_TEST);
}

void GLRenderContext::disableScissor()
{
    glDisable(GL_SCISSOR_TEST);
}

void GLRenderContext::setScissorRect(float x, float y, float width, float height)
{
    glScissor(GLint(x), GLint(y), GLsizei(width), GLsizei(height));
}

void GLRenderContext::enableBlending()
{
    glEnable(GL_BLEND);
}

void GLRenderContext::disableBlending()
{
    glDisable(GL_BLEND);
}

void GLRenderContext::setBlendMode(BlendType source, BlendType destination)
{
    // Both values are translated first, so an unmapped one throws with the blend state untouched.
    const GLenum s = getBlendMode(source), d = getBlendMode(destination);
    glBlendFunc(s, d);
}

void GLRenderContext::setBlendModeSeparate(BlendType sourceColor, BlendType destinationColor, BlendType sourceAlpha,
                                           BlendType destinationAlpha)
{
    const GLenum sc = getBlendMode(sourceColor), dc = getBlendMode(destinationColor);
    const GLenum sa = getBlendMode(sourceAlpha), da = getBlendMode(destinationAlpha);
    glBlendFuncSeparate(sc, dc, sa, da);
}

void GLRenderContext::setBlendEquation(BlendEquation equation)
{
    // An equation other than Max is treated as addition.
    glBlendEquation(equation == BlendEquation::Max ? GL_MAX : GL_FUNC_ADD);
}

void GLRenderContext::setFrontFace(TriangleOrientation orientation)
{
    glFrontFace(getTriangleOrientation(orientation));
}

void GLRenderContext::enableCulling()
{
    glEnable(GL_CULL_FACE);
}

void GLRenderContext::disableCulling()
{
    glDisable(GL_CULL_FACE);
}

void GLRenderContext::setLineWidth(float width)
{
    glLineWidth(width);
}

// Throws on every call: OpenGL ES has no polygon fill mode to set.
void GLRenderContext::setFillMode(FillMode)
{
    throw std::logic_error("Assertion failed");
}

bool GLRenderContext::useProgram(ProgramBridge& bridge)
{
    // Only the address is kept, so the bridge must stay alive until another replaces it or
    // teardown runs.
    currentBridge_ = &bridge;
    bridge.use();
    return true;
}

bool GLRenderContext::draw(PrimitiveType primitive, unsigned count)
{
    // Translated ahead of the bridge's setup, so an unmapped primitive throws without leaving
    // arrays enabled.
    const GLenum mode = getPrimitiveType(primitive);
    if (!currentBridge_) {
        throw std::logic_error("Assertion failed");
    }
    currentBridge_->setup();
    glDrawArrays(mode, 0, GLsizei(count));
    currentBridge_->cleanup();
    return true;
}

// Indices are 16-bit, so 65535 is the highest vertex they can name. With no element buffer bound,
// the pointer is read from client memory.
bool GLRenderContext::drawIndexed(PrimitiveType primitive, unsigned count, const unsigned short* indices)
{
    const GLenum mode = getPrimitiveType(primitive);
    if (!currentBridge_) {
        throw std::logic_error("Assertion failed");
    }
    currentBridge_->setup();
    glDrawElements(mode, GLsizei(count), GL_UNSIGNED_SHORT, indices);
    currentBridge_->cleanup();
    return true;
}

void GLRenderContext::flush() const
{
    glFlush();
}

void GLRenderContext::finish() const
{
    glFinish();
}

std::shared_ptr<Texture> GLRenderContext::createTexture(const TextureProvider& provider)
{
    auto texture = std::make_shared<GLTexture>();
    return texture->create(provider) ? texture : nullptr;
}

std::shared_ptr<Texture> GLRenderContext::createTexture(unsigned width, unsigned height, const void* pixels)
{
    auto texture = std::make_shared<GLTexture>();
    return texture->create(width, height, pixels) ? texture : nullptr;
}

// Value 1 asks for mipmaps and value 2 for repeating instead of clamping: flags 3 gives both,
// flags 0 a clamped texture without mipmaps.
void GLRenderContext::applyFileFlags(Texture& texture, int flags)
{
    if (flags & 2) {
        texture.setWrap(false);
    } else {
        texture.setClamp();
    }
    if (flags & 1) {
        texture.setFiltering(true);
        texture.generateMipMap(*this);
    } else {
        texture.setFiltering(false);
    }
}

std::shared_ptr<Texture> GLRenderContext::createTexture(const std::string& path, int flags)
{
    unsigned width = 0, height = 0, bytesPerPixel = 0;
    // The array belongs to this method, which frees it below whether or not a texture was made.
    // Flag 4 is handed to the loader.
    unsigned char* pixels = loadTextureImage(path, width, height, bytesPerPixel, (flags & 4) != 0);
    std::shared_ptr<Texture> texture = createTexture(width, height, pixels);
    if (texture) {
        applyFileFlags(*texture, flags);
    }
    delete[] pixels;
    return texture;
}

std::shared_ptr<Texture> GLRenderContext::createSharedTexture(unsigned width, unsigned height)
{
    auto texture = std::make_shared<GLGenericSharedTexture>();
    return texture->create(width, height, nullptr) ? texture : nullptr;
}

// Expects the mip levels side by side in strip, each starting where the previous one ends, all at
// y = 0. An 8×2 request copies 8×2 from x = 0 as level 0 and 4×1 from x = 8 as level 1, then stops
// because the height is below 2.
std::shared_ptr<Texture> GLRenderContext::createMipMappedTexture(const Texture& strip, unsigned width, unsigned height)
{
    auto texture = std::make_shared<GLTexture>();
    if (!texture->create(width, height, nullptr)) {
        return nullptr;
    }
    GLint savedFramebuffer = 0, savedViewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &savedFramebuffer);
    glGetIntegerv(GL_VIEWPORT, savedViewport);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // The query reads the framebuffer bound now, so it has to follow the bind above.
    GLint savedAttachment = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                          &savedAttachment);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, strip.textureId(), 0);

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture->textureId());
    // GL_NEAREST reads level 0 alone; the copied levels count only once a mipmapped filter is set.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    int w = int(width), h = int(height), x = 0, level = 0;
    if (w >= 1 && h >= 1) {
        for (;;) {
            glCopyTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, x, 0, w, h, 0);
            // Checked after the copy, so level still names the last one written when the loop
            // ends.
            if (w < 2 || h < 2) {
                break;
            }
            x += w;
            w /= 2;
            h /= 2;
            level += 1;
        }
        // A non-square strip ends before 1×1; without this the chain is incomplete and samples as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level);
    }

    // The attachment goes back while this context's framebuffer is still bound; after the next
    // line it would land on the caller's.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GLuint(savedAttachment), 0);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(savedFramebuffer));
    glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
    glFlush();
    return texture;
}

std::shared_ptr<ProgramBridge> GLRenderContext::createProgramInstance()
{
    // The bridge keeps this pointer, so the context must outlive its draws.
    return std::make_shared<GLProgramBridge>(this);
}

std::shared_ptr<SyncFence> GLRenderContext::createSyncFence()
{
    return std::make_shared<GLSyncFence>();
}

} // namespace gpu
