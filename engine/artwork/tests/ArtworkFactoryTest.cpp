/*
 * Checks how the base factory turns the top level of a page into layers. Each case writes a small
 * SVG file, loads it into a fresh artwork and compares a short text picture of the resulting
 * layers with the expected one.
 */
#include "engine/artwork/ArtworkFactory.h"

#include "engine/artwork/Layer.h"
#include "engine/artwork/Serialization.h"
#include "engine/artwork/ZintelConfiguration.h"
#include "engine/base/jobs/Progress.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/ImageGraphic.h"
#include "platform/graphics/ImageIO.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace artwork;

namespace {

std::string page(const std::string& name, const std::string& body)
{
    const auto d = std::filesystem::temp_directory_path() / ("pelloc_factory_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    std::vector<std::uint8_t> px(2 * 2 * 4, 255);
    // The image lies beside the page, so the relative reference dot.png in the bodies can be
    // resolved.
    cg::writeImageFile(cg::Image::create(2, 2, cg::PixelFormat::RGBA8Premultiplied, px), (d / "dot.png").string(),
                       cg::ImageType::PNG);
    const std::string path = (d / name).string();
    // The stream is a temporary that closes at the end of this statement, so the page is complete
    // on disk before its path is returned.
    std::ofstream(path) << "<svg pelloc:viewSource='0 0 10 10'>" << body << "</svg>";
    return path;
}

// For each top-level layer: "I" for an image, "F" for a figure, "h" when the layer is hidden.
std::vector<std::string> shape(const Artwork& artwork)
{
    std::vector<std::string> out;
    for (const graphics::Graphic& child : artwork.layers()) {
        const auto* layer = dynamic_cast<const Layer*>(&child);
        // A top-level graphic that is no Layer gets a question mark, which no expected text
        // contains, so the comparison fails.
        std::string s = layer ? "" : "?";
        if (!child.isVisible())
            s += "h";
        for (const graphics::Graphic& g : static_cast<const graphics::Group&>(child)) {
            s += dynamic_cast<const graphics::ImageGraphic*>(&g) ? "I" : "F";
            // Hiding has to sit on the layer alone: a hidden image gives "[hI]", with the image
            // itself visible inside.
            EXPECT_TRUE(g.isVisible());
        }
        out.push_back("[" + s + "]");
    }
    return out;
}

} // namespace

TEST(ArtworkFactory, LooseGraphicsAreWrappedIntoLayers)
{
    const std::string figure = "<path style='stroke:#000000' d='M0 0L1 1'/>";
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> layers;
    };
    // In runs.svg the two figures and the image share a layer, and the image ends that run. The
    // next figure starts another layer, the empty group stays a layer of its own, and the last
    // figure gets one more. A page that starts with a loose figure has an empty layer below it,
    // while a lone image gets an empty layer above.
    const Case cases[] = {
        {"loose.svg", figure, {"[]", "[F]"}},
        {"hidden-image.svg", "<image style='display:none' xlink:href='dot.png'/>", {"[hI]", "[]"}},
        {"runs.svg",
         figure + figure + "<image xlink:href='dot.png'/>" + figure + "<g/>" + figure,
         {"[]", "[FFI]", "[F]", "[]", "[F]"}},
        {"two-groups.svg",
         "<g pelloc:id='7'><image xlink:href='dot.png'/></g><g pelloc:id='8'>" + figure + "</g>",
         {"[I]", "[F]"}},
        {"empty.svg", "", {"[]", "[]"}},
    };
    for (const auto& c : cases) {
        Artwork artwork{ZintelConfiguration()};
        ArtworkFactory factory(artwork);
        ASSERT_TRUE(SVGSerialization(artwork).load(page(c.name, c.body), factory, base::Progress::defaultProgress()))
            << c.name;
        EXPECT_EQ(shape(artwork), c.layers) << c.name;
        for (const graphics::Graphic& child : artwork.layers()) {
            // Holds for every layer, whether it was a group in the page or was added around loose
            // graphics.
            EXPECT_TRUE(static_cast<const graphics::Group&>(child).isIsolated()) << c.name;
        }
    }
    Artwork artwork{ZintelConfiguration()};
    ArtworkFactory factory(artwork);
    ASSERT_TRUE(SVGSerialization(artwork).load(page("ids.svg", "<g pelloc:id='7'/><g pelloc:id='8'/>"), factory,
                                               base::Progress::defaultProgress()));
    // Groups that already serve as layers keep their ids and order; a layer newly wrapped around
    // them would not show 7 and 8 here.
    EXPECT_EQ(artwork.layers().childAt(0).graphicId(), 7u);
    EXPECT_EQ(artwork.layers().childAt(1).graphicId(), 8u);
}
