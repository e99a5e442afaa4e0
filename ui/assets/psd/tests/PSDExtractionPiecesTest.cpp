#include "ui/assets/psd/VoruzaStoragePSDLayerPreviewViewController.h"
#include "ui/assets/psd/VoruzaStoragePSDLayerSelectionState.h"
#include "ui/assets/psd/VoruzaStorageTableViewCellAppearance.h"

#include "model/assets/psd/VoruzaPSDLayerImageEnumerator.h"
#include "platform/ca/Layer.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<VoruzaPSDLayerImage> piecesLayer(long id, const std::string& name)
{
    auto dict = ns::Dictionary::create({{"layerId", ns::Value(id)}, {"name", ns::Value(name)}});
    return std::make_shared<VoruzaPSDLayerImage>(
        std::make_shared<VoruzaPSDPreviewLayerNode>(dict, std::size_t(id), std::nullopt));
}

class PSDExtractionPiecesTest : public ::testing::Test {
protected:
    PSDExtractionPiecesTest()
    {
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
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
    ns::Connection counts;
};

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

TEST_F(PSDExtractionPiecesTest, CellHairlinesAreOneDevicePixelOnATabletAndNothingOnAPhone)
{
    auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "Cell");
    cell->setFrame({0, 0, 300, 44});
    cell->contentView()->setFrame({0, 0, 300, 44});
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
    const cg::Rect outline = drawn[0]->path().boundingBox();
    EXPECT_EQ(outline, (cg::Rect{0, 0, 300, 44}));
    EXPECT_EQ(drawn[1]->strokeColor(), (ui::Color{0.5, 0.5, 0.5, 1}));
    EXPECT_EQ(drawn[1]->path().boundingBox(), (cg::Rect{1, 44, 298, 0}));

    // The default separator along the bottom, and the two sides.
    VoruzaStorageCustomAppearance::drawSeparatorWithColor(*cell, std::nullopt);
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
    VoruzaStorageCustomAppearance::drawCurveWithEdges(*phone, 10, 4, blue);
    VoruzaStorageCustomAppearance::drawSeparatorWithColor(*phone, blue);
    VoruzaStorageCustomAppearance::drawSidesWithColor(*phone, blue);
    VoruzaStorageCustomAppearance::drawLineWithStartingPt(*phone, {0, 0}, {1, 1}, blue);
    EXPECT_TRUE(shapes(*phone).empty());
}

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
    EXPECT_EQ(preview->layerImageView()->image().data(), layer.data());
    EXPECT_EQ(preview->layerBackgroundImageView()->image().data(), dark.data());
    ASSERT_EQ(root->presentedViewController(), preview);

    ui::testing::TouchDriver touches(window);
    touches.tap(preview->view()->convertPointToView({300, 340}, window.get()));
    app.advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

} // namespace
