// Any module and style sheet (JSON, as the network sends a project's) through the layout's rules: the metrics of
// a width, an image module's place on a phone and a pad, the style element and the three module pages. No frame
// may hold an infinity or a NaN, and no page's styles may end their element early. Its "tags", "tools", "license"
// and "description" also go through the info panels' texts: every tag link gives back exactly the text it covers.
#include "platform/foundation/archives/JSON.h"
#include "publish/viewers/GXInfoText.h"
#include "publish/viewers/VoruzaPublishProjectModules.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool finite(const ui::Rect& r)
{
    return std::isfinite(r.minX()) && std::isfinite(r.minY()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// The only "</style" a page may hold is the element's own end, last of the styles.
void checkStyles(const std::string& css)
{
    const auto end = css.find("</style");
    if (end != css.size() - 8 || css.rfind("<style", 0) != 0)
        std::abort();
}

std::vector<std::string> strings(const ns::Value& value)
{
    std::vector<std::string> out;
    if (auto array = value.array())
        for (std::size_t i = 0; i < array->count(); ++i)
            if (const auto* text = array->objectAtIndex(i).string())
                out.push_back(*text);
    return out;
}

// Each tag link covers a text that its link gives back unchanged, and lies after the tags' label.
void checkTagLinks(const cg::AttributedString& text, const std::string& label)
{
    const auto labelAt = text.string().find(label);
    std::size_t at = 0;
    while (at < text.length()) {
        cg::TextRange run;
        const auto& attributes = text.attributesAtIndex(at, &run);
        if (attributes.link && attributes.link->rfind(viewer_info::kTagPrefix, 0) == 0) {
            const std::string covered = text.attributedSubstringFromRange(run).string();
            if (viewer_info::tagOfLink(*attributes.link) != covered || labelAt == std::string::npos)
                std::abort();
        }
        at = run.end() > at ? run.end() : at + 1;
    }
}

void infoTexts(const ns::DictionaryPtr& dictionary)
{
    viewer_info::ProjectFacts facts;
    facts.published = "11/14/23";
    facts.tags = strings(dictionary->objectForKey("tags"));
    facts.tools = strings(dictionary->objectForKey("tools"));
    for (std::size_t i = 0; i < facts.tools.size(); ++i)
        facts.toolURLs.emplace(facts.tools[i], "https://tools.example/" + std::to_string(i));
    if (const auto* description = dictionary->objectForKey("description").string())
        facts.description = *description;
    facts.linkTags = facts.linkTools = facts.hostOpensLinks = true;
    const viewer_info::ProjectLabels labels;
    checkTagLinks(viewer_info::projectInfoText(facts, labels), labels.tagsBold);
    viewer_info::WIPFacts wip;
    wip.created = facts.published;
    wip.tags = facts.tags;
    wip.linkTags = true;
    const viewer_info::WIPLabels wipLabels;
    checkTagLinks(viewer_info::wipInfoText(wip, wipLabels), wipLabels.tagsBold);
    if (const auto* license = dictionary->objectForKey("license").string())
        (void)viewer_info::licenseForCode(*license); // any code: a row of the table or none
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto value =
        ns::JSONSerialization::JSONObjectWithData(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!value)
        return 0;
    const auto dictionary = value->dictionary();
    const ns::Value module =
        dictionary && dictionary->objectForKey("module").dictionary() ? dictionary->objectForKey("module") : *value;
    const ns::Value styles =
        dictionary && dictionary->objectForKey("styles").dictionary() ? dictionary->objectForKey("styles") : *value;
    double widths[] = {320, 768, 1024, 0};
    if (dictionary)
        widths[3] = dictionary->objectForKey("width").doubleValue();
    for (double width : widths) {
        for (auto idiom : {VoruzaPublishLayoutIdiom::Phone, VoruzaPublishLayoutIdiom::Pad}) {
            const auto metrics = VoruzaPublishProjectMetricsForWidth(width, idiom);
            if (auto place = VoruzaPublishImageModulePlaceFor(module, metrics, 40, idiom)) {
                if (std::isfinite(width) && !finite(place->frame))
                    std::abort();
                if (place->url.empty())
                    std::abort();
            }
        }
    }
    const std::string css = VoruzaPublishProjectModuleCSS(styles, ui::Color{0, 0.36, 1, 1});
    checkStyles(css);
    for (const char* key : {"text", "caption", "embed"}) {
        const auto& text = module.dictionary() ? module.dictionary()->objectForKey(key) : ns::Value();
        const std::string body = text.stringOr("");
        (void)VoruzaPublishTextModulePage(css, body);    // the network's HTML goes in as it is; only the styles
        (void)VoruzaPublishCaptionModulePage(css, body); // are checked, above, and built once for every page
        (void)VoruzaPublishEmbedModulePage(css, body);
    }
    (void)VoruzaPublishProjectBackgroundColor(styles); // any answer, none included, is a colour or the default
    if (dictionary) {
        (void)VoruzaPublishBackgroundAnchor(dictionary->objectForKey("position").stringOr(""));
        infoTexts(dictionary);
    }
    return 0;
}
