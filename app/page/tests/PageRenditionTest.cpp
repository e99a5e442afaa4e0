/*
 * Checks how a page's stored thumbnail is turned into smaller and blurred copies, cached on disk
 * and in memory, and handed out. The fixture stores one 1024 by 768 picture as the page's
 * thumbnail and makes a rendition on top of it. The tests then compare the returned images with
 * the files found under the project's private data folder. The later tests put a manager in front
 * and use weak pointers to see which renditions it keeps alive. The screen scale is shared state
 * that decides which size a request gets.
 */
#include "app/page/testing/PageStoreTest.h"

#include "app/page/PageRendition.h"
#include "app/page/PageRenditionManager.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/testing/PngPixels.h"
#include "platform/ui/kernel/Screen.h"

#include <cstdlib>

namespace {

using pagetest::PageStoreTest;
namespace fs = std::filesystem;

// A full-size page picture: a dark diagonal band over white, so scaled and blurred copies can be told apart.
cg::Image pagePicture()
{
    auto context = cg::BitmapContext::create(1024, 768);
    context->setFillColor({1, 1, 1, 1});
    context->addRect({0, 0, 1024, 768});
    context->fillPath();
    context->setFillColor({0.1, 0.2, 0.6, 1});
    // The origin is at the bottom left. The band's upper edge is y = 0.75x and its lower edge runs
    // from (200, 0) to (1024, 568), so at mid-height, y = 384, it spans x = 512 to about 757. The
    // pixel checks in the tests rely on these positions.
    context->moveTo(0, 0);
    context->lineTo(200, 0);
    context->lineTo(1024, 568);
    context->lineTo(1024, 768);
    context->closePath();
    context->fillPath();
    return context->makeImage();
}

// Writes only when the environment variable names a folder, so an ordinary run leaves no pictures
// behind and no test depends on them.
void savePNG(const cg::Image& image, const std::string& name)
{
    if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
        cg::writeImageFile(image, std::string(dir) + "/" + name, cg::ImageType::PNG);
}

class PageRenditionTest : public PageStoreTest {
protected:
    void SetUp() override
    {
        PageStoreTest::SetUp();
        // At scale 2 a 35 point view needs 70 pixels, which selects the 128 pixel copy. The file
        // names expected by the tests depend on this.
        ui::Screen::mainScreen()->setScale(2);
        project = newProject();
        page = project->documentAtIndex(0);
        // The thumbnail is stored before the rendition is made, because every derived copy starts
        // from it. An empty result from setThumbnail means success.
        auto picture = pagePicture();
        ASSERT_FALSE(page->setThumbnail(&picture));
        rendition = PageRendition::initForDocument(page);
        folder = fs::path(*project->privateDataFolderPath());
    }
    // Every file under the private data folder, relative to it.
    std::vector<std::string> renditionFiles() const
    {
        std::vector<std::string> files;
        for (auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files.push_back(fs::relative(entry.path(), folder).string());
        // Directory iteration has no defined order, so the list is sorted before it is compared.
        std::sort(files.begin(), files.end());
        return files;
    }

    std::shared_ptr<TWKProjectAsset> project;
    std::shared_ptr<TWKDocumentAsset> page;
    std::shared_ptr<PageRendition> rendition;
    fs::path folder;
};

TEST(PageRenditionSizes, ViewWidthsPickTheSizeOfTheirPixels)
{
    // This test doesn't use the page fixture, so it sets up its own application before touching
    // the main screen.
    ui::testing::ApplicationScope app;
    struct Case {
        double points;
        double scale;
        std::uint64_t size;
    };
    // Points times scale gives the pixels that count: 70 points at scale 2 and 140 at scale 1 both
    // give 256. The step up comes at 140 pixels, not at 129, so 139.5 still gets 128 and is
    // enlarged slightly. 560 points at scale 2 are 1120 pixels and still get 1024.
    const Case cases[] = {{35, 1, 64},  {70, 1, 128},  {100, 1, 128},  {280, 1, 512},  {560, 1, 1024},  {35, 2, 128},
                          {70, 2, 256}, {100, 2, 256}, {280, 2, 1024}, {560, 2, 1024}, {139.5, 1, 128}, {140, 1, 256}};
    for (const Case& c : cases) {
        ui::Screen::mainScreen()->setScale(c.scale);
        EXPECT_EQ(PageRendition::imageSizeForViewWidth(c.points), c.size) << c.points << " points at " << c.scale;
    }
    ui::Screen::mainScreen()->setScale(1);
}

TEST_F(PageRenditionTest, TheFirstSmallRequestStoresOnlyItsOwnSize)
{
    auto image = rendition->getImageForViewWidth(35);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 128);
    // The aspect ratio is kept: 768 * 128 / 1024 = 96.
    EXPECT_EQ(image->height(), 96);
    savePNG(*image, "rendition_128.png");
    EXPECT_EQ(renditionFiles(), std::vector<std::string>{"renditions/" + page->guid() + "/128.png"});
    auto png = cg::testing::PngPixels::read((folder / "renditions" / page->guid() / "128.png").string());
    EXPECT_EQ(png.width, 128);
    EXPECT_EQ(png.height, 96);
    // The band survives the three halvings: dark at the bottom-left corner's band, white at the top-left.
    EXPECT_LT(png.at(10, 94)[0], 80);
    // Each pixel covers 8 by 8 of the original. (10, 94) lies near x = 84, y = 12 from the bottom,
    // under the band's upper edge at 63, so its red is near 0.1 * 255. (4, 4) lies far above the
    // band.
    EXPECT_GT(png.at(4, 4)[0], 240);

    // Asked again, the same image comes from memory; a fresh rendition reads the file.
    EXPECT_EQ(rendition->getImageForViewWidth(35), image);
    auto again = PageRendition::initForDocument(page)->getImageForImageSize(128);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->width(), 128);
}

TEST_F(PageRenditionTest, TheBlurredImageIsMadeOnlyInTheForeground)
{
    // In the background the request must return nothing and also write nothing, so the later call
    // can't be satisfied by a leftover file.
    ui::Application::sharedApplication()->enterBackground();
    EXPECT_FALSE(rendition->getBlurredImage());
    EXPECT_TRUE(renditionFiles().empty());

    ui::Application::sharedApplication()->enterForeground();
    ui::Application::sharedApplication()->becomeActive();
    auto blurred = rendition->getBlurredImage();
    ASSERT_TRUE(blurred);
    savePNG(*blurred, "rendition_blurred.png");
    auto png = cg::testing::PngPixels::read(rendition->getBlurredImagePath());
    EXPECT_EQ(png.width, 1024);
    EXPECT_EQ(png.height, 768);
    EXPECT_EQ(renditionFiles(), std::vector<std::string>{"blurredRenditions/" + page->guid() + ".png"});
    // The band's sharp edge is softened over tens of pixels.
    auto sharp = cg::testing::PngPixels::read(*page->getThumbnailFilePath());
    int sharpSteps = 0, blurredSteps = 0;
    // Row 384 crosses the band's lower edge near x = 757, just inside this range. Counting changes
    // between neighbours measures the width of the edge: few for a sharp one, many for a blurred
    // one.
    for (int x = 600; x < 760; ++x) {
        sharpSteps += sharp.at(x, 384)[0] != sharp.at(x + 1, 384)[0];
        blurredSteps += png.at(x, 384)[0] != png.at(x + 1, 384)[0];
    }
    // The max keeps the bar above zero if the sharp row shows no change at all.
    EXPECT_GT(blurredSteps, 4 * std::max(sharpSteps, 1));
}

TEST_F(PageRenditionTest, ReplacingTheImageDropsTheDerivedFilesAndCountsOnce)
{
    ASSERT_TRUE(rendition->getImageForViewWidth(35));
    ASSERT_TRUE(rendition->getBlurredImage());
    // One is the 128 pixel copy, the other the blurred image.
    ASSERT_EQ(renditionFiles().size(), 2u);

    // Nothing unsaved: revert changes nothing.
    rendition->revertImage(false);
    EXPECT_EQ(rendition->changeCount(), 0);
    EXPECT_TRUE(rendition->matchesContents());
    EXPECT_EQ(renditionFiles().size(), 2u);

    int notices = 0;
    rendition->addObserver(this, "changeCount", [&](const std::string&, ns::Object&) { ++notices; });
    // Cleared first, so that the true value expected below can only come from setImage.
    rendition->setMatchesContents(false);
    rendition->setImage(std::make_shared<const cg::Image>(pagePicture()));
    // The callback holds a reference to the local counter, so it is removed while that counter
    // still exists.
    rendition->removeObserver(this);
    EXPECT_EQ(rendition->changeCount(), 1);
    EXPECT_EQ(notices, 1);
    EXPECT_TRUE(rendition->matchesContents());
    EXPECT_TRUE(rendition->needsSaving());
    EXPECT_TRUE(renditionFiles().empty());

    rendition->revertImage(false);
    // Discarding an unsaved image is itself a change, so the count rises again, unlike the revert
    // above that had nothing to discard.
    EXPECT_EQ(rendition->changeCount(), 2);
    EXPECT_FALSE(rendition->matchesContents());
    EXPECT_FALSE(rendition->needsSaving());
    // The stored thumbnail is the full image again.
    ASSERT_TRUE(rendition->getImage());
    EXPECT_EQ(rendition->getImage()->width(), 1024);
}

TEST_F(PageRenditionTest, SavingStoresTheThumbnailOnce)
{
    auto small = cg::BitmapContext::create(1024, 768);
    small->setFillColor({1, 0, 0, 1});
    small->addRect({0, 0, 1024, 768});
    small->fillPath();
    EXPECT_FALSE(rendition->saveImage()); // nothing to store
    rendition->setImage(std::make_shared<const cg::Image>(small->makeImage()));
    EXPECT_FALSE(rendition->saveImage());
    EXPECT_FALSE(rendition->needsSaving());
    auto png = cg::testing::PngPixels::read(*page->getThumbnailFilePath());
    ASSERT_EQ(png.width, 1024);
    EXPECT_EQ(png.at(3, 3), (std::array<int, 4>{255, 0, 0, 255}));

    auto cloned = rendition->getClonedImagePath();
    ASSERT_TRUE(cloned);
    // The clone is a file of its own, which the caller must delete.
    EXPECT_NE(*cloned, *page->getThumbnailFilePath());
    EXPECT_EQ(cg::testing::PngPixels::read(*cloned).width, 1024);
    fs::remove(*cloned);
}

TEST_F(PageRenditionTest, TheManagerHandsOutOneRenditionPerPageWhileItIsKept)
{
    auto manager = PageRenditionManager::create();
    auto first = manager->getRendition(page);
    EXPECT_EQ(manager->getRendition(page), first);
    std::weak_ptr<PageRendition> watch = first;
    // The test gives up its own reference, so from here the weak pointer shows only whether the
    // manager keeps the rendition.
    first.reset();

    std::vector<std::shared_ptr<TWKDocumentAsset>> others;
    for (int i = 0; i < 25; ++i)
        others.push_back(project->addDocument());
    // With the page itself, 24 others make exactly 25 renditions, which still fit.
    for (int i = 0; i < 24; ++i)
        manager->getRendition(others[i]);
    // Still among the 25 most recent.
    EXPECT_EQ(manager->getRendition(page), watch.lock());
    for (int i = 0; i < 25; ++i)
        manager->getRendition(others[i]);
    // All 25 others have now been requested since the page was, so it is the one pushed out.
    EXPECT_TRUE(watch.expired());
    auto fresh = manager->getRendition(page);
    EXPECT_TRUE(fresh);

    // Held elsewhere, a rendition outlives the cache; the large cache keeps 100.
    manager->flushCache();
    EXPECT_EQ(manager->getRendition(page), fresh);
    manager->setUseLargeCache(true);
    for (int i = 0; i < 25; ++i)
        manager->getRendition(others[i]);
    fresh.reset();
    // The returned pointer is a temporary, so the rendition survives this line only if the cache
    // holds it.
    watch = manager->getRendition(page);
    EXPECT_FALSE(watch.expired());
}

TEST_F(PageRenditionTest, ClearingAProjectRemovesItsRenditionFolders)
{
    auto manager = PageRenditionManager::create();
    auto kept = manager->getRendition(page);
    ASSERT_TRUE(kept->getImageForViewWidth(35));
    fs::create_directories(folder / "heroRenditions");
    manager->clearRenditionsForProject(project);
    EXPECT_TRUE(renditionFiles().empty());
    EXPECT_FALSE(fs::exists(folder / "heroRenditions"));
    EXPECT_FALSE(fs::exists(folder / "renditions"));
    // The map forgot it: the next request makes another object, although this one lives.
    manager->clearAllRenditions();
    // This differs from flushCache, after which a rendition still held elsewhere was found again.
    EXPECT_NE(manager->getRendition(page), kept);
}

} // namespace
