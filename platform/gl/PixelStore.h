#pragma once

// Internal to platform/gl: tightly packed client memory for one transfer, with the caller's pixel
// storage state put back afterwards.
#include "platform/gl/GL.h"

namespace gles {

class ScopedPixelStore {
public:
    // pack: reads into client memory (glReadPixels); otherwise uploads from it.
    ScopedPixelStore(bool pack, GLint rowLength, GLint alignment)
        : alignmentName_(pack ? GL_PACK_ALIGNMENT : GL_UNPACK_ALIGNMENT),
          rowLengthName_(pack ? GL_PACK_ROW_LENGTH : GL_UNPACK_ROW_LENGTH),
          bufferTarget_(pack ? GL_PIXEL_PACK_BUFFER : GL_PIXEL_UNPACK_BUFFER)
    {
        glGetIntegerv(alignmentName_, &alignment_);
        glGetIntegerv(rowLengthName_, &rowLength_);
        glGetIntegerv(pack ? GL_PIXEL_PACK_BUFFER_BINDING : GL_PIXEL_UNPACK_BUFFER_BINDING, &buffer_);
        glPixelStorei(alignmentName_, alignment);
        glPixelStorei(rowLengthName_, rowLength);
        if (buffer_)
            glBindBuffer(bufferTarget_, 0);
        if (!pack) {
            glGetIntegerv(GL_UNPACK_SKIP_ROWS, &skipRows_);
            glGetIntegerv(GL_UNPACK_SKIP_PIXELS, &skipPixels_);
            glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
            glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        }
        pack_ = pack;
    }
    ~ScopedPixelStore()
    {
        glPixelStorei(alignmentName_, alignment_);
        glPixelStorei(rowLengthName_, rowLength_);
        if (buffer_)
            glBindBuffer(bufferTarget_, static_cast<GLuint>(buffer_));
        if (!pack_) {
            glPixelStorei(GL_UNPACK_SKIP_ROWS, skipRows_);
            glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipPixels_);
        }
    }
    ScopedPixelStore(const ScopedPixelStore&) = delete;
    ScopedPixelStore& operator=(const ScopedPixelStore&) = delete;

private:
    GLenum alignmentName_, rowLengthName_, bufferTarget_;
    GLint alignment_ = 4, rowLength_ = 0, buffer_ = 0, skipRows_ = 0, skipPixels_ = 0;
    bool pack_ = false;
};

// Clears GL's error flags so that the next glGetError speaks of our own calls only.
inline void drainGLErrors()
{
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

// Swaps red and blue of `count` 4-byte pixels in place.
void swapRedBlue(unsigned char* pixels, std::size_t count);

} // namespace gles
