// Preloaded into one launch of the program: every program it links is appended, vertex and fragment source, to
// the file PELLOC_BENCH_PROGRAMS names, for the launch's GL peer to compile the same programs.
#include <GLES3/gl3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <string>

namespace {

std::mutex gMutex;                       // guards gSources
// Made by the first glShaderSource call and never deleted, so no static destructor takes it away
// while the process exits.
std::map<GLuint, std::string>* gSources; // shader sources by shader object

// RTLD_NEXT looks past this library in the search order, so a wrapper reaches the real GL function
// and not itself.
template <typename Function> Function next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Returns a copy, so the text stays valid once the lock is gone. An unknown shader gives an empty
// string, which makes glLinkProgram skip the record.
std::string sourceOf(GLuint shader)
{
    std::lock_guard lock(gMutex);
    if (!gSources)
        return {};
    auto found = gSources->find(shader);
    return found == gSources->end() ? std::string() : found->second;
}

// The byte count lets a reader take text that holds newlines: a 12-byte vertex source is "V 12", a
// newline, then the 12 bytes with no terminator.
void append(const char* kind, const std::string& text, std::FILE* out)
{
    std::fprintf(out, "%s %zu\n", kind, text.size());
    std::fwrite(text.data(), 1, text.size(), out);
}

} // namespace

extern "C" {

void glShaderSource(GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths)
{
    static auto real = next<void (*)(GLuint, GLsizei, const GLchar* const*, const GLint*)>("glShaderSource");
    std::string text;
    // As GL defines it, a null lengths array or a negative entry means that string ends at its
    // NUL.
    for (GLsizei i = 0; i < count; ++i)
        text.append(strings[i], lengths && lengths[i] >= 0 ? std::size_t(lengths[i]) : std::strlen(strings[i]));
    {
        std::lock_guard lock(gMutex);
        if (!gSources)
            gSources = new std::map<GLuint, std::string>;
        (*gSources)[shader] = std::move(text);
    }
    real(shader, count, strings, lengths);
}

void glLinkProgram(GLuint program)
{
    static auto real = next<void (*)(GLuint)>("glLinkProgram");
    std::string vertex, fragment;
    GLuint shaders[4] = {};
    GLsizei count = 0;
    glGetAttachedShaders(program, 4, &count, shaders);
    for (GLsizei i = 0; i < count; ++i) {
        GLint type = 0;
        glGetShaderiv(shaders[i], GL_SHADER_TYPE, &type);
        (type == GL_VERTEX_SHADER ? vertex : fragment) = sourceOf(shaders[i]);
    }
    if (const char* path = std::getenv("PELLOC_BENCH_PROGRAMS"); path && !vertex.empty() && !fragment.empty()) {
        // The same lock keeps one program's V and F records together across threads. It is taken
        // only after the sourceOf calls, which lock this non-recursive mutex themselves.
        std::lock_guard lock(gMutex);
        if (std::FILE* out = std::fopen(path, "ab")) {
            append("V", vertex, out);
            append("F", fragment, out);
            std::fclose(out);
        }
    }
    real(program);
}
}
