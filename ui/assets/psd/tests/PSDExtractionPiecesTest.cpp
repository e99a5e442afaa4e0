/*
 * Tests the smaller pieces around layer extraction one by one: the selection store, the hairlines
 * drawn on table cells, the full-screen preview, the layer cell of the grid and the filter bar. No
 * main controller is involved; each piece is created directly, given its input through setters or
 * static calls, and read back through its views, layers and notifications. The fixture fixes a
 * tablet at scale 2, empties the static store and counts its notifications in posts. The window is
 * made only by the tests that need focus, presentation or touches.
 */
#include "ui/assets/psd/VoruzaStoragePSDExtractionCells.h"
#include "ui/assets/psd/VoruzaStoragePSDLayerPreviewViewController.h"
#include "ui/assets/psd/VoruzaStoragePSDLayerSelectionState.h"
#include "ui/assets/psd/VoruzaStorageTableViewCellAppearance.h"

#include "model/assets/psd/preview/VoruzaPSDLayerImageEnumerator.h"
#include "platform/ca/Compositor.h"
#include "platform/ca/Layer.h"
#include "platform/graphics/ImageIO.h"
#include "ui/assets/common/VoruzaCommonHelpers.h"
#include "platform/graphics/Text.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/MemoryFiguresScope.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Makes a layer from just an id and a name. It has no type, so a cell treats it as a plain layer
// and not as a folder.
std::shared_ptr<VoruzaPSDLayerImage> piecesLayer(long id, const std::string& name)
{
    auto dict = ns::Dictionary::create({{"layerId", ns::Value(id)}, {"layerName", ns::Value(name)}});
    return std::make_shared<VoruzaPSDLayerImage>(
        std::make_shared<VoruzaPSDPreviewLayerNode>(dict, std::size_t(id), std::nullopt));
}

// Idiom, screen scale and selection store are static, so the destructor puts them back for
// whatever test runs next in the process.
class PSDExtractionPiecesTest : public ::testing::Test {
protected:
    PSDExtractionPiecesTest()
    {
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        // At scale 2 one device pixel is half a point, which is the line width the hairline test
        // expects.
        ui::Screen::mainScreen()->setScale(2);
        VoruzaStoragePSDLayerSelectionState::resetSelectedLayers();
        counts =
            ns::NotificationCenter::defaultCenter().addObserver(VoruzaStorageSelectedPSDLayerCountChangeNotification,
                                                                nullptr, [this](const ns::Notification&) { ++posts; });
    }
    ~PSDExtractionPiecesTest() override
    {
        VoruzaStoragePSDLayerSelectionState::resetSelectedLayers();
        ui::Screen::mainScreen()->setScale(1);
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Unspecified);
    }
    // Collects the shape layers directly under the content view in sublayer order. Later drawing
    // adds to the end, so a shape keeps its index from one call to the next.
    static std::vector<std::shared_ptr<ca::ShapeLayer>> shapes(const ui::TableViewCell& cell)
    {
        std::vector<std::shared_ptr<ca::ShapeLayer>> found;
        for (const auto& layer : cell.contentView()->layer()->sublayers())
            if (auto shape = std::dynamic_pointer_cast<ca::ShapeLayer>(layer))
                found.push_back(shape);
        return found;
    }

    ui::testing::ApplicationScope app;
    int posts = 0;
    // Declared after posts and so destroyed before it: the callback, which writes to posts, cannot
    // outlive the counter.
    ns::Connection counts;
};

// The first two layers share id 7, so the second add changes nothing but still posts. Three adds
// and two removes make five posts, the last remove being for an id already gone, and the reset
// makes the sixth. A null layer is ignored without a post.
TEST_F(PSDExtractionPiecesTest, TheLayerStoreKeepsTheFirstImageOfAnIdAndPostsOnEveryChange)
{
    const auto first = piecesLayer(7, "first"), again = piecesLayer(7, "again"), other = piecesLayer(8, "other");
    posts = 0;
    VoruzaStoragePSDLayerSelectionState::addLayer(first);
    VoruzaStoragePSDLayerSelectionState::addLayer(again);
    EXPECT_EQ(VoruzaStoragePSDLayerSelectionState::count(), 1u);
    EXPECT_EQ(VoruzaStoragePSDLayerSelectionState::selectedlayers().at(7), first) << "the first stays";
    EXPECT_TRUE(VoruzaStoragePSDLayerSelectionState::containsLayer(again)) << "by its id";
    VoruzaStoragePSDLayerSelectionState::addLayer(other);
    VoruzaStoragePSDLayerSelectionState::removeLayer(first);
    VoruzaStoragePSDLayerSelectionState::removeLayer(first);
    EXPECT_EQ(VoruzaStoragePSDLayerSelectionState::count(), 1u);
    EXPECT_EQ(posts, 5) << "every add and remove posts, changed or not";
    VoruzaStoragePSDLayerSelectionState::addLayer(nullptr);
    VoruzaStoragePSDLayerSelectionState::removeLayer(nullptr);
    EXPECT_FALSE(VoruzaStoragePSDLayerSelectionState::containsLayer(nullptr));
    EXPECT_EQ(posts, 5) << "none does nothing";
    VoruzaStoragePSDLayerSelectionState::resetSelectedLayers();
    EXPECT_EQ(VoruzaStoragePSDLayerSelectionState::count(), 0u);
    EXPECT_EQ(posts, 6);
}

// The shapes pile up on one cell, two from the curve, one from the separator and two from the
// sides, and are checked by index in that order.
TEST_F(PSDExtractionPiecesTest, CellHairlinesAreOneDevicePixelOnATabletAndNothingOnAPhone)
{
    auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "Cell");
    cell->setFrame({0, 0, 300, 44});
    cell->contentView()->setFrame({0, 0, 300, 44});
    // A colour unlike the blue outline, so the covering line can be told apart by its stroke.
    cell->setBackgroundColor(ui::Color{0.5, 0.5, 0.5, 1});
    const ui::Color blue{0, 0, 1, 1};

    VoruzaStorageCustomAppearance::drawCurveWithEdges(*cell, 0, 4, blue);
    EXPECT_TRUE(shapes(*cell).empty()) << "no edge, nothing drawn";

    // The top edge: the outline rounded at its top, and its bottom edge covered in the cell's colour.
    VoruzaStorageCustomAppearance::drawCurveWithEdges(*cell, VoruzaStorageCustomAppearance::kEdgeTop, 4, blue);
    auto drawn = shapes(*cell);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0]->strokeColor(), blue);
    EXPECT_FALSE(drawn[0]->fillColor());
    EXPECT_DOUBLE_EQ(drawn[0]->lineWidth(), 0.5);
    // The rounded corners do not shrink the box, because the straight parts of the outline still
    // touch all four sides of the cell.
    const cg::Rect outline = drawn[0]->path().boundingBox();
    EXPECT_EQ(outline, (cg::Rect{0, 0, 300, 44}));
    EXPECT_EQ(drawn[1]->strokeColor(), (ui::Color{0.5, 0.5, 0.5, 1}));
    // The covering line runs from x 1 to 299 at the bottom edge. It stops one point short at
    // either end, so it does not reach over the side lines of the outline, and its box has no
    // height as it is straight.
    EXPECT_EQ(drawn[1]->path().boundingBox(), (cg::Rect{1, 44, 298, 0}));

    // The default separator along the bottom, and the two sides.
    VoruzaStorageCustomAppearance::drawSeparatorWithColor(*cell, std::nullopt);
    // Without a colour each call falls back to its own default; the one for the sides differs from
    // the separator's.
    VoruzaStorageCustomAppearance::drawSidesWithColor(*cell, std::nullopt);
    drawn = shapes(*cell);
    ASSERT_EQ(drawn.size(), 5u);
    EXPECT_EQ(drawn[2]->strokeColor(), (ui::Color{230 / 255.0, 233 / 255.0, 234 / 255.0, 1}));
    EXPECT_EQ(drawn[2]->path().boundingBox(), (cg::Rect{0, 44, 300, 0}));
    EXPECT_EQ(drawn[3]->path().boundingBox(), (cg::Rect{0, 0, 0, 44}));
    EXPECT_EQ(drawn[4]->path().boundingBox(), (cg::Rect{300, 0, 0, 44}));
    EXPECT_EQ(drawn[4]->strokeColor(), (ui::Color{219 / 255.0, 221 / 255.0, 227 / 255.0, 1}));

    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    auto phone = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "Cell");
    phone->setFrame({0, 0, 300, 44});
    // The edges value is not zero, so an empty result comes from the phone idiom and not from the
    // case without edges above. A new cell is used because the first one already holds five
    // shapes.
    VoruzaStorageCustomAppearance::drawCurveWithEdges(*phone, 10, 4, blue);
    VoruzaStorageCustomAppearance::drawSeparatorWithColor(*phone, blue);
    VoruzaStorageCustomAppearance::drawSidesWithColor(*phone, blue);
    VoruzaStorageCustomAppearance::drawLineWithStartingPt(*phone, {0, 0}, {1, 1}, blue);
    EXPECT_TRUE(shapes(*phone).empty());
}

// Both pictures are set before the preview is presented, so this also covers images handed over
// ahead of the view's appearance.
TEST_F(PSDExtractionPiecesTest, ThePreviewShowsItsTwoPicturesAndATapClosesIt)
{
    auto window = ui::Window::create({0, 0, 1024, 768});
    auto root = ui::ViewController::create();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto preview = VoruzaStoragePSDLayerPreviewViewController::create();
    const cg::Image layer = cg::Image::create(40, 30, cg::PixelFormat::RGBA8Premultiplied);
    const cg::Image dark = cg::Image::create(60, 68, cg::PixelFormat::RGBA8Premultiplied);
    preview->setLayerImage(layer);
    preview->setBackgroundImage(dark);
    root->presentViewController(preview, false);
    app.advance(1);
    // Comparing the data pointers shows that the view holds the very pixels it was given and not a
    // redrawn copy.
    EXPECT_EQ(preview->layerImageView()->image().data(), layer.data());
    EXPECT_EQ(preview->layerBackgroundImageView()->image().data(), dark.data());
    ASSERT_EQ(root->presentedViewController(), preview);

    // The screen as the grid shows it, darkened under a layer: written for a person to look at.
    if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR")) {
        auto behind = ui::View::create({0, 0, 600, 680});
        behind->setBackgroundColor(ui::Color{0.27, 0.28, 0.29, 1});
        for (int i = 0; i < 6; ++i) {
            // Lays six tiles in three columns and two rows: for i = 4 the column is 1 and the row
            // 1, which gives x 210 and y 460. The last tile ends at 570 by 600, inside the 600 by
            // 680 view.
            auto tile = ui::View::create({20.0 + (i % 3) * 190, 300.0 + (i / 3) * 160, 170, 140});
            tile->setBackgroundColor(ui::Color{0.2 + 0.12 * i, 0.5, 0.9 - 0.1 * i, 1});
            behind->addSubview(tile);
        }
        cg::Image red = cg::Image::create(300, 200, cg::PixelFormat::RGBA8Premultiplied);
        std::uint8_t* p = red.mutableData();
        for (int i = 0; i < 300 * 200; ++i) {
            p[4 * i] = 220;
            p[4 * i + 1] = 60;
            p[4 * i + 2] = 40;
            // Full alpha makes premultiplied and plain colour values the same, so the three bytes
            // above can be written as they are.
            p[4 * i + 3] = 255;
        }
        // The pictures are replaced only after the checks on the original ones, and the preview
        // stays presented, so the tap below works with or without this block.
        preview->layerBackgroundImageView()->setImage(
            VoruzaStorageImageEffects::applyDarkEffect(VoruzaCommonScreenShot::captureScreenShot(*behind)));
        preview->layerImageView()->setImage(red);
        window->layoutIfNeeded();
        cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 2),
                           (std::filesystem::path(out) / "psd_layer_preview.png").string(), cg::ImageType::PNG);
    }

    ui::testing::TouchDriver touches(window);
    // The point is chosen in the preview's coordinates and converted, because the touch driver
    // works on the window.
    touches.tap(preview->view()->convertPointToView({300, 340}, window.get()));
    app.advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

} // namespace

namespace {

// The type "layerSection" is what makes the cell treat this as a folder. The id is fixed at 4, so
// two groups made here count as the same layer wherever ids are compared.
std::shared_ptr<VoruzaPSDLayerImage> piecesGroup(const std::string& name)
{
    auto dict = ns::Dictionary::create(
        {{"layerId", ns::Value(4L)}, {"layerName", ns::Value(name)}, {"type", ns::Value("layerSection")}});
    return std::make_shared<VoruzaPSDLayerImage>(std::make_shared<VoruzaPSDPreviewLayerNode>(dict, 0, std::nullopt));
}

// One cell takes an empty title, a name that is too long, a short one and then a reuse, so each
// step also checks that nothing of the last one remains.
TEST_F(PSDExtractionPiecesTest, TheLayerCellCentresItsTitleAndClampsAGroupsIconAndArrowToTheStrip)
{
    auto cell = VoruzaStoragePSDCollectionViewAssetViewCell::create();
    EXPECT_EQ(cell->titleLabelContainer->frame(), (ui::Rect{0, 111, 200, 37}));
    cell->setPsdLayerImage(piecesLayer(3, ""));
    EXPECT_FALSE(cell->isFolder());
    EXPECT_TRUE(cell->folderImage->isHidden());
    EXPECT_DOUBLE_EQ(cell->titleLabel->frame().width(), 0);
    EXPECT_DOUBLE_EQ(cell->titleLabel->frame().minX(), 100) << "an empty title, centred";

    // A group's name wider than the room between icon and arrow: the label takes the room, 200 - (17 + 7 + 7 + 9).
    cell->prepareForReuse();
    cell->setPsdLayerImage(piecesGroup("A group whose name runs far past the strip of its cell"));
    EXPECT_TRUE(cell->isFolder());
    EXPECT_FALSE(cell->folderImage->isHidden());
    EXPECT_DOUBLE_EQ(cell->titleLabel->frame().width(), 160);
    EXPECT_DOUBLE_EQ(cell->titleLabel->frame().minX(), 20);
    // The label is 160 wide and centred, so it starts at 20. An icon of 17 with a gap of 7 would
    // then start at -4 and is held at 0. The arrow starts at 20 + 160 + 7 = 187 and, being 9 wide,
    // ends at 196, within the 200 of the strip.
    EXPECT_DOUBLE_EQ(cell->folderImage->frame().minX(), 0) << "never left of the strip";
    EXPECT_DOUBLE_EQ(cell->folderArrowImage->frame().minX(), 187) << "7 past the label, within the strip";
    EXPECT_EQ(cell->titleLabelContainer->backgroundColor(), (ui::Color{0x1E / 255.0, 0x22 / 255.0, 0x25 / 255.0, 1}));

    // A short one: icon and arrow 7 points either side of the centred title.
    cell->setPsdLayerImage(piecesGroup("Ébauche"));
    // The name must stay under 160 for the free placement to be tested. A label 60 wide, for
    // example, would start at 70, with the icon ending at 63 and the arrow starting at 137.
    const ui::Rect title = cell->titleLabel->frame();
    EXPECT_LT(title.width(), 160);
    EXPECT_DOUBLE_EQ(cell->folderImage->frame().maxX(), title.minX() - 7);
    EXPECT_DOUBLE_EQ(cell->folderArrowImage->frame().minX(), title.maxX() + 7);
    EXPECT_EQ(cell->accessibilityLabel(), "Ébauche");

    // Reused, it is a plain layer cell again.
    cell->prepareForReuse();
    EXPECT_FALSE(cell->isFolder());
    EXPECT_TRUE(cell->folderArrowImage->isHidden());
    EXPECT_EQ(cell->psdLayerImage(), nullptr);
    EXPECT_EQ(cell->titleLabel->text(), "");
}

// The limit counts as reached at exactly a quarter: 250 of 1000 in use drops the thumbnail, 249
// lets it through. The first memory scope sits in its own block so that it has ended before the
// second begins.
TEST_F(PSDExtractionPiecesTest, AThumbnailShowsAtItsAlphaFadesWhenAnimatedAndIsDroppedUnderMemoryPressure)
{
    auto cell = VoruzaStoragePSDCollectionViewAssetViewCell::create();
    const cg::Image thumb = cg::Image::create(185, 100, cg::PixelFormat::RGBA8Premultiplied);
    {
        // A quarter of the memory in use: nothing shows and the spinner goes on.
        ns::testing::MemoryFiguresScope memory(1000, 250);
        cell->displayThumbnail(thumb, 1, false);
        app.advance(0.1);
        EXPECT_TRUE(cell->imageView->image().isNull());
        EXPECT_TRUE(cell->spinnerView->isAnimating());
    }
    ns::testing::MemoryFiguresScope memory(1000, 249);
    cell->displayThumbnail(thumb, 0.5, false);
    // Runs what is due without moving the clock: a thumbnail that is not animated needs no time to
    // appear.
    app.advance(0);
    EXPECT_EQ(cell->imageView->image().data(), thumb.data());
    EXPECT_DOUBLE_EQ(cell->imageView->alpha(), 0.5);
    EXPECT_FALSE(cell->spinnerView->isAnimating());
    EXPECT_TRUE(cell->spinnerView->isHidden());

    cell->displayThumbnail(thumb, 0.8, true);
    // The fade starts from the 0.5 set above and has to be over within 0.35 seconds.
    app.advance(0.35);
    EXPECT_DOUBLE_EQ(cell->imageView->alpha(), 0.8) << "faded in to its alpha";
}

// The bar has two states, the button or the text field in its place. Three ways back to the button
// are tried: the clear button, the notice, and a reuse while nothing is being edited.
TEST_F(PSDExtractionPiecesTest, TheSearchBarsClearButtonAndTheFinishNoticeBringBackTheButton)
{
    auto window = ui::Window::create({0, 0, 1024, 768});
    window->makeKeyAndVisible();
    auto cell = VoruzaStoragePSDMainCollectionFilterCell::create();
    // The cell has to be in the key window before filtering begins, as the field is expected to
    // take the focus.
    window->addSubview(cell);
    cell->hideSelectionToolbar();
    cell->showFilterToolbar();
    EXPECT_TRUE(cell->selectOrFilterToolbarView->isHidden());
    EXPECT_FALSE(cell->filterToolbar->isHidden());
    cell->beginFilteringLayers();
    EXPECT_TRUE(cell->filterLayersButton->isHidden());
    EXPECT_FALSE(cell->filterTextFieldWrapperView->isHidden());
    ASSERT_TRUE(cell->filterTextField->isFirstResponder());
    cell->filterTextField->insertText("rés");
    EXPECT_EQ(cell->filterTextField->rightView(), cell->clearButton);

    cell->clearButton->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(cell->filterTextField->text(), "");
    EXPECT_FALSE(cell->filterTextField->isFirstResponder()) << "editing ends";

    // The edit button's notice returns the bar to its button even when the field was not being edited.
    cell->filterTextField->setText("x");
    // The field holds text but has no focus here, so this return cannot rest on editing coming to
    // an end.
    ns::NotificationCenter::defaultCenter().postNotificationName(
        VoruzaStoragePSDMainCollectionFilterCellDidFinishDisplayingNotification);
    EXPECT_FALSE(cell->filterLayersButton->isHidden());
    EXPECT_TRUE(cell->filterTextFieldWrapperView->isHidden());
    EXPECT_EQ(cell->filterTextField->text(), "");

    // Reused while editing, it keeps its field; not editing, it goes back to the button.
    cell->beginFilteringLayers();
    // A reuse in the middle of typing must not take the field away, so the button stays hidden
    // until the focus has gone.
    cell->prepareForReuse();
    EXPECT_TRUE(cell->filterLayersButton->isHidden());
    (void)cell->filterTextField->resignFirstResponder();
    cell->prepareForReuse();
    EXPECT_FALSE(cell->filterLayersButton->isHidden());
}

} // namespace
