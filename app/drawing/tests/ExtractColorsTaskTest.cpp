/*
 * Exercises colour extraction at two levels: static helpers called on plain values, and whole
 * tasks run against a page, whose themes are then read back from the document metadata under
 * "imageColorThemes". The fixture hands each task a responder that appends errors to `faults`, so
 * a test can tell a stored theme from a reported failure. A task is run either through the main
 * task queue followed by drainTasks(), or directly with runToCompletion().
 */
#include "app/drawing/commands/ExtractColorsTask.h"

#include "app/drawing/tests/ImageFixtures.h"
#include "kit/TWKCommandError.h"
#include "kit/utils/TWKImagePixelData.h"
#include "platform/foundation/testing/Regex.h"

using namespace image_testing;

namespace {

// Three saturated bands: red, green, blue from the left.
cg::Image bands()
{
    // The whole picture starts red and the loop overwrites columns 10 to 29, which leaves three
    // bands of 10 columns each. The offset assumes four bytes per pixel and rows without padding;
    // the fourth byte stays as solid() set it.
    auto image = solid(30, 12, 0xE01010);
    for (int y = 0; y < 12; ++y)
        for (int x = 10; x < 30; ++x) {
            std::uint8_t* p = image.mutableData() + (y * 30 + x) * 4;
            const std::uint32_t rgb = x < 20 ? 0x10C020 : 0x1030E0;
            p[0] = std::uint8_t(rgb >> 16);
            p[1] = std::uint8_t(rgb >> 8);
            p[2] = std::uint8_t(rgb);
        }
    return image;
}

// Narrowing to float lets the tests compare exactly with float quotients such as 128 / 255.0f. The
// entry must hold an array, since the pointer is dereferenced unchecked.
std::vector<float> rgbOf(const ns::Value& entry)
{
    std::vector<float> out;
    for (const ns::Value& c : *entry.array())
        out.push_back(float(c.doubleValue()));
    return out;
}

class ExtractColorsTaskTest : public ImagePageTest {
public:
    // A task for one of the page's image components, as the image commands make it.
    std::shared_ptr<ExtractColorsTask> task(const cg::Image& image, const std::string& name = "imageA.png")
    {
        // The component is added once per name, so a later task for the same name works on the
        // same component. The 2 by 2 file merely backs that component; the colours under test come
        // from `image`.
        if (!document->getComponent(name)) {
            const std::string path = (dir / name).string();
            cg::writeImageFile(solid(2, 2, 0), path, cg::ImageType::PNG);
            document->addComponentWithFile(path, "image/png", name);
        }
        auto t = ExtractColorsTask::create();
        t->setImage(image);
        t->setImageName(name);
        t->setOriginalImageName(std::string("beach.jpg"));
        t->setPageContents(contents);
        // There is no success handler, so success shows as an empty `faults` plus the stored
        // theme. The error handler captures the fixture, which must therefore outlive the task.
        t->setResponder(
            TWKCommandResponder::withResult(nullptr, [this](const ns::ErrorPtr& e) { faults.push_back(e); }));
        return t;
    }
    // Null as long as no theme is stored, so tests can use the result as a yes or no.
    ns::DictionaryPtr themes() { return document->metadata()->objectForKey("imageColorThemes").dictionary(); }

    std::vector<ns::ErrorPtr> faults;
};

} // namespace

TEST(ExtractColorsTaskArrayTest, ColoursFillFiveSwatches)
{
    // The last colour is repeated to fill the five places: with three inputs, 0x336699 lands in
    // slots 2, 3 and 4. No input at all gives an empty array, not five blanks.
    const std::uint32_t colours[] = {0xFF8000, 0x0000FF, 0x336699};
    const ns::ArrayPtr three = ExtractColorsTask::getColorArray(colours, 3);
    ASSERT_EQ(three->count(), 5u);
    EXPECT_EQ(rgbOf((*three)[0]), (std::vector<float>{1, 128 / 255.0f, 0}));
    EXPECT_EQ(rgbOf((*three)[1]), (std::vector<float>{0, 0, 1}));
    for (std::size_t i = 2; i < 5; ++i)
        EXPECT_EQ(rgbOf((*three)[i]), (std::vector<float>{0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f}));
    EXPECT_TRUE(ExtractColorsTask::getColorArray(colours, 0)->empty());

    EXPECT_EQ(ExtractColorsTask::reductionFactor({1024, 1024}), 1) << "analysed at full size";
    EXPECT_EQ(ExtractColorsTask::reductionFactor({300, 200}), 1);
    // The factor divides each side, so 2048 / 4 gives the 512 expected of the pixel data below.
    const double factor = ExtractColorsTask::reductionFactor({2048, 2048});
    EXPECT_EQ(factor, 4);
    auto pixels = TWKImagePixelData::createFromImage(solid(2048, 2048, 0x204080), factor);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->xsize(), 512u);
    EXPECT_EQ(pixels->ysize(), 512u);
}

TEST_F(ExtractColorsTaskTest, QueuedTaskStoresTheThemeInThePageMetadata)
{
    TWKModelTaskQueue::mainQueue()->scheduleTask(task(bands()));
    drainTasks();
    ASSERT_TRUE(faults.empty());
    ASSERT_TRUE(themes());
    const ns::DictionaryPtr entry = themes()->objectForKey("imageA.png").dictionary();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->objectForKey("colorSpace").stringOr(), "RGB");
    EXPECT_EQ(entry->objectForKey("imageName").stringOr(), "imageA.png");
    EXPECT_EQ(entry->objectForKey("originalImageName").stringOr(), "beach.jpg");
    // The date depends on when the test runs, so just its form is checked: a time to the second
    // ending in Z.
    EXPECT_TRUE(ns::testing::regexMatches(entry->objectForKey("extractionDate").stringOr(),
                                          R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$)"));
    const ns::ArrayPtr colours = entry->objectForKey("colors").array();
    ASSERT_EQ(colours->count(), 5u);
    // Descending hue: blue, green, then red repeated.
    EXPECT_GT(rgbOf((*colours)[0])[2], 0.5f);
    EXPECT_GT(rgbOf((*colours)[1])[1], 0.5f);
    for (std::size_t i = 2; i < 5; ++i) {
        EXPECT_GT(rgbOf((*colours)[i])[0], 0.5f);
        EXPECT_EQ(rgbOf((*colours)[i]), rgbOf((*colours)[2]));
    }

    {
        SCOPED_TRACE("a second theme for the name replaces the first; a grey picture has no colours");
        auto grey = task(solid(1, 1, 0x808080));
        // With no original name the key is left out. Its absence also shows that the new theme
        // isn't merged into the old one, or "beach.jpg" from the first run would still be there.
        grey->setOriginalImageName(std::nullopt);
        grey->runToCompletion();
        const ns::DictionaryPtr again = themes()->objectForKey("imageA.png").dictionary();
        EXPECT_TRUE(again->objectForKey("colors").array()->empty());
        EXPECT_FALSE(again->containsKey("originalImageName"));
        EXPECT_EQ(themes()->count(), 1u);
    }
}

TEST_F(ExtractColorsTaskTest, ThemesOnlyForImagesStillOnALoadedPage)
{
    struct Case {
        const char* what;
        std::function<void(ExtractColorsTaskTest&)> meanwhile;
        bool stored;
    } cases[] = {
        {"the page holds the image", [](ExtractColorsTaskTest&) {}, true},
        {"the image was deleted meanwhile",
         [](ExtractColorsTaskTest& t) { t.document->removeComponentWithName("imageA.png"); }, false},
        {"the page was closed meanwhile",
         [](ExtractColorsTaskTest& t) { t.contents->setStatus(PageContents::Status::Closed); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case must start without themes and on a loaded page, because the one before may
        // have stored a theme or closed the page. A deleted component needs no such step: task()
        // adds it again.
        document->metadata()->removeObjectForKey("imageColorThemes");
        contents->setStatus(PageContents::Status::Loaded);
        auto t = task(bands());
        // Held on the operation queue while the page changes.
        TWKModelTask::operations()->setSuspended(true);
        TWKModelTaskQueue::mainQueue()->scheduleTask(t);
        // This run carries the task from the main queue to the suspended operation queue. The
        // count of 1 proves that it is waiting there, so the change that follows really happens
        // while the task is under way.
        ns::RunLoop::main().runUntilIdle();
        EXPECT_EQ(TWKModelTask::operations()->operationCount(), 1);
        c.meanwhile(*this);
        TWKModelTask::operations()->setSuspended(false);
        drainTasks();
        // The task finishes in all three cases; what differs is whether a theme was stored.
        EXPECT_TRUE(t->isFinished());
        EXPECT_EQ(bool(themes()), c.stored);
    }
}

TEST_F(ExtractColorsTaskTest, FailuresReachTheResponderAndOtherMetadataStays)
{
    {
        SCOPED_TRACE("metadata that is not a dictionary counts as no themes");
        document->metadata()->setObject(std::string("garbage"), "imageColorThemes");
        task(bands())->runToCompletion();
        ASSERT_TRUE(themes());
        EXPECT_TRUE(themes()->containsKey("imageA.png"));
    }
    {
        SCOPED_TRACE("no pixels: an allocation failure, nothing stored");
        // A deep copy, so that a change made inside the stored dictionary can't alter the baseline
        // too.
        auto before = themes()->deepCopy();
        task(cg::Image(), "imageB.png")->runToCompletion();
        // `faults` spans both blocks, so a count of one also shows that the garbage metadata above
        // raised no error.
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_EQ(faults[0]->domain(), twk::kCommandErrorDomain);
        EXPECT_NE(faults[0]->localizedDescription().find("Could not extract colors."), std::string::npos);
        // The responder receives a command error with the text for the user; the reason for the
        // failure travels inside it, under the underlying error key.
        const ns::ErrorPtr cause = faults[0]->userInfo()->objectForKey(ns::kUnderlyingErrorKey).error();
        ASSERT_TRUE(cause);
        EXPECT_EQ(cause->code(), 12);
        EXPECT_EQ(*themes(), *before);
    }
}
