/*
 * Turns a PNG file into a 2D texture on the current context. The file is decoded before a texture
 * name is made, so a bad file leaves nothing to delete in GL; the pixels are then uploaded,
 * sampling is set up and mipmaps are built on request. A single error check covers all the GL
 * work, and the caller's texture binding returns whether or not it passed. On success the caller
 * owns the texture name.
 */
#include "platform/gl/TextureLoader.h"

#include "platform/gl/GL.h"
#include "platform/gl/ImageFile.h"
#include "platform/gl/PixelStore.h"

#include <algorithm>

namespace gles {
namespace {

// Returns the empty result so that a failing step can report and leave in one statement; a null
// `error` drops the message.
std::optional<TextureInfo> textureLoaderFail(std::string* error, std::string message)
{
    if (error)
        *error = std::move(message);
    return std::nullopt;
}

// Halves the longer side, rounding down, until it reaches 1: 256×64 gives level 8, and 5×3 goes 5,
// 2, 1 and gives level 2.
int lastMipLevel(int width, int height)
{
    int level = 0;
    for (int side = std::max(width, height); side > 1; side /= 2)
        ++level;
    return level;
}

} // namespace

std::optional<TextureInfo> TextureLoader::textureWithContentsOfFile(const std::string& path,
                                                                    const TextureLoaderOptions& options,
                                                                    std::string* error)
{
    GLint maxSize = 0;
    // Without a current context the query writes nothing and maxSize stays 0. Otherwise it is also
    // the size limit given to the decoder.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (maxSize <= 0)
        return textureLoaderFail(error, "no current GL context to load " + path);

    std::optional<ImageData> image = decodePNGFile(path, options.applyPremultiplication, maxSize, error);
    if (!image)
        return std::nullopt;

    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0)
        return textureLoaderFail(error, "cannot make a texture for " + path);

    const GLenum format = image->channels == 1 ? GL_LUMINANCE : GL_RGBA;
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    drainGLErrors();
    glBindTexture(GL_TEXTURE_2D, name);
    {
        // Alignment 1 because single-channel rows can have any length: a 5-pixel row is 5 bytes,
        // and at alignment 4 GL would step 8 and skew the image.
        ScopedPixelStore store(false, 0, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, format, image->width, image->height, 0, format, GL_UNSIGNED_BYTE,
                     image->pixels.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (options.generateMipmaps) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, lastMipLevel(image->width, image->height));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    const bool failed = glGetError() != GL_NO_ERROR;
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    if (failed) {
        glDeleteTextures(1, &name);
        return textureLoaderFail(error, "GL refused the texture for " + path);
    }
    return TextureInfo{name, image->width, image->height, format, image->premultiplied};
}

} // namespace gles
