#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace aql {

// A texture with a framebuffer that has it as colour attachment 0. The record never deletes its GL names:
// a surface may wrap a texture that belongs to someone else (the layer the simulation dries into).
struct Surface {
    unsigned texture = 0;
    int width = 0;
    int height = 0;
    unsigned framebuffer = 0;

    Surface() = default;
    // A new texture of the given format and type (format is also the internal format), pixels or none.
    Surface(int width, int height, unsigned format, unsigned type, const void* pixels);
    // The same with a sized internal format, for the float formats that have no unsized one.
    Surface(int width, int height, unsigned internalFormat, unsigned format, unsigned type, const void* pixels);
    // A texture loaded from an image of the watercolour bundle; none when the file cannot be loaded.
    explicit Surface(const std::string& imageName);
    // Wraps an existing texture with an existing framebuffer.
    Surface(unsigned texture, int width, int height, unsigned framebuffer);

    void loadFromPixels(int width, int height, unsigned format, unsigned type, const void* pixels);
    void loadFromPixels(int width, int height, unsigned internalFormat, unsigned format, unsigned type,
                        const void* pixels);
    void loadFromImage(const std::string& imageName);
    void bindAsTarget() const;
    // Leaves the surface's framebuffer bound.
    void clear(float r, float g, float b, float a) const;
    // Deletes the texture and framebuffer: only for surfaces that made their own.
    void release();

    // One output channel per source (image index, byte index in R, G, B); image -1, or an image that does not
    // load, gives 0. Each image is scaled to width x height first. Pixels row after row, of the format's
    // channel count, as bytes, floats or half floats by type.
    static std::vector<std::uint8_t> composePixelsFromImages(unsigned format, unsigned type,
                                                             const std::vector<std::string>& images,
                                                             const std::vector<std::pair<int, int>>& sources, int width,
                                                             int height);
};

// Ping-pong buffers: passes read the front and render into the back, then swap.
struct Slab {
    Surface front, back;

    Slab() = default;
    Slab(int width, int height, unsigned format, unsigned type, const void* pixels)
        : front(width, height, format, type, pixels), back(width, height, format, type, pixels)
    {
    }
    void swap() { std::swap(front, back); }
    void release()
    {
        front.release();
        back.release();
    }
};

// One framebuffer name of our own.
struct FrameBuffer {
    unsigned name = 0;
    FrameBuffer();
};

// The full-screen quad: two triangles over [-1, 1]^2 through attribute 0.
class Model {
public:
    static Model QuadModel();
    void draw() const;

private:
    float vertices_[12] = {1, 1, -1, 1, 1, -1, 1, -1, -1, 1, -1, -1};
};

// Saves scissor, blending, the framebuffer binding and the viewport; turns scissor and blending off until it
// goes, then puts everything back.
class AutoGPUState {
public:
    AutoGPUState();
    ~AutoGPUState();
    AutoGPUState(const AutoGPUState&) = delete;
    AutoGPUState& operator=(const AutoGPUState&) = delete;

private:
    bool scissor_ = false;
    bool blend_ = false;
    int framebuffer_ = 0;
    int viewport_[4] = {0, 0, 0, 0};
};

} // namespace aql
