// The module cells' heights and layouts by mode and kind, the embed caption, and the snapping and reordering
// layouts.
#include "publish/project/tests/ProjectEditorFixture.h"

#include "platform/net/ImageDownloadCache.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/TextView.h"
#include "publish/kit/images/GXImageView.h"
#include "publish/project/GXReorderableCollectionViewFlowLayout.h"
#include "publish/project/VoruzaPublishSnappingFlowLayout.h"

#include <fstream>
#include <numbers>

using project_testing::markedPage;
using project_testing::ProjectEditorTest;

namespace {

constexpr double kQuarter = std::numbers::pi / 2;

std::shared_ptr<VoruzaPublishProjectTableItem> imageItem(const std::string& path, int quarterTurns = 0)
{
    auto item = VoruzaPublishProjectTableItem::itemWithImagePath(path);
    item->rotationRadiansAdjustment = -quarterTurns * kQuarter;
    return item;
}

void expectNear(const ui::Rect& got, const ui::Rect& want, const char* what)
{
    EXPECT_NEAR(got.minX(), want.minX(), 1e-9) << what;
    EXPECT_NEAR(got.minY(), want.minY(), 1e-9) << what;
    EXPECT_NEAR(got.width(), want.width(), 1e-9) << what;
    EXPECT_NEAR(got.height(), want.height(), 1e-9) << what;
}

} // namespace

// One table of W wide: c = W - 2W x 0.085635357 (a float).
TEST_F(ProjectEditorTest, RowHeightsFollowTheModeTheKindAndTheFileHeaderAlone)
{
    auto table = ui::TableView::create({0, 0, 700, 500});
    const double c = 700 - 2 * 700 * double(0.085635357f);
    const std::string wide = dir + "/wide.jpg", tall = dir + "/tall.png", garbage = dir + "/garbage.jpg",
                      cut = dir + "/cut.jpg";
    cg::writeImageFile(markedPage(400, 100), wide, cg::ImageType::JPEG);
    cg::writeImageFile(markedPage(100, 300), tall, cg::ImageType::PNG);
    std::ofstream(garbage) << "not a picture at all";
    // A JPEG whose scan data is cut off: its header still tells its size.
    const std::vector<std::uint8_t> full = cg::encodeImage(markedPage(300, 150), cg::ImageType::JPEG);
    std::size_t scan = 0;
    for (std::size_t i = 2; i + 1 < full.size(); ++i)
        if (full[i] == 0xFF && full[i + 1] == 0xDA) {
            scan = i;
            break;
        }
    ASSERT_GT(scan, 0u);
    {
        std::ofstream out(cut, std::ios::binary);
        out.write(reinterpret_cast<const char*>(full.data()), std::streamsize(scan + 40));
    }
    auto embed = VoruzaPublishProjectTableItem::itemWithEmbedHtml("<iframe></iframe>", std::nullopt, 1, std::nullopt);
    auto editing = imageItem(wide);
    editing->editMode = true;
    const struct {
        const char* name;
        std::shared_ptr<VoruzaPublishProjectTableItem> item;
        double height;
    } cases[] = {
        {"edit mode", editing, 75},
        {"wide image", imageItem(wide), c * 100 / 400 + 20},
        {"tall png", imageItem(tall), c * 3 + 20},
        {"one turn", imageItem(wide, 1), c + 20},
        {"three turns", imageItem(tall, 3), c + 20},
        {"two turns keep the aspect", imageItem(wide, 2), c * 100 / 400 + 20},
        {"missing file", imageItem(dir + "/gone.jpg"), 162},
        {"unreadable file", imageItem(garbage), 162},
        {"scan cut off", imageItem(cut), c * 150 / 300 + 20},
        {"embed", embed, 182},
    };
    for (const auto& row : cases)
        EXPECT_NEAR(VoruzaPublishProjectTableViewCell::tableViewRowHeightForObject(*table, row.item), row.height, 1e-6)
            << row.name;
    EXPECT_FALSE(ns::ImageDownloadCache::imageFromMemoryCache(ns::URL::fileURLWithPath(cut).absoluteString()))
        << "sizing decodes and caches nothing";
    EXPECT_THROW((void)cg::decodeImageFile(cut), cg::ImageError) << "the cut file would not even decode";
}

// In edit mode an image is a small square with the rotate button, an embed the grey panel with its icon and
// caption; in preview mode both take the width between the margins.
TEST_F(ProjectEditorTest, CellsLayOutByModeAndKindAndTheEmbedCaptionHasTwoLines)
{
    const std::string path = dir + "/page.jpg";
    cg::writeImageFile(markedPage(200, 100), path, cg::ImageType::JPEG);
    auto cell = VoruzaPublishProjectTableViewCell::create(ui::TableViewCellStyle::Default, "c");
    auto image = imageItem(path);
    image->editMode = true;
    cell->setFrame({0, 0, 700, 75});
    cell->setObject(image);
    cell->layoutIfNeeded();
    const double content = cell->contentView()->bounds().width();
    const double s = cell->contentView()->bounds().height() - 16;
    expectNear(cell->moduleImageView()->frame(), {8, 8, s, s}, "edit image");
    expectNear(cell->rotateButton()->frame(), {content - 80, 3, 60, 60}, "rotate button");
    EXPECT_EQ(cell->rotateButton()->accessibilityLabel().value_or(""), "Rotate");
    EXPECT_EQ(cell->horizontalSeparator()->frame().maxY(), cell->contentView()->frame().maxY())
        << "along the content's bottom edge";
    EXPECT_EQ(cell->verticalSeparator()->frame().minX(), content - 12);

    image->editMode = false;
    cell->setFrame({0, 0, 700, 300});
    cell->setObject(image);
    cell->layoutIfNeeded();
    const double m = content * 31 / 362;
    expectNear(cell->moduleImageView()->frame(), {m, 20, 700 - 2 * m, 280}, "preview image");
    EXPECT_EQ(cell->rotateButton()->frame(), ui::Rect{});
    EXPECT_EQ(cell->horizontalSeparator()->frame(), ui::Rect{});

    // An embed numbered 3 with a host, on a phone in preview mode: two centred lines, 1.35 apart.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    auto embed = VoruzaPublishProjectTableItem::itemWithEmbedHtml("<iframe src=\"https://v.example/1\"></iframe>",
                                                                  std::nullopt, 3, std::string("v.example"));
    cell->setFrame({0, 0, 700, 182});
    cell->setObject(embed);
    cell->layoutIfNeeded();
    const cg::AttributedString& caption = cell->embedDetails()->attributedText();
    EXPECT_EQ(caption.string(), "Embed 3\nv.example");
    const cg::TextAttributes& first = caption.attributesAtIndex(0);
    ASSERT_TRUE(first.font && first.paragraphStyle);
    EXPECT_EQ(first.font, cg::Font::fontWithName("VoruzaClean-Regular", 12));
    EXPECT_EQ(first.paragraphStyle->lineHeightMultiple, 1.35);
    EXPECT_EQ(first.paragraphStyle->alignment, cg::TextAlignment::Center);
    const cg::TextAttributes& host = caption.attributesAtIndex(caption.length() - 1);
    ASSERT_TRUE(host.font);
    EXPECT_EQ(host.font, cg::Font::fontWithName("VoruzaClean-Light", 11));
    expectNear(cell->embedBg()->frame(), {m, 20, 700 - 2 * m, 162}, "preview embed panel");
    // Without a link the first line alone; edit mode uses the small caption face.
    auto plain = VoruzaPublishProjectTableItem::itemWithEmbedHtml("<b>x</b>", std::nullopt, 2, std::nullopt);
    plain->editMode = true;
    cell->setFrame({0, 0, 700, 75});
    cell->setObject(plain);
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->embedDetails()->attributedText().string(), "Embed 2");
    EXPECT_EQ(cell->embedDetails()->attributedText().attributesAtIndex(0).font,
              cg::Font::fontWithName("VoruzaClean-Regular", 10));
    expectNear(cell->embedBg()->frame(), {8, 8, s, s}, "edit embed panel");
    // An embed whose service gave a thumbnail shows it as a picture, loading under the spinner.
    auto pictured = VoruzaPublishProjectTableItem::itemWithEmbedHtml("<b>x</b>", std::nullopt, 4, std::nullopt);
    pictured->imagePath = path; // where the thumbnail was written
    cell->setObject(pictured);
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->moduleImageView()->urlPath(), pictured->imagePath);
    EXPECT_TRUE(cell->moduleImageView()->showsLoadingIndicator());
}

// Twelve page modules with embeds between them, as the list shows them, for the eye.
TEST_F(ProjectEditorTest, TwelvePagesWithEmbedsShowInOneList)
{
    std::vector<cg::Image> pages;
    for (int i = 0; i < 12; ++i)
        pages.push_back(markedPage(300 + 20 * i, 200 + 15 * (i % 4)));
    auto screen = open(pages);
    ASSERT_TRUE(screen);
    auto& items = screen->items();
    for (int i : {3, 7, 10})
        items.insert(items.begin() + i, VoruzaPublishProjectTableItem::itemWithEmbedHtml(
                                            "<iframe src=\"https://v.example/" + std::to_string(i) + "\"></iframe>",
                                            std::nullopt, std::uint64_t(i), std::string("v.example")));
    screen->tableView()->reloadData();
    EXPECT_TRUE(untilOnTheClock([&] {
        auto first = std::dynamic_pointer_cast<VoruzaPublishProjectTableViewCell>(
            screen->tableView()->cellForRowAtIndexPath({0, 0}));
        return first && !first->moduleImageView()->image().isNull();
    }));
    scope.advance(1);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 15);
    png("project_modules_twelve_with_embeds");
    screen->toggleEditPreviewMode();
    // Every image row shown has its picture, loaded from its file.
    EXPECT_TRUE(untilOnTheClock([&] {
        for (const auto& shown : screen->tableView()->visibleCells()) {
            auto cell = std::dynamic_pointer_cast<VoruzaPublishProjectTableViewCell>(shown);
            if (cell && cell->module() && cell->module()->type == VoruzaPublishProjectModuleType::Image &&
                cell->moduleImageView()->image().isNull())
                return false;
        }
        return true;
    }));
    scope.advance(1);
    png("project_modules_twelve_with_embeds_edit");
    EXPECT_EQ(screen->tableView()->rectForRowAtIndexPath({0, 3}).height(), 75);
}

namespace {

// Items of 100 points in a row with 10 between them, in a 300-point wide strip.
struct Strip {
    class Source : public ui::CollectionViewDataSource {
    public:
        long count = 10;
        long collectionViewNumberOfItemsInSection(ui::CollectionView&, long) override { return count; }
        std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                     const ns::IndexPath& path) override
        {
            return view.dequeueReusableCellWithReuseIdentifier("c", path);
        }
    };
    explicit Strip(std::shared_ptr<ui::CollectionViewFlowLayout> layout) : layout(std::move(layout))
    {
        this->layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
        this->layout->setItemSize({100, 100});
        this->layout->setMinimumLineSpacing(10);
        view = ui::CollectionView::create({0, 0, 300, 100}, this->layout);
        view->registerClass([] { return ui::CollectionViewCell::create(); }, "c");
        view->setDataSource(source);
        view->layoutIfNeeded();
    }
    std::shared_ptr<ui::CollectionViewFlowLayout> layout;
    std::shared_ptr<Source> source = std::make_shared<Source>();
    std::shared_ptr<ui::CollectionView> view;
};

} // namespace

// The element whose centre is nearest the proposed middle ends centred, whatever the velocity; the first wins a
// tie; with no element in the rectangle the proposed offset stands.
TEST(ProjectLayouts, TheSnappingLayoutCentresTheNearestElement)
{
    ui::testing::ApplicationScope scope;
    auto snapping = VoruzaPublishSnappingFlowLayout::create();
    Strip strip(snapping);
    // Item n spans 110n to 110n + 100, its centre at 110n + 50; the middle of a proposal x is x + 150.
    const struct {
        double proposed;
        double velocity;
        double expected;
    } cases[] = {
        {100, 0, 120},   // middle 250: item 2 (270) is nearest; 270 - 150
        {100, 9, 120},   // a fast flick changes nothing
        {100, -9, 120},  //
        {145, 0, 120},   // middle 295: item 2 (270) by 25 over item 3 (380) by 85
        {5000, 0, 5000}, // beyond every item: the offset stands
    };
    for (const auto& c : cases) {
        EXPECT_EQ(snapping->targetContentOffsetForProposedContentOffset({c.proposed, 7}, {c.velocity, 0}),
                  (ui::Point{c.expected, 7}))
            << c.proposed << " at " << c.velocity;
    }
    // Middle 325 lies 55 from item 2's centre (270) and 55 from item 3's (380): item 2 comes first and wins.
    EXPECT_EQ(snapping->targetContentOffsetForProposedContentOffset({175, 0}, {0, 0}), (ui::Point{120, 0}));
}

namespace {

// The screen a reordering layout asks, editing or not.
class EditingScreen : public ui::ViewController, public GXReorderableCollectionController {
public:
    static std::shared_ptr<EditingScreen> create() { return make<EditingScreen>(); }
    bool editing = false;
    std::optional<bool> tapDown;
    bool isEditing() const override { return editing; }
    std::optional<bool> isTapDownOnProjectCell() const override { return tapDown; }

protected:
    friend class ui::ViewController;
    EditingScreen() = default;
};

} // namespace

// A drag is ignored while the screen is not editing; the long press never begins without items, nor while the
// screen says a finger is down on a project cell; a pan without a lifted item starts only purely sideways.
TEST(ProjectLayouts, TheReorderingLayoutMovesItemsOnlyWhileTheScreenEdits)
{
    ui::testing::ApplicationScope scope;
    auto layout = GXReorderableCollectionViewFlowLayout::create();
    Strip strip(layout);
    auto screen = EditingScreen::create();
    screen->view()->addSubview(strip.view);
    strip.view->layoutIfNeeded();
    auto press = ui::LongPressGestureRecognizer::create();
    EXPECT_TRUE(layout->gestureRecognizerShouldBegin(*press));
    screen->tapDown = true;
    EXPECT_FALSE(layout->gestureRecognizerShouldBegin(*press)) << "a finger down on a project cell";
    screen->tapDown = std::nullopt;
    strip.source->count = 0;
    strip.view->reloadData();
    EXPECT_FALSE(layout->gestureRecognizerShouldBegin(*press)) << "no items";
    strip.source->count = 10;
    strip.view->reloadData();
    auto pan = ui::PanGestureRecognizer::create();
    EXPECT_FALSE(layout->gestureRecognizerShouldBegin(*pan)) << "no translation yet";
    EXPECT_TRUE(layout->gestureRecognizerShouldBegin(*ui::TapGestureRecognizer::create()));

    // A real long press and drag on item 0: nothing moves while the screen is not editing.
    auto window = ui::Window::create({0, 0, 300, 100});
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    ui::testing::TouchDriver touches(window);
    auto dragItem = [&] {
        const int finger = touches.down({50, 50});
        touches.advance(1);
        for (int step = 1; step <= 6; ++step) {
            touches.move(finger, {50.0 + 40 * step, 50});
            touches.advance(0.05);
        }
        const bool lifted = layout->selectedItemIndexPath().has_value();
        touches.up(finger);
        touches.advance(1);
        return lifted;
    };
    EXPECT_FALSE(dragItem()) << "the screen is not editing";
    screen->editing = true;
    EXPECT_TRUE(dragItem()) << "editing, the long press lifts the item";
}
