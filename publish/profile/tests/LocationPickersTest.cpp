// The location pickers inside the profile editor's navigation, at the loopback network: the parent list's rows
// and callbacks, the indexed country and state lists, the city search with its keystroke searches and keyboard.
#include "ProfileFixture.h"

#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/kernel/Responder.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/testing/SoftwareKeyboard.h"
#include "publish/kit/GXContentHintView.h"
#include "publish/kit/GXNavigationController.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/profile/GXLocationCityController.h"
#include "publish/profile/GXLocationController.h"
#include "publish/profile/GXLocationCountryController.h"
#include "publish/profile/GXLocationEntry.h"
#include "publish/profile/GXLocationStateController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using profile_testing::Answer;
using profile_testing::kMePath;
using profile_testing::meReply;
using Rows = std::vector<std::string>;

// What a level list's delegate heard, one entry a call.
class HeardChoices : public GXLocationDelegate {
public:
    // Both arguments are optional, and an empty one is written as "nil", so a deselection reads
    // "country nil nil" while a choice reads like "country Aland 104 C104". Tests compare these
    // strings whole, so the spacing is part of the format.
    void didSelectCountry(const std::optional<std::string>& c, const std::optional<std::string>& code) override
    {
        calls.push_back("country " + c.value_or("nil") + " " + code.value_or("nil"));
    }
    void didSelectState(const std::optional<std::string>& s, const std::optional<std::string>& code) override
    {
        calls.push_back("state " + s.value_or("nil") + " " + code.value_or("nil"));
    }
    // A city comes with its name alone, without a code, so its entry has two parts, as in "city
    // Sanda".
    void didSelectCity(const std::optional<std::string>& c) override { calls.push_back("city " + c.value_or("nil")); }
    std::vector<std::string> calls;
};

// Opens the lists in two ways: openParent() goes through the editor's own location step, so
// choices reach the parent list and the editor, while openCities() pushes a bare city list whose
// country, state and delegate the test picks itself.
class LocationPickersTest : public profile_testing::ProfileTest {
protected:
    void SetUp() override
    {
        ProfileTest::SetUp();
        server.script("GET", kMePath, Answer{200, meReply("Ada", server.baseURL())});
    }
    // The editor with that place as the host gives it, and its parent list shown with the codes loaded.
    std::shared_ptr<GXLocationController> openParent(const std::string& country, const std::string& state,
                                                     const std::string& city)
    {
        // Some tests call this once per case in a loop, so the facade is cleared before each new
        // editor opens. The place travels in the specs given to open(), not through setters on the
        // parent list.
        clearFacade();
        auto given = VoruzaPublishProfileSpecs::create();
        given->setCountry(country);
        given->setState(state);
        given->setCity(city);
        auto screen = open(given);
        // A null result means that the editor did not open. Callers must check it with ASSERT_TRUE
        // before they use the pointer.
        if (!screen)
            return nullptr;
        // The parent list is reached by the editor's own action, so it is wired to the editor as
        // in use. The clock then moves on a second and settle() follows before the controller is
        // read.
        screen->goChooseLocation();
        scope.advance(1);
        settle();
        return screen->locationController();
    }
    std::shared_ptr<ui::ViewController> top() const
    {
        return navigation() ? navigation()->topViewController() : nullptr;
    }
    // Asks the data source for the cell instead of looking for one on screen, so a row works
    // whether or not it is scrolled into view. A null cell becomes the text "no cell", which makes
    // a comparison fail readably instead of crashing.
    static std::string cellText(ui::TableView& table, const ns::IndexPath& path)
    {
        table.layoutIfNeeded();
        auto cell = table.dataSource()->tableViewCellForRowAtIndexPath(table, path);
        return cell ? cell->textLabel()->text() : "no cell";
    }
    // Rows holding something other than a GXLocationEntry are left out, while an entry without a
    // name gives "nil". A position in the result is therefore a row number only as long as the
    // section's rows are all entries; the country test relies on that.
    static Rows namesIn(GXTableViewController& list, long section)
    {
        Rows names;
        for (long row = 0; row < list.numberOfRowsInSection(section); ++row)
            if (auto entry = std::dynamic_pointer_cast<GXLocationEntry>(list.objectAtIndexPath({section, row})))
                names.push_back(entry->name.value_or("nil"));
        return names;
    }
    // A list without sections gives no titles. value_or() returns its vector by value, so the loop
    // runs over a copy that lives until the loop ends. Tests use a title's position here as its
    // section number.
    static Rows sectionTitles(GXTableViewController& list)
    {
        Rows titles;
        for (const auto& t : list.sections().value_or(std::vector<ns::Value>{}))
            titles.push_back(t.stringOr());
        return titles;
    }
    // Types into the first responder as the host does.
    void type(const std::string& text)
    {
        // Typing goes to whatever holds the focus, not to a named field, so a test also shows that
        // the right field had it. The ASSERT below leaves this helper only; the calling test goes
        // on after the recorded failure.
        auto* input = dynamic_cast<ui::TextInputClient*>(ui::Responder::firstResponder());
        ASSERT_TRUE(input) << "nothing takes the typing";
        input->insertText(text);
        scope.advance(0.01);
    }
    // Level 3 marks a city search; level 2, seen in the tests below, asks for a country's states
    // and is left out here. A search without a city parameter is listed as "-", so it can't be
    // mistaken for one with an empty text. The count() checks come first because at() throws on a
    // missing key.
    std::vector<std::string> cityQueries() const
    {
        std::vector<std::string> out;
        for (const auto& r : server.requestsTo("/utilities/location"))
            if (r.query.count("level") && r.query.at("level") == "3")
                out.push_back(r.query.count("city") ? r.query.at("city") : "-");
        return out;
    }
    // The city list on the editor's navigation, for that country and state, searched for nothing yet.
    std::shared_ptr<GXLocationCityController> openCities(const std::string& countryCode,
                                                         std::optional<std::string> state,
                                                         std::shared_ptr<GXLocationDelegate> delegate = nullptr)
    {
        auto screen = open();
        if (!screen)
            return nullptr;
        // The parent list is bypassed: country code, state and delegate are set by hand before the
        // push. The state code stays unset, which is what the test of the US states lookup needs.
        auto cities = GXLocationCityController::create();
        cities->setCountryCode(countryCode);
        cities->setState(std::move(state));
        cities->setDelegate(delegate);
        navigation()->pushViewController(cities, false);
        scope.advance(0.5);
        return cities;
    }
};

// The City row depends on the country: the US needs a state before it appears, while Japan, which
// has no State row, offers it at once. With no country there is just the Country row.
TEST_F(LocationPickersTest, TheParentListsRowsFollowTheCountryAndItsState)
{
    struct Case {
        const char* name;
        std::string country, state, city;
        Rows rows;
        std::string stateLabel; // the state row's text when it shows
    };
    const auto bundle = GXKitBundle::bundle();
    const std::string stateKey =
        GXLocalizedStringFromBundle("IDS_FOLIVOSDK_LOCATION_PICKER_PARENT_STATE_LABEL", "", bundle);
    const std::string provinceKey =
        GXLocalizedStringFromBundle("IDS_FOLIVOSDK_LOCATION_PICKER_PARENT_PROVINCE_LABEL", "", bundle);
    // An unchosen state shows a prompt in its row, and the prompt's wording differs by country:
    // the US uses the state key and Canada the province key. Once California is chosen, its name
    // replaces the prompt.
    const Case cases[] = {
        {"the US without a state", "United States", "", "", {"Country", "State"}, stateKey},
        {"the US with a state", "United States", "California", "", {"Country", "State", "City"}, "California"},
        {"Canada without a province", "Canada", "", "", {"Country", "State"}, provinceKey},
        {"another country", "Japan", "", "", {"Country", "City"}, ""},
        {"none", "", "", "", {"Country"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = openParent(c.country, c.state, c.city);
        ASSERT_TRUE(parent);
        EXPECT_EQ(parent->rowIdentifiers(), c.rows);
        EXPECT_EQ(parent->tableView()->separatorInset().left, 15);
        // An empty label marks the cases without a State row. They must be skipped, since row 1 is
        // City for Japan and does not exist when no country is set.
        if (!c.stateLabel.empty())
            EXPECT_EQ(cellText(*parent->tableView(), {0, 1}), c.stateLabel);
        // The case is recognised by its label's text, so this picks Canada alone only while the
        // two localised prompts differ.
        if (c.stateLabel == provinceKey) {
            // Canada's list is titled by the province key and lists the provinces.
            parent->tableViewDidSelectRowAtIndexPath(*parent->tableView(), {0, 1});
            scope.advance(1);
            settle();
            auto provinces = std::dynamic_pointer_cast<GXLocationStateController>(top());
            ASSERT_TRUE(provinces);
            EXPECT_EQ(provinces->title(),
                      GXLocalizedStringFromBundle("IDS_FOLIVOSDK_LOCATION_PICKER_REGION_TITLE_PROVINCE", "", bundle));
            EXPECT_EQ(provinces->countryCode().value_or(""), "CA");
            // The section is found by its title instead of a fixed number, because letters without
            // a province have no section. The "O" title's position is then used as the section
            // index, and Ontario must be alone there.
            const Rows titles = sectionTitles(*provinces);
            const auto o = std::find(titles.begin(), titles.end(), "O");
            ASSERT_NE(o, titles.end());
            EXPECT_EQ(namesIn(*provinces, long(o - titles.begin())), Rows{"Ontario"});
            png("provinces");
            // A province of the first section is chosen like any other, and the list pops back.
            const std::string first = namesIn(*provinces, 0).front();
            provinces->tableViewDidSelectRowAtIndexPath(*provinces->tableView(), {0, 0});
            scope.advance(1);
            // The province list was opened by the parent, so the choice arrives in the parent's
            // own state without a delegate being set here.
            EXPECT_EQ(parent->state().value_or("nil"), first);
            EXPECT_EQ(top(), parent);
        }
        png(std::string("parent_") + (c.country.empty() ? "none" : c.country) + (c.state.empty() ? "" : "_state"));
    }
}

// The parent list checks the place it is given against the loaded country codes. A name that isn't
// among them leaves country, state and city unset, and the rows fall back to Country alone.
TEST_F(LocationPickersTest, AnUnknownCountryClearsTheParentListsOwnCopiesAndTellsNobody)
{
    auto parent = openParent("Atlantis", "Poseidonia", "Atlas");
    ASSERT_TRUE(parent);
    EXPECT_FALSE(parent->country());
    EXPECT_FALSE(parent->state());
    EXPECT_FALSE(parent->city());
    EXPECT_EQ(parent->rowIdentifiers(), Rows{"Country"});
    // The shared specs still hold the place as the host gave it, which shows that the clearing
    // stayed inside the parent list and did not go out as a choice of "nothing".
    auto specs = VoruzaPublishProfileSpecs::sharedSpecs();
    EXPECT_EQ(specs->country().value_or("nil"), "Atlantis") << "the editor heard nothing";
    EXPECT_EQ(specs->city().value_or("nil"), "Atlas");
}

// Two copies of the place are followed here: the parent list's own and the one in the shared
// specs. They react differently to the same country being chosen again, so both are checked after
// each call.
TEST_F(LocationPickersTest, TheSameCountryKeepsStateAndCityAnotherEmptiesThemAndDropsTheirLists)
{
    auto parent = openParent("United States", "California", "San Jose");
    ASSERT_TRUE(parent);
    ASSERT_EQ(parent->rowIdentifiers(), (Rows{"Country", "State", "City"}));
    // Row 1 is State and row 2 is City. Opening each makes the parent create that list, and
    // popping without a choice leaves the place as it was, so the parent is on top again for the
    // next tap.
    for (long row : {1, 2}) {
        parent->tableViewDidSelectRowAtIndexPath(*parent->tableView(), {0, row});
        scope.advance(1);
        settle();
        navigation()->popViewControllerAnimated(false);
        scope.advance(0.5);
    }
    // The parent still holds both lists after they were popped. That is what makes the later check
    // meaningful: they go away because the country changed, not because they left the screen.
    ASSERT_TRUE(parent->stateController());
    ASSERT_TRUE(parent->cityController());
    EXPECT_EQ(parent->stateController()->stateCode().value_or(""), "CA");
    EXPECT_EQ(parent->cityController()->stateCode().value_or(""), "CA");
    EXPECT_EQ(parent->cityController()->countryCode().value_or(""), "US");

    // Another state empties the editor's city.
    auto specs = VoruzaPublishProfileSpecs::sharedSpecs();
    // The delegate methods are called directly, as a list would call them on a choice.
    parent->didSelectState("Oregon", "OR");
    EXPECT_EQ(specs->state().value_or("nil"), "Oregon");
    EXPECT_FALSE(specs->city());
    // The state is put back before the city, since a state choice empties the city; in the other
    // order San Jose would be lost again.
    parent->didSelectState("California", "CA");
    parent->didSelectCity("San Jose");
    ASSERT_EQ(specs->city().value_or("nil"), "San Jose");
    parent->didSelectCountry("United States", "US");
    EXPECT_EQ(parent->state().value_or("nil"), "California");
    EXPECT_EQ(parent->city().value_or("nil"), "San Jose");
    EXPECT_TRUE(parent->stateController());
    // The editor's own place still starts over: a country choice always clears the state and city.
    EXPECT_EQ(specs->country().value_or("nil"), "United States");
    EXPECT_FALSE(specs->state());
    EXPECT_FALSE(specs->city());

    // A different country drops the parent's copies and both lists, whose contents belonged to the
    // US.
    parent->didSelectCountry("Japan", "JP");
    // State and city are expected to be set but empty: an unset value would read "nil" and fail.
    // The state code is different and must be unset.
    EXPECT_EQ(parent->state().value_or("nil"), "");
    EXPECT_EQ(parent->city().value_or("nil"), "");
    EXPECT_FALSE(parent->stateCode());
    EXPECT_FALSE(parent->stateController());
    EXPECT_FALSE(parent->cityController());
    EXPECT_EQ(specs->country().value_or("nil"), "Japan");
}

// Seven entries go in and five come out: the null and the empty name are left out. The first
// letter is matched without regard to case, so "alpha" and "aster" stand under A with their
// spelling kept. "123" and "Åland Islands" start with nothing from A to Z and go under the hash.
TEST_F(LocationPickersTest, TheIndexedListGroupsByInitialLetterWithTheRestUnderAHashAfterZ)
{
    server.script("GET", "/utilities/location",
                  Answer{200, R"({"AA":{"id":"AA","n":"alpha"},"BB":{"id":"BB","n":"Beta"},)"
                              R"("AS":{"id":"AS","n":"aster"},"AX":{"id":"AX","n":"\u00c5land Islands"},)"
                              R"("NU":{"id":"NU","n":"123"},"NL":{"id":"NL","n":null},"EM":{"id":"EM","n":""}})"});
    auto parent = openParent("", "", "");
    ASSERT_TRUE(parent);
    parent->tableViewDidSelectRowAtIndexPath(*parent->tableView(), {0, 0});
    scope.advance(1);
    settle();
    auto countries = std::dynamic_pointer_cast<GXLocationCountryController>(top());
    ASSERT_TRUE(countries);
    EXPECT_EQ(sectionTitles(*countries), (Rows{"A", "B", "#"}));
    EXPECT_EQ(namesIn(*countries, 0), (Rows{"alpha", "aster"}));
    EXPECT_EQ(namesIn(*countries, 1), Rows{"Beta"});
    EXPECT_EQ(namesIn(*countries, 2), (Rows{"123", "\u00c5land Islands"})) << "sorted by the lookup, none lost";
    EXPECT_TRUE(countries->shouldAddFooterPadding());
}

// One list is taken through its whole life: opened from the parent, scrolled to the current
// country, given to another delegate, popped, and opened again from the parent.
TEST_F(LocationPickersTest, TwoHundredFiftyCountriesJumpByTheIndexShowTheCurrentCheckedAndAChoicePopsBack)
{
    std::string reply;
    // Names cycle through the alphabet: i = 104 gives 104 % 26 = 0, so 'A' and "Aland 104" with
    // the code C104. Entry 0 is the United States instead, which puts it among the "Uland" names,
    // where i % 26 is 20.
    for (int i = 0; i < 250; ++i) {
        const std::string name =
            i == 0 ? "United States" : std::string(1, char('A' + i % 26)) + "land " + std::to_string(i);
        const std::string id = i == 0 ? "US" : "C" + std::to_string(i);
        reply += (reply.empty() ? "" : ",") + ("\"" + id + "\":") + R"({"id":")" + id + R"(","n":")" + name + "\"}";
    }
    // The United States keep their code, so the parent list knows them.
    server.script("GET", "/utilities/location", Answer{200, "{" + reply + "}"});
    auto parent = openParent("United States", "", "");
    ASSERT_TRUE(parent);
    auto heard = std::make_shared<HeardChoices>();
    parent->tableViewDidSelectRowAtIndexPath(*parent->tableView(), {0, 0});
    scope.advance(1);
    settle();
    auto countries = std::dynamic_pointer_cast<GXLocationCountryController>(top());
    ASSERT_TRUE(countries);
    auto table = countries->tableView();
    // Summed over the sections, so a country lost or listed twice by the grouping would change the
    // total.
    long total = 0;
    for (long s = 0; s < countries->numberOfSections(); ++s)
        total += countries->numberOfRowsInSection(s);
    EXPECT_EQ(total, 250);
    // Its rows in the kit's light face of 17 points on the list's own background.
    auto first = table->dataSource()->tableViewCellForRowAtIndexPath(*table, {0, 0});
    EXPECT_EQ(first->textLabel()->font().size, 17);
    EXPECT_EQ(first->backgroundColor(), countries->isPresentedFromSDK() ? FolivoColor::sdkContentBackgroundColor()
                                                                        : FolivoColor::folivoContentBackgroundColor());
    // The section returned is used from here on, and its title is checked right away, so the test
    // does not depend on how many letters come before U.
    const long u = countries->tableViewSectionForSectionIndexTitle(*table, "U", 21);
    EXPECT_EQ(sectionTitles(*countries)[std::size_t(u)], "U");
    const auto names = namesIn(*countries, u);
    // If the name is missing, std::find returns the end and this equals names.size(). The
    // assertion below stops the test before such a number is used as a row.
    const long current = long(std::find(names.begin(), names.end(), "United States") - names.begin());
    ASSERT_LT(current, long(names.size()));
    // The row is brought into view and laid out before the table is asked for its cell. The
    // neighbour further down comes from the data source, so it need not be visible.
    table->scrollToRowAtIndexPath({u, current}, ui::TableViewScrollPosition::Top, false);
    table->layoutIfNeeded();
    auto cell = table->cellForRowAtIndexPath({u, current});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->accessoryType(), ui::TableViewCellAccessoryType::Checkmark);
    // The modulo wraps to row 0 when the current country is the section's last: with ten names and
    // current = 9, (9 + 1) % 10 = 0.
    EXPECT_EQ(table->dataSource()
                  ->tableViewCellForRowAtIndexPath(*table, {u, (current + 1) % long(names.size())})
                  ->accessoryType(),
              ui::TableViewCellAccessoryType::None);
    png("countries_index");

    // Deselection: the current one tapped says nil and nil and the list stays.
    countries->setDelegate(heard);
    countries->setDeselectAllowed(true);
    countries->tableViewDidSelectRowAtIndexPath(*table, {u, current});
    scope.advance(0.5);
    EXPECT_EQ(heard->calls, Rows{"country nil nil"});
    EXPECT_EQ(top(), countries);
    EXPECT_FALSE(countries->country());
    // Any other choice pops back.
    countries->tableViewDidSelectRowAtIndexPath(*table, {0, 0});
    scope.advance(1);
    // Section A holds the multiples of 26 from 26 to 234. Sorted as text, "Aland 104" comes before
    // "Aland 26", because '1' sorts before '2', so it is row 0.
    EXPECT_EQ(heard->calls.back(), "country Aland 104 C104");
    EXPECT_NE(top(), countries);

    // Opened from the parent list, the country list answers to it: a choice there is the parent's.
    parent->tableViewDidSelectRowAtIndexPath(*parent->tableView(), {0, 0});
    scope.advance(1);
    settle();
    // The parent shows the same list object again instead of a new one, although that list was
    // popped and had its delegate replaced meanwhile.
    ASSERT_EQ(top(), countries);
    countries->tableViewDidSelectRowAtIndexPath(*table, {1, 0});
    scope.advance(1);
    // The parent hears this choice even though the list last answered to the recording delegate,
    // so opening it from the parent has made the parent its delegate again.
    EXPECT_EQ(parent->country().value_or("nil"), namesIn(*countries, 1).front());
}

TEST_F(LocationPickersTest, EveryKeystrokeSearchesAndOnlyTheCurrentPrefixesReplyFillsTheList)
{
    // Japan needs no states lookup, so each keystroke leads straight to a city search and the
    // count of requests is the count of keystrokes.
    auto cities = openCities("JP", std::nullopt);
    ASSERT_TRUE(cities);
    ASSERT_TRUE(cities->citySearchBar()->searchField()->isFirstResponder()) << "the keyboard shows at once";
    // The holds are in place before the first key, so no answer can slip through early and the
    // test alone decides the order in which they arrive.
    for (const char* prefix : {"S", "Sa", "San"})
        server.holdPath(std::string("/utilities/location?city=") + prefix);
    type("S");
    type("a");
    type("n");
    ASSERT_TRUE(until([&] {
        return server.waitingAt("/utilities/location?city=S") + server.waitingAt("/utilities/location?city=Sa") +
                   server.waitingAt("/utilities/location?city=San") ==
               3;
    }));
    // One search a keystroke; they travel side by side, so the server may see them in any order.
    Rows sent = cityQueries();
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (Rows{"S", "Sa", "San"}));
    // Released newest first: the stale answers (Sendai and Sapporo among them) come last and are dropped.
    server.releasePath("/utilities/location?city=San");
    // Waits for the newest answer to fill the list before the older ones are let go; otherwise
    // nothing would prove that they came later.
    ASSERT_TRUE(until([&] { return namesIn(*cities, 0) == Rows{"Sanda"}; }));
    server.releasePath("/utilities/location?city=Sa");
    server.releasePath("/utilities/location?city=S");
    settle();
    // The same check as before the release, now after settle(): had a stale answer been taken, its
    // longer list would stand here.
    EXPECT_EQ(namesIn(*cities, 0), Rows{"Sanda"});
    EXPECT_EQ(cities->tableView()
                  ->dataSource()
                  ->tableViewCellForRowAtIndexPath(*cities->tableView(), {0, 0})
                  ->textLabel()
                  ->font()
                  .size,
              17);
    png("cities_results");

    // Clearing the text keeps the results and asks nothing.
    const auto asked = cityQueries().size();
    auto* input = dynamic_cast<ui::TextInputClient*>(ui::Responder::firstResponder());
    ASSERT_TRUE(input);
    // Selecting everything first makes the deletion a single edit from "San" to "". Deleting
    // letter by letter would pass through "Sa" and "S" and could start searches of its own.
    input->selectAll();
    input->pressKey(ui::EditingKey::Backspace);
    settle();
    EXPECT_EQ(cities->citySearchBar()->text(), "");
    EXPECT_EQ(cityQueries().size(), asked);
    EXPECT_EQ(namesIn(*cities, 0), Rows{"Sanda"});

    // A choice goes to the delegate and pops back.
    auto heard = std::make_shared<HeardChoices>();
    cities->setDelegate(heard);
    cities->tableViewDidSelectRowAtIndexPath(*cities->tableView(), {0, 0});
    scope.advance(1);
    EXPECT_EQ(heard->calls, Rows{"city Sanda"});
    EXPECT_NE(top(), cities);
}

// A US search sends the state's code, but the list here knows the state's name at most. The first
// keystroke therefore causes two requests in a row: level 2 for the states, then level 3 for the
// cities.
TEST_F(LocationPickersTest, TheUSWithoutAStateCodeAsksTheStatesFirst)
{
    struct Case {
        const char* name;
        std::optional<std::string> state;
        bool statesFail;
        std::string stateprov; // "-" for none; "" for no city search
    };
    // California is found and sent as "CA". Atlantis is not among the states, so the search still
    // goes out but without a stateprov parameter. When the lookup itself fails, there is no search
    // at all and the error view shows.
    const Case cases[] = {
        {"a known state", "California", false, "CA"},
        {"a name not found", "Atlantis", false, "-"},
        {"the states lookup fails", "California", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearFacade();
        auto cities = openCities("US", c.state);
        ASSERT_TRUE(cities);
        // Opening the editor may already have asked for locations, so the requests up to here are
        // counted and cut off below; sent[0] is then the first one the keystroke caused.
        const auto before = server.requestsTo("/utilities/location").size();
        // Scripted after the list has opened, and for one answer only, so the failure meets the
        // states lookup and not an earlier request.
        if (c.statesFail)
            server.script("GET", "/utilities/location", Answer{500, R"({"errors":{"location":"down"}})"}, 1);
        type("S");
        settle();
        const auto all = server.requestsTo("/utilities/location");
        std::vector<publish_testing::PortfolioServer::Request> sent(all.begin() + long(before), all.end());
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent[0].query.at("level"), "2");
        EXPECT_EQ(sent[0].query.at("country"), "US");
        if (c.stateprov.empty()) {
            EXPECT_EQ(sent.size(), 1u) << "no search follows a failed states lookup";
            EXPECT_FALSE(cities->errorView()->isHidden());
            png("cities_failed");
            continue;
        }
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[1].query.at("level"), "3");
        EXPECT_EQ(sent[1].query.count("stateprov") ? sent[1].query.at("stateprov") : "-", c.stateprov);
    }
}

// The counterpart of the test above: with the code given along with the name, a keystroke costs
// exactly one request, and it already carries the state.
TEST_F(LocationPickersTest, AKnownStateCodeSearchesTheCitiesAtOnce)
{
    auto cities = openCities("US", "California");
    ASSERT_TRUE(cities);
    cities->setStateCode("CA");
    const auto before = server.requestsTo("/utilities/location").size();
    type("S");
    settle();
    const auto all = server.requestsTo("/utilities/location");
    ASSERT_EQ(all.size(), before + 1) << "no states lookup first";
    EXPECT_EQ(all.back().query.at("level"), "3");
    EXPECT_EQ(all.back().query.count("stateprov") ? all.back().query.at("stateprov") : "-", "CA");
}

// The text grows from "O" to "Ox", so two searches run. The scripted answer serves just the first,
// where the null name is dropped and two of three entries remain; the second gets the server's
// usual answer, which has no match.
TEST_F(LocationPickersTest, ACityReplysNullNamesAreSkippedAndAnEmptyReplyShowsTheEmptyList)
{
    auto cities = openCities("JP", std::nullopt);
    ASSERT_TRUE(cities);
    server.script("GET", "/utilities/location",
                  Answer{200, R"({"1":{"id":"1","n":null},"2":{"id":"2","n":"Osaka"},"3":{"id":"3","n":"Otaru"}})"}, 1);
    type("O");
    settle();
    EXPECT_EQ(namesIn(*cities, 0), (Rows{"Osaka", "Otaru"}));
    type("x");
    settle();
    EXPECT_TRUE(namesIn(*cities, 0).empty());
    png("cities_empty");
}

// The bar's top is 0 inside the kit and the navigation bar's height plus an extra elsewhere. With
// a bar 44 high, that is 44 in a form sheet or popover and 44 + 20 = 64 outside the kit.
TEST_F(LocationPickersTest, TheSearchBarSitsByHowTheListIsPresented)
{
    struct Case {
        const char* name;
        ui::ModalPresentationStyle style;
        bool kit, popover;
        double extra; // above the navigation bar's height; -1: at 0
    };
    const Case cases[] = {
        {"form sheet", ui::ModalPresentationStyle::FormSheet, false, false, 0},
        {"inside the kit", ui::ModalPresentationStyle::FullScreen, true, false, -1},
        {"outside the kit", ui::ModalPresentationStyle::FullScreen, false, false, 20},
        {"in a popover", ui::ModalPresentationStyle::FullScreen, false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearFacade();
        auto cities = GXLocationCityController::create();
        // The flags and the modal style are set before the list is presented, so they are known
        // when its view is first laid out.
        cities->setPresentedFromSDK(c.kit);
        cities->setInPopover(c.popover);
        auto holder = GXNavigationController::createWithRootViewController(cities);
        holder->setModalPresentationStyle(c.style);
        presenter->presentViewController(holder, false);
        scope.advance(0.5);
        cities->view()->layoutIfNeeded();
        const double bar = holder->navigationBar()->frame().height();
        EXPECT_EQ(cities->citySearchBar()->frame().minY(), c.extra < 0 ? 0 : bar + c.extra);
        EXPECT_EQ(cities->citySearchBar()->frame().height(), 45);
        EXPECT_EQ(cities->citySearchBar()->frame().minX(), 0);
        EXPECT_EQ(cities->citySearchBar()->frame().width(), cities->view()->bounds().width());
        // The search bar is 45 high and the table starts 46 below its top, which leaves one point
        // between them.
        EXPECT_EQ(cities->tableView()->frame().minY(), cities->citySearchBar()->frame().minY() + 46);
        // The popover case is left out because its kit flag is false too: it would write the same
        // "network" picture name as the case before it.
        if (c.style == ui::ModalPresentationStyle::FullScreen && !c.popover)
            png(std::string("cities_colours_") + (c.kit ? "kit" : "network"));
    }
}

// The same list is tried in two places with the same 300-point keyboard: on the editor's
// navigation, where its insets follow the keyboard, and presented on its own, where they must stay
// 0.
TEST_F(LocationPickersTest, TheKeyboardInsetsTheCityListOnlyUnderTheProfileEditor)
{
    // Created before any field takes the focus, so it is there for the first keyboard the city
    // list brings up.
    ui::testing::SoftwareKeyboard keyboard(300);
    auto cities = openCities("JP", std::nullopt);
    ASSERT_TRUE(cities);
    (void)cities->citySearchBar()->resignFirstResponder();
    // The search field takes the focus as soon as the list opens, so it had to give it up first;
    // this gives a starting point without a keyboard.
    scope.advance(0.5);
    EXPECT_EQ(cities->tableView()->contentInset().bottom, 0);
    ASSERT_TRUE(cities->citySearchBar()->becomeFirstResponder());
    scope.advance(0.5);
    EXPECT_EQ(cities->keyboardHeight(), 300);
    EXPECT_EQ(cities->tableView()->contentInset().bottom, 300);
    EXPECT_EQ(cities->tableView()->scrollIndicatorInsets().bottom, 300);
    // The overlay must end where the keyboard begins: in a view 800 high, its lower edge would be
    // at 800 - 300 = 500.
    const ui::Rect overlay = cities->rectForOverlayView();
    EXPECT_EQ(overlay.maxY(), cities->view()->bounds().height() - 300) << "the hints stay above the keyboard";
    (void)cities->citySearchBar()->resignFirstResponder();
    scope.advance(0.5);
    EXPECT_EQ(cities->tableView()->contentInset().bottom, 0);

    // Elsewhere the list leaves its insets alone.
    clearFacade();
    auto elsewhere = GXLocationCityController::create();
    presenter->presentViewController(GXNavigationController::createWithRootViewController(elsewhere), false);
    scope.advance(0.5);
    // Either answer will do: the field may already have the focus from opening, so the request's
    // result alone does not decide. What matters is that the keyboard is up when the inset is
    // read.
    ASSERT_TRUE(elsewhere->citySearchBar()->becomeFirstResponder() ||
                elsewhere->citySearchBar()->searchField()->isFirstResponder());
    scope.advance(0.5);
    EXPECT_EQ(elsewhere->tableView()->contentInset().bottom, 0);
}

} // namespace
