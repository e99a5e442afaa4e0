/*
 * Holds a GL program together with the tables that turn names into uniform locations and texture
 * units, and the layout that becomes vertex pointers. The declare methods fill the tables, destroy
 * empties them, and the setters and the setup and cleanup pair around a draw read them.
 */
#pragma once

#include "engine/gpu/Program.h"

#include <map>
#include <string>
#include <vector>

namespace gpu {

class GLProgramBridge : public ProgramBridge {
public:
    struct TextureBinding {
        int unit = 0;
        // Not owned: the texture must outlive the draws made while it is set. Null makes setup
        // bind texture 0.
        const Texture* texture = nullptr;
    };

    explicit GLProgramBridge(RenderContext* context) : context_(context) {}

    bool loadSource(const std::string& vertex, const std::string& fragment, Binder& binder) override;
    bool loadSource(const std::string& vertex, const std::string& middle, const std::string& fragment,
                    Binder& binder) override;
    void destroy() override;
    bool declareVSUniforms(const UniformDesc* uniforms, unsigned count) override;
    bool declareFSUniforms(const UniformDesc* uniforms, unsigned count) override;
    bool setUniform1i(const std::string& name, int value) override;
    bool setUniform1f(const std::string& name, float value) override;
    bool setUniform3f(const std::string& name, float x, float y, float z) override;
    bool setUniform4i(const std::string& name, int x, int y, int z, int w) override;
    bool setUniform4f(const std::string& name, float x, float y, float z, float w) override;
    bool setUniformMat4f(const std::string& name, const geom::Affinity<float>& matrix) override;
    bool declareAttributes(const AttributeDesc* attributes, unsigned count) override;
    bool setAttributes(const void* data, std::size_t size, std::size_t stride) override;
    bool declareTexture(const std::string& name, int unit) override;
    bool setTexture(const std::string& name, const Texture* texture) override;
    bool setNullTexture(const std::string& name) override;
    bool use() const override;
    bool setup() override;
    bool cleanup() override;

    unsigned program() const { return program_; }

private:
    int location(const std::string& name) const;

    // Not owned; handed to the textures in setup and cleanup, so it must outlive the bridge's
    // draws.
    RenderContext* context_;
    // 0 until loadSource creates a program, and again after destroy or a failed load.
    unsigned program_ = 0;
    // Location by name, -1 where the linked program has no such active uniform; declared textures
    // are here too, for their samplers.
    std::map<std::string, int> uniforms_;
    std::vector<AttributeDesc> attributes_;
    std::map<std::string, TextureBinding> textures_;
};

// GL component type and count of a bridge type; other values throw std::invalid_argument.
unsigned getAttributeType(ProgramBridge::Type type);
int getAttributeSize(ProgramBridge::Type type);

} // namespace gpu
