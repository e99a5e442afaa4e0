/*
 * Splits a shader program in two: Program finds and loads the sources, and ProgramBridge is the
 * backend object that builds them and takes uniforms, attributes and textures. Program::load gets
 * the bridge from the render context and gives it the sources with a Binder, whose hooks let the
 * concrete program edit the text and declare its inputs. Afterwards use() activates the bridge
 * through that same context.
 */
#pragma once

#include "engine/geom/Affinity.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gpu {

class RenderContext;
class Texture;

// Declared early because Program holds a pointer to it, while its full definition below needs
// Program::Binder.
class ProgramBridge;

// A shader program of one pair of resource files; the program itself serves as its own binder.
class Program {
public:
    class Binder {
    public:
        // May rewrite the sources; false aborts the load.
        virtual bool preprocess(std::string& vertex, std::string& fragment) = 0;
        // Declares the attributes, before linking.
        virtual void bindAttributes() = 0;
        // Declares uniforms and samplers, after a successful link.
        virtual void getUniforms() = 0;

    protected:
        // Protected and not virtual, so a binder can't be deleted through this interface.
        ~Binder() = default;
    };

    virtual ~Program() = default;
    virtual bool load(RenderContext& context) = 0;
    // Ends the bridge for other holders of the pointer too; use() then returns false until the
    // next load.
    virtual void destroy();
    virtual bool use();
    virtual bool load(RenderContext& context, const std::string& vertex, const std::string& fragment, Binder& binder);
    virtual bool load(RenderContext& context, const std::string& vertex, const std::string& middle,
                      const std::string& fragment, Binder& binder);

    // Null before the first load and after a failed one.
    RenderContext* renderContext() const { return context_; }
    const std::shared_ptr<ProgramBridge>& bridge() const { return bridge_; }

private:
    // Not owned; the context must outlive calls to use().
    RenderContext* context_ = nullptr;
    std::shared_ptr<ProgramBridge> bridge_;
};

// The backend object of a shader program.
class ProgramBridge {
public:
    enum class Type { UByte4 = 0, Int = 1, Int4 = 2, Float = 3, Vec2 = 4, Vec3 = 5, Vec4 = 6, Mat4 = 7 };

    struct AttributeDesc {
        const char* name;
        Type type;
        std::uint32_t index;
        // For example, a Vec2 followed by a UByte4 gives offsets 0 and 8 in a 12-byte vertex.
        std::uint64_t offset; // bytes into one vertex
    };
    struct UniformDesc {
        const char* name;
        Type type;
    };

    using Binder = Program::Binder;

    virtual ~ProgramBridge() = default;
    virtual bool loadSource(const std::string& vertex, const std::string& fragment, Binder& binder) = 0;
    // The middle source is empty when the program has just a vertex and a fragment stage.
    virtual bool loadSource(const std::string& vertex, const std::string& middle, const std::string& fragment,
                            Binder& binder) = 0;
    virtual void destroy() = 0;
    virtual bool declareVSUniforms(const UniformDesc* uniforms, unsigned count) = 0;
    virtual bool declareFSUniforms(const UniformDesc* uniforms, unsigned count) = 0;
    virtual bool setUniform1i(const std::string& name, int value) = 0;
    virtual bool setUniform1f(const std::string& name, float value) = 0;
    virtual bool setUniform3f(const std::string& name, float x, float y, float z) = 0;
    virtual bool setUniform4i(const std::string& name, int x, int y, int z, int w) = 0;
    virtual bool setUniform4f(const std::string& name, float x, float y, float z, float w) = 0;
    virtual bool setUniformMat4f(const std::string& name, const geom::Affinity<float>& matrix) = 0;
    virtual bool declareAttributes(const AttributeDesc* attributes, unsigned count) = 0;
    virtual bool setAttributes(const void* data, std::size_t size, std::size_t stride) = 0;
    virtual bool declareTexture(const std::string& name, int unit) = 0;
    virtual bool setTexture(const std::string& name, const Texture* texture) = 0;
    virtual bool setNullTexture(const std::string& name) = 0;
    virtual bool use() const = 0;
    virtual bool setup() = 0;
    virtual bool cleanup() = 0;

    static void destroy(std::shared_ptr<ProgramBridge>& bridge);
};

} // namespace gpu
