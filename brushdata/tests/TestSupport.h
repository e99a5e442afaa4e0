#pragma once

#include "brushdata/ResolverCache.h"

#include "platform/foundation/archives/JSON.h"

#include <string>

namespace brushdata::fixture {

// The first preset object in the cache's "brush" array whose GUID value is `guid`, read straight from
// the document so that checks do not go through the code under test.
inline ns::DictionaryPtr presetInDocument(ResolverCache& cache, const std::string& guid)
{
    ResolverCacheAutoLock lock(&cache);
    ns::DictionaryPtr actionData = cache.document()->objectForKey("actionData").dictionary();
    for (const ns::Value& element : *actionData->objectForKey("brush").array()) {
        ns::DictionaryPtr preset = element.dictionary();
        if (!preset)
            continue;
        ns::DictionaryPtr id = preset->objectForKey("GUID").dictionary();
        if (id && id->objectForKey("value").stringOr() == guid)
            return preset;
    }
    return nullptr;
}

inline ns::ArrayPtr documentArray(ResolverCache& cache, const std::string& name)
{
    ResolverCacheAutoLock lock(&cache);
    if (name == "brush")
        return cache.document()->objectForKey("actionData").dictionary()->objectForKey("brush").array();
    return cache.document()->objectForKey(name).array();
}

inline std::string documentText(ResolverCache& cache)
{
    ResolverCacheAutoLock lock(&cache);
    return ns::JSONSerialization::dataWithJSONObject(cache.document(), true).value_or("(unwritable)");
}

} // namespace brushdata::fixture
