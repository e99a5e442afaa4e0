// The info form's pickers: the creative fields from the loopback server (sections, the side index, marks up to the
// limit, leaving and reporting, the failure hint and pull to refresh), the licence picker and the visibility
// picker, each driven by touches on its rows.
#include "ProjectInfoFixture.h"

#include "platform/foundation/dates/TimeZone.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/kit/GXContentHintView.h"
#include "publish/kit/base/FolivoColor.h"

using info_testing::ProjectInfoTest;

namespace {

// Every report of the pickers, in order.
class PickersTestRecorder : public VoruzaPublishProjectCreativeFieldViewControllerDelegate,
                            public VoruzaPublishVisibilityViewControllerDelegate {
public:
    // Keeps the texts and drops the keys, in the order the picker hands the rows over. An empty
    // choice is still recorded, as an empty list, so a test can tell "reported nothing chosen"
    // from "did not report".
    void creativeFieldsChosen(const VoruzaPublishCreativeFieldRows& fields) override
    {
        std::vector<std::string> names;
        for (const auto& row : fields)
            names.push_back(row->valueString);
        fieldReports.push_back(names);
    }
    void visibilityChosen(const std::shared_ptr<GXSearchParameterTableItem>& visibility) override
    {
        // Key and text are joined by a space, so one string checks both: key "public" with text
        // "Everyone" gives "public Everyone". A null item is recorded as "none" and is not
        // dereferenced.
        visibilityReports.push_back(visibility ? visibility->key.stringOr() + " " + visibility->valueString : "none");
    }
    std::vector<std::vector<std::string>> fieldReports;
    std::vector<std::string> visibilityReports;
};

// Adds to the form fixture the helpers that open a fields picker, find and tap its rows, and read
// its marks in two ways: marks() from the row objects, shown() from the cell on screen. The two
// can disagree, so tests that change a mark may need both.
class PickersTest : public ProjectInfoTest {
protected:
    // The form over a one-page request, its picker of creative fields pushed and loaded.
    std::shared_ptr<VoruzaPublishProjectCreativeFieldViewController>
    openFields(std::optional<std::vector<std::string>> preselected, std::uint64_t max = 3, bool wait = true)
    {
        auto specs = request();
        specs->setCreativeFields(std::move(preselected));
        form_ = openForm(specs);
        if (!form_)
            return nullptr;
        // The maximum also decides who hears the result. With 3 the form opens its own picker and
        // receives the choice, so such tests check form_ and the shared specs. With another value
        // the picker is built here and reports to the recorder, and the form is not told.
        if (max == 3) {
            form_->goChooseCreativeFields();
        } else {
            auto picker = VoruzaPublishProjectCreativeFieldViewController::create();
            picker->setDelegate(recorder);
            picker->setMaxNumberOfFields(max);
            // Read back from the shared specs instead of from the argument, so openForm must have
            // run first.
            picker->setSelectedCreativeFieldParamNames(VoruzaPublishProjectSpecs::sharedSpecs()->creativeFields());
            navigation()->pushViewController(picker, wait);
        }
        // Taken from the navigation stack, since in the form's own route this helper never holds
        // the picker it pushed. The wait below allows for null, and callers assert on the result
        // before using it.
        auto picker = top<VoruzaPublishProjectCreativeFieldViewController>();
        if (wait) {
            scope.advance(0.5);
            // A shown error hint ends the wait as well as a list does, which lets the failure test
            // use this helper. A caller that goes on to read sections() must therefore expect a
            // successful load. EXPECT is used because ASSERT cannot return from a function that
            // has a result.
            EXPECT_TRUE(until([&] {
                return picker && !picker->isLoading() && (picker->sections() || picker->errorView()->superview());
            }));
        }
        return picker;
    }
    // Where a title is, by the section's header and the row's text.
    static ns::IndexPath pathOf(VoruzaPublishProjectCreativeFieldViewController& picker, const std::string& section,
                                const std::string& text)
    {
        // sections() must be filled, since it is dereferenced unchecked. Its titles and items()
        // run in parallel: index s names the header in one and its rows in the other. The header
        // is part of the search because a popular field stands in two sections, for example "Web
        // Design" under both POPULAR and W.
        const auto& titles = *picker.sections();
        for (std::size_t s = 0; s < titles.size(); ++s)
            if (titles[s].stringOr() == section)
                if (auto rows = std::dynamic_pointer_cast<GXTableSection>(picker.items()[s]))
                    for (std::size_t r = 0; r < rows->rows.size(); ++r)
                        if (std::static_pointer_cast<GXSearchParameterTableItem>(rows->rows[r])->valueString == text)
                            return {long(s), long(r)};
        // A miss fails the test but does not stop it: the caller goes on with the first row of the
        // first section, so later failures may only be a consequence of this one.
        ADD_FAILURE() << text << " under " << section;
        return {0, 0};
    }
    // A person's tap on the row, scrolled to first.
    void tapRow(ui::TableView& table, const ns::IndexPath& path)
    {
        // The scroll is not animated and the layout is forced, so the row's cell exists and has
        // its final place before its middle is computed for the touch.
        table.scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Middle, false);
        table.layoutIfNeeded();
        auto cell = table.cellForRowAtIndexPath(path);
        // ASSERT leaves this helper alone, not the test that called it, so the test's next checks
        // still run after a missing cell.
        ASSERT_TRUE(cell) << path.description();
        touches.tap(middleOf(*cell));
        // Gives the selection, and a picker that leaves because of it, time to run before the
        // caller looks.
        scope.advance(0.5);
    }
    // The marked rows as "section/text".
    static std::vector<std::string> marks(VoruzaPublishProjectCreativeFieldViewController& picker)
    {
        // Reads the row objects, so rows scrolled out of sight count too. The result follows list
        // order, not tap order, and a field with two copies gives two entries.
        std::vector<std::string> out;
        const auto& titles = *picker.sections();
        for (std::size_t s = 0; s < titles.size(); ++s)
            if (auto rows = std::dynamic_pointer_cast<GXTableSection>(picker.items()[s]))
                for (const auto& object : rows->rows) {
                    auto row = std::static_pointer_cast<GXSearchParameterTableItem>(object);
                    if (row->selected)
                        out.push_back(titles[s].stringOr() + "/" + row->valueString);
                }
        return out;
    }
    // The cell a person sees for a row: its check mark and text colour.
    std::string shown(VoruzaPublishProjectCreativeFieldViewController& picker, const ns::IndexPath& path)
    {
        auto& table = *picker.tableView();
        table.scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::Middle, false);
        table.layoutIfNeeded();
        auto cell = table.cellForRowAtIndexPath(path);
        if (!cell)
            return "none";
        const bool checked = cell->accessoryType() == ui::TableViewCellAccessoryType::Checkmark;
        const bool tinted = cell->textLabel()->textColor() == FolivoColor::sdkTintColor();
        // The check mark and the tint must agree. A checked cell without the tint gives "checked
        // (colour differs)", and so does a tinted one without the check mark, as "plain (colour
        // differs)", so comparing with the bare word tests both at once.
        return std::string(checked ? "checked" : "plain") + (tinted == checked ? "" : " (colour differs)");
    }

    std::shared_ptr<PickersTestRecorder> recorder = std::make_shared<PickersTestRecorder>();
    // Set by openFields; the licence and visibility tests keep a form of their own and leave this
    // null.
    std::shared_ptr<VoruzaPublishProjectInfoViewController> form_;
};

TEST_F(PickersTest, TheFieldsArePopularFirstThenTheLettersPresentThenHashAndTheIndexJumpsOnward)
{
    auto picker = openFields(std::nullopt);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->title(), "Fields");
    EXPECT_FALSE(picker->navigationItem()->leftBarButtonItem()) << "pushed: the back button, no close";
    std::vector<std::string> titles;
    for (const auto& t : *picker->sections())
        titles.push_back(t.stringOr());
    // Letters without a field have no section: Q, X, Y and Z are missing, which leaves POPULAR, 22
    // letters and "#", 24 sections in all.
    EXPECT_EQ(titles, (std::vector<std::string>{"POPULAR", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K",
                                                "L",       "M", "N", "O", "P", "R", "S", "T", "U", "V", "W", "#"}));
    const auto rowsOf = [&](std::size_t s) {
        std::vector<std::string> out;
        for (const auto& row : std::static_pointer_cast<GXTableSection>(picker->items()[s])->rows)
            out.push_back(std::static_pointer_cast<GXSearchParameterTableItem>(row)->valueString);
        return out;
    };
    EXPECT_EQ(rowsOf(0), (std::vector<std::string>{"Illustration", "Graphic Design", "Photography", "Drawing",
                                                   "Painting", "Animation", "Typography", "Web Design"}));
    // Accented letters are not folded to their base letter: "Ébénisterie" stands here and not
    // under E.
    EXPECT_EQ(rowsOf(titles.size() - 1), (std::vector<std::string>{"3D Art", "\u00c9b\u00e9nisterie", "\u66f8\u9053"}))
        << "the titles that begin with no letter A to Z";
    // Starts after POPULAR, whose eight rows are copies of rows under the letters and would
    // otherwise be counted twice.
    std::size_t all = 0;
    for (std::size_t s = 1; s < titles.size(); ++s)
        all += rowsOf(s).size();
    EXPECT_EQ(all, 70u);

    auto& table = *picker->tableView();
    // The index has a star and all 26 letters, while the table has 24 sections, so an index
    // position is not a section number. M is 13 in both, but X is position 24, past the last
    // section, 23. A letter without a section goes on to the next one present: Q to R, X and Z to
    // "#".
    ASSERT_EQ(picker->sectionIndexTitlesForTableView(table)->size(), 27u);
    struct Jump {
        const char* title;
        long index;
        std::string lands;
    } jumps[] = {{"\u2605", 0, "POPULAR"}, {"A", 1, "A"},  {"M", 13, "M"},
                 {"Q", 17, "R"},           {"X", 24, "#"}, {"Z", 26, "#"}};
    for (const Jump& jump : jumps)
        EXPECT_EQ(titles[std::size_t(picker->tableViewSectionForSectionIndexTitle(table, jump.title, jump.index))],
                  jump.lands)
            << jump.title;

    // A mark through the index shows in the row a person sees; a tap outside the lists does nothing.
    picker->tableViewDidSelectRowAtIndexPath(table, {99, 0});
    tapRow(table, pathOf(*picker, "#", "\u66f8\u9053"));
    // A single entry also shows that the call with section 99 above marked nothing. One mark is
    // below the form's limit of three, so the picker is still there to be read.
    EXPECT_EQ(marks(*picker), (std::vector<std::string>{"#/\u66f8\u9053"}));
    EXPECT_EQ(shown(*picker, pathOf(*picker, "#", "\u66f8\u9053")), "checked");
    // The shown() call just above scrolled this row into view, so its cell can be fetched here
    // without another scroll.
    auto cell = table.cellForRowAtIndexPath(pathOf(*picker, "#", "\u66f8\u9053"));
    ASSERT_TRUE(cell && cell->textLabel());
    EXPECT_EQ(cell->textLabel()->font(), *cg::Font::fontWithName("VoruzaClean-Light", 17)) << "the list's light face";
}

// Three marks, one of them a popular field's letter copy: the third leaves the picker by itself and the form gets
// each field once, popular first, as the network names them.
TEST_F(PickersTest, TheThirdMarkLeavesAndTheFormGetsThreeFieldsPopularFirst)
{
    auto picker = openFields(std::nullopt);
    ASSERT_TRUE(picker);
    auto& table = *picker->tableView();
    // Taps the letter copy, to show that the mark spreads from there to the popular copy.
    tapRow(table, pathOf(*picker, "W", "Web Design"));
    EXPECT_EQ(marks(*picker), (std::vector<std::string>{"POPULAR/Web Design", "W/Web Design"}))
        << "a popular field is marked in both its sections";
    tapRow(table, pathOf(*picker, "C", "Ceramics"));
    // Three rows are marked by now, but they are two fields: the limit counts a field with two
    // copies once. Counting rows would have closed the picker here.
    EXPECT_EQ(top<VoruzaPublishProjectCreativeFieldViewController>(), picker) << "two of three";
    picture("project_fields_two_marks");
    table.jumpToSectionIndex(0);
    tapRow(table, pathOf(*picker, "POPULAR", "Drawing"));
    EXPECT_TRUE(until([&] { return top<VoruzaPublishProjectInfoViewController>() != nullptr; }))
        << "the third mark leaves";
    // Tapped as Web Design, Ceramics, Drawing, but given in list order. Five rows are marked, and
    // each field is taken at its first copy: Drawing and Web Design from POPULAR, then Ceramics
    // from C.
    EXPECT_EQ(form_->creativeField()->text(), "Drawing, Web Design, Ceramics");
    // The form's line shows the titles, while the specs hold the lower-case names, the same form
    // that preselection compares with.
    EXPECT_EQ(VoruzaPublishProjectSpecs::sharedSpecs()->creativeFields(),
              (std::optional<std::vector<std::string>>{{"drawing", "web design", "ceramics"}}));
}

// At the limit an unmarked field takes no mark, and a marked one loses every copy. Preselection compares lower
// case: "drawing" marks both copies, "Ceramics" none.
TEST_F(PickersTest, AtTheLimitAnUnmarkedTapChangesNothingAndAMarkedOneUnmarksEveryCopy)
{
    // Four names against a limit of three: "Ceramics" matches no row and takes no place, so three
    // fields are marked, as six rows. Starting with a full choice does not close the picker; that
    // takes a tap that adds the last mark.
    auto picker = openFields(std::vector<std::string>{"illustration", "Ceramics", "photography", "drawing"});
    ASSERT_TRUE(picker);
    EXPECT_EQ(marks(*picker),
              (std::vector<std::string>{"POPULAR/Illustration", "POPULAR/Photography", "POPULAR/Drawing", "D/Drawing",
                                        "I/Illustration", "P/Photography"}));
    EXPECT_EQ(shown(*picker, pathOf(*picker, "D", "Drawing")), "checked");
    EXPECT_EQ(shown(*picker, pathOf(*picker, "C", "Ceramics")), "plain");
    auto& table = *picker->tableView();
    table.jumpToSectionIndex(0);
    picture("project_fields_three_marks");
    tapRow(table, pathOf(*picker, "M", "Music"));
    EXPECT_EQ(marks(*picker).size(), 6u) << "the limit refuses a new mark, silently";
    EXPECT_FALSE(alert());
    tapRow(table, pathOf(*picker, "D", "Drawing"));
    // Two of the six rows go with one tap, which leaves two fields and so room for one more.
    EXPECT_EQ(marks(*picker), (std::vector<std::string>{"POPULAR/Illustration", "POPULAR/Photography", "I/Illustration",
                                                        "P/Photography"}));
    // The tap was on the copy under D; this checks that the cell of the other copy is redrawn as
    // well.
    EXPECT_EQ(shown(*picker, pathOf(*picker, "POPULAR", "Drawing")), "plain");
    // The same tap that was refused above now succeeds, since it brings the choice from two fields
    // to three.
    tapRow(table, pathOf(*picker, "M", "Music"));
    EXPECT_TRUE(until([&] { return top<VoruzaPublishProjectInfoViewController>() != nullptr; }))
        << "the mark that fills the choice leaves";
    EXPECT_EQ(form_->creativeField()->text(), "Illustration, Photography, Music");
}

// With a maximum of one a tap moves the mark and leaves.
TEST_F(PickersTest, AMaximumOfOneMovesTheMarkAndLeaves)
{
    // The choice is full from the start, yet a tap on another field is not refused as it is with a
    // limit of three: both marks of Drawing go and Murals takes their place.
    auto picker = openFields(std::vector<std::string>{"drawing"}, 1);
    ASSERT_TRUE(picker);
    tapRow(*picker->tableView(), pathOf(*picker, "M", "Murals"));
    // The picker may already have left the stack, but the local pointer keeps it alive, so its
    // marks can still be read.
    EXPECT_EQ(marks(*picker), (std::vector<std::string>{"M/Murals"}));
    EXPECT_TRUE(until([&] { return top<VoruzaPublishProjectInfoViewController>() != nullptr; }));
    // back() on an empty vector is undefined, so the test must stop here if nothing was reported.
    ASSERT_FALSE(recorder->fieldReports.empty());
    EXPECT_EQ(recorder->fieldReports.back(), std::vector<std::string>{"Murals"});
}

// Leaving before the list came reports nothing chosen; a failed load shows the error hint; pull to refresh builds
// the list anew with only the preselected marks.
TEST_F(PickersTest, AnEarlyLeaveReportsNoneAFailureShowsItsHintAndARefreshDropsNewMarks)
{
    // A maximum other than three makes the recorder the delegate, and without the wait the list
    // has not been awaited when the picker is left.
    auto picker = openFields(std::nullopt, 2, false);
    ASSERT_TRUE(picker);
    picker->view()->layoutIfNeeded();
    EXPECT_TRUE(picker->isLoading()) << "the fetch is out";
    (void)navigation()->popViewControllerAnimated(false);
    // The inner braces are one empty list: exactly one report, with no names in it. No report at
    // all would be a different value and would fail.
    EXPECT_EQ(recorder->fieldReports, std::vector<std::vector<std::string>>{{}});
    // Gives up the test's own reference before time moves on, so this test does not keep the
    // picker alive while its fetch is still out.
    picker.reset();
    scope.advance(1);
    // The left picker's fetch reaches the server before the failure is scripted, or it could take the failure.
    ASSERT_TRUE(until([&] { return !server.requestsTo("/v2/fields").empty(); }));

    clearFacade();
    // The failure is scripted for one request, so the load that follows it gets the server's
    // normal answer with nothing to undo.
    server.script("GET", "/v2/fields", {500, R"({"valid":false,"code":0})"}, 1);
    picker = openFields(std::nullopt, 2);
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker->errorView()->superview());
    EXPECT_EQ(picker->errorView()->textView()->text(), "Sorry, there was an error.");
    EXPECT_FALSE(picker->isLoading());
    picture("project_fields_error");

    // The link of the hint loads again, from the server that answers now.
    picker->load();
    // The sections are checked along with the loading flag, so the wait ends on a list and not on
    // a second failure.
    ASSERT_TRUE(until([&] { return picker->sections() && !picker->sections()->empty() && !picker->isLoading(); }));
    // Set after the list is built, these names mark nothing yet, as the check two lines on shows
    // with Murals alone. They take effect when the list is next built.
    picker->setSelectedCreativeFieldParamNames(std::vector<std::string>{"drawing"});
    // One mark of two, so the picker stays open for the refresh.
    tapRow(*picker->tableView(), pathOf(*picker, "M", "Murals"));
    EXPECT_EQ(marks(*picker), (std::vector<std::string>{"M/Murals"}));
    // Counted before the reload: the wait then needs a new request as well as an idle picker, and
    // cannot be met by the idle state from before.
    const auto before = server.requestsTo("/v2/fields").size();
    picker->reload();
    ASSERT_TRUE(until([&] { return server.requestsTo("/v2/fields").size() > before && !picker->isLoading(); }));
    scope.advance(0.5);
    // The mark on Murals is gone, and the preselected name set earlier now marks both copies of
    // Drawing.
    EXPECT_EQ(marks(*picker), (std::vector<std::string>{"POPULAR/Drawing", "D/Drawing"}));
}

// The licence picker from the form's line: its default, the no-use row, a tap that reports and goes back, an
// unknown code left as it is, and the headings in the current locale's upper case.
TEST_F(PickersTest, TheLicencePickerMarksTheCodeReportsItOnLeavingAndHeadsInTheLocalesCapitals)
{
    struct Row {
        const char* name;
        // None leaves the specs without a licence, which is a different case from the code
        // "no-use".
        std::optional<std::string> given;
        std::vector<std::string> checked;
        const char* tap; // a row's text, or none: Back
        // The code expected in the shared specs afterwards. The first and last rows tap nothing,
        // so there it shows what leaving alone does: an unset licence becomes "by-nc", the default
        // that was marked, and "cc0" stays although no row stands for it.
        std::string reported;
    } rows[] = {
        {"none given", std::nullopt, {"Attribution-Noncommercial"}, nullptr, "by-nc"},
        {"no use", std::string("no-use"), {"No use without explicit permission"}, "Attribution", "by"},
        {"unknown", std::string("cc0"), {}, nullptr, "cc0"},
    };
    for (const Row& row : rows) {
        // Names the table row in each failure message, since all rows run through the same checks.
        SCOPED_TRACE(row.name);
        clearFacade();
        auto specs = request();
        specs->setLicense(row.given);
        auto form = openForm(specs);
        ASSERT_TRUE(form);
        tap(*form->licenseField());
        auto picker = top<VoruzaPublishLicenseViewController>();
        ASSERT_TRUE(picker) << "the licence line opens its picker, no keyboard";
        EXPECT_EQ(picker->title(), "Copyright Settings");
        auto& table = *picker->tableView();
        // The whole list of checked rows is compared, so an extra mark fails as well. For "cc0" it
        // must be empty: the default mark is for a missing code, not for an unknown one.
        EXPECT_EQ(checkedTexts(table), row.checked);
        EXPECT_EQ(picker->tableViewTitleForHeaderInSection(table, 0), std::optional<std::string>("CREATIVE COMMONS"));
        EXPECT_EQ(picker->tableViewTitleForHeaderInSection(table, 1), std::optional<std::string>("NO LICENSE"));
        if (std::string(row.name) == "no use")
            picture("project_licence_picker");
        if (row.tap) {
            // If no visible cell has this text, nothing is tapped, the picker stays on top and the
            // check for the form below fails.
            for (const auto& cell : table.visibleCells())
                if (cell->textLabel()->text() == row.tap)
                    tap(*cell);
        } else {
            (void)navigation()->popViewControllerAnimated(true);
            scope.advance(0.5);
        }
        EXPECT_TRUE(top<VoruzaPublishProjectInfoViewController>());
        EXPECT_EQ(VoruzaPublishProjectSpecs::sharedSpecs()->license(), std::optional<std::string>(row.reported));
        // The line must agree with the code in the specs through the same function, so this also
        // holds for a code that no row has.
        EXPECT_EQ(form->licenseField()->text(), VoruzaPublishUserFriendlyLicense(row.reported));
    }

    // Turkish capitalises "i" as the dotted "İ", which makes both headings differ from the English
    // ones. The locale changes after the loop because the rows above expect the plain capital I.
    ns::Locale::setCurrentLocaleIdentifier("tr_TR");
    auto turkish = VoruzaPublishLicenseViewController::create();
    // This picker is never pushed, so its view is asked for here before its table is used.
    turkish->view()->layoutIfNeeded();
    EXPECT_EQ(turkish->tableViewTitleForHeaderInSection(*turkish->tableView(), 0),
              std::optional<std::string>("CREAT\u0130VE COMMONS"));
    EXPECT_EQ(turkish->tableViewTitleForHeaderInSection(*turkish->tableView(), 1),
              std::optional<std::string>("NO L\u0130CENSE"));
}

// The visibility picker stands alone: Everyone by default, reported as "public"; Draft for a project; a teams
// row starts marked and a tap on Everyone reports it and goes back.
TEST_F(PickersTest, TheVisibilityPickerMarksEveryoneByDefaultAndReportsTheChosenRow)
{
    struct Row {
        const char* name;
        bool project;
        // Null leaves the picker at its own default.
        const char* given; // the chosen row's key, or none
        std::vector<std::string> texts;
        std::vector<std::string> checked;
        const char* tap;
        std::string reported;
    } rows[] = {
        {"default", false, nullptr, {"Everyone", "Teams Only"}, {"Everyone"}, nullptr, "public Everyone"},
        {"project, teams", true, "teams", {"Everyone", "Draft"}, {"Draft"}, "Everyone", "public Everyone"},
        {"teams, a tap on teams",
         false,
         "teams",
         {"Everyone", "Teams Only"},
         {"Teams Only"},
         "Teams Only",
         "teams Teams Only"},
    };
    // One form serves all rows: each picker is pushed on top of it and must go back to it, so the
    // next round starts from the same place.
    auto form = openForm(request());
    ASSERT_TRUE(form);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Cleared for each row, since the recorder is shared and the last check compares the
        // complete list of reports.
        recorder->visibilityReports.clear();
        auto picker = VoruzaPublishVisibilityViewController::create();
        picker->setDelegate(recorder);
        picker->setProject(row.project);
        // The text "as given" appears in no expected result: the picker finds its row by the key
        // and reports that row's own text, "teams Teams Only". For a project the same key "teams"
        // marks the row labelled Draft.
        if (row.given)
            picker->setChosenVisibility(GXSearchParameterTableItem::itemWithValue("as given", ns::Value(row.given)));
        navigation()->pushViewController(picker, false);
        scope.advance(0.5);
        EXPECT_EQ(picker->title(), "Visibility");
        auto& table = *picker->tableView();
        table.layoutIfNeeded();
        std::vector<std::string> texts;
        for (const auto& cell : table.visibleCells())
            texts.push_back(cell->textLabel()->text());
        // Both choices fit on the screen, so the visible cells are the whole list, in order.
        EXPECT_EQ(texts, row.texts);
        EXPECT_EQ(checkedTexts(table), row.checked);
        if (row.project)
            picture("project_visibility_picker");
        // The last row taps the choice that is already marked, which must still report and go back
        // instead of being ignored.
        if (row.tap) {
            for (const auto& cell : table.visibleCells())
                if (cell->textLabel()->text() == row.tap)
                    tap(*cell);
        } else {
            (void)navigation()->popViewControllerAnimated(true);
            scope.advance(0.5);
        }
        EXPECT_TRUE(top<VoruzaPublishProjectInfoViewController>()) << "gone back";
        // Exactly one report is allowed, so a tap that reports and then leaves must not report
        // again on the way out. Leaving by Back with nothing tapped reports the marked default.
        EXPECT_EQ(recorder->visibilityReports, std::vector<std::string>{row.reported});
    }
}

} // namespace
