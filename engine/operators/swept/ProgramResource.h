#pragma once

#include "engine/geom/Affinity.h"
#include "engine/gpu/Program.h"
#include "engine/renderer/targets/GPUDrawingProgram.h"
#include "engine/renderer/targets/GPUTarget.h"

#include <memory>
#include <string>

namespace renderer {

// A program that a GPU target keeps among its resources, over ProgramBase (a drawing or compositing program).
template <class ProgramBase>
class ProgramResource : public ProgramBase, public gpu::Program::Binder, public GPUTarget::Resource {
public:
    void destroy() override { gpu::Program::destroy(); }
    using gpu::Program::load;
    // The sources as they stand.
    bool preprocess(std::string&, std::string&) override { return true; }
};

// A program of which each target keeps one, under Derived::key().
template <class Derived> class OnePerTarget {
public:
    // Defines it in the target unless it is there; it is built and loaded when the target first asks for it.
    static bool load(GPUTarget& target)
    {
        return target.loadProgramResource(Derived::key(), [] { return std::unique_ptr<Derived>(new Derived); });
    }
    static Derived& instance(GPUTarget& target) { return dynamic_cast<Derived&>(target.getResource(Derived::key())); }
};

// A program over the swept-stamp strips: their vertex layout, the shared coverage code in both sources, and the
// view its set-up fixes for the current matrix.
class SweptStampProgram : public ProgramResource<GPUDrawingProgram> {
public:
    // Inserts the shared swept-stamp coverage into the sources.
    bool preprocess(std::string& vertex, std::string& fragment) override;
    void bindAttributes() override;
    void setCurrentMatrix(const geom::Affinity<float>& m);

protected:
    geom::Affinity<float> viewMatrix_ = geom::Affinity<float>::identity();
};

} // namespace renderer
