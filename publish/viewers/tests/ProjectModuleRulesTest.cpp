/*
 * Feeds small JSON literals to the free functions that lay out and style a project's modules, and
 * compares what comes back with worked-out values. Metrics come first, because image frames are
 * computed from them; the style element comes next, because the text, embed and caption pages all
 * start from it or carry it in their head. Background colours and anchors stand apart and need
 * neither.
 */
#include "publish/viewers/VoruzaPublishProjectModules.h"

#include "platform/foundation/archives/JSON.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Text that does not parse gives a default Value instead of an error, so a literal must be valid
// JSON for its case to test what it names.
ns::Value json(const std::string& text)
{
    return ns::JSONSerialization::JSONObjectWithData(std::string_view(text)).value_or(ns::Value());
}

using Idiom = VoruzaPublishLayoutIdiom;

TEST(ProjectModuleRulesTest, TheMetricsOfAWidthScaleFromTheDesignAndWidePadsKeepTheCommentColumn)
{
    struct Case {
        double width;
        Idiom idiom;
        double scale, margin, commentMargin;
    };
    // The scales are the width over 724: 320 / 724 = 0.44199. At 1024 the comment margin of 170
    // leaves 1024 - 340 = 684 for the column, close to the 685 left at 825, while hMargin only
    // grows to 87.
    for (const Case& c : {Case{320, Idiom::Phone, 0.44199, 27, 12}, Case{768, Idiom::Pad, 1.06077, 65, 65},
                          Case{825, Idiom::Pad, 1.13950, 70, 70}, Case{1024, Idiom::Pad, 1.41436, 87, 170}}) {
        SCOPED_TRACE(c.width);
        const auto m = VoruzaPublishProjectMetricsForWidth(c.width, c.idiom);
        EXPECT_NEAR(m.scaleFactor, c.scale, 0.000005);
        EXPECT_EQ(m.hMargin, c.margin);
        EXPECT_EQ(m.commentHMargin, c.commentMargin);
    }
}

TEST(ProjectModuleRulesTest, ImageFramesScaleCentreOrBleedAndPadsTakeTheLargerAddress)
{
    // The height is a string here, and full_bleed is one below: numbers written as text have to be
    // read too.
    const std::string module =
        R"({"type":"image","src":"https://img.example/a.png","sizes":{"max_1240":"https://img.example/a_1240.png",)"
        R"("original":"https://img.example/a_orig.png"},"width":600,"height":"400"})";
    const std::string bleed = R"({"type":"image","src":"https://img.example/b.png","width":600,"height":400,)"
                              R"("full_bleed":"1"})";
    const std::string gif = R"({"type":"image","src":"https://img.example/c.gif","sizes":{"max_1240":)"
                            R"("https://img.example/c_1240.gif","original":"https://img.example/c_orig.gif"},)"
                            R"("width":600,"height":400})";
    const auto pad = VoruzaPublishProjectMetricsForWidth(768, Idiom::Pad);
    const auto phone = VoruzaPublishProjectMetricsForWidth(320, Idiom::Phone);
    struct Case {
        const char* name;
        std::string module;
        VoruzaPublishProjectMetrics metrics;
        Idiom idiom;
        std::string url;
        ui::Rect frame;
    };
    // Framed sizes are scaled and rounded up: on the pad 600 x 1.06077 = 636.5 gives 637, and (768
    // - 637) / 2 = 65.5 gives the left edge 65. Full bleed takes the whole width, so its height is
    // 768 x 400 / 600 = 512. A pad takes max_1240, but the original for a GIF; a phone, or a
    // module without sizes, takes src.
    for (const Case& c : {
             Case{"pad framed", module, pad, Idiom::Pad, "https://img.example/a_1240.png", {65, 40, 637, 425}},
             Case{"pad full bleed", bleed, pad, Idiom::Pad, "https://img.example/b.png", {0, 40, 768, 512}},
             Case{"phone framed", module, phone, Idiom::Phone, "https://img.example/a.png", {27, 40, 266, 177}},
             Case{"pad gif", gif, pad, Idiom::Pad, "https://img.example/c_orig.gif", {65, 40, 637, 425}},
             Case{"phone gif", gif, phone, Idiom::Phone, "https://img.example/c.gif", {27, 40, 266, 177}},
         }) {
        SCOPED_TRACE(c.name);
        // The 40 is the top at which the module is placed and comes back as the frame's y.
        auto place = VoruzaPublishImageModulePlaceFor(json(c.module), c.metrics, 40, c.idiom);
        ASSERT_TRUE(place);
        EXPECT_EQ(place->url, c.url);
        EXPECT_EQ(place->frame, c.frame);
    }

    // Nothing to divide by, nothing to find the view by: skipped, never a frame of infinities.
    for (const char* skipped :
         {R"({"type":"image","src":"https://img.example/d.png","full_bleed":1,"width":0})",
          R"({"type":"image","src":"https://img.example/d.png","full_bleed":true})",
          R"({"type":"image","width":600,"height":400})", R"({"type":"image","src":7,"sizes":{"original":["x"]}})"}) {
        SCOPED_TRACE(skipped);
        EXPECT_FALSE(VoruzaPublishImageModulePlaceFor(json(skipped), pad, 0, Idiom::Pad));
    }
}

TEST(ProjectModuleRulesTest, TheModuleStylesAreOneStyleElementInTheirOrderThatNoValueCanClose)
{
    const auto styles = json(R"({"text":{"title":{"font_family":"Georgia","font_size":"24px","color":"#222222"},)"
                             R"("paragraph":{"font_size":"14px"},"caption":{"font_style":"italic"},)"
                             R"("link":{"text_decoration":"underline"}}})");
    // A style dictionary without a family writes an empty one, which a page ignores.
    const std::string css = VoruzaPublishProjectModuleCSS(styles, ui::Color{0, 92.0 / 255, 1, 1});
    // A style that is present but lacks a size leaves font-size out, as for the link and the
    // caption. The accent colour's green, 92 of 255, is written as 5C in the link rule.
    EXPECT_EQ(css, "<style type=\"text/css\">body {margin: 0;}"
                   "html{color:#000000;display:inline;font-family:helvetica;font-size:12.000000px;"
                   "text-decoration:none;}\n"
                   ".underline {text-decoration: underline;} .italic {font-style:italic;}"
                   "a{color:#005CFF;display:inline;font-family:;text-decoration:underline;}\n"
                   "div, p, .main-text{color:#000000;display:block;font-family:;font-size:14.000000px;"
                   "text-decoration:none;}\n"
                   ".title{color:#222222;display:block;font-family:Georgia;font-size:24.000000px;"
                   "text-decoration:none;}\n"
                   ".sub-title{color:#000000;display:block;font-family:helvetica;text-decoration:none;}\n"
                   ".default-caption{color:#8D9597;display:inline;font-size:13.000000px;font-style:italic;"
                   "text-align:center;text-decoration:none;}\n"
                   ".caption{color:#000000;display:inline;font-family:;font-style:italic;"
                   "text-decoration:none;}\n"
                   "</style>");

    // The second value has capitals and a space in its end tag, since HTML accepts both.
    const auto hostile = json(R"({"text":{"title":{"font_family":"x</style><script>alert(1)</script>"},)"
                              R"("link":{"font_weight":"</STYLE ><b>"}}})");
    const std::string escaped = VoruzaPublishProjectModuleCSS(hostile, ui::Color{0, 0, 1, 1});
    // "</style>" is 8 characters long, so finding it first at size - 8 means that nothing earlier
    // ends the element.
    EXPECT_EQ(escaped.find("</style>"), escaped.size() - 8) << "only the element's own end";
    EXPECT_EQ(escaped.find('<', 1), escaped.size() - 8);
    // Each < becomes the CSS escape \3c, whose trailing space ends it; > stays as it is.
    EXPECT_NE(escaped.find("font-family:x\\3c /style>\\3c script>"), std::string::npos);

    const std::string page = VoruzaPublishTextModulePage(css, "<p>Hello <a href=\"https://a.example\">a</a></p>");
    EXPECT_EQ(page, css + "<p>Hello <a href=\"https://a.example\">a</a></p>" + kVoruzaPublishModuleLinkScript)
        << "module texts stay the network's HTML";
    // Unlike the text and caption pages, this is a full document with a fixed viewport width, and
    // it carries no link script.
    EXPECT_EQ(VoruzaPublishEmbedModulePage(css, "<iframe></iframe>"),
              "<html><head><meta name=\"viewport\" content=\"width=600\" />" + css +
                  "</head><body><iframe></iframe></body></html>");
    EXPECT_EQ(VoruzaPublishCaptionModulePage(css, "Hi"),
              css + "<div class=\"default-caption\">Hi</div>" + kVoruzaPublishModuleLinkScript);
}

TEST(ProjectModuleRulesTest, BackgroundColoursReadEitherCaseAndAnchorsFollowThePositionWords)
{
    const auto lower = VoruzaPublishProjectBackgroundColor(json(R"({"background":{"color":"#ff0000"}})"));
    const auto upper = VoruzaPublishProjectBackgroundColor(json(R"({"background":{"color":"FF0000"}})"));
    ASSERT_TRUE(lower);
    EXPECT_EQ(*lower, *upper);
    EXPECT_EQ(*lower, (ui::Color{1, 0, 0, 1}));
    EXPECT_FALSE(VoruzaPublishProjectBackgroundColor(json(R"({"background":{"color":12}})")));
    EXPECT_FALSE(VoruzaPublishProjectBackgroundColor(json(R"({"background":"red"})")));

    struct Case {
        const char* position;
        std::optional<ui::Point> anchor;
    };
    // Left, center and right give x as 0, 0.5 and 1, and top, center and bottom do the same for y.
    // A lone "center" sets both, a lone "top" leaves x at 0, and an empty text gives no anchor.
    for (const Case& c :
         {Case{"right bottom", ui::Point{1, 1}}, Case{"center", ui::Point{0.5, 0.5}},
          Case{"left center", ui::Point{0, 0.5}}, Case{"top", ui::Point{0, 0}}, Case{"", std::nullopt}}) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(VoruzaPublishBackgroundAnchor(c.position), c.anchor);
    }
}

} // namespace
