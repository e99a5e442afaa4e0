/*
 * Checks the storage, backup and profile rows, and the progress ring the storage row uses, by
 * their texts, frames, visibility and pixels. Storage and profile rows take their content from a
 * recording settings data object when it is set, and the storage row reads it again on
 * reloadAccountData(); the backup row is given a state number instead. The ring is compared with a
 * drawing made directly in cairo. The row tests finally stack their cells in the window for an
 * optional picture.
 */
#include "sharedui/rows/OGQCircularProgressView.h"
#include "sharedui/OGQFolivoUser.h"
#include "sharedui/rows/OGQSettingsMenuBackupProgressCell.h"
#include "sharedui/rows/OGQSettingsMenuFolivoCell.h"
#include "sharedui/rows/OGQSettingsMenuQJStorageCell.h"

#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/dates/TimeZone.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "sharedui/base/OGQActivityIndicatorView.h"
#include "sharedui/testing/RecordingSettingsData.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>

namespace {

using ogq::testing::RecordingSettingsData;

class OGQSettingsAccountRowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // Figures such as "42.5%" are written for the locale, so it is fixed before a cell is
        // built.
        ns::Locale::setCurrentLocaleIdentifier("en_US");
        window = ui::Window::create({0, 0, 332, 720});
        window->setBackgroundColor(OGQSettingsConstants::backgroundColor());
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        ns::Locale::setCurrentLocaleIdentifier("");
        ns::Bundle::setMainBundlePath("");
    }
    void writePng(const std::string& name)
    {
        if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 2),
                               (std::filesystem::path(dir) / name).string(), cg::ImageType::PNG);
    }
    // Places the rows from the top with a gap of 4, keeping their sizes: a row of height 47 at 0
    // puts the next at 51. It moves the frames, so tests call it after checking them.
    void stack(const std::vector<std::shared_ptr<ui::View>>& rows)
    {
        double y = 0;
        for (const auto& row : rows) {
            const ui::Rect f = row->frame();
            row->setFrame({0, y, f.width(), f.height()});
            window->addSubview(row);
            y += f.height() + 4;
        }
    }
    // Amounts are in gigabytes. The selected cloud is the public one, which also opens the list;
    // only a count of 2 adds a second, private cloud.
    std::shared_ptr<RecordingSettingsData> storageData(double used, double quota, int clouds)
    {
        auto data = std::make_shared<RecordingSettingsData>();
        data->used = used;
        data->quota = quota;
        data->cloud = RecordingSettingsData::makeCloud("Voruza Cloud", false);
        data->cloudList = {data->cloud};
        if (clouds == 2)
            data->cloudList.push_back(RecordingSettingsData::makeCloud("Studio Cloud", true));
        // Keeps the data alive as long as the fixture, whether or not a cell holds on to it.
        datas.push_back(data);
        return data;
    }
    ns::testing::ManualClockScope clock;
    ui::testing::ApplicationScope app;
    std::shared_ptr<ui::Window> window;
    std::vector<std::shared_ptr<RecordingSettingsData>> datas;
};

TEST_F(OGQSettingsAccountRowsTest, StorageRowShowsTheQuotaOrTheSyncLocation)
{
    using Cell = OGQSettingsMenuQJStorageCell;
    EXPECT_EQ(Cell::identifier(), "QJStorageCellIdentifier");
    // One megabyte in the gigabytes that the data uses.
    constexpr double kMiB = 1.0 / 1024;
    struct Case {
        double used, quota;
        const char* percent;
        const char* usage;
        double progress;
    };
    std::vector<std::shared_ptr<ui::View>> rows;
    // Amounts below 1 GB show as whole megabytes: 0.3 MB rounds to 0MB, 0.6 MB to 1MB, and 0.5 GB
    // gives 512MB. Use beyond the quota is not capped: 25 of 20 gives 125.0% and a progress of
    // 1.25.
    for (const Case& c : {Case{0, 20, "0.0%", "0MB / 20GB", 0}, Case{1.5, 20, "7.5%", "1.5GB / 20GB", 0.075},
                          Case{0.3 * kMiB, 20, "0.0%", "0MB / 20GB", 0}, Case{0.6 * kMiB, 20, "0.0%", "1MB / 20GB", 0},
                          Case{0.5, 20, "2.5%", "512MB / 20GB", 0.025}, Case{8.5, 20, "42.5%", "8.5GB / 20GB", 0.425},
                          Case{25, 20, "125.0%", "25GB / 20GB", 1.25}}) {
        SCOPED_TRACE(c.usage);
        auto data = storageData(c.used, c.quota, 1);
        auto cell = Cell::initWithFrame({0, 0, 332, Cell::height()});
        cell->setSettingsData(data);
        EXPECT_FALSE(cell->storageView()->isHidden());
        EXPECT_TRUE(cell->syncLocationView()->isHidden());
        EXPECT_EQ(cell->storageWheelPercentLabel()->text(), c.percent);
        EXPECT_TRUE(cell->storageWheelPercentLabel()->isDescendantOfView(cell->storageView().get()))
            << "the percentage shows in the ring";
        const ui::Rect ring = cell->storageWheel()->frame(), figure = cell->storageWheelPercentLabel()->frame();
        EXPECT_EQ(figure.minX() + figure.width() / 2, ring.minX() + ring.width() / 2);
        EXPECT_EQ(figure.minY() + figure.height() / 2, ring.minY() + ring.height() / 2) << "centred in the ring";
        // The tolerance also covers 0.6 MB of 20 GB, whose real share of about 0.00003 is listed
        // as 0.
        EXPECT_NEAR(cell->storageWheel()->progress(), c.progress, 1e-4);
        const auto usage = cell->storageDetailedUsageLabel()->attributedText();
        // Asserted, because the checks below read through this pointer.
        ASSERT_TRUE(usage);
        EXPECT_EQ(usage->string(), c.usage);
        EXPECT_EQ(usage->attributesAtIndex(0), Cell::detailedUsageNumberUsedAttributes(data->accent));
        // The character before the slash is a space and already belongs to the quota's run: in
        // "1.5GB / 20GB" the slash is at 6, so index 5 is checked. The final "B" carries the
        // attributes of the units.
        EXPECT_EQ(usage->attributesAtIndex(usage->string().find('/') - 1), Cell::detailedUsageQuotaAttributes());
        EXPECT_EQ(usage->attributesAtIndex(usage->length() - 1), Cell::detailedUsageUnitsAttributes());
        // One cloud: no name line, the usage line alone centred.
        EXPECT_TRUE(cell->storageCloudLabel()->isHidden());
        const ui::Rect u = cell->storageDetailedUsageLabel()->frame();
        // The line is centred in a height of 112, rounded to a whole point.
        EXPECT_EQ(u.minY(), std::round((112 - u.height()) / 2));
        EXPECT_EQ(u.minX(), 114);
        // Keeps three of the seven cases for the picture: the first two and the one with 8.5 GB
        // used.
        if (rows.size() < 2 || c.used == 8.5)
            rows.push_back(cell);
    }

    // Two clouds: the name line between, the block centred again; a quota of 0 then changes nothing.
    auto two = storageData(8.5, 20, 2);
    auto cell = Cell::initWithFrame({0, 0, 332, Cell::height()});
    cell->setSettingsData(two);
    EXPECT_FALSE(cell->storageCloudLabel()->isHidden());
    const ui::Rect name = cell->storageCloudLabel()->frame();
    const ui::Rect usage = cell->storageDetailedUsageLabel()->frame();
    // The usage line starts exactly where the name line ends, and the two are centred as one
    // block.
    EXPECT_EQ(usage.minY(), name.maxY());
    EXPECT_EQ(name.minY(), std::round((112 - name.height() - usage.height()) / 2));
    // No percentage can be worked out from a quota of 0, so the reload keeps the former figures.
    // The used amount changes too, to show that the new 30 is not taken over on its own.
    two->quota = 0;
    two->used = 30;
    cell->reloadAccountData();
    EXPECT_EQ(cell->storageDetailedUsageLabel()->attributedText()->string(), "8.5GB / 20GB");
    EXPECT_EQ(cell->storageWheelPercentLabel()->text(), "42.5%");
    rows.push_back(cell);

    // A private cloud: the folder and its name, centred, or under the enterprise line; never the ring.
    for (bool enterprise : {false, true}) {
        auto data = storageData(8.5, 20, 1);
        // Only the selected cloud is replaced and the list keeps its public one, so the choice of
        // view must follow the selection and not the list.
        data->cloud = RecordingSettingsData::makeCloud("Studio Cloud", true);
        data->enterprise = enterprise;
        auto location = Cell::initWithFrame({0, 0, 332, Cell::height()});
        location->setSettingsData(data);
        EXPECT_TRUE(location->storageView()->isHidden());
        EXPECT_FALSE(location->syncLocationView()->isHidden());
        const ui::Rect label = location->syncLocationCloudLabel()->frame();
        EXPECT_EQ(location->syncLocationCloudLabel()->attributedText()->string(), "Studio Cloud");
        EXPECT_EQ(location->syncLocationCloudLabel()->accessibilityLabel(), std::optional<std::string>("Studio Cloud"))
            << "a screen reader says the cloud's name";
        EXPECT_EQ(location->folderView()->frame(), (ui::Rect{15, 20, 73, 73}));
        EXPECT_EQ(label.minX(), 103);
        // With the enterprise line the name starts at that line's foot, rounded up; without it the
        // name is centred in the 112.
        EXPECT_EQ(label.minY(), enterprise ? std::ceil(location->syncLocationEnterpriseLabel()->frame().maxY())
                                           : std::ceil((112 - label.height()) / 2));
        EXPECT_EQ(location->syncLocationEnterpriseLabel()->isHidden(), !enterprise);
        rows.push_back(location);
    }
    stack(rows);
    writePng("sharedui_storage_rows.png");

    // The percentage follows the locale.
    ns::Locale::setCurrentLocaleIdentifier("de_DE");
    // Built after the locale changed. German writes a decimal comma and a no-break space before
    // the percent sign.
    auto german = Cell::initWithFrame({0, 0, 332, Cell::height()});
    german->setSettingsData(storageData(8.5, 20, 1));
    EXPECT_EQ(german->storageWheelPercentLabel()->text(), "42,5\u00a0%");
}

// The ring against cairo drawing the same track and arc.
TEST_F(OGQSettingsAccountRowsTest, RingDrawsTheTrackAndTheArcUpToTheProgress)
{
    const ui::Color accent{0.0, 0.48, 0.85, 1};
    // Covers an empty ring, a partial arc, a full circle, and a value above 1, which must look
    // like the full circle.
    for (double progress : {0.0, 0.425, 1.0, 1.25}) {
        SCOPED_TRACE(progress);
        auto ring = OGQCircularProgressView::create({0, 0, 84, 84});
        ring->setTrackTintColor({204 / 255.0, 204 / 255.0, 204 / 255.0, 1});
        ring->setThicknessRatio(0.273);
        ring->setProgressTintColor(accent);
        ring->setProgress(progress);
        const cg::Image drawn = ca::Compositor::renderImage(*ring->layer(), 2);
        // The loop below reads 168 pixels a row, so a wrong size has to stop the test here, before
        // any cairo object exists.
        ASSERT_EQ(drawn.width(), 168);

        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 168, 168);
        cairo_t* cr = cairo_create(surface);
        // Lets the reference use the same 84 point coordinates as the view while filling 168
        // pixels.
        cairo_scale(cr, 2, 2);
        // The ratio applies to the radius: 42 * 0.273 = 11.466.
        const double thickness = 42 * 0.273;
        cairo_set_line_width(cr, thickness);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        // A stroke spreads evenly to both sides of its path, so the radius is reduced by half the
        // thickness, to 36.267, and the outer edge just touches the view's bounds.
        cairo_arc(cr, 42, 42, 42 - thickness / 2, 0, 2 * std::numbers::pi);
        // The same grey as the track tint, 204 / 255 = 0.8.
        cairo_set_source_rgba(cr, 0.8, 0.8, 0.8, 1);
        cairo_stroke(cr);
        if (progress > 0) {
            // Starts at the top and runs clockwise, since y grows downwards in cairo. A progress
            // of 0.425 covers 153 degrees, and the cap at 1 keeps 1.25 to a single turn.
            cairo_arc(cr, 42, 42, 42 - thickness / 2, -std::numbers::pi / 2,
                      -std::numbers::pi / 2 + 2 * std::numbers::pi * std::min(progress, 1.0));
            cairo_set_source_rgba(cr, 0.0, 0.48, 0.85, 1);
            cairo_stroke(cr);
        }
        // Cairo requires a flush before the surface's pixels are read directly.
        cairo_surface_flush(surface);
        const unsigned char* reference = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        // The compositor's image may come in either byte order, so both pictures are brought to R,
        // G, B, A before they are compared.
        const bool bgra = drawn.format() == cg::PixelFormat::BGRA8Premultiplied;
        // The greatest difference in any one channel over the whole picture; up to 2 of 255 is
        // accepted for differences in edge smoothing and rounding.
        int worst = 0;
        for (int y = 0; y < 168; ++y)
            for (int x = 0; x < 168; ++x) {
                const std::uint8_t* p = drawn.data() + y * drawn.bytesPerRow() + 4 * x;
                const unsigned char* q = reference + y * stride + 4 * x; // B, G, R, A
                const int rgba[4] = {bgra ? p[2] : p[0], p[1], bgra ? p[0] : p[2], p[3]};
                const int ref[4] = {q[2], q[1], q[0], q[3]};
                for (int k = 0; k < 4; ++k)
                    worst = std::max(worst, std::abs(rgba[k] - ref[k]));
            }
        // The reference pixels belong to the surface, so it is released only after the comparison.
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        EXPECT_LE(worst, 2);
    }

    // Tints changed after a drawing are drawn anew: the track at the ring's foot turns red.
    auto ring = OGQCircularProgressView::create({0, 0, 84, 84});
    // A quarter turn from the top ends at the right, so the foot of the ring shows only the track.
    ring->setProgress(0.25);
    (void)ca::Compositor::renderImage(*ring->layer(),
                                      1); // drawn once with the default tints; the picture is not needed
    ring->setTrackTintColor({1, 0, 0, 1});
    const cg::Image redrawn = ca::Compositor::renderImage(*ring->layer(), 1);
    // Column 42 is the middle and row 78 lies 6 above the lower edge, inside the track.
    const std::uint8_t* foot = redrawn.data() + 78 * redrawn.bytesPerRow() + 4 * 42;
    const bool bgra = redrawn.format() == cg::PixelFormat::BGRA8Premultiplied;
    EXPECT_GT(bgra ? foot[2] : foot[0], 240);
    EXPECT_LT(foot[1], 20);
}

TEST_F(OGQSettingsAccountRowsTest, BackupRowSpinsWhileUploadsWait)
{
    using Cell = OGQSettingsMenuBackupProgressCell;
    EXPECT_EQ(Cell::identifier(), "SettingsMenuBackupProgressIdentifier");
    std::vector<std::shared_ptr<ui::View>> rows;
    // A new cell that has been given no state already looks complete.
    auto fresh = Cell::initWithFrame({0, 0, 332, 47});
    EXPECT_EQ(fresh->cellLabel()->text(), "Backup Complete");
    EXPECT_FALSE(fresh->completedImage()->isHidden());
    EXPECT_TRUE(fresh->activityIndicatorView()->isHidden());
    // The label takes what is left of the row to the right of 54: 332 - 54 = 278.
    EXPECT_EQ(fresh->cellLabel()->frame(), (ui::Rect{54, 0, 278, 47}));
    EXPECT_EQ(fresh->completedImage()->frame(), (ui::Rect{15, 12, 24, 24}));
    EXPECT_EQ(fresh->activityIndicatorView()->spinnerSize(), (cg::Size{24, 24})) << "the spinner as large as the tick";
    EXPECT_TRUE(fresh->activityIndicatorView()->isDescendantOfView(fresh.get())) << "in the row, where the tick is";
    struct Case {
        long state;
        const char* text;
        bool spins;
    };
    const ui::Color accent{0.0, 0.48, 0.85, 1};
    // Only states 1 and 2 spin. The others, -1 and 0 included, show the tick, and tick and spinner
    // are not visible together.
    for (const Case& c :
         {Case{1, "Backup In Progress", true}, Case{2, "Backup Pending", true}, Case{3, "Backup Complete", false},
          Case{-1, "Backup Complete", false}, Case{0, "Backup Complete", false}}) {
        SCOPED_TRACE(c.state);
        auto cell = Cell::initWithFrame({0, 0, 332, 47});
        cell->setAccentColor(accent);
        cell->setBackupState(c.state);
        EXPECT_EQ(cell->backupState(), c.state);
        EXPECT_EQ(cell->cellLabel()->text(), c.text);
        EXPECT_EQ(cell->activityIndicatorView()->isAnimating(), c.spins);
        EXPECT_EQ(cell->activityIndicatorView()->isHidden(), !c.spins);
        EXPECT_EQ(cell->completedImage()->isHidden(), c.spins);
        EXPECT_EQ(cell->completedImage()->tintColor(), accent);
        // Leaves the cells for states 1, 2 and 0, in that order, for the picture.
        if (c.state != 3 && c.state != -1)
            rows.push_back(cell);
    }
    // The same accent colour again leaves the spinner's frames as they are.
    auto cell = std::static_pointer_cast<Cell>(rows[0]);
    // A copy of the list, so it still holds the old frames if the cell were to replace its own.
    const auto frames = cell->activityIndicatorView()->animationImages();
    cell->setAccentColor(accent);
    // Asserted first, because the loop indexes both lists by the size of the old one. Equal data
    // addresses then show that the frames were kept and not drawn again with the same look.
    ASSERT_EQ(cell->activityIndicatorView()->animationImages().size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(cell->activityIndicatorView()->animationImages()[i].data(), frames[i].data()) << i;
    cell->setDividerIgnoresInset(true);
    EXPECT_EQ(cell->bottomDivider()->frame().minX(), 0);
    cell->setDividerIgnoresInset(false);
    // With the inset the divider starts at 15 and runs to the row's right edge, 332 - 15 = 317,
    // just below its height of 47.
    EXPECT_EQ(cell->bottomDivider()->frame(), (ui::Rect{15, 47, 317, cell->bottomDivider()->frame().height()}));
    stack(rows);
    writePng("sharedui_backup_rows.png");
}

TEST_F(OGQSettingsAccountRowsTest, ProfileRowStacksTheLinesThatHaveText)
{
    using Cell = OGQSettingsMenuFolivoCell;
    EXPECT_EQ(Cell::identifier(), "SettingsMenuFolivoIdentifier");
    EXPECT_EQ(Cell::height(), 127);
    auto full = std::make_shared<RecordingSettingsData>();
    full->user = OGQFolivoUser::create();
    full->user->displayName = "Ada Lovelace";
    full->user->occupation = "Illustrator";
    full->user->company = "Analytical Engines";
    full->user->location = "London";
    full->user->website = std::string("https://example.com/ada");
    // Has no occupation, company or website, so the lines between the name and the location have
    // to close up.
    auto sparse = std::make_shared<RecordingSettingsData>();
    sparse->user = OGQFolivoUser::create();
    sparse->user->displayName = "A name far too long to fit on the one line the profile row gives it";
    sparse->user->location = "Paris";

    auto fullRow = Cell::initWithFrame({0, 0, 332, Cell::height()});
    // Before any data the name label has its place and width but no height.
    EXPECT_EQ(fullRow->nameLabel()->frame(), (ui::Rect{0, 13, 312, 0}));
    fullRow->setSettingsData(full);
    // Follows the stack downwards: each line must start at the foot of the one before, rounded up
    // to a whole point.
    double y = std::ceil(fullRow->nameLabel()->frame().maxY());
    for (const auto& label :
         {fullRow->jobLabel(), fullRow->companyLabel(), fullRow->locationLabel(), fullRow->websiteLabel()}) {
        EXPECT_EQ(label->frame().minY(), y);
        EXPECT_EQ(label->attributedText()->attributesAtIndex(0), Cell::infoFontAttributes());
        y = std::ceil(label->frame().maxY());
    }

    auto sparseRow = Cell::initWithFrame({0, 0, 332, Cell::height()});
    sparseRow->setSettingsData(sparse);
    EXPECT_EQ(sparseRow->nameLabel()->frame().minY(), 13);
    // The location comes straight after the name, as the empty job and company lines take no
    // height.
    EXPECT_EQ(sparseRow->locationLabel()->frame().minY(), std::ceil(sparseRow->nameLabel()->frame().maxY()));
    EXPECT_EQ(sparseRow->jobLabel()->text(), "");
    // A missing value leaves the label without attributed text, not with an empty one.
    EXPECT_FALSE(sparseRow->jobLabel()->attributedText());
    EXPECT_EQ(sparseRow->companyLabel()->frame().height(), 0);
    // One line, cut with an ellipsis.
    EXPECT_EQ(sparseRow->nameLabel()->frame().height(),
              std::ceil(cg::AttributedString("A", Cell::nameFontAttributes()).size().height));
    // The line break mode travels in the text's paragraph style, so it is read from the
    // attributes.
    EXPECT_EQ(sparseRow->nameLabel()->attributedText()->attributesAtIndex(0).paragraphStyle->lineBreakMode,
              cg::LineBreakMode::ByTruncatingTail);
    // White backgrounds serve only the picture, so they are set once the checks are done.
    for (const auto& row : {fullRow, sparseRow})
        row->contentView()->setBackgroundColor(ui::Color{1, 1, 1, 1});
    stack({fullRow, sparseRow});
    writePng("sharedui_profile_rows.png");
}

} // namespace
