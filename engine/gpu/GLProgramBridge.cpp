/*
 * Compiles and links a GL program, then feeds it uniforms, vertex layouts and textures by name.
 * loadSource builds the program and calls back into the binder at the two points where
 * declarations can take effect. Uniform setters write straight to GL, while textures are
 * remembered until a draw. That draw is bracketed by setup, which enables the arrays and binds the
 * textures, and cleanup, which turns the arrays off again.
 */
#include "engine/gpu/GLProgramBridge.h"

#include "engine/gpu/GLRenderContext.h"
#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"
#include "platform/gl/GL.h"

#include <stdexcept>

namespace gpu {

unsigned getAttributeType(ProgramBridge::Type type)
{
    switch (type) {
    case ProgramBridge::Type::UByte4:
        return GL_UNSIGNED_BYTE;
    case ProgramBridge::Type::Int:
    case ProgramBridge::Type::Int4:
        return GL_INT;
    case ProgramBridge::Type::Float:
    case ProgramBridge::Type::Vec2:
    case ProgramBridge::Type::Vec3:
    case ProgramBridge::Type::Vec4:
    case ProgramBridge::Type::Mat4:
        return GL_FLOAT;
    }
    throw std::invalid_argument("key mapping not defined!");
}

int getAttributeSize(ProgramBridge::Type type)
{
    switch (type) {
    case ProgramBridge::Type::UByte4:
        return 4;
    case ProgramBridge::Type::Int:
        return 1;
    case ProgramBridge::Type::Int4:
        return 4;
    case ProgramBridge::Type::Float:
        return 1;
    case ProgramBridge::Type::Vec2:
        return 2;
    case ProgramBridge::Type::Vec3:
        return 3;
    case ProgramBridge::Type::Vec4:
        return 4;
    case ProgramBridge::Type::Mat4:
        return 16;
    }
    throw std::invalid_argument("key mapping not defined!");
}

namespace {

// Returns 0 on failure with nothing left allocated; on success the caller owns the shader and must
// delete it.
GLuint compile(GLenum kind, const std::string& source)
{
    GLuint shader = glCreateShader(kind);
    if (!shader) {
        return 0;
    }
    const char* sources[2] = {"", source.c_str()};
    glShaderSource(shader, 2, sources, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

bool GLProgramBridge::loadSource(const std::string& vertex, const std::string& fragment, Binder& binder)
{
    return loadSource(vertex, std::string(), fragment, binder);
}

// The middle source is ignored; only vertex and fragment stages are built.
bool GLProgramBridge::loadSource(const std::string& vertex, const std::string&, const std::string& fragment,
                                 Binder& binder)
{
    bool ok = false;
    GLuint vs = compile(GL_VERTEX_SHADER, vertex);
    // A failed vertex shader skips the fragment shader. GL never uses 0 as a shader name, so it
    // can stand for failed and not attempted alike.
    GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, fragment) : 0;
    if (vs && fs) {
        program_ = glCreateProgram();
        if (program_) {
            glAttachShader(program_, vs);
            glAttachShader(program_, fs);
            // glBindAttribLocation takes effect at the next link, so attributes have to be
            // declared before glLinkProgram.
            binder.bindAttributes();
            glLinkProgram(program_);
            GLint linked = GL_FALSE;
            glGetProgramiv(program_, GL_LINK_STATUS, &linked);
            if (linked == GL_TRUE) {
                // Uniform locations are assigned by the link and cannot be queried earlier.
                binder.getUniforms();
                ok = true;
            }
        }
    }
    // Attached shaders are only flagged for deletion here; GL frees them when the program goes, so
    // a linked program keeps working.
    if (vs) {
        glDeleteShader(vs);
    }
    if (fs) {
        glDeleteShader(fs);
    }
    if (!ok) {
        // Also empties the tables that the binder may have filled before the link failed.
        destroy();
    }
    return ok;
}

void GLProgramBridge::destroy()
{
    if (program_) {
        glDeleteProgram(program_);
        program_ = 0;
    }
    uniforms_.clear();
    attributes_.clear();
    textures_.clear();
}

bool GLProgramBridge::declareVSUniforms(const UniformDesc* uniforms, unsigned count)
{
    for (unsigned i = 0; i < count; ++i) {
        // A uniform the linker removed as unused gets -1, which the setters skip.
        uniforms_[uniforms[i].name] = glGetUniformLocation(program_, uniforms[i].name);
    }
    return true;
}

bool GLProgramBridge::declareFSUniforms(const UniformDesc* uniforms, unsigned count)
{
    // GL has one uniform namespace for the whole program, so both stages share a table.
    return declareVSUniforms(uniforms, count);
}

int GLProgramBridge::location(const std::string& name) const
{
    auto found = uniforms_.find(name);
    return found == uniforms_.end() ? -1 : found->second;
}

// glUniform1i writes to the program in use, so use must have run on this bridge first; the other
// setters follow the same rule. An unknown or unused name is skipped and still returns true.
bool GLProgramBridge::setUniform1i(const std::string& name, int value)
{
    if (int at = location(name); at != -1) {
        glUniform1i(at, value);
    }
    return true;
}

bool GLProgramBridge::setUniform1f(const std::string& name, float value)
{
    if (int at = location(name); at != -1) {
        glUniform1f(at, value);
    }
    return true;
}

bool GLProgramBridge::setUniform3f(const std::string& name, float x, float y, float z)
{
    if (int at = location(name); at != -1) {
        glUniform3f(at, x, y, z);
    }
    return true;
}

bool GLProgramBridge::setUniform4i(const std::string& name, int x, int y, int z, int w)
{
    if (int at = location(name); at != -1) {
        glUniform4i(at, x, y, z, w);
    }
    return true;
}

bool GLProgramBridge::setUniform4f(const std::string& name, float x, float y, float z, float w)
{
    if (int at = location(name); at != -1) {
        glUniform4f(at, x, y, z, w);
    }
    return true;
}

bool GLProgramBridge::setUniformMat4f(const std::string& name, const geom::Affinity<float>& matrix)
{
    if (int at = location(name); at != -1) {
        // GLmatrix is already column-major, hence no transpose.
        const GLmatrix m(matrix);
        glUniformMatrix4fv(at, 1, GL_FALSE, m.m);
    }
    return true;
}

bool GLProgramBridge::declareAttributes(const AttributeDesc* attributes, unsigned count)
{
    for (unsigned i = 0; i < count; ++i) {
        attributes_.push_back(attributes[i]);
        glBindAttribLocation(program_, attributes[i].index, attributes[i].name);
    }
    return true;
}

// Needs the attributes declared beforehand. With no array buffer bound, GL keeps the addresses and
// reads them at draw time, so data must stay alive until then.
bool GLProgramBridge::setAttributes(const void* data, std::size_t, std::size_t stride)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (const AttributeDesc& a : attributes_) {
        // GL_TRUE scales integer components: a UByte4 value of 255 reaches the shader as 1.0.
        // Float components are unaffected.
        glVertexAttribPointer(a.index, getAttributeSize(a.type), getAttributeType(a.type), GL_TRUE, GLsizei(stride),
                              bytes + a.offset);
    }
    return true;
}

bool GLProgramBridge::declareTexture(const std::string& name, int unit)
{
    textures_[name] = TextureBinding{unit, nullptr};
    uniforms_[name] = glGetUniformLocation(program_, name.c_str());
    return true;
}

bool GLProgramBridge::setTexture(const std::string& name, const Texture* texture)
{
    TextureBinding& binding = textures_[name];
    binding.texture = texture;
    // A sampler uniform takes the unit number, not the texture id; the texture itself is bound in
    // setup.
    if (int at = location(name); at != -1) {
        glUniform1i(at, binding.unit);
    }
    return true;
}

bool GLProgramBridge::setNullTexture(const std::string& name)
{
    return setTexture(name, nullptr);
}

bool GLProgramBridge::use() const
{
    if (program_) {
        glUseProgram(program_);
    }
    return true;
}

bool GLProgramBridge::setup()
{
    for (const AttributeDesc& a : attributes_) {
        glEnableVertexAttribArray(a.index);
    }
    for (const auto& [name, binding] : textures_) {
        if (binding.texture) {
            binding.texture->setup(*context_, binding.unit);
        } else {
            // Binding 0 keeps a texture left on this unit by an earlier draw from being sampled.
            glActiveTexture(GL_TEXTURE0 + binding.unit);
            glBindTexture(GL_TEXTURE_2D, 0);
        }
    }
    return true;
}

bool GLProgramBridge::cleanup()
{
    // Array enables outlast a change of program, so a leftover one could make the next draw read
    // through a stale pointer.
    for (const AttributeDesc& a : attributes_) {
        glDisableVertexAttribArray(a.index);
    }
    for (const auto& [name, binding] : textures_) {
        if (binding.texture) {
            binding.texture->cleanup(*context_, binding.unit);
        }
    }
    return true;
}

} // namespace gpu
