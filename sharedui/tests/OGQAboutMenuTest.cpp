/*
 * Checks the about menu through a settings panel on a pad host: which rows and headers it has,
 * what its switch reports and which addresses its rows open. The fixture replaces the
 * application's URL opener with one that records into a vector, so a tap leaves a string to
 * compare and no browser starts. Review links are split by a python3 child process, so that their
 * parts are judged by another parser. The opener, the system version and the bundle path are
 * shared by the whole process, so SetUp and TearDown handle them around each test.
 */
#include "sharedui/menus/OGQAboutMenuCollection.h"

#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "sharedui/rows/OGQSettingsMenuDescriptionCell.h"
#include "sharedui/rows/OGQSettingsMenuSwitchCell.h"
#include "sharedui/settings/OGQSettingsMenuView.h"
#include "sharedui/settings/OGQSettingsPanel.h"
#include "sharedui/testing/SettingsPanelHost.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using ogq::testing::SettingsDevice;
using ogq::testing::SettingsPanelHost;

// What python3's urllib.parse makes of an address: "scheme host path" on the first line, then the query's
// name=value pairs, one a line, in order.
std::string parsedByPython(const std::string& url)
{
    // parse_qsl decodes percent escapes and by default leaves out names without a value, so such a
    // parameter would give no line.
    const std::string script = "import sys, urllib.parse as u\n"
                               "p = u.urlsplit(sys.argv[1])\n"
                               "print(p.scheme, p.netloc, p.path)\n"
                               "for k, v in u.parse_qsl(p.query): print(k + '=' + v)\n";
    // The command only names the two variables, in double quotes, so the shell passes each as one
    // argument and does not interpret an & or a quote inside it.
    const std::string command = "python3 -c \"$PELLOC_PARSE_SCRIPT\" \"$PELLOC_PARSE_URL\"";
    // The final 1 overwrites an existing value; without it the second address parsed in a process
    // would be read as the first.
    setenv("PELLOC_PARSE_SCRIPT", script.c_str(), 1);
    setenv("PELLOC_PARSE_URL", url.c_str(), 1);
    std::string out;
    // When the pipe cannot be opened the result stays empty, so the caller's comparison fails
    // instead of the test crashing.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 256> buffer{};
        // fgets stops after a newline or 255 characters; a longer line arrives in pieces, which
        // the appending joins again.
        while (fgets(buffer.data(), int(buffer.size()), pipe))
            out += buffer.data();
        pclose(pipe);
    }
    return out;
}

class OGQAboutMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // Saved before a test sets a version of its own, so that TearDown can restore it and 9.3
        // or 7.1 does not leak into the next test.
        version = ns::Device::systemVersion();
        // The lambda holds this, so TearDown has to take it out while the fixture still lives. Its
        // true tells the application that the address was opened.
        ui::Application::sharedApplication()->setURLOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override
    {
        ui::Application::sharedApplication()->setURLOpener(nullptr);
        ns::Device::setSystemVersion(version);
        ns::Bundle::setMainBundlePath("");
    }
    // A pad with the about menu open beside the main menu.
    std::unique_ptr<SettingsPanelHost> aboutHost()
    {
        auto h = std::make_unique<SettingsPanelHost>(SettingsDevice::Pad);
        auto& data = *h->data;
        data.aboutTitle = "About Pelloc";
        data.descriptionHeader = "What\u2019s New";
        data.descriptionTitle = "Version 2.1";
        auto paragraph = ns::Dictionary::create();
        paragraph->setObject(ns::Value("LAYERS"), kOGQSettingsMenuDescriptionSubHeader);
        paragraph->setObject(ns::Value("Draw on as many layers as you like."), kOGQSettingsMenuDescriptionBody);
        data.sections = ns::Array::create({ns::Value(paragraph)});
        data.usageText = "Pelloc sends information about how you use it, to improve it.";
        data.storeId = "123";
        data.optIn = true;
        h->open();
        openAbout(*h);
        return h;
    }
    static void openAbout(SettingsPanelHost& h)
    {
        // The about row is item 1 of the main menu's first section; the clock then moves on before
        // a caller reads the secondary view.
        h.tapItem(*h.panel().primaryView(), 0, 1);
        h.advance(0.5);
    }
    // Needs openAbout() first, as it dereferences the secondary view. Call it again after the
    // panel is reopened instead of keeping the reference.
    static OGQSettingsMenuView& about(SettingsPanelHost& h) { return *h.panel().secondaryView(); }

    // Created before SetUp runs and destroyed after TearDown, so both find the shared application
    // in place.
    ui::testing::ApplicationScope app;
    std::string version;
    std::vector<std::string> opened;
};

// Five sections; the acknowledgements have a row and a header only when the host answers for them.
TEST_F(OGQAboutMenuTest, TheAcknowledgementsShowOnlyWhenTheHostHasThem)
{
    for (const bool acknowledged : {false, true}) {
        SCOPED_TRACE(acknowledged);
        // aboutHost() opens the panel before it returns, too late to add the acknowledgement
        // texts, so the host is made here.
        auto h = std::make_unique<SettingsPanelHost>(SettingsDevice::Pad);
        h->data->aboutTitle = "About Pelloc";
        if (acknowledged) {
            h->data->acknowledgementsHeader = "Thanks";
            h->data->acknowledgementsTitle = "Made with";
        }
        h->open();
        openAbout(*h);
        auto& view = about(*h);
        // If the tap led to another menu, the counts below would describe that one, so the test
        // stops here.
        ASSERT_EQ(view.menuCollection()->menuType(), 2);
        auto& rows = *view.collectionView();
        ASSERT_EQ(rows.numberOfSections(), 5);
        // Section 1 stays in place with no rows when there are no acknowledgements, so the later
        // sections keep the indices 2, 3 and 4 in both passes.
        const std::vector<long> counts = {2, acknowledged ? 1 : 0, 2, 3, 1};
        for (long section = 0; section < 5; ++section)
            EXPECT_EQ(rows.numberOfItemsInSection(section), counts[section]) << section;
        auto& layout = *rows.collectionViewLayout();
        auto& menu = *view.menuCollection();
        // The acknowledgements' header shrinks to height 0 along with its row. The last section
        // has a row but no header in either pass.
        const std::vector<double> headers = {33, acknowledged ? 33.0 : 0.0, 33, 33, 0};
        for (long section = 0; section < 5; ++section)
            EXPECT_EQ(menu.collectionViewLayoutReferenceSizeForHeaderInSection(rows, layout, section)->height,
                      headers[section])
                << section;
        if (acknowledged) {
            auto thanks = std::dynamic_pointer_cast<OGQSettingsMenuDescriptionCell>(h->cell(view, 1, 0));
            ASSERT_TRUE(thanks);
        }
    }
}

// The usage switch tells the host at once and shows the host's value when the menu is made again.
TEST_F(OGQAboutMenuTest, TheUsageSwitchTellsTheHostAndShowsItsValue)
{
    auto h = aboutHost();
    h->writePng("sharedui_settings_about.png");
    auto usage = std::dynamic_pointer_cast<OGQSettingsMenuSwitchCell>(h->cell(about(*h), 2, 0));
    ASSERT_TRUE(usage);
    EXPECT_EQ(usage->text(), "Send Usage Info");
    EXPECT_TRUE(usage->on());
    // The switch starts on, from optIn in aboutHost(), so one tap turns it off and the host is
    // told 0.
    h->tap(*usage->toggle());
    EXPECT_EQ(h->delegate->log, (std::vector<std::string>{"setAnalyticsOptIn:0"}));

    // Changed in the data alone, without a tap, so the reopened menu can only show off by asking
    // the host again.
    h->data->optIn = false;
    h->close();
    h->open();
    openAbout(*h);
    // The earlier pointer belongs to the menu that was closed, so the cell is fetched anew.
    usage = std::dynamic_pointer_cast<OGQSettingsMenuSwitchCell>(h->cell(about(*h), 2, 0));
    ASSERT_TRUE(usage);
    EXPECT_FALSE(usage->on());
}

// The review, learn-more and legal rows open their addresses through the application; the description, the
// switch's row and the copyright do nothing.
TEST_F(OGQAboutMenuTest, TheLinkRowsOpenTheirAddresses)
{
    // The review link depends on the system version, so it is fixed before the tap and stays the
    // same when the expected link is made below.
    ns::Device::setSystemVersion("9.3");
    auto h = aboutHost();
    auto& view = about(*h);
    // The rows without a link are tapped first, while the record is still empty, so an address
    // opened by one of them shows at once.
    for (const auto& [section, item] : std::vector<std::pair<long, long>>{{0, 0}, {2, 0}, {4, 0}})
        h->tapItem(view, section, item);
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(h->delegate->log.empty());

    // The taps follow the order of the expected list: three legal rows, then learn-more, then
    // review.
    for (long item = 0; item < 3; ++item)
        h->tapItem(view, 3, item);
    h->tapItem(view, 2, 1);
    h->tapItem(view, 0, 1);
    using ns::AppConfiguration;
    const std::vector<std::string> expected = {
        AppConfiguration::stringForKey(AppConfiguration::kSettingsTermsOfUseURL),
        AppConfiguration::stringForKey(AppConfiguration::kSettingsPrivacyPolicyURL),
        AppConfiguration::stringForKey(AppConfiguration::kSettingsThirdPartyNoticesURL),
        AppConfiguration::stringForKey(AppConfiguration::kSettingsUsageLearnMoreURL),
        OGQAboutMenuCollection::reviewLinkForStoreId("123"),
    };
    // Comparing whole vectors also catches an address opened twice or in the wrong order.
    EXPECT_EQ(opened, expected);
    // Covers the four configured addresses; the review link's scheme is checked in the next test.
    // rfind from position 0 looks at the start only and gives npos when the prefix is missing.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i].rfind("https://", 0), 0u) << expected[i];
}

// The review address for store id 123, as python's urllib.parse reads it: the newest version's reviews from
// system 8 on, the application's page before.
TEST_F(OGQAboutMenuTest, TheReviewLinkNamesTheStoreIdentifier)
{
    const std::string base = ns::AppConfiguration::stringForKey(ns::AppConfiguration::kAppStoreReviewBaseURL);
    ASSERT_EQ(base.rfind("https://", 0), 0u) << "https on the desktop, for the browser";
    // Cuts the eight characters the assertion above has just confirmed. What remains must be a
    // bare host, since python prints host and path apart.
    const std::string host = base.substr(std::string("https://").size());
    // 8.0 is the lowest version that gets the reviews page; 7.1 below takes the other branch.
    ns::Device::setSystemVersion("8.0");
    EXPECT_EQ(parsedByPython(OGQAboutMenuCollection::reviewLinkForStoreId("123")),
              "https " + host +
                  " /WebObjects/MZStore.woa/wa/viewContentsUserReviews\n"
                  "id=123\nonlyLatestVersion=true\npageNumber=0\nsortOrdering=1\n");
    ns::Device::setSystemVersion("7.1");
    const std::string old = OGQAboutMenuCollection::reviewLinkForStoreId("123");
    EXPECT_EQ(parsedByPython(old), "https " + host + " /app/id123\n");
    // The raw address is checked as well, because the python script would not show a trailing
    // question mark or a fragment.
    EXPECT_TRUE(old.ends_with("/app/id123"));
}

} // namespace
