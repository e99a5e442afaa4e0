#include "ManagerTestSupport.h"

#include "engine/brushengine/Image.h"
#include "engine/brushengine/Parameters.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/testing/RemoveTree.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

using namespace managertest;

// The brushes the application installs, as the list names them.
struct Listed {
    std::string file, name;
};

std::vector<Listed> listedBrushes()
{
    std::ifstream in(PELLOC_SOURCE_DIR "/resources/brushes/Brushes.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::vector<Listed> out;
    const std::optional<ns::Value> list = ns::JSONSerialization::JSONObjectWithData(text.str());
    if (!list || !list->isDictionary())
        return out;
    const ns::Value entries = list->dictionary()->objectForKey("brushes");
    if (!entries.isArray())
        return out;
    for (const ns::Value& entry : *entries.array()) {
        const ns::DictionaryPtr d = entry.dictionary();
        const std::string* file = d ? d->objectForKey("file").string() : nullptr;
        const std::string* name = d ? d->objectForKey("name").string() : nullptr;
        if (file && name)
            out.push_back({*file, *name});
    }
    return out;
}

// A grey brush texture's statistics: mean coverage, and how far (texels) the normalised autocorrelation runs
// before it falls below 1/e, along the stroke (columns, which wrap) and across it (rows).
struct TextureStats {
    double mean = 0, alongLength = 0, acrossLength = 0;
};

TextureStats statsOf(const BrushEngine::Image& image)
{
    const int w = int(image.width), h = int(image.height);
    auto at = [&](int x, int y) { return image.pixels[std::size_t(y) * w + x] / 255.0; };
    TextureStats s;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s.mean += at(x, y);
    s.mean /= double(w) * h;
    // Along: the middle half of the rows, away from the edges' fall.
    auto along = [&](int lag) {
        double num = 0, den = 0;
        for (int y = h / 4; y < 3 * h / 4; ++y) {
            double m = 0;
            for (int x = 0; x < w; ++x)
                m += at(x, y);
            m /= w;
            for (int x = 0; x < w; ++x) {
                num += (at(x, y) - m) * (at((x + lag) % w, y) - m);
                den += (at(x, y) - m) * (at(x, y) - m);
            }
        }
        return den > 0 ? num / den : 1.0;
    };
    auto across = [&](int lag) {
        double num = 0, den = 0;
        for (int x = 0; x < w; ++x) {
            double m = 0;
            for (int y = h / 4; y < 3 * h / 4; ++y)
                m += at(x, y);
            m /= h / 2;
            for (int y = h / 4; y + lag < 3 * h / 4; ++y) {
                num += (at(x, y) - m) * (at(x, y + lag) - m);
                den += (at(x, y) - m) * (at(x, y) - m);
            }
        }
        return den > 0 ? num / den : 1.0;
    };
    auto lengthOf = [](const auto& correlation, int most) {
        for (int lag = 1; lag < most; ++lag)
            if (correlation(lag) < std::exp(-1.0))
                return double(lag);
        return double(most);
    };
    s.alongLength = lengthOf(along, w / 2);
    s.acrossLength = lengthOf(across, h / 4);
    return s;
}

class DefaultBrushesTest : public ManagerFixture {};

// Each listed brush imports through the application's own import as a monochrome ribbon with a grey texture
// of its own look, is exported and imported again unchanged. The ranges are those of the textures a person
// looked at: chalk a broken grain of a few texels, ink nearly solid with long slow changes, charcoal streaks
// long along the stroke and thin across it.
TEST_F(DefaultBrushesTest, EachDefaultBrushIsAMonochromeRibbonWithItsOwnGrain)
{
    struct Look {
        const char* name;
        double meanLo, meanHi, alongLo, alongHi, acrossLo, acrossHi;
    };
    const Look looks[] = {
        {"$$$/Brushes/Default/Chalk=Chalk", 0.35, 0.6, 2, 8, 2, 8},
        {"$$$/Brushes/Default/Ink=Ink", 0.7, 0.9, 10, 128, 4, 16},
        {"$$$/Brushes/Default/Charcoal=Charcoal", 0.45, 0.7, 12, 128, 1, 4},
    };
    const std::vector<Listed> listed = listedBrushes();
    ASSERT_EQ(listed.size(), 3u);
    makeManager();
    for (std::size_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(listed[i].file);
        EXPECT_EQ(listed[i].name, looks[i].name);
        BrushEngine::Parameters params;
        const std::string path = PELLOC_SOURCE_DIR "/resources/brushes/" + listed[i].file;
        const std::optional<std::string> guid = manager->setParamsFromURL(params, ns::URL::fileURLWithPath(path));
        ASSERT_TRUE(guid);
        EXPECT_EQ(*guid + ".brush", listed[i].file);
        EXPECT_TRUE(params.ReadIsString("mode", "ended"));
        EXPECT_TRUE(params.ReadFlag("monochrome", false));
        const BrushEngine::Value* texture = params.Find("maintexture");
        ASSERT_TRUE(texture && texture->image());
        const BrushEngine::Image& image = *texture->image();
        // One grey channel: no texel can differ between red, green and blue.
        ASSERT_EQ(image.channels, 1u);
        ASSERT_GE(image.width, 64u);
        ASSERT_GE(image.height, 16u);
        const TextureStats s = statsOf(image);
        std::printf("%-40s mean %.3f along %.0f across %.0f\n", looks[i].name, s.mean, s.alongLength, s.acrossLength);
        EXPECT_GE(s.mean, looks[i].meanLo);
        EXPECT_LE(s.mean, looks[i].meanHi);
        EXPECT_GE(s.alongLength, looks[i].alongLo);
        EXPECT_LE(s.alongLength, looks[i].alongHi);
        EXPECT_GE(s.acrossLength, looks[i].acrossLo);
        EXPECT_LE(s.acrossLength, looks[i].acrossHi);

        // Exported and imported into another manager's store: the same brush, pixel for pixel.
        const std::optional<ns::URL> archive = manager->archiveForGUID(*guid);
        ASSERT_TRUE(archive);
        const fs::path copy = root / ("copy-" + listed[i].file);
        fs::copy_file(archive->path(), copy, fs::copy_options::overwrite_existing);
        {
            const fs::path other = root / "other";
            fs::create_directories(other);
            auto second = BrushesManager::initWithDataDirectory(other.string());
            BrushEngine::Parameters again;
            ASSERT_EQ(second->setParamsFromURL(again, ns::URL::fileURLWithPath(copy.string())), guid);
            const BrushEngine::Value* t = again.Find("maintexture");
            ASSERT_TRUE(t && t->image());
            ASSERT_EQ(t->image()->ByteCount(), image.ByteCount());
            EXPECT_TRUE(
                std::equal(image.pixels.get(), image.pixels.get() + image.ByteCount(), t->image()->pixels.get()));
            for (const char* key : {"width", "noise", "antialiase", "ustart", "uend", "opacity"})
                EXPECT_EQ(again.ReadFloat(key, -1), params.ReadFloat(key, -1)) << key;
        }
        ASSERT_FALSE(ns::testing::removeTree(root / "other"));
    }
}

} // namespace
