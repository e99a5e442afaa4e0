/*
 * Builds the settings menu's rows in a 332-point-wide window and checks their frames, texts,
 * colours and what reuse clears, then checks how a portfolio user converts to and from its
 * dictionary form. The row tests share a fixture that supplies the resources, the clock and the
 * window; a test sets a row up, compares it with values worked out from the row width, and stacks
 * several rows for an optional picture. Two tests go down to rendered pixels, because colour and
 * wrapping can look right in the properties and still not be drawn. The user test needs no window:
 * it writes JSON to a temporary folder and has Python read it back.
 */
#include "sharedui/OGQFolivoUser.h"
#include "sharedui/rows/OGQSettingsMenuAvatarCell.h"
#include "sharedui/rows/OGQSettingsMenuCopyrightInfoCell.h"
#include "sharedui/rows/OGQSettingsMenuDescriptionCell.h"
#include "sharedui/rows/OGQSettingsMenuDrillDownCell.h"
#include "sharedui/rows/OGQSettingsMenuSocialCell.h"
#include "sharedui/rows/OGQSettingsMenuSubmitReviewCell.h"
#include "sharedui/rows/OGQSettingsMenuSwitchCell.h"

#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "sharedui/base/OGQResources.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQViewConstants.h"
#include "sharedui/testing/RecordingSettingsData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using ogq::testing::RecordingSettingsData;

// Holds what a row needs in order to be laid out and drawn. Members are built in the order they
// are declared, so the clock exists before the application scope, and the window, filled in by
// SetUp, is let go before either of them.
class OGQSettingsMenuCellsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The path has to be set before a test makes a row, because the rows' pictures are
        // compared with ones loaded through OGQResources.
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        window = ui::Window::create({0, 0, 332, 400});
        window->setBackgroundColor(OGQSettingsConstants::backgroundColor());
        window->makeKeyAndVisible();
    }
    // The main bundle path belongs to the whole process, so it is cleared here and does not carry
    // over into the next test.
    void TearDown() override { ns::Bundle::setMainBundlePath(""); }
    void writePng(const std::string& name)
    {
        // Nothing is rendered unless the variable names a folder, so ordinary runs leave no files.
        // The scale of 2 turns the 332 by 400 window into a 664 by 800 picture.
        if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 2),
                               (std::filesystem::path(dir) / name).string(), cg::ImageType::PNG);
    }
    // The rows stacked from the top of the window, each at its own height.
    void stack(const std::vector<std::shared_ptr<ui::View>>& rows)
    {
        // Only x and y are replaced; a row keeps the size it was made with. Three avatar rows of
        // 99 points land at y 0, 103 and 206 and end at 305, inside the 400-point window.
        double y = 0;
        for (const auto& row : rows) {
            const ui::Rect f = row->frame();
            row->setFrame({0, y, f.width(), f.height()});
            window->addSubview(row);
            y += f.height() + 4;
        }
    }
    ns::testing::ManualClockScope clock;
    ui::testing::ApplicationScope app;
    std::shared_ptr<ui::Window> window;
};

// Compares size first and then the bytes, so std::equal does not run on images of different
// dimensions. Two empty images count as different, which makes a missing picture fail a check
// instead of matching another missing one.
bool samePixels(const cg::Image& a, const cg::Image& b)
{
    return a && b && a.width() == b.width() && a.height() == b.height() &&
           std::equal(a.data(), a.data() + a.bytesPerRow() * a.height(), b.data());
}

// Which clouds the user has decides whether the cloud's name is a line of its own, and where the name starts.
TEST_F(OGQSettingsMenuCellsTest, AvatarRowLinesFollowTheClouds)
{
    using Cell = OGQSettingsMenuAvatarCell;
    EXPECT_EQ(Cell::identifier(), "SettingsMenuAvatarIdentifier");
    EXPECT_EQ(Cell::height(), 99);
    auto publicCloud = RecordingSettingsData::makeCloud("Voruza Cloud", false);
    auto privateCloud = RecordingSettingsData::makeCloud("Studio Cloud", true);
    // One arrangement of clouds: the chosen one, the full list, and whether the cloud's name is
    // expected as a third line under the name and the email.
    struct Case {
        const char* name;
        std::shared_ptr<VoruzaCloud> chosen;
        std::vector<std::shared_ptr<VoruzaCloud>> all;
        bool threeLines;
    };
    std::vector<std::shared_ptr<ui::View>> rows;
    // A lone public cloud is the case without a third line. One private cloud is enough to show
    // it, and so is a second cloud, even while the public one is chosen.
    for (const Case& c : {Case{"one public cloud", publicCloud, {publicCloud}, false},
                          Case{"one private cloud", privateCloud, {privateCloud}, true},
                          Case{"two clouds", publicCloud, {publicCloud, privateCloud}, true}}) {
        SCOPED_TRACE(c.name);
        auto data = std::make_shared<RecordingSettingsData>();
        data->user = OGQFolivoUser::create();
        data->user->displayName = "Ada Lovelace";
        data->email = "ada@example.com";
        data->cloud = c.chosen;
        data->cloudList = c.all;
        auto cell = Cell::initWithFrame({0, 0, 332, Cell::height()});
        cell->setSettingsData(data);
        cell->setLeftInset(15);
        // The picture starts at the left inset and is centred in the row: 13 above, 73 of picture
        // and 13 below make the 99 points of height.
        EXPECT_EQ(cell->avatarView()->frame(), (ui::Rect{15, 13, 73, 73}));
        const ui::Rect name = cell->nameLabel()->frame();
        // The text starts 15 points after the picture: 15 + 73 + 15 = 103.
        EXPECT_EQ(name.minX(), 103);
        // Two lines make a shorter block than three, so the name starts 11 points lower when the
        // cloud's line is hidden.
        EXPECT_EQ(name.minY(), c.threeLines ? 18 : 29);
        EXPECT_EQ(name.width(), 180);
        // Each line starts at the rounded-up foot of the one above, which keeps it on a whole
        // point even when the font gives a fractional height.
        EXPECT_EQ(cell->emailLabel()->frame().minY(), std::ceil(name.maxY()));
        EXPECT_EQ(cell->cloudLabel()->frame().minY(), std::ceil(cell->emailLabel()->frame().maxY()));
        // Hiding is the only difference for the cloud's line: its frame and its accessibility
        // label are checked in the two-line case as well.
        EXPECT_EQ(cell->cloudLabel()->isHidden(), !c.threeLines);
        EXPECT_EQ(cell->cloudLabel()->accessibilityLabel(), c.chosen->name());
        EXPECT_EQ(cell->nameLabel()->attributedText()->string(), "Ada Lovelace");
        EXPECT_EQ(cell->nameLabel()->attributedText()->attributesAtIndex(0), Cell::nameFontAttributes());
        EXPECT_EQ(cell->emailLabel()->attributedText()->attributesAtIndex(0), Cell::infoFontAttributes());
        // No portfolio picture keeps the placeholder.
        EXPECT_TRUE(samePixels(cell->avatarView()->image(), OGQResources::imageNamed("settings_avatar.png")));
        // Keeps the row alive past the loop, so that the three cases can be stacked in one
        // picture.
        rows.push_back(cell);
    }

    // A portfolio picture replaces the placeholder; without data the row is empty.
    auto data = std::make_shared<RecordingSettingsData>();
    data->userImage = cg::Image::create(73, 73, cg::PixelFormat::RGBA8Premultiplied);
    auto cell = Cell::initWithFrame({0, 0, 332, Cell::height()});
    // The placeholder is there from the start, before the row has been given data.
    EXPECT_TRUE(samePixels(cell->avatarView()->image(), OGQResources::imageNamed("settings_avatar.png")));
    EXPECT_EQ(cell->nameLabel()->text(), "");
    cell->setSettingsData(data);
    EXPECT_TRUE(samePixels(cell->avatarView()->image(), data->userImage));
    // This data was given a picture but no name, and the label then has no attributed text at all,
    // which differs from having an empty one.
    EXPECT_EQ(cell->nameLabel()->attributedText(), std::nullopt);
    EXPECT_FALSE(cell->cloudLabel()->attributedText());

    stack(rows);
    writePng("sharedui_avatar_rows.png");
}

TEST_F(OGQSettingsMenuCellsTest, DrillDownRowOpensInTheAccentColourAndReuseShowsThePlainChevron)
{
    using Cell = OGQSettingsMenuDrillDownCell;
    EXPECT_EQ(Cell::identifier(), "SettingsMenuDrillDownIdentifier");
    auto cell = Cell::initWithFrame({0, 0, 332, 47});
    // The frames below are worked out from the picture's own size, so replacing the picture does
    // not break them. The check on the width stops an image that failed to load from passing as a
    // chevron of size zero.
    const cg::Size chevron = OGQResources::imageNamed("settings_chevron_right.png").size();
    ASSERT_GT(chevron.width, 0);
    // The chevron sits 13 points from the right edge and is centred vertically. One 10 points wide
    // would start at 332 - 10 - 13 = 309.
    EXPECT_EQ(cell->unselectedChevron()->frame(),
              (ui::Rect{332 - chevron.width - 13, (47 - chevron.height) / 2, chevron.width, chevron.height}));
    // The text gives up the chevron's width and 13 points on either side of it. With a 10-point
    // chevron it would wrap at 332 - 10 - 26 = 296.
    EXPECT_EQ(Cell::heightForText("About", 332),
              OGQSettingsMenuLabelCellBase::heightForText("About", 332 - chevron.width - 26));
    EXPECT_FALSE(cell->unselectedChevron()->isHidden());
    EXPECT_TRUE(cell->selectedChevron()->isHidden());

    const ui::Color accent{0.0, 0.48, 0.85, 1};
    cell->setText("About Pelloc");
    cell->setLeftInset(15);
    cell->setAccentColor(accent);
    EXPECT_EQ(cell->textColor(), OGQSettingsConstants::textColor()) << "closed rows keep the plain colour";
    // Opening the submenu is what brings the accent in: the text, the label and the tint of the
    // second chevron take it, and the two chevrons swap visibility.
    cell->setSubmenuOpen(true);
    EXPECT_EQ(cell->textColor(), accent);
    EXPECT_EQ(cell->cellLabel()->textColor(), accent);
    EXPECT_TRUE(cell->unselectedChevron()->isHidden());
    EXPECT_FALSE(cell->selectedChevron()->isHidden());
    EXPECT_EQ(cell->selectedChevron()->tintColor(), accent);
    auto closed = Cell::initWithFrame({0, 0, 332, 47});
    closed->setText("Account");
    closed->setLeftInset(15);
    stack({cell, closed});
    writePng("sharedui_drill_down_rows.png");
    // The open chevron is drawn in the accent colour.
    const cg::Image frame = ca::Compositor::renderImage(*window->layer(), 1);
    const ui::Rect c = cell->selectedChevron()->frame();
    // One matching pixel is enough, since pixels at the edge of the stroke blend with the
    // background and would not match.
    bool accentPixel = false;
    for (int y = int(c.minY()); y < int(c.maxY()); ++y)
        for (int x = int(c.minX()); x < int(c.maxX()); ++x) {
            const std::uint8_t* p = frame.data() + y * frame.bytesPerRow() + 4 * x;
            // The renderer may hand back either byte order. Red and blue trade places between
            // them, while green is at index 1 in both.
            const bool bgra = frame.format() == cg::PixelFormat::BGRA8Premultiplied;
            const int red = bgra ? p[2] : p[0], blue = bgra ? p[0] : p[2];
            // Fully covered pixels of the stroke: the accent's blue, no red.
            accentPixel = accentPixel || (std::abs(blue - 217) <= 2 && red <= 2 && std::abs(p[1] - 122) <= 2);
        }
    EXPECT_TRUE(accentPixel);

    // Reuse puts the looks back to closed but leaves the flag set, so the flag alone does not tell
    // how a reused row is drawn.
    cell->prepareForReuse();
    EXPECT_FALSE(cell->unselectedChevron()->isHidden());
    EXPECT_TRUE(cell->selectedChevron()->isHidden());
    EXPECT_TRUE(cell->submenuOpen()) << "the menu sets it again";
    EXPECT_EQ(cell->textColor(), OGQSettingsConstants::textColor());
}

// A row's text longer than its width wraps: its last line is drawn too, at the foot of the row's label.
TEST_F(OGQSettingsMenuCellsTest, ALongRowTextWrapsOntoEveryLineOfTheRow)
{
    using Cell = OGQSettingsMenuDrillDownCell;
    const std::string text = "Backups of every pelloc wait for a Wi-Fi network before they go up to the cloud";
    // The height is asked for at the same 332-point width the row is then given; otherwise the
    // text could wrap differently from what was measured.
    const double height = Cell::heightForText(text, 332);
    ASSERT_GT(height, 60) << "more than one line";
    auto cell = Cell::initWithFrame({0, 0, 332, height});
    cell->setText(text);
    // The row is in no window here, so layout is run by hand before the label's layer is drawn.
    cell->layoutIfNeeded();
    // Only the label's layer is rendered, which keeps the row's background and chevron out of the
    // search for ink.
    const cg::Image shot = ca::Compositor::renderImage(*cell->cellLabel()->layer(), 1);
    const std::size_t bpp = cg::bytesPerPixel(shot.format());
    // Both stay at -1 if no ink is found, and the check after the loop then fails before their
    // difference is used.
    int first = -1, last = -1;
    for (int y = 0; y < int(shot.height()); ++y)
        for (int x = 0; x < int(shot.width()); ++x)
            if (shot.row(y)[x * bpp + 3] > 128) {
                last = y;
                if (first < 0)
                    first = y;
                break;
            }
    ASSERT_GE(first, 0);
    EXPECT_GT(last - first, 30) << "ink on more than one line";
}

TEST_F(OGQSettingsMenuCellsTest, SwitchRowTellsTheNewStateAndKeepsItsOwn)
{
    using Cell = OGQSettingsMenuSwitchCell;
    EXPECT_EQ(Cell::identifier(), "SettingsMenuToggleIdentifier");
    // The text gives up the switch and 33 points around it: with a 51-point switch it wraps at 332
    // - 51 - 33 = 248.
    EXPECT_EQ(Cell::heightForText("Wi-Fi Only", 332),
              OGQSettingsMenuLabelCellBase::heightForText("Wi-Fi Only", 332 - ui::Switch::kWidth - 33));
    auto off = Cell::initWithFrame({0, 0, 332, 47});
    auto on = Cell::initWithFrame({0, 0, 332, 47});
    // The switch starts at x 268, and (47 - 31) / 2 = 8 centres it vertically.
    EXPECT_EQ(on->toggle()->frame(), (ui::Rect{332 - 51 - 13, 8, 51, 31}));
    {
        // A wider row keeps the switch 13 points from its right edge.
        auto wide = Cell::initWithFrame({0, 0, 332, 47});
        // The row is made at 332 and widened afterwards, so this checks that layout moves the
        // switch, from x 268 to 336, and not just that it was placed well at the start.
        wide->setFrame({0, 0, 400, 47});
        wide->layoutIfNeeded();
        EXPECT_EQ(wide->toggle()->frame().maxX(), 400 - 13);
    }
    // Both rows report into this one list. The actions hold it by reference, so it has to outlive
    // any switch event sent below.
    std::vector<bool> told;
    for (const auto& cell : {off, on}) {
        cell->setLeftInset(15);
        cell->setAccentColor(ui::Color{0.0, 0.48, 0.85, 1});
        cell->setAction([&](bool state) { told.push_back(state); });
    }
    off->setText("Sync over Wi-Fi only");
    on->setText("Share usage information");
    // Setting the state from code must not run the action. The list compared after the tap holds a
    // single true, which leaves no room for a report from this call.
    on->setOn(true);
    EXPECT_TRUE(on->toggle()->isOn());
    EXPECT_EQ(on->toggle()->onTintColor(), (ui::Color{0.0, 0.48, 0.85, 1}));
    stack({off, on});
    writePng("sharedui_switch_rows.png");

    ui::testing::TouchDriver touches(window);
    // The switch's bounds are turned into window coordinates because the touch driver taps in the
    // window. The first row is at the origin, so the tap lands at 293.5, 23.5.
    const ui::Rect knob = off->toggle()->convertRectToView(off->toggle()->bounds(), window.get());
    touches.tap(ui::Point{knob.minX() + knob.width() / 2, knob.minY() + knob.height() / 2});
    ASSERT_EQ(told, std::vector<bool>{true});
    // After the tap the switch shows on while the row's own value is still off; the two agree
    // again only when the row is set.
    EXPECT_FALSE(off->on()) << "the row keeps what the menu set";
    EXPECT_TRUE(off->toggle()->isOn());

    on->prepareForReuse();
    EXPECT_FALSE(on->on());
    EXPECT_FALSE(on->toggle()->isOn());
    // The event is sent by hand on the reused row. Had the action survived reuse, the list would
    // now hold two entries.
    on->toggle()->setOn(true);
    on->toggle()->sendActionsForControlEvents(ui::ControlEventValueChanged);
    EXPECT_EQ(told.size(), 1u) << "reuse forgets the action";
}

TEST_F(OGQSettingsMenuCellsTest, AboutTextsDescriptionCopyrightReviewAndSocial)
{
    using Description = OGQSettingsMenuDescriptionCell;
    EXPECT_EQ(Description::identifier(), "settingsMenuDescriptionCell");
    // The three shapes a paragraph can take: a body alone, a sub-header with a body, and a
    // sub-header alone.
    const Description::ParagraphList paragraphs{
        ns::Dictionary::create({{kOGQSettingsMenuDescriptionBody, ns::Value("Draw with pressure.")}}),
        ns::Dictionary::create({{kOGQSettingsMenuDescriptionSubHeader, ns::Value("Layers")},
                                {kOGQSettingsMenuDescriptionBody, ns::Value("Stack them.")}}),
        ns::Dictionary::create({{kOGQSettingsMenuDescriptionSubHeader, ns::Value("Coming soon")}})};
    const cg::AttributedString text = Description::stringForTitle("Pelloc", paragraphs);
    // A blank line follows the title and separates the paragraphs, a sub-header has its body on
    // the next line, and the text ends with a single line break.
    EXPECT_EQ(text.string(), "Pelloc\n\nDraw with pressure.\n\nLayers\nStack them.\n\nComing soon\n");
    // The runs: title, body, sub-header, body, sub-header, each in its set.
    const std::vector<std::pair<std::size_t, cg::TextAttributes>> runs{{0, Description::headerAttributes()},
                                                                       {8, Description::bodyAttributes()},
                                                                       {29, Description::subHeaderAttributes()},
                                                                       {36, Description::bodyAttributes()},
                                                                       {49, Description::subHeaderAttributes()}};
    for (const auto& [at, attributes] : runs)
        EXPECT_EQ(text.attributesAtIndex(at), attributes) << at;
    EXPECT_EQ(Description::subHeaderAttributes().font, OGQViewConstants::uiBoldFontWithSize(14));
    EXPECT_EQ(Description::bodyAttributes().paragraphStyle->minimumLineHeight, 25);
    // The text is measured 20 points narrower than the row, and the huge height leaves it free to
    // grow.
    EXPECT_EQ(Description::heightForTitle("Pelloc", paragraphs, 332),
              OGQSizeForAttributedString(text, {312, 1e9}).height);
    auto description = Description::initWithFrame({0, 0, 332, 260});
    // 20 points stay free above and below the text: 260 - 40 = 220.
    EXPECT_EQ(description->textBox()->frame(), (ui::Rect{0, 20, 312, 220}));
    description->setLeftInset(8);
    // The width does not shrink by the whole inset. The box now ends at 8 + 309 = 317, which
    // leaves 15 points on the right, where 20 were left with no inset.
    EXPECT_EQ(description->textBox()->frame(), (ui::Rect{8, 20, 309, 220}));
    description->setTitle("Pelloc", paragraphs);
    EXPECT_EQ(description->textBox()->attributedText(), text);

    using Copyright = OGQSettingsMenuCopyrightInfoCell;
    const std::string notice = "© 2026 Pelloc. All rights reserved. Third-party notices are listed in the app.";
    auto copyright = Copyright::initWithFrame({0, 0, 332, Copyright::heightForText(notice, 332)});
    // Until it has a text the label has no height; its width leaves 15 points on the right.
    EXPECT_EQ(copyright->descriptionLabel()->frame(), (ui::Rect{0, 15, 317, 0}));
    copyright->setText(notice);
    const ui::Rect c = copyright->descriptionLabel()->frame();
    EXPECT_EQ(c.minY(), 9);
    EXPECT_EQ(std::fmod(c.height(), 20), 0) << "whole 20-point lines";
    // The row is 30 points taller than its text, whatever the number of lines.
    EXPECT_EQ(Copyright::heightForText(notice, 332), c.height() + 30);

    using Review = OGQSettingsMenuSubmitReviewCell;
    const ui::Color accent{0.0, 0.48, 0.85, 1};
    auto review = Review::initWithFrame({0, 0, 332, Review::heightForActionTextWithAppName("Pelloc", 332)});
    review->setAccentColor(accent);
    review->setLeftInset(15);
    review->setAppName("Pelloc");
    const auto prompt = review->submitReviewLabel()->attributedText();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->string(), "If you enjoy using Pelloc, please leave a nice review. It really helps!");
    // The accent is part of the text's attributes, so the expected set has to be built with the
    // same colour the row was given.
    EXPECT_EQ(prompt->attributesAtIndex(0), Review::actionAttributes(accent));
    const ui::Rect r = review->submitReviewLabel()->frame();
    // The label loses the 15-point inset and another 15 on the right, 332 - 30 = 302, and stands
    // 15 points taller than the text measured at that width.
    EXPECT_EQ(r, (ui::Rect{15, 0, 302, OGQSizeForAttributedString(*prompt, {302, 1e9}).height + 15}));

    using Social = OGQSettingsMenuSocialCell;
    auto social = Social::initWithFrame({0, 0, 332, 80});
    social->setImageName("settings_avatar.png");
    social->setText("Follow us");
    // The caption sits near the foot of the 80-point row: 55 + 20 leaves 5 points below it.
    EXPECT_EQ(social->label()->frame(), (ui::Rect{0, 55, 332, 20}));
    EXPECT_TRUE(social->imageView()->image());
    social->prepareForReuse();
    EXPECT_EQ(social->imageName(), "");
    EXPECT_FALSE(social->imageView()->image());
    EXPECT_EQ(social->label()->text(), "");

    stack({description, copyright, review});
    writePng("sharedui_about_rows.png");
}

// The portfolio user's dictionary form, written by the foundation's JSON and read by python's json.
TEST(OGQFolivoUserTest, DictionaryFormRoundTripsThroughJSON)
{
    // A user with nothing filled in still writes each of its keys, with empty strings as values,
    // as the Python output below shows.
    auto fresh = OGQFolivoUser::create();
    auto json = ns::JSONSerialization::dataWithJSONObject(ns::Value(fresh->toDictionary()));
    ASSERT_TRUE(json);
    // The process id in the folder's name keeps test runs that happen at the same time apart.
    const auto dir = std::filesystem::temp_directory_path() / ("ogq-user-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The stream is a temporary, so the file is closed and flushed at the end of the statement,
    // before Python opens it.
    std::ofstream((dir / "user.json").string()) << *json;
    std::ofstream((dir / "check.py").string()) << "import json, sys\n"
                                                  "d = json.load(open(sys.argv[1]))\n"
                                                  "print(len(d), sorted(d), set(d.values()) == {''})\n";
    // Error output is joined to the result, so a Python failure shows up in the comparison with
    // its message.
    const std::string read = ns::testing::run(ns::testing::python3() + " '" + (dir / "check.py").string() + "' '" +
                                              (dir / "user.json").string() + "' 2>&1");
    std::filesystem::remove_all(dir);
    EXPECT_EQ(read, "7 ['avatarURL', 'company', 'display_name', 'id', 'location', 'occupation', 'website'] True\n");

    // A numeric id is accepted and becomes text, and an empty address becomes no URL at all. A
    // null dictionary gives no user.
    auto numbered = OGQFolivoUser::createFromDictionary(
        ns::Dictionary::create({{"id", ns::Value(42)}, {"avatarURL", ns::Value("")}}));
    ASSERT_TRUE(numbered);
    EXPECT_EQ(numbered->userId, "42");
    EXPECT_FALSE(numbered->avatarURL);
    EXPECT_FALSE(OGQFolivoUser::createFromDictionary(nullptr));

    auto user = OGQFolivoUser::create();
    user->userId = "7";
    user->displayName = "Ada";
    user->company = "Engines";
    user->avatarURL = ns::URL::URLWithString("https://example.com/a.png");
    // Set to show that it gets lost: the dictionary form has no key for following, so the copy
    // comes back with false.
    user->isFollowing = true;
    auto back = OGQFolivoUser::createFromDictionary(user->toDictionary());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->userId, "7");
    EXPECT_EQ(back->displayName, "Ada");
    EXPECT_EQ(back->company, "Engines");
    EXPECT_EQ(back->avatarURL, user->avatarURL);
    EXPECT_FALSE(back->isFollowing);
    EXPECT_EQ(back->website, std::string()) << "a missing website comes back empty";
    EXPECT_EQ(back->description(), "<OGQFolivoUser id:7 displayName:Ada>");
    EXPECT_EQ(back->imageAssetType(), 2);
    EXPECT_EQ(back->thumbURL(), user->avatarURL);

    // Converting straight from a publish user turns the numeric id 99 into text and, unlike the
    // dictionary form, carries the following state over.
    auto published = VoruzaPublishUser::create();
    published->uniqueID = 99;
    published->displayName = "Grace";
    published->following = true;
    auto converted = OGQFolivoUser::createFromVoruzaPublishUser(published);
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->userId, "99");
    EXPECT_EQ(converted->displayName, "Grace");
    EXPECT_TRUE(converted->isFollowing);
    EXPECT_FALSE(OGQFolivoUser::createFromVoruzaPublishUser(nullptr));
}

} // namespace
