/*
 * Checks the work-in-progress views one by one, without a server: the header with its title and
 * counts, the footer and its comment band, the info panel and its screen, and the strip of pages.
 * The fixture fixes a phone idiom and portrait bounds before each test and restores the former
 * values after it. Its helpers build a work with known counts and a header already sized and laid
 * out. Frames are then compared with sums of margins, drawing is compared by pixels, and small
 * delegates record taps, tags and opened links. Because layout and looks follow the idiom, bounds,
 * locale and mail state, a test sets these before it makes the view that depends on them.
 */
#include "publish/viewers/GXWIPInfoView.h"
#include "publish/viewers/GXWIPScrollView.h"
#include "publish/viewers/VoruzaPublishWIPDisplayFooterView.h"
#include "publish/viewers/VoruzaPublishWIPDisplayHeaderView.h"
#include "publish/viewers/VoruzaPublishWIPViewCustomizationDelegate.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/dates/Date.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/dates/TimeZone.h"
#include "platform/graphics/Text.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/MailAccountScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "publish/VoruzaPublish.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/kit/base/FolivoColor.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Records the web address of each link the panel passes on; the app address is ignored.
class WIPTestHost : public VoruzaPublishWIPViewDelegate {
public:
    // Switched off, the host claims not to implement openAppURL, which changes both the look of
    // the links and who opens them.
    bool opens = true;
    std::vector<std::string> opened;
    bool implementsOpenAppURL() const override { return opens; }
    void openAppURL(const std::optional<ns::URL>&, const std::optional<ns::URL>& web) override
    {
        // A call without a web address is recorded as an empty string, so it still counts as a
        // call.
        opened.push_back(web ? web->absoluteString() : "");
    }
};

// Claims both optional actions and keeps the tags as they arrive, which lets a test see whether
// the escaping in a link was undone.
class WIPTestCustomization : public VoruzaPublishWIPViewCustomizationDelegate {
public:
    std::vector<std::string> tags;
    int reported = 0;
    bool implementsOpenWIPsWithTag() const override { return true; }
    void openWIPsWithTag(const std::string& tag) override { tags.push_back(tag); }
    bool implementsReportWIP() const override { return true; }
    void reportWIP(const std::shared_ptr<VoruzaPublishWorkInProgress>&) override { ++reported; }
};

// The idiom and the screen bounds are shared by the whole process, so they are saved, set to a
// phone in portrait and put back around each test.
class WIPViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // The fonts must be registered before any label is made, since title widths, line breaks
        // and pixel comparisons depend on how text is measured.
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        // Both values are read before they are overwritten below; TearDown() has nothing else to
        // restore from.
        idiom_ = ns::Device::userInterfaceIdiom();
        screen_ = ui::Screen::mainScreen()->bounds();
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
        ui::Screen::mainScreen()->setBounds({0, 0, 320, 568});
        // The accent colour sits in the shared instance, so one set by an earlier test could
        // otherwise show up in these views.
        VoruzaPublish::sharedInstance().clearAccentColor();
    }
    // GoogleTest runs this after a failed ASSERT too, so a test that stops while on the pad idiom
    // or in landscape does not pass that on.
    void TearDown() override
    {
        ns::Device::setUserInterfaceIdiom(idiom_);
        ui::Screen::mainScreen()->setBounds(screen_);
    }

    // Makes one revision for each inner list of tags, none by default. The counts are fixed at
    // 12345 views, 7 comments and 3 revisions, so revisionCount stays 3 however many revisions are
    // built.
    static std::shared_ptr<VoruzaPublishWorkInProgress> work(const std::string& title,
                                                             std::vector<std::vector<std::string>> revisionTags = {})
    {
        auto made = std::make_shared<VoruzaPublishWorkInProgress>();
        made->title = title;
        made->createdDate = ns::Date::dateWithTimeIntervalSince1970(1700000000);
        made->views = ns::Value(12345);
        made->comments = ns::Value(7);
        made->revisionCount = ns::Value(3);
        for (auto& tags : revisionTags) {
            auto revision = std::make_shared<VoruzaPublishWIPRevision>();
            // The lists were taken by value, so their strings can be moved out without touching
            // the caller's.
            revision->tags = std::move(tags);
            made->revisions.push_back(revision);
        }
        return made;
    }

    // The header starts with no height: the work is set first, sizeToFit() then takes the height
    // from that content, and the layout runs at the final size. Sizing before setWIP() would
    // measure a header without its title.
    static std::shared_ptr<VoruzaPublishWIPDisplayHeaderView>
    header(const std::shared_ptr<VoruzaPublishWorkInProgress>& wip, double width)
    {
        auto made = VoruzaPublishWIPDisplayHeaderView::create({0, 0, width, 0});
        made->setWIP(wip);
        made->sizeToFit();
        made->layoutIfNeeded();
        return made;
    }

    // As a member it exists before SetUp() and outlives TearDown(), so every view of a test lives
    // within it.
    ui::testing::ApplicationScope scope;
    ns::Device::Idiom idiom_ = ns::Device::Idiom::Unspecified;
    ui::Rect screen_;
};

// Portrait: the close button, the title after it; landscape: no button, the title at 25. A long title is cut at the
// width less 25, and the counts are grouped in the locale.
TEST_F(WIPViewsTest, TheHeaderPlacesItsTitleByTheOrientationAndCutsALongOne)
{
    // The identifier matters while header() formats the counts; the label keeps its "12,345" after
    // the next change.
    ns::Locale::setCurrentLocaleIdentifier("en_US");
    auto portrait = header(work("Harbour at dawn, the third study of the light over the water"), 320);
    ns::Locale::setCurrentLocaleIdentifier("");
    EXPECT_EQ(portrait->closeButton()->frame(), (ui::Rect{0, 18, 44, 44}));
    const auto title = portrait->titleLabel()->frame();
    EXPECT_EQ(title.minX(), 44);
    EXPECT_EQ(title.minY(), 18);
    // That is 251, the most a title can take between the button and the right margin.
    EXPECT_EQ(title.width(), 320 - 44 - 25);
    EXPECT_EQ(portrait->titleLabel()->lineBreakMode(), cg::LineBreakMode::ByTruncatingTail);
    EXPECT_EQ(portrait->viewsLabel()->text(), "12,345");
    EXPECT_EQ(portrait->revisionsLabel()->text(), "3");
    EXPECT_EQ(portrait->commentsLabel()->text(), "7");
    // The counts row: 4 under the title, icons 3 lower, each label 5 after its icon and 15 before the next.
    EXPECT_EQ(portrait->viewsIcon()->frame(), (ui::Rect{44, title.maxY() + 7, 14, 10}));
    EXPECT_EQ(portrait->viewsLabel()->frame().minX(), 44 + 14 + 5);
    EXPECT_EQ(portrait->revisionsIcon()->frame().minX(), portrait->viewsLabel()->frame().maxX() + 15);
    // One higher than the views icon, which sits 7 under the title.
    EXPECT_EQ(portrait->revisionsIcon()->frame().minY(), title.maxY() + 6);
    EXPECT_EQ(portrait->commentsIcon()->frame().size, (ui::Size{12, 12}));
    EXPECT_EQ(portrait->frame().height(), portrait->viewHeightForWidth(320));
    ui::testing::writeTestPng(ui::testing::render(*portrait, 2), "wip_header_portrait");

    ui::Screen::mainScreen()->setBounds({0, 0, 568, 320});
    auto landscape = header(work("Harbour at dawn"), 568);
    EXPECT_EQ(landscape->closeButton()->frame(), ui::Rect{});
    {
        // The zero-frame button is not seen: the corner above the title stays the header's white.
        const cg::Image corner = ui::testing::render(*landscape).converted(cg::PixelFormat::RGBA8Premultiplied);
        int dark = 0;
        // Looks at the 25 by 18 pixels left of and above the title. Each pixel has four bytes, so
        // 4 * x is its red value, and anything under 250 counts as drawn on. The conversion above
        // fixes that byte order.
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 25; ++x)
                dark += corner.row(y)[4 * x] < 250;
        EXPECT_EQ(dark, 0);
    }
    EXPECT_EQ(landscape->titleLabel()->frame().minX(), 25);
    EXPECT_LT(landscape->titleLabel()->frame().width(), 568 - 25 - 25) << "a short title keeps its own width";
    ui::testing::writeTestPng(ui::testing::render(*landscape, 2), "wip_header_landscape");
    // No title: an empty label and the counts at 22.
    auto untitled = VoruzaPublishWIPDisplayHeaderView::create({0, 0, 320, 100});
    auto none = work("");
    // work("") gives an empty title, which is not the same as none; the reset makes it absent.
    none->title.reset();
    untitled->setWIP(none);
    untitled->layoutIfNeeded();
    EXPECT_EQ(untitled->viewsLabel()->frame().minY(), 22);
    untitled->updateViews(1200, 4, 0);
    // updateViews() writes the number without a separator, unlike the "12,345" above. The
    // comparison that follows therefore uses 900, where grouping cannot make a difference.
    EXPECT_EQ(untitled->viewsLabel()->text(), "1200");
    // New counts are laid out as in a header made with them (counts under a thousand: the two group apart).
    untitled->updateViews(900, 4, 0);
    // The test asks for no new layout itself, so the new counts must have marked the header as
    // needing one.
    untitled->layoutIfNeeded();
    auto counted = work("");
    counted->title.reset();
    counted->views = ns::Value(900);
    counted->revisionCount = ns::Value(4);
    counted->comments = ns::Value(0);
    // Same frame as the updated header, so any difference in the row can come from the counts
    // alone.
    auto fresh = VoruzaPublishWIPDisplayHeaderView::create({0, 0, 320, 100});
    fresh->setWIP(counted);
    fresh->layoutIfNeeded();
    ASSERT_EQ(fresh->viewsLabel()->text(), "900");
    EXPECT_EQ(untitled->viewsLabel()->frame(), fresh->viewsLabel()->frame());
    EXPECT_EQ(untitled->revisionsIcon()->frame(), fresh->revisionsIcon()->frame());
    EXPECT_EQ(untitled->commentsLabel()->frame(), fresh->commentsLabel()->frame());
}

// The title carries a hyphenating paragraph style with the label's alignment and cut: the one cut line still ends in
// the ellipsis, pixel for pixel the label's own, and the same text wrapped on two lines breaks a word with a hyphen.
TEST_F(WIPViewsTest, TheTitleHyphenatesWhereItWrapsAndItsOneLineIsStillCutAtTheTail)
{
    auto made = header(work("Photographic illustrations of extraordinary harbours"), 320);
    const auto& label = made->titleLabel();
    ASSERT_TRUE(label->attributedText());
    const cg::TextAttributes& attributes = label->attributedText()->attributesAtIndex(0);
    ASSERT_TRUE(attributes.paragraphStyle);
    EXPECT_EQ(attributes.paragraphStyle->hyphenationFactor, 1.0);
    EXPECT_EQ(attributes.paragraphStyle->alignment, label->textAlignment());
    EXPECT_EQ(attributes.paragraphStyle->lineBreakMode, cg::LineBreakMode::ByTruncatingTail);
    EXPECT_EQ(attributes.font, label->font());
    EXPECT_EQ(attributes.foregroundColor, label->textColor());

    // The reference label has the same frame, font, colour, cut and string but no paragraph style,
    // so it shows what the title would look like without hyphenation.
    auto plain = ui::Label::create(label->frame());
    plain->setFont(label->font());
    plain->setTextColor(label->textColor());
    plain->setLineBreakMode(label->lineBreakMode());
    plain->setText(label->attributedText()->string());
    const cg::Image cut = ui::testing::render(*label, 2);
    // Zero means that no pixel differs: on a single line the hyphenating style must have no
    // visible effect.
    EXPECT_EQ(ui::testing::maxDifference(cut, ui::testing::render(*plain, 2)), 0);
    ui::testing::writeTestPng(ui::testing::render(*made, 2), "wip_header_long_title");

    // Wrapped in two lines with room for "Photographic illus-", "illustrations" breaks there.
    const double width = cg::AttributedString("Photographic illus-", {.font = label->font()}).size().width + 2;
    auto wrapped = ui::Label::create({0, 0, width, 60});
    wrapped->setNumberOfLines(2);
    wrapped->setAttributedText(label->attributedText());
    auto unhyphenated = ui::Label::create(wrapped->frame());
    unhyphenated->setNumberOfLines(2);
    cg::MutableAttributedString without(*label->attributedText());
    // The whole style is copied and just the factor changed. Alignment and cut stay equal, and a
    // difference in the drawing can come from hyphenation alone.
    cg::ParagraphStyle style = *attributes.paragraphStyle;
    style.hyphenationFactor = 0;
    without.addAttributes({.paragraphStyle = style}, {0, without.length()});
    unhyphenated->setAttributedText(cg::AttributedString(without));
    const cg::Image hyphenated = ui::testing::render(*wrapped, 2);
    ui::testing::writeTestPng(hyphenated, "wip_header_title_wrapped_hyphenated");
    // A difference has to exceed 64 somewhere, so a faint change at the edges of letters would not
    // be enough to pass.
    EXPECT_GT(ui::testing::maxDifference(hyphenated, ui::testing::render(*unhyphenated, 2)), 64);
}

// Keeps the taps in one list, so the test sees their order as well as which button was mapped to
// which call.
class WIPTestFooterTaps : public VoruzaPublishWIPDisplayFooterViewDelegate {
public:
    std::vector<std::string> taps;
    void goViewWIPInfo(const std::shared_ptr<ui::View>&) override { taps.push_back("info"); }
    void goShareWIP(const std::shared_ptr<ui::View>&) override { taps.push_back("share"); }
};

// The footer is 100 high (54 + 46), the band alone 46; the label keeps 12 at the left, and at the right on a pad;
// a count of 0 still shows.
TEST_F(WIPViewsTest, TheFooterAndTheBandShowTheCountWithTheirMargins)
{
    auto footer = VoruzaPublishWIPDisplayFooterView::create({0, 0, 320, 0});
    footer->sizeToFit();
    footer->layoutIfNeeded();
    EXPECT_EQ(footer->frame().height(), 100);
    // The band fills the lower part: 54 + 46 reaches the footer's full height of 100.
    EXPECT_EQ(footer->commentsHeaderView()->frame(), (ui::Rect{0, 54, 320, 46}));
    // On a phone the label runs to the right edge, 12 + 308 = 320.
    EXPECT_EQ(footer->commentsHeaderLabel()->frame(), (ui::Rect{12, 0, 308, 46}));
    EXPECT_EQ(footer->shareButton()->frame().minX(), footer->viewInfoButton()->frame().maxX() + 60);
    footer->setCommentCount(0);
    EXPECT_EQ(footer->commentsHeaderLabel()->text(), "Comments (0)");
    EXPECT_FALSE(footer->commentsHeaderLabel()->isHidden());
    auto taps = std::make_shared<WIPTestFooterTaps>();
    footer->setDelegate(taps);
    // The events are sent straight to the buttons, so this checks their wiring to the delegate and
    // not where a touch would land.
    footer->viewInfoButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    footer->shareButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(taps->taps, (std::vector<std::string>{"info", "share"}));
    ui::testing::writeTestPng(ui::testing::render(*footer, 2), "wip_footer_320");

    // The same band as a view of its own, outside the footer, must have the same height and label
    // frame.
    auto band = VoruzaPublishWIPDisplayFooterViewCommentHeaderView::create({0, 0, 320, 0});
    band->sizeToFit();
    band->setCommentCount(5);
    band->layoutIfNeeded();
    EXPECT_EQ(band->frame().height(), 46);
    EXPECT_EQ(band->commentsHeaderLabel()->frame(), (ui::Rect{12, 0, 308, 46}));
    EXPECT_EQ(band->commentsHeaderLabel()->text(), "Comments (5)");
    ui::testing::writeTestPng(ui::testing::render(*band, 2), "wip_comment_band_320");

    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    auto pad = VoruzaPublishWIPDisplayFooterViewCommentHeaderView::create({0, 0, 693, 46});
    pad->layoutIfNeeded();
    // 693 less 12 on both sides leaves 669.
    EXPECT_EQ(pad->commentsHeaderLabel()->frame(), (ui::Rect{12, 0, 669, 46}));
}

// The panel: the created line, then the tags linked only in their paragraph, escaped on the way and restored on the
// tap; the report link under the text where mail can be sent.
TEST_F(WIPViewsTest, TheInfoPanelLinksTheTagsAfterTheirLabelAndReports)
{
    // Must exist before the panel is made and lasts to the end of the test; the info screen's test
    // has no such scope and gets no report link.
    ui::testing::MailAccountScope mail;
    auto host = std::make_shared<WIPTestHost>();
    auto custom = std::make_shared<WIPTestCustomization>();
    // "Created" is also a tag: only its place in the tags paragraph is a link.
    auto wip = work("Study", {{"a b&c/d", "Created"}, {"ink"}});
    auto panel = GXWIPInfoView::create({0, 0, 320, 380}, wip, host, custom);
    panel->layoutIfNeeded();
    const auto& text = *panel->wipInfoText();
    const std::string whole = text.text();
    // rfind() with position 0 can match at the very start alone, so this is a test for a prefix.
    EXPECT_EQ(whole.rfind("Created: ", 0), 0u) << whole;
    // The tags of both revisions are joined into one line, in the order of the revisions.
    EXPECT_NE(whole.find("\n\nTags: a b&c/d, Created, ink"), std::string::npos) << whole;
    EXPECT_EQ(panel->wipInfoLabel()->text(), "WORK IN PROGRESS INFO");
    std::vector<std::pair<std::string, std::size_t>> links;
    std::size_t at = 0;
    // Walks the text one attribute run at a time: the call fills run with the range around at, and
    // run.end() is where the next one starts. Each linked run adds its target and its position, so
    // the plain commas between tags keep the links apart.
    while (at < text.attributedText().length()) {
        cg::TextRange run;
        if (const auto& link = text.attributedText().attributesAtIndex(at, &run).link)
            links.emplace_back(*link, run.location);
        at = run.end();
    }
    // Stops the test here on a wrong count, since the lines below index into the list.
    ASSERT_EQ(links.size(), 3u);
    // The space becomes %20, the ampersand %26 and the slash %2F; the tap further down must
    // deliver "a b&c/d" again.
    EXPECT_EQ(links[0].first, "tag:a%20b%26c%2Fd");
    EXPECT_EQ(links[1].first, "tag:Created");
    EXPECT_GT(links[1].second, whole.find("Tags:")) << "the created line's word is not the link";
    // False means the panel has dealt with the link itself and the system is not to open it.
    EXPECT_FALSE(panel->textViewShouldInteractWithURL(*panel->wipInfoText(), links[0].first, {}));
    EXPECT_EQ(custom->tags, (std::vector<std::string>{"a b&c/d"}));
    EXPECT_EQ(text.attributedText().attributesAtIndex(links[0].second).foregroundColor, FolivoColor::folivoBlueColor());
    ASSERT_TRUE(panel->reportLink());
    EXPECT_EQ(panel->reportLink()->frame().minY(), text.frame().maxY() + 25);
    // The report link is the lowest item, so the scrolled height ends 16 under it.
    EXPECT_EQ(panel->scrollView()->contentSize().height, panel->reportLink()->frame().maxY() + 16);
    EXPECT_FALSE(panel->textViewShouldInteractWithURL(*panel->reportLink(), "report:true", {}));
    EXPECT_EQ(custom->reported, 1);
    // The host opens links at this point, so a web address goes to it and not to the system.
    EXPECT_FALSE(panel->textViewShouldInteractWithURL(*panel->wipInfoText(), "https://web.example/", {}));
    EXPECT_EQ(host->opened, (std::vector<std::string>{"https://web.example/"}));
    ui::testing::writeTestPng(ui::testing::render(*panel, 2), "wip_info_panel_320");

    // A host that opens no links: the links keep the text's own look, and a web link goes to the system.
    host->opens = false;
    auto plain = GXWIPInfoView::create({0, 0, 320, 380}, wip, host, custom);
    const auto& plainText = plain->wipInfoText()->attributedText();
    // The position found in the first panel is valid here because both panels are made from the
    // same work and hold the same text.
    EXPECT_EQ(plainText.attributesAtIndex(links[0].second).foregroundColor,
              (ui::Color{56 / 255.0, 56 / 255.0, 56 / 255.0, 1}));
    // The link itself stays in the text and can be tapped; just its colour is that of the words
    // around it.
    EXPECT_TRUE(plainText.attributesAtIndex(links[0].second).link.has_value());
    EXPECT_TRUE(plain->textViewShouldInteractWithURL(*plain->wipInfoText(), "https://web.example/", {}));
    // A new width: the divider is made anew at it, the text is laid out again and the scroll view follows.
    plain->layoutIfNeeded();
    // Read after a layout at 320, so the gain expected below is exactly 600 - 320 = 280.
    const double narrow = plain->wipInfoText()->frame().width();
    plain->setFrame({0, 0, 600, 380});
    plain->layoutIfNeeded();
    EXPECT_EQ(plain->scrollView()->frame(), (ui::Rect{0, 0, 600, 380}));
    EXPECT_EQ(plain->wipInfoText()->frame().width(), narrow + 280);
    // Still one divider after the change of width: the old one was replaced, not joined by a
    // second.
    ASSERT_EQ(plain->dividers().size(), 1u);
    EXPECT_EQ(plain->dividers().front()->frame().width(), 560);
}

TEST_F(WIPViewsTest, TheInfoScreenShowsThePanelWithTheCloseButtonOnAPhone)
{
    auto host = std::make_shared<WIPTestHost>();
    auto custom = std::make_shared<WIPTestCustomization>();
    auto screen = VoruzaPublishWIPInfoController::create(work("Study", {{"ink"}}), host, custom);
    // Set before view() is first asked for, so the flag is already known when the screen sets
    // itself up.
    screen->setPresentedFromSDK(true);
    screen->view()->setFrame({0, 0, 320, 380});
    ASSERT_TRUE(screen->infoView());
    EXPECT_NE(screen->navigationItem()->leftBarButtonItem(), nullptr);
    EXPECT_EQ(screen->infoView()->reportLink(), nullptr) << "no mail on this desktop";
    screen->view()->layoutIfNeeded();
    ui::testing::writeTestPng(ui::testing::render(*screen->view(), 2), "wip_info_screen_320");
}

// A touch between two pages, outside the strip's frame, still drags the strip; a touch on a page reaches the page.
TEST_F(WIPViewsTest, TheStripsContainerPassesTouchesInItsMarginsToTheStrip)
{
    auto window = ui::Window::create({0, 0, 320, 568});
    window->makeKeyAndVisible();
    auto container = GXWIPScrollView::create({0, 0, 320, 306});
    auto strip = container->scrollView();
    strip->setFrame({0, 0, 292, 306});
    std::shared_ptr<ui::View> firstPage;
    for (int i = 0; i < 3; ++i) {
        // Each page is 285 wide with 3.5 free on both sides, which makes the step of 292, the
        // strip's own width. The first page runs from 3.5 to 288.5 and the second starts at 295.5.
        auto page = ui::View::create({i * 292.0 + 3.5, 0, 285, 306});
        page->setBackgroundColor(ui::Color{1, 0, 0, 1});
        firstPage = firstPage ? firstPage : page;
        strip->addSubview(page);
    }
    strip->setContentSize({3 * 292, 306});
    // 17.5 - 3.5 = 14: the strip moves right by 14, and its first page then spans 17.5 to 302.5,
    // centred in 320.
    container->setHorizontalInset((320 - 285) / 2.0 - 3.5);
    EXPECT_EQ(strip->frame(), (ui::Rect{14, 0, 292, 306}));
    window->addSubview(container);
    // The strip ends at 14 + 292 = 306, so 307 lies outside its frame, and the second page does
    // not begin before 309.5.
    EXPECT_EQ(container->hitTest({307, 100}, nullptr), strip) << "between two pages, right of the strip";
    // Here the point is inside the strip but left of the first page at 17.5, so no page can take
    // the touch.
    EXPECT_EQ(container->hitTest({15, 100}, nullptr), strip) << "the gap before the first page";
    EXPECT_EQ(container->hitTest({100, 100}, nullptr), firstPage);
    // The container is 306 high, so a point at 400 belongs to nobody in it.
    EXPECT_EQ(container->hitTest({100, 400}, nullptr), nullptr);
    // The pages are drawn in the container, with no scroll bar under them.
    const cg::Image drawn = ui::testing::render(*window).converted(cg::PixelFormat::RGBA8Premultiplied);
    // The byte offset 4 * 100 in row 100 is the pixel at (100, 100), well inside the first red
    // page.
    const std::uint8_t* red = drawn.row(100) + 4 * 100;
    EXPECT_EQ((std::array<int, 3>{red[0], red[1], red[2]}), (std::array<int, 3>{255, 0, 0}));
    EXPECT_FALSE(strip->showsHorizontalScrollIndicator());
    ui::testing::TouchDriver touches(window);
    // Starts at the same point outside the strip that was hit-tested above and moves 157 to the
    // left.
    touches.drag({307, 150}, {150, 150}, 8, 0.3);
    // Gives the strip time to come to rest after the finger lifts, before its offset is read.
    touches.advance(2);
    EXPECT_GT(strip->contentOffset().x, 0) << "the swipe from the margin paged the strip";
}

} // namespace
