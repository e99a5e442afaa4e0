/*
 * Checks a preset text in stages, from the cut at its first zero byte through parsing to the GUID
 * entry, and gives the same empty answer at whichever stage it fails.
 */
#include "brushdata/BrushFiles.h"

#include "brushdata/TypedValue.h"

#include "platform/foundation/archives/JSON.h"

namespace brushdata {

std::string validateBrushJSON(std::string_view text)
{
    text = textUpToZero(text);
    if (text.empty())
        return {};
    std::optional<ns::Value> parsed = ns::JSONSerialization::JSONObjectWithData(text);
    if (!parsed || !parsed->isDictionary())
        return {};
    ns::DictionaryPtr guid = typed::object(parsed->dictionary(), "GUID");
    if (!guid || !guid->containsKey("type") || !guid->containsKey("value"))
        return {};
    // An empty value therefore reads as a failure too.
    return typed::text(guid->objectForKey("value"));
}

} // namespace brushdata
