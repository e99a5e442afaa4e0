/*
 * Builds one shader program, keeps one texture of the picture and draws it to the default
 * framebuffer. The texture's recorded size is the state the methods share: an upload sets it, and
 * at zero width both ways of drawing leave the picture out. Something has to be uploaded before a
 * draw can show it, and a partial draw relies on an earlier full one still being in the
 * framebuffer. Rectangles and placements count y down from the top while GL counts up from the
 * bottom, so y is flipped for each viewport and scissor.
 */
#include "platform/host/FramePresenter.h"

#include "platform/foundation/Log.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <string>

namespace desktop {

namespace {
// A triangle strip over the drawable made from the vertex index; the picture's top row is at the top.
const char* const kVertexShader = R"(#version 300 es
out vec2 coordinate;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    coordinate = vec2(corner.x, 1.0 - corner.y);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The window is opaque: premultiplied colour over black is the colour itself.
const char* const kFragmentShader = R"(#version 300 es
precision mediump float;
uniform sampler2D picture;
uniform bool swapRedBlue;
in vec2 coordinate;
out vec4 colour;
void main() {
    vec4 texel = texture(picture, coordinate);
    colour = vec4(swapRedBlue ? texel.bgr : texel.rgb, 1.0);
}
)";

// Answers 0 after logging the driver's message, cut to 511 characters; a shader that compiled is
// the caller's to delete.
unsigned compile(GLenum kind, const char* source)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        ns::log(ns::LogLevel::Error, std::string("desktop host: shader: ") + log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
} // namespace

FramePresenter::FramePresenter()
{
    GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (vertex && fragment) {
        GLuint program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok) {
            // Set only once the link has succeeded, so a non-zero program_ can be drawn with.
            program_ = program;
            glUseProgram(program_);
            glUniform1i(glGetUniformLocation(program_, "picture"), 0);
            swizzleLocation_ = glGetUniformLocation(program_, "swapRedBlue");
        } else {
            glDeleteProgram(program);
        }
    }
    // A shader still attached to a program is only marked here and goes when the program does, so
    // the linked program keeps working.
    if (vertex)
        glDeleteShader(vertex);
    if (fragment)
        glDeleteShader(fragment);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // The picture is the drawable's size, one texel to a pixel: nothing to filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // ES 3 draws only with a vertex array bound, even one without attributes.
    glGenVertexArrays(1, &vertexArray_);
}

FramePresenter::~FramePresenter()
{
    if (program_)
        glDeleteProgram(program_);
    if (texture_)
        glDeleteTextures(1, &texture_);
    if (vertexArray_)
        glDeleteVertexArrays(1, &vertexArray_);
}

void FramePresenter::upload(const std::uint8_t* pixels, std::size_t bytesPerRow, int width, int height,
                            const std::vector<ca::PixelRect>& damage)
{
    if (!pixels || width <= 0 || height <= 0)
        return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // GL counts a row's length in pixels, four bytes each: 4096 bytes make 1024. Rows may
    // therefore be longer than the picture is wide.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(bytesPerRow / 4));
    // With an unpack buffer bound, GL would read the pixel pointer as an offset into that buffer.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    // A new size needs new storage, so the damage is ignored and the whole picture goes up; the
    // same happens after forget(), which zeroes the size.
    if (width != textureWidth_ || height != textureHeight_) {
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        textureWidth_ = width;
        textureHeight_ = height;
    } else {
        for (const ca::PixelRect& r : damage) {
            // Clipped to the picture: in one of 100 x 12, a rectangle at (-4, 10) of 20 x 5
            // becomes columns 0 to 16 and rows 10 to 12, so 16 x 2 pixels go up.
            const int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
            const int x1 = std::min(width, r.x + r.width), y1 = std::min(height, r.y + r.height);
            if (x1 <= x0 || y1 <= y0)
                continue;
            // The pointer stays at the picture's first pixel; the skips lead GL to the rectangle's
            // own.
            glPixelStorei(GL_UNPACK_SKIP_ROWS, y0);
            glPixelStorei(GL_UNPACK_SKIP_PIXELS, x0);
            glTexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        }
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
}

void FramePresenter::draw(int drawableWidth, int drawableHeight, const Placement* placement)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, drawableWidth, drawableHeight);
    glDisable(GL_BLEND);
    // A clear ignores the viewport but obeys the scissor, so a scissor left on would keep the
    // black from part of the drawable.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    // The picture covers the drawable, so only a placed one needs the black around it.
    if (placement || !program_ || textureWidth_ == 0) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (!program_ || textureWidth_ == 0)
        return;
    if (placement) {
        // In a drawable 600 high, a placement at y 20 and 500 high starts 80 pixels above the
        // bottom.
        glViewport(placement->x, drawableHeight - placement->y - placement->height, placement->width,
                   placement->height);
    }
    drawPicture();
}

void FramePresenter::drawChanged(int drawableHeight, const Placement& placement,
                                 const std::vector<ca::PixelRect>& changed)
{
    if (!program_ || textureWidth_ == 0)
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glViewport(placement.x, drawableHeight - placement.y - placement.height, placement.width, placement.height);
    // A software rasteriser pays for every pixel it covers: only the changed ones are covered.
    glEnable(GL_SCISSOR_TEST);
    for (const ca::PixelRect& r : changed) {
        const int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
        const int x1 = std::min(textureWidth_, r.x + r.width), y1 = std::min(textureHeight_, r.y + r.height);
        if (x1 <= x0 || y1 <= y0)
            continue;
        // The viewport stays the whole placement, so each texel lands where the full draw put it
        // and the scissor alone limits the work. With the drawable 600 high and the placement at y
        // 20, picture rows 100 to 140 give a scissor 40 high from 440.
        glScissor(placement.x + x0, drawableHeight - placement.y - y1, x1 - x0, y1 - y0);
        drawPicture();
    }
    glDisable(GL_SCISSOR_TEST);
}

void FramePresenter::drawPicture()
{
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glUseProgram(program_);
    // The backing's rows are BGRA: the shader swaps red and blue.
    glUniform1i(swizzleLocation_, 1);
    glBindVertexArray(vertexArray_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
}

} // namespace desktop
