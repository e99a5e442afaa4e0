// The work-in-progress editor: typing, validation and storing, the lookups of its three modes, the layout.
#include "FacadeTest.h"

#include "platform/ca/Compositor.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/testing/URLConnections.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/testing/TouchDriver.h"
#include "publish/kit/GXTextView.h"
#include "publish/kit/VoruzaPublishNavigationController.h"

#include <filesystem>
#include <set>
#include <sstream>

using facade_testing::FacadeTest;
using Answer = publish_testing::PortfolioServer::Answer;

namespace {

// An opaque picture whose red rises from left to right: in an 800 wide page column 400 gets 400 *
// 255 / 800 = 127. The remainder of `i` by the width is the column, as rows are packed without
// gaps.
cg::Image page(int width, int height)
{
    auto image = cg::Image::create(width, height, cg::PixelFormat::RGBA8Premultiplied);
    std::uint8_t* p = image.mutableData();
    for (int i = 0; i < width * height; ++i) {
        p[4 * i] = std::uint8_t(i % width * 255 / width);
        p[4 * i + 1] = 90;
        p[4 * i + 2] = 160;
        p[4 * i + 3] = 255;
    }
    return image;
}

// Repeats whole strings and not bytes, so text of several bytes a character stays valid UTF-8.
std::string repeated(const std::string& s, std::size_t n)
{
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

// Splits at commas and drops the spaces in front of each piece. The result is a set, so order and
// repeats are lost on purpose of comparison. A piece must hold something besides spaces, because
// substr throws when find_first_not_of finds nothing; empty text gives an empty set.
std::set<std::string> splitTags(const std::string& text)
{
    std::set<std::string> out;
    std::stringstream in(text);
    std::string piece;
    while (std::getline(in, piece, ','))
        out.insert(piece.substr(piece.find_first_not_of(' ')));
    return out;
}

class WIPEditorTest : public FacadeTest {
protected:
    // The host's request as the share menu makes it, shown the way the facade shows it after the sign-in.
    std::shared_ptr<VoruzaPublishWIPViewController> open(const std::shared_ptr<VoruzaPublishWIPSpecs>& specs)
    {
        // Goes in after the sign-in, so a test needs no account dialog. The second on the clock
        // lets the presentation finish. The result can be null when no editor is up, so callers
        // check it before use.
        VoruzaPublish::sharedInstance().continueShowingWorkInProgressEditorWithSpecs(specs, presenter, host);
        scope.advance(1);
        return wipEditor();
    }
    // Makes a new specs object with a picture and a title. No title and an empty title are
    // different values here, and the mode test uses both.
    static std::shared_ptr<VoruzaPublishWIPSpecs> request(std::optional<std::string> title, int width = 800,
                                                          int height = 600)
    {
        auto specs = VoruzaPublishWIPSpecs::create();
        specs->setImage(page(width, height));
        specs->setTitle(std::move(title));
        return specs;
    }
    // Types at the end of the field, as the keyboard or a paste would; true when the field took it.
    static bool type(ui::TextField& field, const std::string& start, const std::string& typed)
    {
        // The start is laid down with setText and the rest goes through insertText, the call whose
        // refusal is being tested. A refused insertion leaves the start alone, so comparing with
        // start + typed also rejects a text taken in part.
        field.setText(start);
        field.insertText(typed);
        return field.text() == start + typed;
    }
    static bool type(ui::TextView& view, const std::string& start, const std::string& typed)
    {
        view.setText(start);
        // The text view inserts at its selection, so the caret is first moved to the end. The
        // position is taken from the attributed string's length and not from the number of bytes,
        // which differ outside ASCII.
        view.setSelectedRange({cg::AttributedString(start).length(), 0});
        view.insertText(typed);
        return view.text() == start + typed;
    }
    // An alert the editor shows: its navigation controller presents it.
    std::shared_ptr<ui::AlertController> alert(ui::ViewController& editor) const
    {
        // An editor already taken down has no navigation controller, and the answer is then null
        // like that of an editor without an alert.
        auto* navigation = editor.navigationController();
        return navigation ? std::dynamic_pointer_cast<ui::AlertController>(navigation->presentedViewController())
                          : nullptr;
    }
    // Picks the GET requests with "/wips" in their path, in the order the server got them. That
    // covers a user's list as well as a single work's own path.
    std::vector<publish_testing::PortfolioServer::Request> wipLookups() const
    {
        std::vector<publish_testing::PortfolioServer::Request> out;
        for (const auto& r : server.requests())
            if (r.path.find("/wips") != std::string::npos && r.method == "GET")
                out.push_back(r);
        return out;
    }
    void savePicture(const std::string& name)
    {
        // Pictures are written when this variable names a directory. Otherwise the call returns at
        // once and the clock does not move, so no expectation may depend on the half second added
        // below.
        const char* out = std::getenv("PELLOC_TEST_PNG_DIR");
        if (!out)
            return;
        scope.advance(0.5);
        window->layoutIfNeeded();
        // Renders the window's whole layer tree at scale 1, so alerts and bars are in the picture
        // too.
        cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 1), std::string(out) + "/" + name,
                           cg::ImageType::PNG);
    }
};

// Each field has its own limit, counted in UTF-16 units: 55 for the title, 1024 for the
// description, 100000 for the tags. An insertion is taken or refused as a whole: after "My ", a
// paste of "ab<cd" leaves "My " and not "My ab".
TEST_F(WIPEditorTest, TypingIsRefusedPastEachLimitAndWithAnyRefusedCharacterWhole)
{
    auto editor = open(request("Trip"));
    ASSERT_TRUE(editor);
    ui::TextField& title = *editor->titleField();
    ui::TextField& tags = *editor->tagsField();
    ui::TextView& description = *editor->descriptionView();
    const std::string pair = "\U0001F58C"; // two UTF-16 units
    struct Row {
        const char* name;
        // Held as a function so that the typing happens in the loop, under the row's trace, and
        // not while the table is built.
        std::function<bool()> typing;
        bool accepted;
    } rows[] = {
        {"title to 55", [&] { return type(title, std::string(54, 'a'), "b"); }, true},
        {"title 56th", [&] { return type(title, std::string(55, 'a'), "b"); }, false},
        {"title pair to 55", [&] { return type(title, std::string(53, 'a'), pair); }, true},
        {"title pair to 56", [&] { return type(title, std::string(54, 'a'), pair); }, false},
        {"title <", [&] { return type(title, "a", "<"); }, false},
        {"title pasted word with <", [&] { return type(title, "My ", "ab<cd"); }, false},
        {"title >", [&] { return type(title, "a", ">"); }, false},
        {"description to 1024", [&] { return type(description, std::string(1023, 'd'), "e"); }, true},
        {"description 1025th", [&] { return type(description, std::string(1024, 'd'), "e"); }, false},
        {"description <", [&] { return type(description, "hi ", "<"); }, false},
        {"description pasted with >", [&] { return type(description, "", "a>b"); }, false},
        {"tags to 100000", [&] { return type(tags, std::string(99999, 't'), "u"); }, true},
        {"tags 100001st", [&] { return type(tags, std::string(100000, 't'), "u"); }, false},
        {"tags of scripts, marks, digits, commas and spaces",
         [&] {
             // Greek, Japanese and Arabic letters, an "e" followed by a separate combining accent,
             // and digits. A filter that knew just ASCII letters, or letters without marks, would
             // refuse this row.
             return type(tags, "",
                         "\u03b6\u03c9\u03b3\u03c1\u03b1\u03c6\u03b9\u03ba\u03ae, \u65e5\u672c\u8a9e, "
                         "\u0631\u0633\u0645, cafe\u0301, 2015");
         },
         true},
        {"tags #", [&] { return type(tags, "art", "#"); }, false},
        {"tags -", [&] { return type(tags, "art", "-"); }, false},
        {"tags _", [&] { return type(tags, "art", "_"); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.typing(), row.accepted);
    }
    // Typing into the tags marks them as changed by the user.
    EXPECT_TRUE(editor->isTagsFieldUpdated());
}

TEST_F(WIPEditorTest, PublishIsEnabledByTheFieldsAndPublishingTrimsAlertsFocusesAndStores)
{
    struct Row {
        const char* name;
        const char* title;
        const char* tags;
        bool enabled;
        // Null stands in the row whose button is disabled, where it is not read; an empty string
        // means that publishing goes on without an alert.
        const char* alert; // none: the publish goes on
        bool titleFocused;
        // The tags expected in the specs. Spaces around a piece are trimmed and empty pieces
        // dropped, but repeats stay: " art,, design ,art" is stored as art, design, art.
        std::vector<std::string> stored;
    } rows[] = {
        {"title of spaces", "   ", "art", true, "Please enter a title for your work in progress.", true, {}},
        {"tags of commas and spaces", "Trip", ",, ,", false, nullptr, false, {}},
        {"digits only", "Trip", "2015, art", true, "You may not choose only numbers as tags.", false, {}},
        {"digits with a space", "Trip", "20 15", true, "", false, {"20 15"}},
        {"repeats and empty pieces", "Trip", " art,, design ,art", true, "", false, {"art", "design", "art"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clearFacade();
        // The editor is opened with a title, which spares the lookup of the latest work, and the
        // fields are emptied afterwards.
        auto editor = open(request("Trip", 160, 120));
        ASSERT_TRUE(editor);
        editor->titleField()->setText("");
        editor->tagsField()->setText("");
        // Typed and not set, so that the editor notices the change and updates its Publish button.
        editor->titleField()->insertText(row.title);
        editor->tagsField()->insertText(row.tags);
        auto publish = editor->navigationItem()->rightBarButtonItem();
        ASSERT_TRUE(publish);
        // The button and the validation judge differently. A title of three spaces enables the
        // button and is turned down on publishing, while tags made of commas and spaces keep it
        // disabled.
        EXPECT_EQ(publish->isEnabled(), row.enabled);
        if (!row.enabled)
            continue;
        editor->goPublish();
        // Tests for null before reading the first character, then separates an expected alert from
        // the empty string.
        if (row.alert && *row.alert) {
            auto shown = alert(*editor);
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown->title(), "Error");
            EXPECT_EQ(shown->message(), row.alert);
            // The focus goes to the field that is at fault, the title or the tags, and the other
            // must not have it.
            EXPECT_EQ(editor->titleField()->isFirstResponder(), row.titleFocused);
            EXPECT_EQ(editor->tagsField()->isFirstResponder(), !row.titleFocused);
            // The trimmed text is put back into the field, so three spaces become an empty title
            // even though publishing stopped.
            EXPECT_EQ(editor->titleField()->text(), std::string(row.title) == "   " ? "" : row.title) << "trimmed";
            if (std::string(row.name) == "title of spaces")
                savePicture("wip_editor_validation_alert.png");
            continue;
        }
        // Stored before the screens go; the upload then starts.
        auto specs = VoruzaPublishWIPSpecs::sharedSpecs();
        // Read straight after goPublish, before the clock is moved. "20 15" passes as a tag
        // because the space makes it more than digits, whereas "2015" beside "art" stops the
        // publish.
        EXPECT_EQ(specs->tags(), row.stored);
        EXPECT_EQ(specs->title(), std::optional<std::string>("Trip"));
        // An untouched description is stored as an empty string, not left without a value.
        EXPECT_EQ(specs->wipDescription(), std::optional<std::string>(""));
        EXPECT_EQ(specs->matureContent(), ns::Value(false));
        // The upload is run to its end here, so that it cannot report into the next row.
        EXPECT_TRUE(
            untilOnTheClock([&] { return !host->calls.empty() && host->calls.back() == "wipPublishDidComplete"; }));
        // The wait above looks at the last call, and one left over from this row would satisfy it
        // too early.
        host->calls.clear();
    }

    // Close: nothing of the form reaches the specs.
    clearFacade();
    auto editor = open(request("Trip"));
    editor->tagsField()->insertText("kept, out");
    editor->titleField()->setText("Another");
    editor->goClose();
    EXPECT_EQ(VoruzaPublishWIPSpecs::sharedSpecs()->title(), std::optional<std::string>("Trip"));
    // The tags were not given at the start and must still have no value, which is different from
    // an empty list.
    EXPECT_FALSE(VoruzaPublishWIPSpecs::sharedSpecs()->tags().has_value());
    scope.advance(1);
    EXPECT_FALSE(presenter->presentedViewController());
    EXPECT_EQ(host->calls, (std::vector<std::string>{"wipPublishWillClose", "wipPublishDidClose"}));
}

TEST_F(WIPEditorTest, TheModesLookUpWhatTheSpecsLeaveOpen)
{
    // A given title: no lookup, the title editable, never a chevron.
    auto editor = open(request("Trip"));
    ASSERT_TRUE(editor);
    // Checked against the server's log, since a lookup that failed quietly would leave the same
    // screen.
    EXPECT_TRUE(wipLookups().empty());
    EXPECT_TRUE(editor->textFieldShouldBeginEditing(*editor->titleField()));
    EXPECT_TRUE(editor->existingWipArrow()->isHidden());
    savePicture("wip_editor_new_title_pad.png");

    // No title (the share menu's empty name): the latest one is proposed, a click into the title does nothing
    // while it loads.
    clearFacade();
    const std::string mine = "/v2/users/U1@VoruzaID/wips";
    // Holds the answer back so that the loading state can be looked at for as long as the checks
    // need.
    server.holdPath(mine);
    editor = open(request(std::string()));
    // The request has to be at the server before the placeholder is read; releasing earlier could
    // let the answer pass unseen.
    ASSERT_TRUE(until([&] { return server.waitingAt(mine) == 1; }));
    EXPECT_EQ(editor->titleField()->placeholder(), "Loading...");
    EXPECT_FALSE(editor->textFieldShouldBeginEditing(*editor->titleField()));
    savePicture("wip_editor_loading_pad.png");
    server.releasePath(mine);
    ASSERT_TRUE(until([&] { return editor->isLatestWIPLoaded(); }));
    const auto asked = wipLookups();
    // One request and no more: showing the proposal does not ask again.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].path, mine);
    EXPECT_EQ(publish_testing::formByPython(asked[0].rawQuery), "sort=published_date");
    auto specs = VoruzaPublishWIPSpecs::sharedSpecs();
    // The proposal goes further than the fields: the work's id is written to the shared specs as
    // well.
    EXPECT_EQ(specs->originalWIPId().integerValue(), 201);
    // The title is 79 characters long, past the 55 that can be typed, so a title from the server
    // is shown whole.
    EXPECT_EQ(editor->titleField()->text(),
              "Harbour studies at dawn, in ink and wash, with the long walk home over the hill");
    // Compared as a set, because the order of the joined tags is no part of what is tested.
    EXPECT_EQ(splitTags(editor->tagsField()->text()),
              (std::set<std::string>{"ink", "harbour", "\u591c\u660e\u3051", "\u062d\u0628\u0631", "sketch"}))
        << "the revisions' union";
    EXPECT_TRUE(editor->matureContentSwitch()->isOn());
    EXPECT_FALSE(editor->existingWipArrow()->isHidden());
    EXPECT_FALSE(editor->firstRowBackgroundView()->isHidden());
    // With the chevron visible the title gives way and ends 15 points before it, so the two do not
    // overlap.
    EXPECT_DOUBLE_EQ(editor->titleField()->frame().maxX(), editor->existingWipArrow()->frame().minX() - 15);
    EXPECT_FALSE(editor->textFieldShouldBeginEditing(*editor->titleField())) << "the picker's, not the keyboard's";
    savePicture("wip_editor_proposed_pad.png");

    // Nothing to propose: the title asks to be added.
    for (const Answer& answer : {Answer{200, R"({"wips":[]})"}, Answer{500, R"({"valid":false})"}}) {
        // An empty list and a server error lead to the same state: the user starts a new work and
        // sees no alert.
        SCOPED_TRACE(answer.status);
        clearFacade();
        // The picker just taken down may still be asking for its page of the same list: it must not take the
        // answer scripted here.
        ns::testing::settleURLConnections();
        server.script("GET", mine, answer, 1);
        // No title at all this time, where the step above passed an empty one; both start the
        // lookup.
        editor = open(request(std::nullopt));
        // True once the lookup has ended, also when it failed or found nothing, so it does not
        // mean that a work was proposed.
        ASSERT_TRUE(until([&] { return editor->isLatestWIPLoaded(); }));
        EXPECT_EQ(editor->titleField()->placeholder(), "Add a Title");
        EXPECT_EQ(editor->titleField()->accessibilityLabel(), std::optional<std::string>("Add a Title"));
        EXPECT_TRUE(editor->existingWipArrow()->isHidden());
        EXPECT_TRUE(editor->textFieldShouldBeginEditing(*editor->titleField()));
        // Without a proposal no id may stay in the shared specs.
        EXPECT_TRUE(VoruzaPublishWIPSpecs::sharedSpecs()->originalWIPId().isNull());
    }

    // A named work in progress without its title: its own path; a 404 takes the screens down and fails.
    clearFacade();
    // The wait below ends at the first call of any kind, so earlier ones have to go.
    host->calls.clear();
    auto named = request(std::nullopt);
    // An id without a title makes the editor ask for that one work instead of the user's list.
    named->setOriginalWIPId(ns::Value(std::int64_t(999)));
    editor = open(named);
    // The editor returned by open is not checked, because the 404 may already have taken it down.
    ASSERT_TRUE(untilOnTheClock([&] { return !host->calls.empty(); }));
    EXPECT_EQ(server.requestsTo("/v2/wips/999").size(), 1u);
    EXPECT_FALSE(presenter->presentedViewController());
    // The failure is the one report; neither of the two closing calls comes with it.
    ASSERT_EQ(host->calls, std::vector<std::string>{"wipPublishDidFail"});
    ASSERT_TRUE(host->errors.front());
    EXPECT_EQ(host->errors.front()->domain(), "VoruzaPublishErrorDomain");
    // The error carries the HTTP status as its code, so a host can tell a missing work from other
    // failures.
    EXPECT_EQ(host->errors.front()->code(), 404);
    EXPECT_EQ(host->errors.front()->localizedDescription(), "The specified work in progress was not found.");

    // The edit of a revision: Update, no lookup.
    clearFacade();
    // Counted beforehand and compared afterwards, so lookups from earlier steps in the log do not
    // matter.
    const auto before = wipLookups().size();
    auto edit = request(std::nullopt);
    // An edit is recognised by the work's id together with a revision's id. This is a different
    // property from the original id of the step before, which led to a lookup.
    edit->setWorkInProgressId(ns::Value(std::int64_t(7)));
    edit->setRevisionId(ns::Value(std::int64_t(3)));
    editor = open(edit);
    // A further second on the clock gives a late lookup the chance to show up.
    scope.advance(1);
    EXPECT_EQ(editor->navigationItem()->rightBarButtonItem()->title(), "Update");
    EXPECT_EQ(wipLookups().size(), before);
    EXPECT_TRUE(editor->existingWipArrow()->isHidden());
}

TEST_F(WIPEditorTest, TheFirstEmptyFieldTakesTheFocusAHundredthOfASecondAfterAppearing)
{
    auto& kit = VoruzaPublish::sharedInstance();
    struct Row {
        const char* name;
        std::optional<std::string> title, description;
        std::optional<std::vector<std::string>> tags;
        int focused; // 0 title, 1 description, 2 tags, -1 none
    } rows[] = {
        {"all empty but the title", "Trip", std::nullopt, std::nullopt, 1},
        {"only tags empty", "Trip", "Notes", std::nullopt, 2},
        {"all filled", "Trip", "Notes", std::vector<std::string>{"ink"}, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clearFacade();
        auto specs = request(row.title);
        specs->setWipDescription(row.description);
        specs->setTags(row.tags);
        // Called directly because `open` would move the clock by a whole second, far beyond the
        // hundredth at which the focus is set.
        kit.continueShowingWorkInProgressEditorWithSpecs(specs, presenter, host);
        // Appears once the presentation has run; the focus follows 0.01 s later.
        auto editor = wipEditor();
        ASSERT_TRUE(editor);
        bool appeared = false;
        // The steps are half as long as the delay, so the loop can stop after the editor has
        // appeared and before the focus arrives. 200 steps of 0.005 s make one second at most,
        // after which the row fails.
        for (int i = 0; i < 200 && !appeared; ++i) {
            scope.advance(0.005);
            // Both must have finished: the editor itself and the navigation controller that is
            // actually presented.
            appeared = !editor->isBeingPresented() && !editor->navigationController()->isBeingPresented();
        }
        ASSERT_TRUE(appeared);
        // The order matches the numbers in `focused`: title, description, tags.
        std::vector<ui::View*> fields = {editor->titleField().get(), editor->descriptionView().get(),
                                         editor->tagsField().get()};
        for (ui::View* field : fields)
            EXPECT_FALSE(field->isFirstResponder()) << "not before its hundredth of a second";
        // Twice the delay, so the focus is due whichever step the loop stopped at.
        scope.advance(0.02);
        // Looks at all three fields, so a second one with focus fails too. With -1 no index
        // matches and none may have it.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(fields[i]->isFirstResponder(), i == row.focused) << i;
    }
}

TEST_F(WIPEditorTest, TheCardsAndRowsSitByTheDeviceAndTheImage)
{
    auto& kit = VoruzaPublish::sharedInstance();
    struct Row {
        const char* name;
        ns::Device::Idiom idiom;
        ui::Rect window;
        bool extension;
        std::string facebook;
        int width, height;
    } rows[] = {
        {"pad", ns::Device::Idiom::Pad, {0, 0, 1024, 768}, false, "fb-1", 800, 600},
        {"phone", ns::Device::Idiom::Phone, {0, 0, 320, 480}, false, "", 600, 900},
        {"extension", ns::Device::Idiom::Pad, {0, 0, 1024, 768}, true, "fb-1", 800, 600},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clearFacade();
        // Device, window size and the kit's settings are in place before the editor opens, because
        // its views are made and laid out from them. They follow clearFacade so that it cannot
        // undo them.
        ns::Device::setUserInterfaceIdiom(row.idiom);
        window->setFrame(row.window);
        kit.setIsExtension(row.extension);
        kit.setFacebookAppId(row.facebook);
        auto specs = request("\u0631\u0633\u0645 \u2014 \u65e5\u672c\u8a9e \u2014 a long title for a small screen",
                             row.width, row.height);
        specs->setWipDescription(repeated("Bonjour \u2014 \u4f60\u597d \u2014 \u0645\u0631\u062d\u0628\u0627 ", 6));
        // Several scripts in title, description and tags, so the pictures show how mixed text and
        // right-to-left words fit.
        specs->setTags(std::vector<std::string>{"\u03b6\u03c9\u03b3\u03c1\u03b1\u03c6\u03b9\u03ba\u03ae",
                                                "\u65e5\u672c\u8a9e", "\u0631\u0633\u0645"});
        auto editor = open(specs);
        ASSERT_TRUE(editor);
        editor->view()->layoutIfNeeded();
        editor->viewWillLayoutSubviews();
        const ui::Rect card = editor->backgroundView1()->frame();
        if (row.idiom == ns::Device::Idiom::Pad) {
            // The card has a fixed width on a pad. The 1024 wide window leaves 499 points, half of
            // that is 249.5, and the card starts on the whole point 249.
            EXPECT_EQ(card.width(), 525);
            EXPECT_EQ(card.minX(), 249);
            EXPECT_EQ(card.minY(), 19);
        } else {
            // On a phone the card takes the full width of the window instead.
            EXPECT_EQ(card.width(), 320);
            EXPECT_EQ(card.minY(), 14);
            EXPECT_EQ(editor->descriptionView()->frame().height(), 40);
        }
        const ui::Rect thumbnail = editor->wipImageView()->frame();
        EXPECT_EQ(thumbnail.height(), 35);
        // The height is fixed and the width follows the picture: 800 by 600 gives 46.67 points,
        // 600 by 900 gives 23.33. The positions after it are therefore not whole numbers.
        EXPECT_DOUBLE_EQ(thumbnail.width(), 35.0 * row.width / row.height);
        // The title starts where the thumbnail ends, so a wide picture leaves less room for it. On
        // the pad row it runs from about 12 points after the thumbnail to 510.
        EXPECT_DOUBLE_EQ(editor->titleField()->frame().minX(), thumbnail.maxX() + 12);
        EXPECT_DOUBLE_EQ(editor->titleField()->frame().maxX(), card.width() - 15);
        EXPECT_DOUBLE_EQ(editor->matureContentField()->frame().maxX(), card.width() - 110)
            << "the adult-content words end the switch's 80 points and 30 more short of the card's edge";
        // In an extension the second card is left out of the view tree, though the object still
        // exists and can be asked for its superview.
        EXPECT_EQ(editor->backgroundView2()->superview() != nullptr, !row.extension);
        // Needs both an app id and a normal app. The extension row does have an id, which shows
        // that the id alone is not enough.
        EXPECT_EQ(editor->facebookButton() != nullptr, !row.facebook.empty() && !row.extension);
        EXPECT_EQ(editor->divs().size(), 3u);
        if (!row.extension) {
            EXPECT_EQ(editor->backgroundView2()->frame().minY(), card.maxY() + 17);
            EXPECT_EQ(editor->twitterButton()->frame().size, (ui::Size{30, 30}));
        }
        savePicture(std::string("wip_editor_layout_") + row.name + ".png");
        if (row.idiom == ns::Device::Idiom::Phone) {
            // A keyboard on a phone insets the form from below.
            auto info = ns::Dictionary::create();
            // The keyboard's frame as x, y, width and height. Its top at 264 and its height of 216
            // add up to 480, the bottom of the phone's window, so the covered part is the full
            // 216.
            info->setObject(
                ns::Value(ns::Array::create({ns::Value(0.0), ns::Value(264.0), ns::Value(320.0), ns::Value(216.0)})),
                ui::KeyboardFrameEndUserInfoKey);
            ns::NotificationCenter::defaultCenter().postNotificationName(ui::KeyboardWillShowNotification, nullptr,
                                                                         info);
            EXPECT_EQ(editor->scrollView()->contentInset().bottom, 216);
            // The indicators are inset by the same amount, or they would run on behind the
            // keyboard.
            EXPECT_EQ(editor->scrollView()->scrollIndicatorInsets().bottom, 216);
            savePicture("wip_editor_keyboard_phone.png");
            ns::NotificationCenter::defaultCenter().postNotificationName(ui::KeyboardWillHideNotification, nullptr,
                                                                         info);
            // The hiding notification carries the same frame, so the inset has to be cleared
            // because of the notification's name and not because of the rectangle.
            EXPECT_EQ(editor->scrollView()->contentInset().bottom, 0);
        }
    }
    // The kit is one shared instance and the window was resized, so both are put back after the
    // last row.
    kit.setIsExtension(false);
    kit.setFacebookAppId("");
    window->setFrame({0, 0, 1024, 768});
}

} // namespace

namespace {

TEST_F(WIPEditorTest, TheLastEditorReopensOverWhatTheSpecsKeptOnlyWhenTheyHoldTheImage)
{
    auto& kit = VoruzaPublish::sharedInstance();
    // With no image in the shared specs the call does nothing: no screen, and as the last check
    // shows, no report to the host.
    kit.showLastWorkInProgressEditorWithPresentingViewController(presenter, host);
    scope.advance(1);
    EXPECT_FALSE(presenter->presentedViewController()) << "nothing kept, nothing shown";

    // A closed editor's record: the editor shows it again, signed in, and the shared record is not reset.
    auto specs = VoruzaPublishWIPSpecs::sharedSpecs();
    // Fills the shared record by hand, in the state a closed editor leaves behind. The image is
    // what lets the editor reopen.
    specs->setWipImage(page(800, 600));
    specs->setTitle(std::string("Kept title"));
    specs->setWipDescription(std::string("Kept notes"));
    kit.showLastWorkInProgressEditorWithPresentingViewController(presenter, host);
    scope.advance(1);
    auto editor = wipEditor();
    ASSERT_TRUE(editor);
    // The kept title and notes arrive in the fields, so the specs were used as they stood and not
    // replaced by new ones.
    EXPECT_EQ(editor->titleField()->text(), "Kept title");
    EXPECT_EQ(editor->descriptionText(), "Kept notes");
    // The editor reports to the host given in this call.
    EXPECT_EQ(editor->delegate(), host);
    editor->goClose();
    scope.advance(1);
    EXPECT_FALSE(presenter->presentedViewController());
    // The list covers the test from its start, so the first attempt must have left no entry.
    EXPECT_EQ(host->calls, (std::vector<std::string>{"wipPublishWillClose", "wipPublishDidClose"}));
}

TEST_F(WIPEditorTest, ATapOnTheThumbnailOpensItFullScreenAndATapThereClosesIt)
{
    auto editor = open(request("Trip"));
    ASSERT_TRUE(editor);
    // The editor has to be at rest before the thumbnail's place is measured, or the tap could miss
    // it.
    scope.advance(1);
    auto image = editor->wipImageView();
    // In window coordinates, as the touch driver expects them.
    const ui::Rect frame = image->convertRectToView(image->bounds(), nullptr);
    // The screens presented over the window's root: the editor's, then the full screen over it.
    const auto depth = [&] {
        // Walks from one presented controller to the next and counts them, so a screen opened over
        // the editor adds one whichever controller presents it.
        int n = 0;
        for (auto vc = presenter->presentedViewController(); vc; vc = vc->presentedViewController())
            ++n;
        return n;
    };
    // Measured instead of assumed, so the later checks compare with the number of screens the
    // editor itself needs.
    const int editorOnly = depth();
    ui::testing::TouchDriver touches(window);
    touches.tap({frame.minX() + frame.width() / 2, frame.minY() + frame.height() / 2});
    ASSERT_TRUE(untilOnTheClock([&] { return depth() == editorOnly + 1; })) << "the tap opens the full screen";
    // Lets the opening finish, so the second tap meets the full screen and not one still on its
    // way in.
    scope.advance(1);
    touches.tap({200, 200});
    EXPECT_TRUE(untilOnTheClock([&] { return depth() == editorOnly; })) << "a tap there closes it";
    // Counted after a complete opening and closing, which would show a recogniser added again
    // along the way; two of them would answer one tap twice.
    EXPECT_EQ(image->gestureRecognizers().size(), 1u) << "one opening tap";
}

} // namespace
