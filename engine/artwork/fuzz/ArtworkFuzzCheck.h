#pragma once

#include "engine/artwork/Layer.h"
#include "engine/artwork/Partition.h"
#include "engine/artwork/Serialization.h"
#include "engine/artwork/ZintelConfiguration.h"
#include "engine/base/Fault.h"
#include "engine/base/jobs/Progress.h"
#include "engine/graphics/documents/GraphicsSVGSchema.h"
#include "engine/graphics/documents/ShadingCSS.h"
#include "engine/shapes/AquarellShading.h"
#include "engine/shapes/BrushesShading.h"
#include "engine/shapes/MarkerShading.h"
#include "engine/shapes/PenShading.h"
#include "engine/shapes/PencilShading.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Shared by the fuzz targets and the suite's short replays: pages (SVG and FXG) read through the
// application's factory, and undo histories read against a page. A file is read or refused with a
// base::Fault (or, naming a brush or image the project lacks, the factory's refusal); whatever is read can be saved,
// read again, undone and redone, and destroyed.
namespace artwork::fuzz {

inline void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

// What the media register at start-up.
inline void registerMedia()
{
    static const bool once = [] {
        auto schema = graphics::GraphicsSVGSchema::instance("");
        schema.defineShadingCSS(typeid(shapes::PenShading), "pen", std::make_unique<graphics::PenShadingCSS>());
        schema.defineShadingCSS(typeid(shapes::PencilShading), "pencil",
                                std::make_unique<graphics::PencilShadingCSS>());
        schema.defineShadingCSS(typeid(shapes::MarkerShading), "marker",
                                std::make_unique<graphics::MarkerShadingCSS>());
        schema.defineShadingCSS(typeid(shapes::AquarellShading), "aquarell",
                                std::make_unique<graphics::AquarellShadingCSS>());
        schema.defineShadingCSS(typeid(shapes::BrushesShading), "ribbon",
                                std::make_unique<graphics::BrushesShadingCSS>());
        return true;
    }();
    (void)once;
}

inline void writeScratch(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    require(f != nullptr, "scratch file");
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
}

inline Journal& drawingJournal(Artwork& artwork)
{
    return static_cast<Partition*>(artwork.layers().childAt(1).collective())->journal();
}

// Reads a page as the page fetch does; true when it was read.
inline bool loadPage(Artwork& artwork, const std::string& path, bool fxg)
{
    ZintelArtworkFactory factory(artwork, {}, {});
    try {
        return fxg ? FXGSerialization(artwork).load(path, factory, base::Progress::defaultProgress())
                   : SVGSerialization(artwork).load(path, factory, base::Progress::defaultProgress());
    } catch (const base::Fault&) {
        return false;
    } catch (const graphics::UnresolvedReference&) {
        // A brush or image the empty maps do not hold: the page fetch refuses the page the same way.
        return false;
    }
}

inline void checkPage(const std::uint8_t* data, std::size_t size, const std::string& scratch, bool fxg)
{
    registerMedia();
    writeScratch(scratch, data, size);
    {
        Artwork artwork{ZintelConfiguration()};
        if (!loadPage(artwork, scratch, fxg))
            return;
        require(artwork.layers().numChildren() >= 3, "a page read without its three layers");
        for (const graphics::Graphic& layer : artwork.layers())
            require(dynamic_cast<const Layer*>(&layer) != nullptr, "a top-level graphic that is no layer");
        ZintelConfiguration::Statistics statistics;
        statistics.collect(artwork);
        const std::string saved = scratch + ".saved.svg";
        SVGSerialization(artwork).save(saved, nullptr);
        Artwork again{ZintelConfiguration()};
        require(loadPage(again, saved, false), "a page we saved cannot be read");
        std::remove(saved.c_str());
    }
}

// The page the histories are read against: dots on the drawing layer with ids 5 to 10.
inline const char* historyPage()
{
    return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:pelloc='urn:p' pelloc:idSeed='100'>"
           "<g pelloc:id='1' pelloc:type='layer'/><g pelloc:id='2' pelloc:type='layer'>"
           "<path pelloc:id='5' d='M0 0L1 1'/><path pelloc:id='6' d='M0 0L2 2'/><path pelloc:id='7' d='M0 0L3 3'/>"
           "<path pelloc:id='8' d='M0 0L4 4'/><path pelloc:id='9' d='M0 0L5 5'/><path pelloc:id='10' d='M0 0L6 6'/>"
           "</g><g pelloc:id='3' pelloc:type='layer'/></svg>";
}

inline void checkHistory(const std::uint8_t* data, std::size_t size, const std::string& scratch)
{
    registerMedia();
    const std::string page = scratch + ".page.svg";
    const std::string text = historyPage();
    writeScratch(page, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    writeScratch(scratch, data, size);
    Artwork artwork{ZintelConfiguration()};
    require(loadPage(artwork, page, false), "the history page");
    Journal& journal = drawingJournal(artwork);
    journal.clear();
    require(journal.parseHistoryFromFile(scratch, base::Progress::defaultProgress()), "a history read was cancelled");
    const int steps = journal.numBack(false);
    for (int i = 0; i < steps; ++i)
        journal.rollBack();
    for (int i = 0; i < steps; ++i)
        journal.rollForward();
    require(journal.numForward() == 0, "redo left steps behind");
    std::remove(page.c_str());
}

} // namespace artwork::fuzz
