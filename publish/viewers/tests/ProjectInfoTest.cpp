/*
 * Builds the project info view, and the screen that holds it, from small in-memory projects and
 * checks their text, links, frames and colours. Each test hands a project and two recording
 * delegates to a view or controller and reads the result back. Taps are played by calling the
 * view's link handler with an address; the delegates' records then tell where they went. Delegate
 * switches are changed between views, and a fresh view is built after each change. The device
 * idiom is global, so the fixture saves and restores it.
 */
#include "publish/viewers/GXProjectInfoView.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/dates/Date.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/text/StringEncoding.h"
#include "platform/graphics/Text.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/system/MailComposeViewController.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/MailAccountScope.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/viewers/VoruzaPublishProjectDisplayViewController.h"
#include "publish/viewers/VoruzaPublishProjectInfoController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A host that opens links (or not) and records them.
class InfoTestHost : public VoruzaPublishProjectViewDelegate {
public:
    bool opens = true;
    std::vector<std::string> opened;
    bool implementsOpenAppURL() const override { return opens; }
    void openAppURL(const std::optional<ns::URL>&, const std::optional<ns::URL>& web) override
    {
        // An absent web address is recorded as an empty string, so the call still counts in the
        // size of the list.
        opened.push_back(web ? web->absoluteString() : "");
    }
};

// Answers for tag search and reporting, each behind its own switch, so a test can take one away
// and keep the other. Calls are recorded whatever the switches say.
class InfoTestCustomization : public VoruzaPublishProjectViewCustomizationDelegate {
public:
    bool searches = true;
    bool reports = true;
    std::vector<std::string> tags;
    int reported = 0;
    bool implementsOpenProjectsWithTag() const override { return searches; }
    void openProjectsWithTag(const std::string& tag) override { tags.push_back(tag); }
    bool implementsReportProject() const override { return reports; }
    void reportProject(const std::shared_ptr<VoruzaPublishProject>&) override { ++reported; }
};

class ProjectInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        // Read before the phone idiom is forced, so TearDown puts back the earlier value even
        // after a test that moved on to a pad.
        idiom_ = ns::Device::userInterfaceIdiom();
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    }
    void TearDown() override { ns::Device::setUserInterfaceIdiom(idiom_); }

    // Both dates are fixed and present until a test resets one. The licence and the tool addresses
    // are not set here; tests that need them fill them in before building a view.
    static std::shared_ptr<VoruzaPublishProject> project(std::vector<std::string> tags,
                                                         std::vector<std::string> tools = {},
                                                         std::optional<std::string> description = std::nullopt)
    {
        auto made = std::make_shared<VoruzaPublishProject>();
        made->publishedOn = ns::Date::dateWithTimeIntervalSince1970(1700000000);
        made->modifiedOn = ns::Date::dateWithTimeIntervalSince1970(1700000500);
        made->contentDescription = std::move(description);
        std::vector<ns::Value> values;
        for (auto& tag : tags)
            values.emplace_back(tag);
        made->tags = ns::Array::create(std::move(values));
        made->toolsUsed = std::move(tools);
        return made;
    }

    std::shared_ptr<GXProjectInfoView> info(const std::shared_ptr<VoruzaPublishProject>& shown, double width = 320)
    {
        auto view = GXProjectInfoView::create({0, 0, width, 480}, shown, host, custom);
        // Callers read frames, dividers and the report link straight away, so layout has to run
        // before the view is handed out.
        view->layoutIfNeeded();
        return view;
    }

    // Every link of the info text with the text it covers, in order.
    static std::vector<std::pair<std::string, std::string>> links(const ui::TextView& view)
    {
        std::vector<std::pair<std::string, std::string>> found;
        const auto& text = view.attributedText();
        std::size_t at = 0;
        // Jumps from one attribute run to the next. In "Tags: sky, sky" the unlinked comma and
        // space keep the two words in separate runs, so two equal links are reported as two
        // entries.
        while (at < text.length()) {
            cg::TextRange run;
            const auto& attributes = text.attributesAtIndex(at, &run);
            if (attributes.link)
                found.emplace_back(*attributes.link, text.attributedSubstringFromRange(run).string());
            at = run.end();
        }
        return found;
    }

    // Where a text starts, in UTF-16 units.
    static std::size_t offsetOf(const ui::TextView& view, const std::string& part, std::size_t from = 0)
    {
        // find and from count UTF-8 bytes while attribute ranges count UTF-16 units, so the text
        // before the match is converted: with "é" alone ahead of it, byte offset 2 becomes 1. If
        // the part is missing, the test fails but goes on, and the length of the whole text is
        // returned.
        const auto bytes = view.text().find(part, from);
        EXPECT_NE(bytes, std::string::npos) << part;
        return ns::utf16Length(std::string_view(view.text()).substr(0, bytes));
    }

    // Declared first, so it is made before the delegates and destroyed after them; it also stands
    // during SetUp and TearDown.
    ui::testing::ApplicationScope scope;
    std::shared_ptr<InfoTestHost> host = std::make_shared<InfoTestHost>();
    std::shared_ptr<InfoTestCustomization> custom = std::make_shared<InfoTestCustomization>();
    ns::Device::Idiom idiom_ = ns::Device::Idiom::Unspecified;
};

using InfoLinks = std::vector<std::pair<std::string, std::string>>;

// Tags are joined, and each links the right occurrence: only inside the tags paragraph, one after the other, and
// never among the tools.
TEST_F(ProjectInfoTest, EachTagLinksItsOwnPlaceInTheTagsParagraph)
{
    struct Case {
        const char* name;
        std::vector<std::string> tags;
        std::vector<std::string> tools;
        std::optional<std::string> description;
        std::string tagsLine;
        InfoLinks links;
    };
    // In the description case "moon" already stands in the text before the tags paragraph, so a
    // search from the start would link the wrong place. In the escaped case the space, & and /
    // become %20, %26 and %2F in the address, while the shown text keeps them.
    const std::vector<Case> cases = {
        {"one tag", {"ink"}, {}, std::nullopt, "Tags: ink", {{"tag:ink", "ink"}}},
        {"three", {"a", "b", "c"}, {}, std::nullopt, "Tags: a, b, c", {{"tag:a", "a"}, {"tag:b", "b"}, {"tag:c", "c"}}},
        {"in the description", {"moon"}, {}, "a moon at night", "Tags: moon", {{"tag:moon", "moon"}}},
        {"equal tags", {"sky", "sky"}, {}, std::nullopt, "Tags: sky, sky", {{"tag:sky", "sky"}, {"tag:sky", "sky"}}},
        // "Pen" is not a tag's text before the tools label; its second place, among the tools, stays unlinked.
        {"among the tools",
         {"ink", "Pen"},
         {"Pen"},
         std::nullopt,
         "Tags: ink, Pen",
         {{"tag:ink", "ink"}, {"tag:Pen", "Pen"}}},
        {"escaped", {"a b&c/d"}, {}, std::nullopt, "Tags: a b&c/d", {{"tag:a%20b%26c%2Fd", "a b&c/d"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = info(project(c.tags, c.tools, c.description));
        const auto& text = *view->projInfoText();
        EXPECT_NE(text.text().find(c.tagsLine), std::string::npos) << text.text();
        const auto found = links(text);
        EXPECT_EQ(found, c.links);
        // Each link lies after the tags label and before the tools label.
        const std::size_t tags = offsetOf(text, "Tags:");
        // Without tools there is no such label to find, so the end of the text is the limit.
        const std::size_t tools = c.tools.empty() ? text.attributedText().length() : offsetOf(text, "Tools Used:");
        std::size_t at = 0;
        while (at < text.attributedText().length()) {
            cg::TextRange run;
            if (text.attributedText().attributesAtIndex(at, &run).link) {
                // The comparison of addresses and words above cannot tell one "moon" from another;
                // the position can. Both limits are label starts: in "Tags: ink" the link begins 6
                // units after the first, and its end is exclusive, so it may equal the second.
                EXPECT_GT(run.location, tags);
                EXPECT_LE(run.end(), tools);
            }
            at = run.end();
        }
    }
    // Without a tag search no tag links.
    custom->searches = false;
    EXPECT_TRUE(links(*info(project({"ink"}))->projInfoText()).empty());
}

TEST_F(ProjectInfoTest, TheLicenceIsChosenByItsEndingElseTheDescriptionElseNone)
{
    struct Case {
        std::optional<std::string> code;
        std::optional<std::string> description;
        std::optional<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"by-nc-nd", std::nullopt, "Attribution Non-commercial No Derivatives"},
        {"by", std::nullopt, "Attribution"},
        {"x-by-sa", std::nullopt, "Attribution Share Alike"},
        {"by-nc-sa", "free text", "Attribution Non-commercial Share Alike"},
        {"no-use", std::nullopt, "No use is allowed without explicit permission from owner."},
        {"gpl", "All rights kept by the studio", "All rights kept by the studio"},
        {std::nullopt, "Only the description", "Only the description"},
        {"gpl", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.value_or("none"));
        auto shown = project({"ink"});
        shown->license = c.code;
        shown->licenseDescription = c.description;
        // The rule is checked on its own first and then through the view, so a failure tells the
        // choice from the display.
        EXPECT_EQ(GXProjectInfoView::licenseText(*shown), c.shown);
        auto view = info(shown);
        EXPECT_EQ(view->copyrightLabel() != nullptr, c.shown.has_value());
        if (c.shown) {
            EXPECT_EQ(view->copyrightLabel()->text(), "COPYRIGHT INFO");
            EXPECT_EQ(view->copyrightText()->text(), *c.shown);
            EXPECT_EQ(view->dividers().size(), 2u);
        }
    }
}

// The report link shows only for a reporting host on a device with mail, 25 below the info text without a
// licence; its tap reports.
TEST_F(ProjectInfoTest, TheReportLinkNeedsMailAndAReporterAndSitsUnderTheText)
{
    EXPECT_EQ(info(project({"ink"}))->reportLink(), nullptr); // this desktop has no mail account
    // Lives to the end of the test, so the missing link in the last check comes from the reports
    // switch and not from a lack of mail.
    ui::testing::MailAccountScope mail;
    auto view = info(project({"ink"}));
    ASSERT_NE(view->reportLink(), nullptr);
    // The link is 18 high, so its bottom lies 43 below the info text, and the scrollable height
    // ends 16 further down, at 59.
    EXPECT_EQ(view->reportLink()->frame(), (ui::Rect{16, view->projInfoText()->frame().maxY() + 25, 280, 18}));
    EXPECT_EQ(view->scrollView()->contentSize().height, view->reportLink()->frame().maxY() + 16);
    // False means the view has dealt with the tap itself and the text view must not open the
    // address.
    EXPECT_FALSE(view->textViewShouldInteractWithURL(*view->reportLink(), "report:true", {}));
    EXPECT_EQ(custom->reported, 1);
    custom->reports = false;
    EXPECT_EQ(info(project({"ink"}))->reportLink(), nullptr);
}

// Taps: a tag goes decoded to the search, a tool or web link to the host, and what nobody answers to the system.
TEST_F(ProjectInfoTest, LinkTapsReachTheirReceiversOrFallToTheSystem)
{
    auto shown = project({"sketch night"}, {"Pelloc", "Ink"});
    // Only Pelloc gets an address, so Ink stands in the tools paragraph without a link.
    shown->toolsUsedURLsDict.emplace("Pelloc", *ns::URL::URLWithString("https://tools.example/pelloc"));
    auto view = info(shown);
    auto& text = *view->projInfoText();
    EXPECT_EQ(links(text),
              (InfoLinks{{"tag:sketch%20night", "sketch night"}, {"https://tools.example/pelloc", "Pelloc"}}));
    EXPECT_FALSE(view->textViewShouldInteractWithURL(text, "tag:sketch%20night", {}));
    EXPECT_EQ(custom->tags, (std::vector<std::string>{"sketch night"}));
    EXPECT_FALSE(view->textViewShouldInteractWithURL(text, "https://tools.example/pelloc", {}));
    EXPECT_EQ(host->opened, (std::vector<std::string>{"https://tools.example/pelloc"}));
    // Links drawn in the accent blue for a host that opens them.
    const auto at = offsetOf(text, "Pelloc");
    EXPECT_EQ(text.attributedText().attributesAtIndex(at).foregroundColor, FolivoColor::folivoBlueColor());

    // Both receivers now decline. The same project goes into a new view, whose text has no links
    // although Pelloc still has its address.
    host->opens = false;
    custom->searches = false;
    auto plain = info(shown);
    EXPECT_TRUE(plain->textViewShouldInteractWithURL(*plain->projInfoText(), "https://web.example/", {}));
    EXPECT_TRUE(plain->textViewShouldInteractWithURL(*plain->projInfoText(), "tag:a", {}));
    // Still the one entry from the earlier tap: the declined web link did not reach openAppURL.
    EXPECT_EQ(host->opened.size(), 1u);
    EXPECT_TRUE(links(*plain->projInfoText()).empty());
}

// The paragraphs: dates, description, tags, tools; a blank description and a missing date leave theirs out.
TEST_F(ProjectInfoTest, TheInfoTextHoldsEachPresentParagraphWithItsLabelInBold)
{
    auto shown = project({"ink"}, {"Pelloc"}, "Night sketches");
    auto view = info(shown);
    const std::string text = view->projInfoText()->text();
    EXPECT_EQ(text.rfind("Created: ", 0), 0u) << text;
    EXPECT_NE(text.find("\n\nLast Edited: "), std::string::npos);
    // One string across three paragraphs fixes their order and the blank line between them. The
    // dates are matched by label alone, which leaves their formatting open.
    EXPECT_NE(text.find("\n\nAbout: Night sketches\n\nTags: ink\n\nTools Used: Pelloc"), std::string::npos);
    const auto& attributed = view->projInfoText()->attributedText();
    EXPECT_TRUE(attributed.attributesAtIndex(offsetOf(*view->projInfoText(), "Tools Used:")).font->bold);
    EXPECT_FALSE(attributed.attributesAtIndex(offsetOf(*view->projInfoText(), "Night")).font->bold);

    // Whitespace alone counts as no description.
    shown->contentDescription = " \n\t";
    shown->modifiedOn.reset();
    shown->toolsUsed.clear();
    const std::string shorter = info(shown)->projInfoText()->text();
    EXPECT_EQ(shorter.find("About:"), std::string::npos);
    EXPECT_EQ(shorter.find("Last Edited:"), std::string::npos);
    EXPECT_EQ(shorter.find("Tools Used:"), std::string::npos);
    // The first line break of the whole text is where the separator before Tags starts, so Tags
    // follows Created directly and no empty paragraph is left behind.
    EXPECT_EQ(shorter.find("\n\nTags: ink"), shorter.find('\n'));
}

// A new width: the texts and the two dividers follow it, and the dividers are made anew, not added.
TEST_F(ProjectInfoTest, AWidthChangeRelaysTheTextsAndRemakesTheTwoDividers)
{
    auto shown = project({"ink", "sketch", "night", "moon"}, {}, "A long description that wraps over lines");
    shown->license = "by";
    auto view = info(shown, 320);
    const double narrow = view->projInfoText()->frame().height();
    view->setFrame({0, 0, 600, 480});
    view->layoutIfNeeded();
    ASSERT_EQ(view->dividers().size(), 2u);
    for (const auto& line : view->dividers()) {
        EXPECT_EQ(line->frame().width(), 560);
        EXPECT_EQ(line->frame().height(), 1);
    }
    // Counts the lines attached to the scroll view, since dividers() could list two while the
    // older two stayed behind, which would give four here.
    std::size_t lines = 0;
    for (const auto& child : view->scrollView()->subviews())
        if (child->frame().height() == 1)
            ++lines;
    EXPECT_EQ(lines, 2u);
    EXPECT_EQ(view->projInfoText()->frame().width(), 560);
    EXPECT_EQ(view->copyrightText()->frame().width(), 560);
    EXPECT_LT(view->projInfoText()->frame().height(), narrow);
}

// The screen: a phone gets the close button and the content background, a pad's popover neither.
TEST_F(ProjectInfoTest, APhoneHasACloseButtonOnTheContentBackgroundAPadNeither)
{
    auto phone = VoruzaPublishProjectInfoController::create(project({"ink"}), host, custom);
    // Set before view() is first called, and set for the pad as well, so the difference between
    // the two comes from the idiom alone.
    phone->setPresentedFromSDK(true);
    phone->view()->setFrame({0, 0, 320, 480});

    EXPECT_EQ(phone->title(), "Info");
    ASSERT_NE(phone->navigationItem()->leftBarButtonItem(), nullptr);
    // The kit's close picture sits in a 33 x 32 button.
    auto close = phone->navigationItem()->leftBarButtonItem()->customView();
    ASSERT_TRUE(close);
    // The bar item may hold the button itself or a wrapper with the button as its first child;
    // both are accepted.
    auto button = std::dynamic_pointer_cast<ui::Button>(close);
    if (!button && !close->subviews().empty())
        button = std::dynamic_pointer_cast<ui::Button>(close->subviews().front());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->frame().size, (ui::Size{33, 32}));
    EXPECT_EQ(phone->view()->backgroundColor(), FolivoColor::folivoContentBackgroundColor());
    ASSERT_NE(phone->infoView(), nullptr);

    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    auto pad = VoruzaPublishProjectInfoController::create(project({"ink"}), host, custom);
    pad->setPresentedFromSDK(true);
    (void)pad->view();
    EXPECT_EQ(pad->navigationItem()->leftBarButtonItem(), nullptr);
    EXPECT_EQ(pad->view()->backgroundColor(), (ui::Color{0, 0, 0, 0}));
}

} // namespace
