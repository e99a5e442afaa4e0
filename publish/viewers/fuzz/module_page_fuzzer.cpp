// Any module and style sheet (JSON, as the network sends a project's) through the layout's rules: the metrics of
// a width, an image module's place on a phone and a pad, the style element and the three module pages. No frame
// may hold an infinity or a NaN, and no page's styles may end their element early.
#include "platform/foundation/JSON.h"
#include "publish/viewers/VoruzaPublishProjectModules.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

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
    if (dictionary)
        (void)VoruzaPublishBackgroundAnchor(dictionary->objectForKey("position").stringOr(""));
    return 0;
}
