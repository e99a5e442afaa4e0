/*
 * Builds a GL program from source texts or bundle files and sets its uniforms by name. Linking
 * fills maps of the active uniforms and attributes with their locations and types; the setters
 * look names up there and log a mismatch instead of making the GL call. Attribute locations have
 * to be bound before the link, and the program has to be current when a uniform is set, because
 * glUniform calls act on the current program. A failed link leaves the object without a program
 * and with empty maps.
 */
#include "engine/aql/Shader.h"

#include "engine/aql/AquarellBundle.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/gl/GL.h"

#include <fstream>
#include <sstream>

namespace aql {

namespace {

// Gives an empty string when the bundle or the file is not found; the callers pass that on to the
// compiler as an empty source.
std::string readBundleFile(const std::string& file)
{
    const std::shared_ptr<ns::Bundle> bundle = AquarellBundle::findBundle();
    if (!bundle) {
        return {};
    }
    const std::optional<std::string> path = bundle->pathForResource(file, "");
    if (!path) {
        return {};
    }
    // Binary mode keeps the bytes as they are in the file, with no line-end translation.
    std::ifstream in(*path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void logLine(const std::string& text)
{
    ns::logError(text);
}

} // namespace

Shader::Shader(std::string name) : name_(std::move(name)) {}

Shader::~Shader()
{
    // A program made without a current context never got GL names.
    if (vertexShader_) {
        glDeleteShader(vertexShader_);
    }
    if (fragmentShader_) {
        glDeleteShader(fragmentShader_);
    }
    if (program_) {
        glDeleteProgram(program_);
    }
}

// Answers from the map filled at link time, so the result is -1 before a successful link and for
// an attribute that the linker dropped as unused.
int Shader::attributeLocation(const std::string& name) const
{
    auto found = attributes_.find(name);
    return found == attributes_.end() ? -1 : found->second;
}

// May come before any compile, so it creates the program if there is none yet. GL applies the
// binding at the next link; a program already linked keeps its locations until then.
void Shader::bindAttribLocation(unsigned index, const std::string& name)
{
    if (!program_) {
        program_ = glCreateProgram();
    }
    glBindAttribLocation(program_, index, name.c_str());
}

void Shader::compileAndLinkFromFiles(const std::string& vertexFile, const std::string& fragmentFile)
{
    compileAndLinkFromFiles(std::vector<std::string>{vertexFile}, std::vector<std::string>{fragmentFile});
}

void Shader::compileAndLinkFromFiles(const std::vector<std::string>& vertexFiles,
                                     const std::vector<std::string>& fragmentFiles)
{
    std::vector<std::string> vertex, fragment;
    for (const std::string& f : vertexFiles) {
        vertex.push_back(readBundleFile(f));
    }
    for (const std::string& f : fragmentFiles) {
        fragment.push_back(readBundleFile(f));
    }
    compileAndLink(vertex, fragment);
}

// GL joins the sources in order into one shader, so a #version line belongs in the first of them.
// On failure the shader is deleted, the error is logged under the program's name, and 0 is
// returned.
unsigned Shader::compile(unsigned kind, const std::vector<std::string>& sources, int& status, std::string& log,
                         const char* what)
{
    const unsigned shader = glCreateShader(kind);
    std::vector<const char*> texts;
    std::vector<GLint> lengths;
    for (const std::string& s : sources) {
        texts.push_back(s.c_str());
        // Explicit lengths, so GL does not rely on terminators to find the end of each text.
        lengths.push_back(GLint(s.size()));
    }
    glShaderSource(shader, GLsizei(texts.size()), texts.data(), lengths.data());
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    status = ok;
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        std::string text;
        // The reported length counts the terminator, so 1 means an empty log.
        if (length > 1) {
            text.resize(std::size_t(length));
            glGetShaderInfoLog(shader, length, nullptr, text.data());
            // Cuts the text at the terminator that GL wrote: a log "abc" reports 4, fills four
            // characters and is cut back to 3.
            text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
            log = text;
        }
        glDeleteShader(shader);
        logLine(std::string(what) + " shader compile failed " + name_ + ", ERROR: " + text);
        return 0;
    }
    return shader;
}

void Shader::compileAndLink(const std::vector<std::string>& vertexSources,
                            const std::vector<std::string>& fragmentSources)
{
    if (!program_) {
        program_ = glCreateProgram();
    }
    // Cleared before the link, so that after a failure no location of the former program can be
    // found.
    uniforms_.clear();
    uniformTypes_.clear();
    attributes_.clear();
    attributeTypes_.clear();
    // On a recompile the old shaders must be detached first: deleting an attached shader only
    // flags it, and it would still take part in the next link.
    if (vertexShader_) {
        glDetachShader(program_, vertexShader_);
        glDeleteShader(vertexShader_);
    }
    if (fragmentShader_) {
        glDetachShader(program_, fragmentShader_);
        glDeleteShader(fragmentShader_);
    }
    vertexShader_ = compile(GL_VERTEX_SHADER, vertexSources, vertexStatus_, vertexLog_, "Vertex");
    fragmentShader_ = compile(GL_FRAGMENT_SHADER, fragmentSources, fragmentStatus_, fragmentLog_, "Fragment");
    // A stage that failed to compile is 0 and is not attached; the link is still tried, and its
    // status decides whether the program is kept.
    if (vertexShader_) {
        glAttachShader(program_, vertexShader_);
    }
    if (fragmentShader_) {
        glAttachShader(program_, fragmentShader_);
    }
    glLinkProgram(program_);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    linkStatus_ = ok;
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &length);
        std::string text;
        if (length > 1) {
            text.resize(std::size_t(length));
            glGetProgramInfoLog(program_, length, nullptr, text.data());
            text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
        }
        linkLog_ = text;
        // These shaders are still attached, so GL only flags them here and frees them once the
        // program is gone.
        if (vertexShader_) {
            glDeleteShader(vertexShader_);
        }
        if (fragmentShader_) {
            glDeleteShader(fragmentShader_);
        }
        glDeleteProgram(program_);
        // Zero names make the destructor skip them and let a later compile start with a new
        // program. Attribute bindings went with the old one and have to be made again before that.
        vertexShader_ = fragmentShader_ = program_ = 0;
        logLine("Shader link failed " + name_ + ", ERROR: " + text);
        return;
    }
    GLint count = 0, longest = 0;
    glGetProgramiv(program_, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program_, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    // The longest name is reported with its terminator and is 0 when there are no active uniforms;
    // at least one character keeps the buffer usable. It is shared by all names, so each is taken
    // by its returned length and no tail of a longer one remains.
    std::string buffer(std::size_t(std::max(longest, 1)), '\0');
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program_, GLuint(i), GLsizei(buffer.size()), &length, &size, &type, buffer.data());
        std::string name(buffer.data(), std::size_t(length));
        // The index i is not a location, so GL is asked by name. An array is listed under its
        // first element, as "name[0]", and has to be set by that key.
        uniforms_[name] = glGetUniformLocation(program_, name.c_str());
        uniformTypes_[name] = int(type);
    }
    glGetProgramiv(program_, GL_ACTIVE_ATTRIBUTES, &count);
    glGetProgramiv(program_, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &longest);
    buffer.assign(std::size_t(std::max(longest, 1)), '\0');
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(program_, GLuint(i), GLsizei(buffer.size()), &length, &size, &type, buffer.data());
        std::string name(buffer.data(), std::size_t(length));
        attributes_[name] = glGetAttribLocation(program_, name.c_str());
        attributeTypes_[name] = int(type);
    }
}

// Remembers the program it replaces only when it changes something. With program 3 current, use()
// on program 7 stores 3; a second use() finds 7 current and leaves the 3 in place, so unuse() goes
// back to 3. Only one program is remembered, not a stack.
void Shader::use()
{
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    if (GLuint(current) != program_) {
        previous_ = current;
        glUseProgram(program_);
    }
}

void Shader::unuse()
{
    glUseProgram(GLuint(previous_));
}

// Returns -1 after logging when the name is not active or its declared type is not among those
// accepted. A uniform that the shader declares but does not use is dropped by the linker and ends
// up here too.
int Shader::checkedLocation(const std::string& name, std::initializer_list<unsigned> types, const char* typeName)
{
    auto found = uniforms_.find(name);
    if (found == uniforms_.end()) {
        logLine("Error: Uniform attribute " + name + " is not in the program " + name_);
        return -1;
    }
    // Both maps are filled together, so a name found in the first has a type in the second and the
    // lookup adds no entry.
    const unsigned type = unsigned(uniformTypes_[name]);
    for (unsigned t : types) {
        if (t == type) {
            return found->second;
        }
    }
    logLine("Error: Uniform attribute " + name + " in the program " + name_ + " is not of type " + typeName);
    return -1;
}

void Shader::setUniformInt(const std::string& name, int value)
{
    // Samplers and booleans are also set through glUniform1i, a sampler with the number of its
    // texture unit.
    const int at = checkedLocation(name, {GL_INT, GL_SAMPLER_2D, GL_BOOL}, "GL_INT");
    if (at >= 0) {
        glUniform1i(at, value);
    }
}

void Shader::setUniformFloat(const std::string& name, float value)
{
    const int at = checkedLocation(name, {GL_FLOAT}, "GL_FLOAT");
    if (at >= 0) {
        glUniform1f(at, value);
    }
}

void Shader::setUniformFloat(const std::string& name, float x, float y)
{
    const int at = checkedLocation(name, {GL_FLOAT_VEC2}, "GL_FLOAT_VEC2");
    if (at >= 0) {
        glUniform2f(at, x, y);
    }
}

void Shader::setUniformFloat(const std::string& name, float x, float y, float z, float w)
{
    const int at = checkedLocation(name, {GL_FLOAT_VEC4}, "GL_FLOAT_VEC4");
    if (at >= 0) {
        glUniform4f(at, x, y, z, w);
    }
}

void Shader::setUniformMatrix4f(const std::string& name, const float* columnMajor)
{
    const int at = checkedLocation(name, {GL_FLOAT_MAT4}, "GL_FLOAT_MAT4");
    if (at >= 0) {
        glUniformMatrix4fv(at, 1, GL_FALSE, columnMajor);
    }
}

// The filter and wrap settings belong to the texture object, so they outlast this call and hold
// wherever the texture is used next. One filter serves both directions, which limits it to
// GL_NEAREST or GL_LINEAR, since magnification takes no mipmap modes. The given unit is left
// active.
void Shader::bindTexture2D(unsigned texture, int unit, const std::string& sampler, int filter, int wrap)
{
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // The sampler takes the unit's index, not the texture's name, and the program must already be
    // in use.
    setUniformInt(sampler, unit);
}

} // namespace aql
