/*
 * Runs arbitrary bytes through the SVG and FXG document readers and tolerates no failure but a
 * parse fault. Each run writes its input to a scratch file, parses that into a fresh FuzzFactory,
 * then reads the same file again for its id seed. The schema is built once and shared by all runs,
 * whereas the factory, with its id set and graphics, lives for a single parse.
 */
#pragma once

#include "engine/base/Fault.h"
#include "engine/base/jobs/Progress.h"
#include "engine/graphics/Collective.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/documents/GraphicsFXGConsumer.h"
#include "engine/graphics/GraphicsFactory.h"
#include "engine/graphics/documents/GraphicsSVGConsumer.h"
#include "engine/graphics/documents/GraphicsSVGSchema.h"
#include "engine/graphics/Group.h"
#include "engine/graphics/IdSet.h"
#include "engine/graphics/ImageGraphic.h"
#include "engine/graphics/documents/ShadingCSS.h"
#include "engine/shapes/AquarellShading.h"
#include "engine/shapes/BrushesShading.h"
#include "engine/shapes/MarkerShading.h"
#include "engine/shapes/PenShading.h"
#include "engine/shapes/PencilShading.h"
#include "engine/shapes/PlaceholderImageProvider.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

// Shared by the fuzz targets and the test suite's short run. Errors inside the readers (the factory's and the
// graphics' own checks included) become the parse fault; anything else that escapes aborts.
namespace graphics::fuzz {

// Builds the tree as the artwork's factory does, with stand-in images so that no file is touched.
class FuzzFactory : public GraphicsFactory {
public:
    // The id set is attached before the first graphic is created. The root group pushed here is
    // the parent of whatever ends at top level, so the stack is never empty while begin and end
    // calls pair up.
    FuzzFactory()
    {
        collective_.setIdSet(&ids_);
        stack_.push_back(Group::create(&collective_));
    }
    // As the artwork lets its graphics go: the collective leaves the id set first, so that the graphics do not
    // take themselves out of it one by one.
    ~FuzzFactory() override
    {
        collective_.destroying();
        collective_.setIdSet(nullptr);
    }

    // The new group becomes the parent of what ends before its own endGroup, and joins its own
    // parent only then.
    std::shared_ptr<Group> beginGroup(std::uint64_t id) override
    {
        auto g = Group::create(&collective_, id);
        stack_.push_back(g);
        return g;
    }
    void endGroup(const std::shared_ptr<Group>& g) override
    {
        // Popped first, so that back() is the parent: with root, a and b on the stack, ending b
        // leaves root and a, and b is added to a. An endGroup without its beginGroup would pop the
        // root and leave no parent.
        stack_.pop_back();
        stack_.back()->addChild(*g);
    }
    // Not pushed on the stack, since a figure takes no children; the caller holds it until
    // endFigure adds it to the current group.
    std::shared_ptr<FigureGraphic> beginFigure(std::uint64_t id) override
    {
        return FigureGraphic::create(&collective_, id);
    }
    void endFigure(const std::shared_ptr<FigureGraphic>& f) override { stack_.back()->addChild(*f); }
    std::shared_ptr<ImageGraphic> beginImage(std::uint64_t id) override
    {
        return ImageGraphic::create(&collective_, id);
    }
    void endImage(const std::shared_ptr<ImageGraphic>& i) override { stack_.back()->addChild(*i); }
    shapes::Image createImage(const std::string& path) override
    {
        return shapes::PlaceholderImageProvider::create(path, 16, 8);
    }
    // Gives a brush for any GUID, so the width and flow part of the ribbon handler is reached too.
    shapes::Shading brushShading(const std::string& guid) override { return shapes::BrushesShading(guid, ""); }

private:
    // Members are destroyed in reverse order, so the stack lets go of its groups while the
    // collective and the id set still exist. Keep this order.
    IdSet ids_;
    Collective collective_;
    std::vector<std::shared_ptr<Group>> stack_;
};

// Kept apart from the process-wide schemas of instance(). Each name has to equal the
// "stroke-shading" value its handler writes, or that kind would read back as an empty shading. The
// constant handler is already there from the constructor.
inline const GraphicsSVGSchema& fuzzSchema()
{
    static const GraphicsSVGSchema schema = [] {
        GraphicsSVGSchema s;
        s.defineShadingCSS(typeid(shapes::PenShading), "pen", std::make_unique<PenShadingCSS>());
        s.defineShadingCSS(typeid(shapes::PencilShading), "pencil", std::make_unique<PencilShadingCSS>());
        s.defineShadingCSS(typeid(shapes::MarkerShading), "marker", std::make_unique<MarkerShadingCSS>());
        s.defineShadingCSS(typeid(shapes::AquarellShading), "aquarell", std::make_unique<AquarellShadingCSS>());
        s.defineShadingCSS(typeid(shapes::BrushesShading), "ribbon", std::make_unique<BrushesShadingCSS>());
        return s;
    }();
    return schema;
}

// The process id keeps fuzzers running side by side from overwriting each other's input. Runs
// within one process reuse the name, so they must not overlap.
inline std::string scratchFile(const char* suffix)
{
    return "/tmp/pelloc_reader_fuzz_" + std::to_string(::getpid()) + suffix;
}

// Opening with "wb" truncates, so nothing of a longer earlier input remains. Failing to open or
// write aborts, because the reader would otherwise be tested on the wrong bytes. A size of 0 skips
// fwrite and leaves an empty file.
inline void writeInput(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::abort();
    }
    if (size && std::fwrite(data, 1, size, f) != size) {
        std::abort();
    }
    std::fclose(f);
}

// A Fault with another code aborts here. An exception of another type is not caught and leaves
// through the caller.
template <class Read> void expectOnlyReaderErrors(Read read)
{
    try {
        read();
    } catch (const base::Fault& fault) {
        if (fault.code() != BaseFault::XMLParseError) {
            std::abort();
        }
    }
}

// The two reads are wrapped separately, so a parse fault in the first does not skip the second.
inline void readSVG(const std::uint8_t* data, std::size_t size)
{
    const std::string path = scratchFile(".svg");
    writeInput(path, data, size);
    expectOnlyReaderErrors([&] {
        // Made inside the lambda, so when the parser throws, a half-built tree is torn down as
        // well.
        FuzzFactory factory;
        GraphicsSVGConsumer::parse(fuzzSchema(), factory, path, base::Progress::defaultProgress());
    });
    expectOnlyReaderErrors([&] { GraphicsSVGConsumer::parseIdSeed(path); });
}

// Takes the same course as readSVG, but this parser is given no schema, so the shading handlers
// are not passed in.
inline void readFXG(const std::uint8_t* data, std::size_t size)
{
    const std::string path = scratchFile(".fxg");
    writeInput(path, data, size);
    expectOnlyReaderErrors([&] {
        FuzzFactory factory;
        GraphicsFXGConsumer::parse(factory, path, base::Progress::defaultProgress());
    });
    expectOnlyReaderErrors([&] { GraphicsFXGConsumer::parseIdSeed(path); });
}

} // namespace graphics::fuzz
