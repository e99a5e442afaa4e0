/*
 * Pairs GL textures with framebuffers so that a pass can sample a surface or render into it, and
 * supplies the quad and the state guard such passes need. Pixels come from a caller's array or
 * from a bundle image, and both loaders end by attaching the texture to the surface's own
 * framebuffer and binding framebuffer 0. The composer works on the CPU: it draws several images at
 * one size and packs chosen bytes of them into an array that a surface can be loaded from.
 * Everything except the composer needs a current GL context.
 */
#include "engine/aql/Surface.h"

#include "engine/aql/AquarellBundle.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/gl/GL.h"
#include "platform/gl/TextureLoader.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageIO.h"
#include "platform/foundation/Log.h"

#include <cstring>
#include <optional>

namespace aql {

namespace {

// The bundle is looked up at each call. Both callers treat an empty result as an image that does
// not load.
std::optional<std::string> bundlePath(const std::string& file)
{
    const std::shared_ptr<ns::Bundle> bundle = AquarellBundle::findBundle();
    if (!bundle) {
        return std::nullopt;
    }
    return bundle->pathForResource(file, "");
}

// Converts by moving the exponent from bias 127 to bias 15 and cutting the mantissa from 23 bits
// to 10. 1.0f is 0x3f800000: exponent 127 - 127 + 15 = 15, mantissa 0, giving 0x3c00.
std::uint16_t toHalf(float value)
{
    // Values are bytes / 255, so 0..1: normal halves or zero, no rounding beyond the mantissa.
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const std::uint32_t sign = (bits >> 16) & 0x8000u;
    const int exponent = int((bits >> 23) & 0xff) - 127 + 15;
    std::uint32_t mantissa = bits & 0x7fffffu;
    // Zero lands here, with exponent 0 - 112. The smallest other input, 1/255, lies just above
    // 2^-8 and has exponent 7, so no byte value is flushed to zero.
    if (exponent <= 0) {
        return std::uint16_t(sign);
    }
    if (exponent >= 31) {
        return std::uint16_t(sign | 0x7c00u);
    }
    // Round to nearest, ties away; a carry into the exponent is what it should be.
    mantissa += 0x1000u;
    // The parts are added, not or-ed, so that a mantissa rounded up to 1024 raises the exponent by
    // one. 128/255 has exponent 14 and a rounded mantissa of 4, giving 0x3804.
    return std::uint16_t(sign | ((std::uint32_t(exponent) << 10) + (mantissa >> 13)));
}

} // namespace

Surface::Surface(int w, int h, unsigned format, unsigned type, const void* pixels)
    : Surface(w, h, format, format, type, pixels)
{
}

Surface::Surface(int w, int h, unsigned internalFormat, unsigned format, unsigned type, const void* pixels)
{
    glGenFramebuffers(1, &framebuffer);
    glGenTextures(1, &texture);
    loadFromPixels(w, h, internalFormat, format, type, pixels);
}

// When the image does not load, the surface still has a framebuffer name, but texture, width and
// height stay 0 and nothing is attached.
Surface::Surface(const std::string& imageName)
{
    glGenFramebuffers(1, &framebuffer);
    loadFromImage(imageName);
}

Surface::Surface(unsigned t, int w, int h, unsigned f) : texture(t), width(w), height(h), framebuffer(f)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Surface::loadFromPixels(int w, int h, unsigned format, unsigned type, const void* pixels)
{
    loadFromPixels(w, h, format, format, type, pixels);
}

// Reuses the texture and framebuffer names the surface already has, so both must exist before the
// call. The texture stays bound to the active unit afterwards, and the framebuffer binding ends at
// 0 whatever it was before.
void Surface::loadFromPixels(int w, int h, unsigned internalFormat, unsigned format, unsigned type, const void* pixels)
{
    width = w;
    height = h;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Rows are tightly packed. At the default alignment of 4, a row of 5 RGB byte pixels would be
    // read as 16 bytes instead of 15, and every later row would shift.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), w, h, 0, format, type, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Surface::loadFromImage(const std::string& imageName)
{
    const std::optional<std::string> path = bundlePath(imageName);
    std::optional<gles::TextureInfo> info;
    if (path) {
        gles::TextureLoaderOptions options;
        options.generateMipmaps = false;
        options.applyPremultiplication = false;
        info = gles::TextureLoader::textureWithContentsOfFile(*path, options);
    }
    // A failed load leaves the surface as it was: the old texture is deleted only once its
    // replacement exists.
    if (!info) {
        return;
    }
    if (texture) {
        glDeleteTextures(1, &texture);
    }
    // The surface takes over the loader's texture name. Filter and wrap modes are not set on this
    // path, unlike in loadFromPixels.
    texture = info->name;
    width = info->width;
    height = info->height;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The viewport is context state, not part of the framebuffer, so it has to follow the target.
// Otherwise a pass into a 20 x 15 grid after a 40 x 30 one would keep the larger viewport.
void Surface::bindAsTarget() const
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
}

// The scissor test limits glClear, so the whole surface is cleared only while scissoring is off,
// as it is under AutoGPUState.
void Surface::clear(float r, float g, float b, float a) const
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Resetting the record makes a second release harmless, since both names are then 0. Other copies
// of the record still hold the deleted names.
void Surface::release()
{
    if (texture) {
        glDeleteTextures(1, &texture);
    }
    if (framebuffer) {
        glDeleteFramebuffers(1, &framebuffer);
    }
    *this = Surface();
}

// Works in two stages: decode and scale each image once, then gather one byte per output channel
// for each pixel. No GL call is made, so the result can be prepared before any texture exists.
std::vector<std::uint8_t> Surface::composePixelsFromImages(unsigned format, unsigned type,
                                                           const std::vector<std::string>& images,
                                                           const std::vector<std::pair<int, int>>& sources, int width,
                                                           int height)
{
    // A format outside these four has no channels, so the result is empty.
    int channels = 0;
    switch (format) {
    case GL_RGB:
        channels = 3;
        break;
    case GL_RGBA:
        channels = 4;
        break;
    case GL_LUMINANCE:
        channels = 1;
        break;
    case GL_LUMINANCE_ALPHA:
        channels = 2;
        break;
    default:
        channels = 0;
        break;
    }
    // Negative sizes count as 0 before the conversion to an unsigned type, where -1 would become a
    // huge count.
    const std::size_t pixels = std::size_t(width > 0 ? width : 0) * std::size_t(height > 0 ? height : 0);
    // Every image drawn at the output size, R G B and a skipped byte per pixel.
    std::vector<std::vector<std::uint8_t>> drawn;
    for (const std::string& name : images) {
        std::vector<std::uint8_t> bytes;
        const std::optional<std::string> path = bundlePath(name);
        if (path && pixels) {
            try {
                const cg::Image image = cg::decodeImageFile(*path);
                // Starts from transparent black, so what the image leaves uncovered reads as 0.
                // Colours are premultiplied, so translucent areas read darker than in the file.
                bytes.assign(pixels * 4, 0);
                auto context = cg::BitmapContext::create(bytes.data(), width, height, std::size_t(width) * 4,
                                                         cg::PixelFormat::RGBA8Premultiplied);
                context->drawImage(image, cg::Rect{0, 0, double(width), double(height)});
                context->flush();
            } catch (const std::exception& e) {
                // One bad image does not stop the others: its bytes are emptied, and byteAt then
                // reads it as 0.
                ns::logDebug("Surface image " + *path + " not drawn: " + e.what());
                bytes.clear();
            }
        }
        // Pushed even when empty, so that drawn keeps the same indices as images, which the
        // sources refer to.
        drawn.push_back(std::move(bytes));
    }
    auto byteAt = [&](int image, int byte, std::size_t pixel) -> std::uint8_t {
        if (image < 0 || std::size_t(image) >= drawn.size() || drawn[std::size_t(image)].empty() || byte < 0 ||
            byte > 2) {
            return 0;
        }
        return drawn[std::size_t(image)][pixel * 4 + std::size_t(byte)];
    };
    const std::size_t size = type == GL_FLOAT ? 4 : (type == GL_HALF_FLOAT || type == GL_HALF_FLOAT_OES) ? 2 : 1;
    std::vector<std::uint8_t> out(pixels * std::size_t(channels) * size, 0);
    for (std::size_t p = 0; p < pixels; ++p) {
        for (int c = 0; c < channels; ++c) {
            // Channels beyond the end of sources get image -1 and so come out as 0.
            const std::pair<int, int> source =
                std::size_t(c) < sources.size() ? sources[std::size_t(c)] : std::pair<int, int>{-1, 0};
            const std::uint8_t b = byteAt(source.first, source.second, p);
            // Byte offset of channel c of pixel p. With two channels of half floats, channel 1 of
            // pixel 3 starts at (3 * 2 + 1) * 2 = 14.
            std::uint8_t* at = out.data() + (p * std::size_t(channels) + std::size_t(c)) * size;
            if (size == 4) {
                const float f = float(b) / 255.0f;
                std::memcpy(at, &f, 4);
            } else if (size == 2) {
                const std::uint16_t h = toHalf(float(b) / 255.0f);
                std::memcpy(at, &h, 2);
            } else {
                *at = b;
            }
        }
    }
    return out;
}

FrameBuffer::FrameBuffer()
{
    glGenFramebuffers(1, &name);
}

Model Model::QuadModel()
{
    return Model();
}

// The program in use must take its position from attribute 0. The stride of 8 bytes is one x, y
// pair of floats. Attribute 0 ends disabled, while the array buffer binding is put back.
void Model::draw() const
{
    // Client-side vertices: the array buffer binding would turn the pointer into an offset.
    GLint buffer = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, vertices_);
    glEnableVertexAttribArray(0);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glDisableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, GLuint(buffer));
}

// Saving the framebuffer binding and viewport lets code in the scope call the loaders, which bind
// framebuffer 0, and bindAsTarget, which changes both.
AutoGPUState::AutoGPUState()
{
    scissor_ = glIsEnabled(GL_SCISSOR_TEST);
    blend_ = glIsEnabled(GL_BLEND);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer_);
    glGetIntegerv(GL_VIEWPORT, viewport_);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

// Scissor and blending are only ever switched back on here, because the constructor turned them
// off. Code inside the scope must therefore leave both off if they were off before it. Nested
// guards unwind correctly, each restoring what it found.
AutoGPUState::~AutoGPUState()
{
    if (scissor_) {
        glEnable(GL_SCISSOR_TEST);
    }
    if (blend_) {
        glEnable(GL_BLEND);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer_));
    glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
}

} // namespace aql
