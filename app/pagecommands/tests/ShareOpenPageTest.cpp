#include "app/pagecommands/tests/OpenPageWithView.h"

#include "app/organizer/base/SendToCommands.h"
#include "platform/graphics/ImageIO.h"

namespace {

using namespace page_testing;

using ShareOpenPageTest = OpenPageWithViewTest;

// Reddish: the watercolour's paint, well apart from the paper's greys.
bool reddish(const std::array<int, 4>& p)
{
    return p[0] > p[1] + 60 && p[0] > p[2] + 60;
}

// A watercolour stroke lives in the canvas's raster state until the page is saved: the open page's share
// picture takes the canvas's live drawing layer, so what the person sees is what is shared.
TEST_F(ShareOpenPageTest, TheOpenPagesPictureHoldsTheCanvasWatercolourNotYetSaved)
{
    drawWatercolour(0);
    render();

    auto shared = SendToCommands::createShareImageFromPelloc(contents, {true, true});
    ASSERT_TRUE(shared);
    const std::string file = (dir / "share_open_page_watercolour.png").string();
    cg::writeImageFile(*shared, file, cg::ImageType::PNG);
    if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR"))
        fs::copy_file(file, fs::path(out) / "share_open_page_watercolour.png", fs::copy_options::overwrite_existing);
    const auto got = cg::testing::PngPixels::read(file);
    ASSERT_EQ(got.width, 2048);
    ASSERT_EQ(got.height, 1536);
    EXPECT_TRUE(reddish(got.at(1024, 768))) << "the stroke's middle";
    EXPECT_FALSE(reddish(got.at(1024, 300))) << "paper well above the stroke";

    // The same page once it is no longer the open one is drawn from its document alone, which has no state yet.
    model->setPageContents(nullptr);
    auto alone = SendToCommands::createShareImageFromPelloc(contents, {true, true});
    model->setPageContents(contents);
    ASSERT_TRUE(alone);
    const std::string aloneFile = (dir / "alone.png").string();
    cg::writeImageFile(*alone, aloneFile, cg::ImageType::PNG);
    EXPECT_FALSE(reddish(cg::testing::PngPixels::read(aloneFile).at(1024, 768)));
}

} // namespace
