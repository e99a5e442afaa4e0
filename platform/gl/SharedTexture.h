#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace gles {

// A GL texture whose pixels the CPU can read and write, through a copy in client memory: the copy is
// read back from the GPU on `synchronize` (or by a lock that finds none), uploaded on `unlockPixels` and let go
// there, so a texture holds its pixels once between locks. The copy is BGRA8 premultiplied, its first row texture
// row 0, and the texture itself is RGBA8, so it takes the same uploads, copies and render passes as any other
// texture. Used on a context of the creating share group.
class SharedTexture {
public:
    // A width×height texture with undefined contents; empty when GL cannot make it.
    static std::shared_ptr<SharedTexture> create(int width, int height);

    ~SharedTexture();
    SharedTexture(const SharedTexture&) = delete;
    SharedTexture& operator=(const SharedTexture&) = delete;

    unsigned textureId() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Waits for the GPU and reads the whole texture into the copy. False when it cannot be read.
    bool synchronize();
    // The copy, 4·width bytes a row; read back first when there is no copy yet (none since the last unlock).
    // Null when the texture is gone or unreadable.
    std::uint8_t* lockPixels(std::size_t& bytesPerRow);
    // Uploads the copy when `modified`, then lets the copy go. False when the upload fails.
    bool unlockPixels(bool modified);
    // Deletes the GL texture and the copy.
    void destroy();

private:
    SharedTexture(unsigned name, int width, int height) : name_(name), width_(width), height_(height) {}

    unsigned name_;
    int width_, height_;
    std::unique_ptr<std::uint8_t[]> pixels_;
};

} // namespace gles
