/*
 * Turns a project's module values and style sheet into layout numbers, colours and HTML strings.
 * The metrics worked out from a view's width feed the image placement, which returns a frame at
 * the given top. The style block is built apart from the pages and handed to the page builders as
 * a ready prefix, so one block can serve many modules. Nothing is remembered between calls, and a
 * module or value that gives no usable result comes back as an empty optional.
 */
#include "publish/viewers/VoruzaPublishProjectModules.h"

#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/urls/URL.h"
#include "publish/base/parts/VoruzaPublishProjectTextModuleStyle.h"
#include "publish/kit/base/GXColorUtilities.h"
#include "publish/kit/base/GXKitConstants.h"

#include <cmath>

namespace {

constexpr double kDesignWidth = 724;
constexpr double kDesignMargin = 62;
// A pad's comments keep the column they have at 825 points; its margin there is 825 / 724 × 62.
constexpr double kWideProjectWidth = 825;
constexpr double kWideProjectMargin = 70.64917127071824;

// "<" starts markup even inside a style element; CSS reads "\3c " as the character itself.
std::string escapedForStyleElement(const std::string& block)
{
    std::string out;
    out.reserve(block.size());
    for (char c : block) {
        // The space after the escape ends its hex digits. Without it the "a" of "<a" would be read
        // as a further digit of the code.
        if (c == '<')
            out += "\\3c ";
        else
            out += c;
    }
    return out;
}

std::string blockOf(const VoruzaPublishProjectTextModuleStyle& style, const std::string& selector,
                    VoruzaPublishCSSDefaults defaults)
{
    return escapedForStyleElement(style.cssBlockWithName(selector, VoruzaPublishCSSFontNames::Web, defaults));
}

} // namespace

VoruzaPublishProjectMetrics VoruzaPublishProjectMetricsForWidth(double width, VoruzaPublishLayoutIdiom idiom)
{
    VoruzaPublishProjectMetrics m;
    m.width = width;
    m.scaleFactor = width / kDesignWidth;
    // Rounded down to whole points: a width of 375 gives 375 / 724 × 62 = 32.1, so 32.
    m.hMargin = std::floor(m.scaleFactor * kDesignMargin);
    // The phone test comes first, so a phone's width never matters here. A pad 1024 wide gets
    // (1024 - 825) / 2 + 70.65 = 170.1, so 170. At 825 both pad rules give 70, so the margin
    // doesn't jump there.
    if (idiom == VoruzaPublishLayoutIdiom::Phone)
        m.commentHMargin = kGXProjectCommentsCellHMarginLeft;
    else if (width > kWideProjectWidth)
        m.commentHMargin = std::floor((width - kWideProjectWidth) * 0.5 + kWideProjectMargin);
    else
        m.commentHMargin = m.hMargin;
    return m;
}

std::optional<VoruzaPublishImageModulePlace> VoruzaPublishImageModulePlaceFor(const ns::Value& module,
                                                                              const VoruzaPublishProjectMetrics& m,
                                                                              double top,
                                                                              VoruzaPublishLayoutIdiom idiom)
{
    VoruzaPublishImageModulePlace place;
    place.fullBleed = VoruzaPublishBoolKeyPathNoIfNull(module, "full_bleed");
    // A framed module 1024 wide has a margin of 87 and leaves 1024 - 174 = 850; full bleed leaves
    // the whole width.
    place.availableWidth = m.width - (place.fullBleed ? 0 : 2 * m.hMargin);
    auto url = VoruzaPublishStringKeyPathNilIfNull(module, "src");
    // The extension of "src" decides which larger picture is looked up, and only a lower-case
    // "gif" counts. Without a larger one "src" stays, and a larger one makes up for a missing
    // "src".
    if (idiom == VoruzaPublishLayoutIdiom::Pad) {
        std::string extension;
        if (url)
            if (auto parsed = ns::URL::URLWithString(*url))
                extension = parsed->pathExtension();
        const bool gif = extension == "gif";
        if (auto larger = VoruzaPublishStringKeyPathNilIfNull(module, gif ? "sizes.original" : "sizes.max_1240"))
            url = larger;
    }
    // Views are kept by address: a module without one has nothing to show and nothing to be found by.
    if (!url || url->empty())
        return std::nullopt;
    place.url = *url;
    const auto width = VoruzaPublishNumberKeyPathNilIfNull(module, "width");
    const auto height = VoruzaPublishNumberKeyPathNilIfNull(module, "height");
    // A missing size counts as 0. A framed module then still gets a place, with an empty side,
    // while full bleed is refused below for want of a width.
    const double w = width ? VoruzaPublishDoubleValue(*width) : 0;
    const double h = height ? VoruzaPublishDoubleValue(*height) : 0;
    if (place.fullBleed) {
        // Full bleed scales by the image's own width: without one there is no height to give it.
        if (!(w > 0) || !std::isfinite(w) || !std::isfinite(h))
            return std::nullopt;
        // The height keeps the image's proportions: 2048 by 1000 in a view 1024 wide becomes 1024
        // by 500.
        place.frame = {0, top, m.width, h * m.width / w};
    } else {
        // Sizes round up and the left edge rounds down. In a view 1024 wide, 600 by 400 scales to
        // 849 by 566 and starts at floor(175 / 2) = 87.
        const double fw = std::ceil(m.scaleFactor * w), fh = std::ceil(m.scaleFactor * h);
        if (!std::isfinite(fw) || !std::isfinite(fh))
            return std::nullopt;
        place.frame = {std::floor((m.width - fw) / 2), top, fw, fh};
    }
    place.caption = VoruzaPublishStringKeyPathNilIfNull(module, "caption");
    return place;
}

// Climbs from the touched element through its parents, so a press on an image or span inside a
// link still finds the link. The answer is an empty string when no parent has an address.
const char* const kVoruzaPublishModuleLinkScript =
    "<script>function LinkAtPoint(x,y){var e=document.elementFromPoint(x,y);while(e){if(e.href){return "
    "e.href;}e=e.parentNode;}return \"\";}</script>";

std::string VoruzaPublishProjectModuleCSS(const ns::Value& styles, const ui::Color& linkColor)
{
    using Style = VoruzaPublishProjectTextModuleStyle;
    const auto styleAt = [&](const char* path) {
        return Style::textModuleStyleFromDictionary(ns::Value(VoruzaPublishDictKeyPathNilIfNull(styles, path)));
    };
    auto link = styleAt("text.link");
    auto title = styleAt("text.title");
    auto subtitle = styleAt("text.subtitle");
    auto caption = styleAt("text.caption");
    auto paragraph = styleAt("text.paragraph");
    // Set after the style sheet is read, so these values replace whatever display it gave. The
    // link's colour is replaced in the same way.
    title->displayString = "block";
    subtitle->displayString = "block";
    paragraph->displayString = "block";
    link->setTextColor(linkColor);
    const Style plain;
    auto defaultCaption = Style::defaultCaptionTextProperties();
    using D = VoruzaPublishCSSDefaults;
    std::string css = "<style type=\"text/css\">";
    css += "body {margin: 0;}";
    // Only the html rule asks for the defaults to be written. An inherited property that a later
    // rule leaves out comes down from here.
    css += blockOf(plain, "html", D::Write);
    css += ".underline {text-decoration: underline;} .italic {font-style:italic;}";
    css += blockOf(*link, "a", D::Omit);
    // Order matters between the class rules, which weigh the same in CSS: an element with both
    // "main-text" and "title" takes the title's values, and "caption" wins over "default-caption".
    css += blockOf(*paragraph, "div, p, .main-text", D::Omit);
    css += blockOf(*title, ".title", D::Omit);
    css += blockOf(*subtitle, ".sub-title", D::Omit);
    css += blockOf(*defaultCaption, ".default-caption", D::Omit);
    css += blockOf(*caption, ".caption", D::Omit);
    css += "</style>";
    return css;
}

std::string VoruzaPublishTextModulePage(const std::string& css, const std::string& text)
{
    return css + text + kVoruzaPublishModuleLinkScript;
}

std::string VoruzaPublishCaptionModulePage(const std::string& css, const std::string& caption)
{
    // The div also matches the paragraph rule, but a class outweighs an element name, so the
    // default caption's values win.
    return css + "<div class=\"default-caption\">" + caption + "</div>" + kVoruzaPublishModuleLinkScript;
}

std::string VoruzaPublishEmbedModulePage(const std::string& css, const std::string& embed)
{
    // The viewport has to stand in the head, so this page writes its own. It carries no link
    // script, so LinkAtPoint can't be asked of it.
    return "<html><head><meta name=\"viewport\" content=\"width=" + std::to_string(kVoruzaPublishEmbedViewportWidth) +
           "\" />" + css + "</head><body>" + embed + "</body></html>";
}

std::optional<ui::Color> VoruzaPublishProjectBackgroundColor(const ns::Value& styles)
{
    auto text = VoruzaPublishStringKeyPathNilIfNull(styles, "background.color");
    if (!text)
        return std::nullopt;
    // The reader drops every "#" and reads either case.
    return GXColorUtilities::colorFromHexString(*text);
}

// Each axis runs from 0 to 1, and "center" serves whichever axis has no keyword of its own:
// "center bottom" gives {0.5, 1}. An axis without any keyword stays at 0, so "right" alone gives
// {1, 0}.
std::optional<ui::Point> VoruzaPublishBackgroundAnchor(const std::string& position)
{
    if (position.empty())
        return std::nullopt;
    const auto has = [&](const char* word) { return position.find(word) != std::string::npos; };
    ui::Point anchor{0, 0};
    anchor.x = has("left") ? 0 : has("right") ? 1 : has("center") ? 0.5 : 0;
    anchor.y = has("top") ? 0 : has("bottom") ? 1 : has("center") ? 0.5 : 0;
    return anchor;
}
