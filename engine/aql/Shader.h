#pragma once

#include <map>
#include <string>
#include <vector>

namespace aql {

// One program of the watercolour bundle, with its uniforms and attributes looked up by name and the type of
// every uniform checked before it is set. Failures are logged, never thrown: a broken program draws nothing.
class Shader {
public:
    explicit Shader(std::string name);
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    const std::string& name() const { return name_; }
    unsigned program() const { return program_; }
    int vertexCompileStatus() const { return vertexStatus_; }
    int fragmentCompileStatus() const { return fragmentStatus_; }
    int linkStatus() const { return linkStatus_; }
    const std::string& vertexLog() const { return vertexLog_; }
    const std::string& fragmentLog() const { return fragmentLog_; }
    const std::string& linkLog() const { return linkLog_; }
    bool hasUniform(const std::string& name) const { return uniforms_.count(name) != 0; }
    int attributeLocation(const std::string& name) const;

    // Drops the GL names without deleting them, for names that went with their share group.
    void forgetNames() { vertexShader_ = fragmentShader_ = program_ = 0; }
    // Takes effect at the next link.
    void bindAttribLocation(unsigned index, const std::string& name);
    // Files of the watercolour bundle; a missing one counts as an empty text.
    void compileAndLinkFromFiles(const std::string& vertexFile, const std::string& fragmentFile);
    void compileAndLinkFromFiles(const std::vector<std::string>& vertexFiles,
                                 const std::vector<std::string>& fragmentFiles);
    void compileAndLink(const std::vector<std::string>& vertexSources, const std::vector<std::string>& fragmentSources);

    void use();
    void unuse();

    void setUniformInt(const std::string& name, int value);
    void setUniformFloat(const std::string& name, float value);
    void setUniformFloat(const std::string& name, float x, float y);
    void setUniformFloat(const std::string& name, float x, float y, float z, float w);
    void setUniformMatrix4f(const std::string& name, const float* columnMajor);
    void bindTexture2D(unsigned texture, int unit, const std::string& sampler, int filter, int wrap);

private:
    // The location of a uniform of one of the accepted types, or -1 after logging why not.
    int checkedLocation(const std::string& name, std::initializer_list<unsigned> types, const char* typeName);
    unsigned compile(unsigned kind, const std::vector<std::string>& sources, int& status, std::string& log,
                     const char* what);

    std::string name_;
    unsigned vertexShader_ = 0, fragmentShader_ = 0, program_ = 0;
    int vertexStatus_ = 0, fragmentStatus_ = 0, linkStatus_ = 0;
    std::string vertexLog_, fragmentLog_, linkLog_;
    std::map<std::string, int> uniforms_, uniformTypes_, attributes_, attributeTypes_;
    int previous_ = 0;
};

} // namespace aql
