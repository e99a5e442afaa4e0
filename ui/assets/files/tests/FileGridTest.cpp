#include "ui/assets/files/VoruzaFileBrowserGridCells.h"
#include "ui/assets/files/VoruzaFileBrowserGridViewController.h"

#include "platform/foundation/Device.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"

#include <gtest/gtest.h>

namespace {

class FileGridTest : public ::testing::Test {
protected:
    FileGridTest() { VoruzaAssetBrowserCollectionViewController::registerNibs(); }
    ~FileGridTest() override { ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone); }

    // A grid of that width on the device kind, its layout set for the status bar's orientation.
    std::shared_ptr<VoruzaFileBrowserGridViewController> grid(ns::Device::Idiom idiom, double width)
    {
        ns::Device::setUserInterfaceIdiom(idiom);
        auto made = VoruzaFileBrowserGridViewController::create();
        made->view()->setFrame({0, 0, width, 700});
        made->refreshAnimated(false);
        return made;
    }

    ui::testing::ApplicationScope app;
};

TEST_F(FileGridTest, ThumbnailsAreAskedAtTheColumnsWidthWithTheDevicesHeightCap)
{
    using Idiom = ns::Device::Idiom;
    struct Case {
        Idiom idiom;
        double width;
        long w, h;
        double expectedWidth, expectedHeight;
    } cases[] = {
        // A phone of 384 points has two 175-point columns.
        {Idiom::Phone, 384, 4000, 3000, 175, 132}, // rounded up
        {Idiom::Phone, 384, 100, 20, 175, 20},     // smaller both ways: its own height
        {Idiom::Phone, 384, 1000, 4000, 175, 150}, // the phone's cap
        {Idiom::Phone, 384, 0, 300, 250, 250},     // no width recorded
        {Idiom::Phone, 384, 300, -1, 250, 250},
        {Idiom::Phone, 384, 175, 400, 175, 150}, // as wide as the column but taller: the cap
        {Idiom::Phone, 384, 175, 100, 175, 100}, // as wide as the column and lower: its own height
        {Idiom::Phone, 384, 100, 175, 175, 175}, // narrower and as high as the column: its own height
        // A tablet in portrait has four 175-point columns, capped at 750.
        {Idiom::Pad, 768, 4000, 3000, 175, 132},
        {Idiom::Pad, 768, 1000, 4000, 175, 700},
        {Idiom::Pad, 768, 1000, 8000, 175, 750},
    };
    for (const auto& c : cases) {
        auto made = grid(c.idiom, c.width);
        const ui::Size size = made->thumbnailSizeForAssetWithDimensions(c.w, c.h, 0);
        EXPECT_DOUBLE_EQ(size.width, c.expectedWidth) << c.w << " x " << c.h;
        EXPECT_DOUBLE_EQ(size.height, c.expectedHeight) << c.w << " x " << c.h;
    }
}

TEST_F(FileGridTest, ATabletTurnedToLandscapeGetsFiveColumnsWiderSpacingAndInsets)
{
    auto made = grid(ns::Device::Idiom::Pad, 768);
    auto* layout =
        dynamic_cast<ui::CollectionViewWaterfallLayout*>(made->collectionView()->collectionViewLayout().get());
    ASSERT_TRUE(layout);
    made->resetLayoutForOrientation(ui::InterfaceOrientation::Portrait, false);
    EXPECT_EQ(layout->columnCount(), 4);
    EXPECT_EQ(layout->minimumColumnSpacing(), 10);
    EXPECT_EQ(layout->sectionInset().left, 19);
    EXPECT_EQ(layout->sectionInset().top, 19); // no header away from the root
    made->resetLayoutForOrientation(ui::InterfaceOrientation::LandscapeLeft, false);
    EXPECT_EQ(layout->columnCount(), 5);
    EXPECT_EQ(layout->minimumColumnSpacing(), 15);
    EXPECT_EQ(layout->sectionInset().left, 44);
    EXPECT_EQ(layout->sectionInset().right, 44);
    EXPECT_EQ(layout->sectionInset().top, 30);
}

TEST_F(FileGridTest, DurationsReadAsMinutesAndTwoDigitSeconds)
{
    const std::pair<unsigned long, const char*> cases[] = {{59, "0:59"}, {60, "1:00"}, {125, "2:05"}, {3725, "62:05"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(VoruzaFileBrowserGridViewAssetViewCell::durationText(seconds), text);
    auto tile = VoruzaFileBrowserGridViewAssetViewCell::create();
    tile->setDuration(125);
    EXPECT_FALSE(tile->durationLabel->isHidden());
    tile->setDuration(0);
    EXPECT_TRUE(tile->durationLabel->isHidden());
}

TEST_F(FileGridTest, ASmallerThumbnailIsCentredAndAnExcludedFilesTitleIsPale)
{
    auto tile = VoruzaFileBrowserGridViewAssetViewCell::create();
    tile->setFrame({0, 0, 175, 162});
    tile->layoutIfNeeded();
    auto small = cg::BitmapContext::create(100, 20)->makeImage();
    tile->displayThumbnail(small, 1, false);
    EXPECT_EQ(tile->imageView->contentMode(), ui::ViewContentMode::Center);
    tile->prepareForReuse();
    auto large = cg::BitmapContext::create(400, 300)->makeImage();
    tile->displayThumbnail(large, 0.1, false);
    EXPECT_EQ(tile->imageView->contentMode(), ui::ViewContentMode::ScaleAspectFit);
    EXPECT_DOUBLE_EQ(tile->imageView->alpha(), 0.1);
    tile->setSelectionStyle(VoruzaFileBrowserCellSelectionStyle::None);
    const cg::Color pale = tile->titleLabel->textColor();
    EXPECT_NEAR(pale.red * 255, 204, 0.01);
    EXPECT_NEAR(pale.green * 255, 209, 0.01);
    EXPECT_NEAR(pale.blue * 255, 213, 0.01);
    tile->setEditing(true);
    EXPECT_TRUE(tile->selectionCheckmark->isHidden()); // an excluded file takes no checkmark
}

// A folder's tile shows the folder picture, a shared folder's its own; reused, the plain one again.
TEST_F(FileGridTest, AFolderTileShowsThePlainOrTheSharedFolderPicture)
{
    auto tile = VoruzaFileBrowserGridViewFolderViewCell::create();
    const cg::Image plain = tile->thumbnailImageView->image();
    EXPECT_GT(plain.width(), 0);
    tile->setSharedFolder(true);
    const cg::Image shared = tile->thumbnailImageView->image();
    EXPECT_GT(shared.width(), 0);
    EXPECT_FALSE(shared.width() == plain.width() && shared.height() == plain.height() &&
                 ui::testing::maxDifference(shared, plain) == 0);
    tile->prepareForReuse();
    EXPECT_EQ(ui::testing::maxDifference(tile->thumbnailImageView->image(), plain), 0);
}

} // namespace

namespace {

// A root with nothing to show: one tile as wide as the view and 180 points short of its height, in one column;
// elsewhere 70 short.
TEST_F(FileGridTest, AnEmptyRootIsOneTileAsWideAsTheViewInOneColumn)
{
    struct Case {
        bool root;
        double shorter;
    };
    for (const Case& c : {Case{true, 180}, Case{false, 70}}) {
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        auto made = VoruzaFileBrowserGridViewController::create();
        made->setRootCollection(c.root);
        made->view()->setFrame({0, 0, 1024, 700});
        made->refreshAnimated(false);
        made->refreshAnimated(false); // the second look finds the folder empty
        ASSERT_TRUE(made->emptyCollection());
        auto& view = *made->collectionView();
        auto* layout = dynamic_cast<ui::CollectionViewWaterfallLayout*>(view.collectionViewLayout().get());
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->columnCount(), 1);
        const ui::Size tile =
            made->collectionViewLayoutSizeForItemAtIndexPath(view, *layout, ns::IndexPath::indexPathForItem(0, 0));
        EXPECT_EQ(tile.width, 1024);
        EXPECT_EQ(tile.height, view.bounds().height() - c.shorter) << c.root;
    }
}

} // namespace
