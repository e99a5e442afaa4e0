#include "engine/artwork/Artwork.h"
#include "engine/artwork/Layer.h"
#include "engine/artwork/Serialization.h"
#include "engine/artwork/ZintelConfiguration.h"
#include "engine/base/jobs/Progress.h"
#include "engine/graphics/IdSet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include "platform/foundation/testing/RemoveTree.h"

using namespace artwork;

namespace {

// A three-layer page with one stroke on the drawing layer, its id and the page's id seed as given.
std::string svgPage(const std::string& strokeId, const std::string& seed)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:pelloc=\"urn:p\" version=\"1.1\" width=\"100\" "
           "height=\"50\" viewBox=\"0 0 100 50\" pelloc:viewSource=\"0 0 100 50\" pelloc:idSeed=\"" +
           seed +
           "\">\n<g pelloc:id=\"10\" pelloc:type=\"layer\"/>\n<g pelloc:id=\"11\" pelloc:type=\"layer\">\n"
           "<path pelloc:id=\"" +
           strokeId +
           "\" style=\"fill:#FF0000;\" d=\"M40 20L60 20\"/>\n</g>\n<g pelloc:id=\"12\" pelloc:type=\"layer\"/>\n"
           "</svg>\n";
}

} // namespace

// An id, or a seed, at the top of the range would make the next fresh id wrap to 0, which means "none": a page
// that carries one is refused, and the page's ids never wrap.
TEST(StoredIds, IdsThatWouldWrapTheSeedAreRefusedWhenReading)
{
    std::string folder = (std::filesystem::temp_directory_path() / "stored-ids-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    const std::string path = folder + "/artwork.svg";
    struct Case {
        const char* strokeId;
        const char* seed;
        bool loads;
    };
    const Case cases[] = {
        {"30", "500", true},                    // the control
        {"18446744073709551615", "500", false}, // the stroke's id
        {"30", "18446744073709551615", false},  // the seed
        {"30", "18446744073709551616", false},  // a seed beyond the range
        {"18446744073709551616", "500", false}, // an id beyond the range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.strokeId) + " " + c.seed);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << svgPage(c.strokeId, c.seed);
        Artwork artwork{ZintelConfiguration()};
        ZintelArtworkFactory factory(artwork, {}, {});
        bool loaded = false;
        try {
            loaded = SVGSerialization(artwork).load(path, factory, base::Progress::defaultProgress());
        } catch (const std::exception&) {
            loaded = false;
        }
        EXPECT_EQ(loaded, c.loads);
        if (c.loads) {
            EXPECT_EQ(artwork.idSet().idSeed(), 500u);
            EXPECT_NE(artwork.idSet().graphicForId(30), nullptr);
        }
        EXPECT_NE(artwork.idSet().idSeed(), 0u);
        EXPECT_LE(artwork.idSet().idSeed(), graphics::IdSet::kMaxId + 1);
        EXPECT_EQ(artwork.idSet().graphicForId(0), nullptr);
    }
    (void)ns::testing::removeTree(folder);
}
