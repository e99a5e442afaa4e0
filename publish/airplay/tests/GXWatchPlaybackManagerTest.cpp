#include "publish/airplay/GXWatchPlaybackManager.h"
#include "publish/airplay/AirplayPlaybackControl.h"
#include "publish/airplay/tests/AirplayFixture.h"

#include "platform/foundation/text/Data.h"
#include "platform/graphics/testing/PngPixels.h"
#include "platform/ui/controls/Button.h"

#include <fstream>

namespace {

class CompanionTest : public AirplayTest {
protected:
    // A show of one project of `images` images, from a data source that says more pages follow.
    std::shared_ptr<AirplayManager> showOf(std::vector<std::any> objects, bool morePages = false)
    {
        attachScreen();
        auto m = manager();
        m->setDataSource(pages);
        pages->answer(std::move(objects), morePages);
        return m;
    }
    std::vector<std::string> commands() const
    {
        std::vector<std::string> out;
        if (auto words = groupValue(GXAirplayCommandsKey).array())
            for (std::size_t i = 0; i < words->count(); ++i)
                out.push_back(words->objectAtIndex(i).string() ? *words->objectAtIndex(i).string() : "?");
        return out;
    }
    std::shared_ptr<PagesDouble> pages = std::make_shared<PagesDouble>();
};

} // namespace

// The companion's words, carried out in order on the next poll and taken off the array; others are skipped.
TEST_F(CompanionTest, CarriesOutTheCompanionsCommands)
{
    auto m = showOf({projectOf(1, 6)});
    companionAppends({"pause", "next", "x"});
    app.advance(0.5);
    EXPECT_FALSE(m->isPlaying());
    EXPECT_EQ(m->currentIndex(), 1u);
    EXPECT_EQ(commands(), std::vector<std::string>{});
    EXPECT_EQ(keyByPython(GXAirplayCommandsKey), "list []\n");
    EXPECT_EQ(keyByPython(GXAirplayIsPlayingKey), "bool False\n");

    companionAppends({"next", "next"});
    app.advance(0.5);
    EXPECT_EQ(m->currentIndex(), 3u);
    companionAppends({"prev", "resume", "Next", "pause "});
    app.advance(0.5);
    EXPECT_EQ(m->currentIndex(), 2u) << "words are compared exactly";
    EXPECT_TRUE(m->isPlaying());
    EXPECT_EQ(keyByPython(GXAirplayIsPlayingKey), "bool True\n");
    EXPECT_EQ(keyByPython(GXAirplayContentIdKey), "str project-1\n");
    EXPECT_EQ(keyByPython(GXAirplayKeepAliveKey), "date\n");

    // Without a manager the words wait and nothing is published.
    m->watchManager()->setAirplayManager({});
    companionAppends({"next"});
    app.advance(1);
    EXPECT_EQ(commands(), std::vector<std::string>{"next"});
    EXPECT_EQ(m->currentIndex(), 2u);
}

// A word the companion appends while a poll carries out the earlier ones is left for the next poll.
TEST_F(CompanionTest, AWordAppendedDuringAPollSurvivesIt)
{
    auto m = showOf({projectOf(1, 1), projectOf(2, 1)}, true);
    // Stepping onto the last object asks for the next page: the companion writes then, inside the poll.
    pages->onAsk = [&](long) { companionAppends({"prev"}); };
    companionAppends({"next"});
    app.advance(0.5);
    EXPECT_EQ(m->currentIndex(), 1u);
    EXPECT_EQ(pages->asked, (std::vector<long>{1, 2}));
    EXPECT_EQ(commands(), std::vector<std::string>{"prev"});
    pages->onAsk = nullptr;
    pages->answer(std::vector<std::any>{projectOf(3, 1)}, false);
    app.advance(0.5);
    EXPECT_EQ(m->currentIndex(), 0u);
    EXPECT_EQ(commands(), std::vector<std::string>{});
}

// The cover for the companion: its address as text, or a PNG of the loaded cover, whole or fitted in 29 x 22.
TEST_F(CompanionTest, TheCoverGoesAsTextOrAsAPicture)
{
    const std::string cover = image("2040e0", 90, 60);
    auto m = showOf({project(5, {module(cover, 500), module(image("e02020"), 500)})});
    ASSERT_TRUE(
        ns::testing::runMainUntil([&] { return !ns::ImageDownloadCache::imageFromMemoryCache(cover).isNull(); }));

    const auto coverData = [&]() -> std::optional<ns::Data> {
        auto value = groupValue(GXAirplayCoverImageKey);
        if (const ns::Data* data = value.data())
            return *data;
        return std::nullopt;
    };
    const auto pngOf = [&](const ns::Data& data, const char* name) {
        const std::string path = dir + "/" + name + ".png";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.bytes()), data.length());
        return cg::testing::PngPixels::read(path);
    };

    m->setImageStrategy(GXAirplayImageStrategy::URLText);
    app.advance(0.5);
    EXPECT_EQ(keyByPython(GXAirplayCoverImageKey), "str " + cover + "\n");

    m->setImageStrategy(GXAirplayImageStrategy::PNG);
    app.advance(0.5);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return coverData().has_value(); }));
    auto whole = pngOf(*coverData(), "cover_whole");
    EXPECT_EQ(whole.width, 90);
    EXPECT_EQ(whole.height, 60);
    EXPECT_EQ(whole.at(45, 30), (std::array<int, 4>{32, 64, 224, 255}));

    m->setImageStrategy(GXAirplayImageStrategy::ScaledPNG);
    app.advance(0.5);
    ASSERT_TRUE(ns::testing::runMainUntil([&] {
        auto small = pngOf(*coverData(), "cover_small");
        return small.width > 0 && small.width < 90;
    }));
    auto small = pngOf(*coverData(), "cover_small");
    const double scale = ui::Screen::mainScreen()->scale();
    EXPECT_LE(small.width, 29 * scale);
    EXPECT_LE(small.height, 22 * scale);
    EXPECT_EQ(small.width, int(29 * scale)) << "fitted by its width";

    // A cover not loaded yet leaves no picture; a later poll brings it.
    ns::ImageDownloadCache::clearMemory();
    app.advance(0.5);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return !coverData(); }));
    EXPECT_EQ(keyByPython(GXAirplayCoverImageKey), "absent\n");
}

// Titles: none keeps what was published, a text publishes an empty one. Once the bridge goes, the content's
// keys go with it; the keep-alive date and the playing flag stay.
TEST_F(CompanionTest, TitlesAndWhatStaysOnceTheBridgeGoes)
{
    auto m =
        showOf({projectOf(1, 1), project(2, {module(image("e02020"), 500)}, std::nullopt), std::any(image("20a040"))});
    app.advance(0.5);
    EXPECT_EQ(keyByPython(GXAirplayContentTitleKey), "str Project\n");
    app.advance(4.6); // the step at 5 s, then a poll
    ASSERT_EQ(m->contentIdString(), "project-2");
    EXPECT_EQ(keyByPython(GXAirplayContentIdKey), "str project-2\n");
    EXPECT_EQ(keyByPython(GXAirplayContentTitleKey), "str Project\n") << "a missing title keeps the last";
    app.advance(5);
    ASSERT_EQ(m->contentIdString(), image("20a040"));
    EXPECT_EQ(keyByPython(GXAirplayContentTitleKey), "str \n");
    m->setImageStrategy(GXAirplayImageStrategy::URLText);
    app.advance(0.5);
    EXPECT_EQ(keyByPython(GXAirplayCoverImageKey), "str " + image("20a040") + "\n");

    // A picture still being made when the bridge goes does not bring the cover back after it.
    ASSERT_TRUE(ns::testing::runMainUntil(
        [&] { return !ns::ImageDownloadCache::imageFromMemoryCache(image("20a040")).isNull(); }));
    m->setImageStrategy(GXAirplayImageStrategy::ScaledPNG);
    app.advance(0.5);
    ns::testing::SharedInstance<AirplayManager>::drop();
    m.reset();
    EXPECT_EQ(keyByPython(GXAirplayContentIdKey), "absent\n");
    EXPECT_EQ(keyByPython(GXAirplayContentTitleKey), "absent\n");
    EXPECT_EQ(keyByPython(GXAirplayCoverImageKey), "absent\n");
    EXPECT_EQ(keyByPython(GXAirplayKeepAliveKey), "date\n");
    EXPECT_EQ(keyByPython(GXAirplayIsPlayingKey), "bool True\n");
}
