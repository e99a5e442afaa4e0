#pragma once

#include "platform/foundation/objects/Value.h"

#include <optional>
#include <string>

// Typed reads of the tree's dictionaries. The tree comes from outside, so a key of the wrong kind reads
// as absent rather than as something the caller did not expect.
namespace voruzadcx {

// One of the manifest's key constants as a string made once, for lookups that run once per component (a key
// longer than the string's inline buffer would otherwise be allocated at every call).
template <const char* Key> const std::string& keyString()
{
    static const std::string key(Key);
    return key;
}

inline std::optional<std::string> stringForKey(const ns::Dictionary& dict, const std::string& key)
{
    const ns::Value& v = dict.objectForKey(key);
    if (const std::string* s = v.string())
        return *s;
    return std::nullopt;
}

inline ns::Value numberForKey(const ns::Dictionary& dict, const std::string& key)
{
    const ns::Value& v = dict.objectForKey(key);
    return v.isNumber() ? v : ns::Value();
}

inline void setOrRemove(ns::Dictionary& dict, const std::string& key, const std::optional<std::string>& value)
{
    if (value)
        dict.setObject(*value, key);
    else
        dict.removeObjectForKey(key);
}

// "(null)" for nil, as the platform's formatting prints it.
inline std::string orNull(const std::optional<std::string>& value)
{
    return value ? *value : std::string("(null)");
}

} // namespace voruzadcx
