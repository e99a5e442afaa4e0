/*
 * Exercises the share sheet from its list of rows to the outcome of the chosen activity. A sheet
 * is built from items and the application's own activities, shown from a rectangle, and then
 * chosen from or cancelled; the activity gets the items first, is performed next, and its finish
 * is what calls the completion handler. Other tests run the desktop's activities without a sheet
 * and read back files, pasteboard and alerts. The fixture points the file roots at a fresh
 * temporary folder, and tests advance the scope to let animations and timers run.
 */
#include "platform/ui/system/ActivityViewController.h"

#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/system/ActivityItemSource.h"
#include "platform/ui/system/DesktopActivities.h"
#include "platform/ui/system/Pasteboard.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/ViewTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// An application's activity that records what it was given.
class RecordingActivity : public ui::Activity {
public:
    RecordingActivity(std::string type, std::string title) : type_(std::move(type)), title_(std::move(title)) {}
    std::string activityType() const override { return type_; }
    std::string activityTitle() const override { return title_; }
    cg::Image activityImage() const override { return {}; }
    bool canPerformWithActivityItems(const std::vector<std::any>&) const override { return true; }
    void prepareWithActivityItems(const std::vector<std::any>& items) override { prepared = items; }
    // Does not report a finish, so the sheet's completion stays open until the test calls
    // activityDidFinish itself.
    void performActivity() override { performed = true; }

    std::vector<std::any> prepared;
    bool performed = false;

private:
    std::string type_, title_;
};

// A share item that gives one thing while the sheet lays out and another to the activity.
class LinkSource : public ui::ActivityItemSource {
public:
    std::any activityViewControllerPlaceholderItem(ui::ActivityViewController*) const override
    {
        return std::string("placeholder");
    }
    // Puts the asking type into the answer: "app.post" gives "for app.post", which differs from
    // the placeholder and so shows which of the two calls the activity's item came from.
    std::any activityViewControllerItemForActivityType(ui::ActivityViewController*,
                                                       const std::string& type) const override
    {
        return std::string("for " + type);
    }
};

// An opaque red picture of 8 by 8 pixels. The vector starts as 256 zero bytes, and only the first
// and fourth byte of each pixel are raised to 255; with full alpha the premultiplied and plain
// colours are equal.
cg::Image redSquare()
{
    std::vector<std::uint8_t> pixels(8 * 8 * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 255;
        pixels[i + 3] = 255;
    }
    return cg::Image::create(8, 8, cg::PixelFormat::RGBA8Premultiplied, std::move(pixels));
}

std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class ActivityViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        // mkdtemp replaces the six X characters in place, so it needs this writable string, and
        // the finished name is copied to dir only afterwards.
        std::string pattern = (fs::temp_directory_path() / "activities-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        ns::testing::FileRoots::use(dir.string());
        window = ui::Window::create({0, 0, 1024, 768});
        root = ui::ViewController::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        scope.advance(0);
    }
    void TearDown() override
    {
        ns::testing::FileRoots::use("");
        EXPECT_FALSE(ns::testing::removeTree(dir));
    }
    std::vector<std::string> titles(const std::vector<std::shared_ptr<ui::Activity>>& activities)
    {
        std::vector<std::string> out;
        for (const auto& a : activities)
            out.push_back(a->activityTitle());
        return out;
    }
    // The message an activity put up, taken down again.
    std::string alertShown()
    {
        // Gives the alert time to appear, then joins its texts as "title: message". Dismissing it
        // matters when a test causes several alerts, since front() could otherwise still find the
        // earlier one. An empty result means that no alert was up.
        scope.advance(0.5);
        auto alerts = ui::AlertView::visibleAlerts();
        if (alerts.empty())
            return {};
        std::string said = alerts.front()->title() + ": " + alerts.front()->message();
        alerts.front()->dismissWithClickedButtonIndex(0, false);
        scope.advance(0.5);
        return said;
    }

    // Declared first, so it is constructed before the window and controller and destroyed after
    // them.
    ui::testing::ApplicationScope scope;
    fs::path dir;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
};

} // namespace

TEST_F(ActivityViewControllerTest, RowsOfferTheApplicationsActivitiesThenTheDesktopsThatTakeTheItems)
{
    struct Case {
        std::vector<std::any> items;
        std::vector<std::string> excluded;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {{redSquare(), std::string("caption")}, {}, {"Save to Pictures", "Open In...", "Copy", "Mail"}},
        // A file is saved, opened and mailed; only a picture goes on the clipboard.
        {{ns::URL::fileURLWithPath("/tmp/page.pelc")}, {}, {"Save to Pictures", "Open In...", "Mail"}},
        {{ui::SharedFile{"page.psd", "image/vnd.adobe.photoshop", ns::Data::fromString("8BPS")}},
         {ui::kActivityTypeMail},
         {"Save to Pictures", "Open In..."}},
        {{std::string("only words")}, {}, {}},
    };
    for (const Case& c : cases) {
        // The sheet is not presented here: its rows are already settled by the items, the
        // application's activities and the excluded types.
        auto sheet = ui::ActivityViewController::create(c.items, {});
        sheet->setExcludedActivityTypes(c.excluded);
        EXPECT_EQ(titles(sheet->activities()), c.rows);
    }
    // The application's own "Open In..." stands in for the desktop's, first.
    auto own = std::make_shared<RecordingActivity>("app.openIn", "Open In...");
    auto sheet = ui::ActivityViewController::create({redSquare()}, {own});
    EXPECT_EQ(titles(sheet->activities()),
              (std::vector<std::string>{"Open In...", "Save to Pictures", "Copy", "Mail"}));
    EXPECT_EQ(sheet->activities().front(), own);
}

TEST_F(ActivityViewControllerTest, AChosenRowClosesTheSheetRunsTheActivityAndCompletesOnceWithItsOutcome)
{
    auto own = std::make_shared<RecordingActivity>("app.post", "Post");
    // Held as a shared_ptr to the base class because the items are std::any, which gives a value
    // back only under its exact type; a shared_ptr<LinkSource> would be a different type inside
    // the any.
    std::shared_ptr<ui::ActivityItemSource> source = std::make_shared<LinkSource>();
    auto sheet = ui::ActivityViewController::create({source, std::string("as given")}, {own});
    std::vector<std::pair<std::optional<std::string>, bool>> heard;
    sheet->setCompletionHandler([&](const std::optional<std::string>& type, bool done) {
        heard.push_back({type, done});
    });
    sheet->presentFromRect({800, 10, 40, 40}, root->view(), ui::PopoverArrowDirectionUp);
    scope.advance(0.5);
    ASSERT_TRUE(sheet->isShown());
    auto rows = sheet->rows();
    ASSERT_EQ(rows.size(), 1u) << "the desktop's activities take no words";
    EXPECT_EQ(rows[0]->titleForState(ui::ControlStateNormal), "Post");

    rows[0]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    scope.advance(0.5);
    EXPECT_FALSE(sheet->isShown()) << "the sheet goes before the activity runs";
    EXPECT_TRUE(own->performed);
    ASSERT_EQ(own->prepared.size(), 2u);
    EXPECT_EQ(std::any_cast<std::string>(own->prepared[0]), "for app.post") << "the source is asked for the type";
    EXPECT_EQ(std::any_cast<std::string>(own->prepared[1]), "as given");
    EXPECT_TRUE(heard.empty()) << "nothing is heard while the activity runs";
    sheet->cancel(); // too late: the activity runs
    own->activityDidFinish(true);
    // The repeated finish must leave heard unchanged: the handler runs for the first one only,
    // with the type "app.post" and true.
    own->activityDidFinish(true);
    EXPECT_EQ(heard, (std::vector<std::pair<std::optional<std::string>, bool>>{{"app.post", true}}));

    // Closed without a choice: no type, not completed, once.
    auto other = ui::ActivityViewController::create({redSquare()}, {});
    heard.clear();
    other->setCompletionHandler([&](const std::optional<std::string>& type, bool done) {
        heard.push_back({type, done});
    });
    other->presentFromRect({800, 10, 40, 40}, root->view(), ui::PopoverArrowDirectionUp);
    scope.advance(0.5);
    other->cancel();
    other->cancel();
    scope.advance(0.5);
    EXPECT_FALSE(other->isShown());
    EXPECT_EQ(heard, (std::vector<std::pair<std::optional<std::string>, bool>>{{std::nullopt, false}}));
}

// The note a save put over the window: its text, or empty when none shows.
std::string savedNote(const ui::Window& window)
{
    // The note is found by its container's accessibility label, and the text is read from the
    // label inside it. A note that would catch touches comes back with a prefix, so the callers'
    // exact comparisons fail for it too.
    for (const auto& view : ui::testing::allSubviews(window))
        if (auto label = std::dynamic_pointer_cast<ui::Label>(view);
            label && label->superview() && label->superview()->accessibilityLabel() == "Saved to Pictures")
            return label->superview()->isUserInteractionEnabled() ? "takes touches: " + label->text() : label->text();
    return {};
}

TEST_F(ActivityViewControllerTest, ASaveToPicturesSaysWhereItWentInANoteThatGoesByItself)
{
    // Runs a full save through the sheet. The first activity is taken as Save to Pictures, which
    // holds because this sheet has no activities of the application's own to go before it. The
    // last half second is already part of the note's time on screen.
    auto save = [&] {
        auto sheet = ui::ActivityViewController::create({redSquare()}, {});
        sheet->presentFromRect({800, 10, 40, 40}, root->view(), ui::PopoverArrowDirectionUp);
        scope.advance(0.5);
        sheet->chooseActivity(sheet->activities().front());
        scope.advance(0.5);
    };
    const std::string pictures = ns::FileManager::defaultManager()->picturesDirectory();
    save();
    EXPECT_EQ(savedNote(*window), "Saved to Pictures\n" + pictures + "/Pelloc.png");
    ui::testing::writeTestPng(ui::testing::screenPicture(2), "share_sheet_saved_note@2x");
    // A second save's note takes the place of the first and keeps its own time.
    scope.advance(2);
    save();
    EXPECT_EQ(savedNote(*window), "Saved to Pictures\n" + pictures + "/Pelloc 2.png");
    // With the half second inside save(), these two seconds bring the second note to about 2.5,
    // still under three; the one second after that brings it to about 3.5, past its end.
    scope.advance(2);
    EXPECT_NE(savedNote(*window), "") << "shown three seconds";
    scope.advance(1);
    EXPECT_EQ(savedNote(*window), "") << "gone by itself";
    EXPECT_EQ(alertShown(), "") << "nothing to answer";
}

TEST_F(ActivityViewControllerTest, SavedFilesTakeTheFirstFreeNameStayInTheFolderAndNeverReplaceOne)
{
    const fs::path folder = dir / "Pictures";
    fs::create_directories(folder);
    std::ofstream(folder / "Pelloc.png") << "kept";
    struct Case {
        std::string given;
        std::string written;
    };
    // The cases share one folder and run in order, so each sees the files written before it. With
    // Pelloc.png taken, the first gets 2 and the second 3. A name starting with a dot becomes
    // Pelloc with its extension kept, so "../up.png" finds 2 and 3 taken as well and gets 4, while
    // ".." and ".hidden.pelc" find Pelloc and Pelloc.pelc free. A slash inside a name turns into a
    // dash.
    const Case cases[] = {
        {"Pelloc.png", "Pelloc 2.png"},
        {"Pelloc.png", "Pelloc 3.png"},
        {"../up.png", "Pelloc 4.png"},
        {"a/b.psd", "a-b.psd"},
        {"..", "Pelloc"},
        {".hidden.pelc", "Pelloc.pelc"},
    };
    for (const Case& c : cases) {
        ns::ErrorPtr error;
        // The type stays image/png for every case, yet "a/b.psd" keeps its ending: the extension
        // comes from the given name.
        const std::string path = ui::SaveToPicturesActivity::saveUnderFreeName(
            {c.given, "image/png", ns::Data::fromString("bytes of " + c.given)}, folder.string(), &error);
        EXPECT_EQ(path, (folder / c.written).string()) << c.given;
        EXPECT_EQ(contents(folder / c.written), "bytes of " + c.given);
    }
    EXPECT_EQ(contents(folder / "Pelloc.png"), "kept");
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++count;
    EXPECT_EQ(count, 1 + std::size(cases)) << "nothing else, no half-written file, is left";

    // A folder that is not there: an error and no file.
    ns::ErrorPtr error;
    EXPECT_EQ(ui::SaveToPicturesActivity::saveUnderFreeName({"x.png", "image/png", ns::Data::fromString("x")},
                                                            (dir / "gone").string(), &error),
              "");
    EXPECT_TRUE(error);
    EXPECT_FALSE(fs::exists(dir / "gone"));
}

TEST_F(ActivityViewControllerTest, TheDesktopsActivitiesSaveCopyAndSayWhyWhenTheyCannot)
{
    // Save to Pictures writes the picture as a PNG into the (new) Pictures folder.
    ui::SaveToPicturesActivity save;
    save.prepareWithActivityItems({redSquare(), std::string("caption")});
    save.performActivity();
    ASSERT_TRUE(save.isFinished());
    EXPECT_TRUE(save.completed());
    // Two items went in and one path came out: the caption is passed over and does not count as a
    // failure.
    ASSERT_EQ(save.savedPaths().size(), 1u);
    EXPECT_EQ(fs::path(save.savedPaths()[0]).filename(), "Pelloc.png");
    EXPECT_EQ(fs::path(save.savedPaths()[0]).parent_path(), ns::FileManager::defaultManager()->picturesDirectory());
    const cg::Image read = cg::decodeImageFile(save.savedPaths()[0]);
    EXPECT_EQ(read.width(), 8);
    EXPECT_EQ(read.row(4)[0], 255);

    // Copy puts that PNG on the pasteboard.
    ui::CopyImageActivity copy;
    copy.prepareWithActivityItems({redSquare()});
    copy.performActivity();
    EXPECT_TRUE(copy.completed());
    auto images = ui::Pasteboard::generalPasteboard().images();
    ASSERT_EQ(images.size(), 1u);
    // Compares encoded bytes, not pixels, so both activities must encode the same picture in the
    // same way.
    EXPECT_EQ(images[0].toString(), contents(save.savedPaths()[0]));

    // Mail without a mail program says so and does not complete.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The folder named here does not exist, so a search through PATH finds no program. The old
    // value is put back straight after the activity has run, before anything else looks up a
    // program.
    setenv("PATH", (dir / "no-programs").c_str(), 1);
    ui::MailActivity mail;
    mail.prepareWithActivityItems({redSquare()});
    mail.performActivity();
    setenv("PATH", path.c_str(), 1);
    EXPECT_TRUE(mail.isFinished());
    EXPECT_FALSE(mail.completed());
    EXPECT_EQ(alertShown().rfind("No mail program: ", 0), 0u);

    // Save to Pictures where no folder can be made: the user reads why.
    const fs::path blocked = dir / "blocked";
    // A regular file stands where a parent folder is needed, so blocked/Pictures cannot be
    // created. The settings file below then names that path as the Pictures folder; it is written
    // this late because the save above needs a folder that can be made.
    std::ofstream(blocked) << "a file where the folder would be";
    fs::create_directories(dir / "config");
    std::ofstream(dir / "config" / "user-dirs.dirs")
        << "XDG_PICTURES_DIR=\"" << (blocked / "Pictures").string() << "\"\n";
    ui::SaveToPicturesActivity refused;
    refused.prepareWithActivityItems({redSquare()});
    refused.performActivity();
    EXPECT_FALSE(refused.completed());
    EXPECT_EQ(alertShown().rfind("The picture was not saved: ", 0), 0u);
}
