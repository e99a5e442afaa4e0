/*
 * Reads loosely typed JSON members without failing: a missing or mismatched value becomes a
 * fallback, zero, null or empty text. The overloads taking a parent and key find the member
 * through object() and then convert its "value" with the single-value overloads.
 */
#include "brushdata/TypedValue.h"

#include "platform/foundation/archives/JSON.h"

namespace brushdata::typed {

double number(const ns::Value& value)
{
    return value.isNumber() ? value.doubleValue() : 0;
}

std::int32_t integer(const ns::Value& value)
{
    if (!value.isNumber())
        return 0;
    // Only the low 32 bits are kept, so 4294967297 reads as 1.
    return static_cast<std::int32_t>(value.integerValue());
}

std::string text(const ns::Value& value)
{
    if (const std::string* s = value.string())
        return *s;
    if (value.isNumber())
        return ns::JSONSerialization::dataWithJSONObject(value).value_or(std::string());
    return {};
}

ns::DictionaryPtr object(const ns::DictionaryPtr& parent, const std::string& key)
{
    if (!parent)
        return nullptr;
    const ns::Value& member = parent->objectForKey(key);
    return member.isDictionary() ? member.dictionary() : nullptr;
}

namespace {

// The "value" of a typed member, or nothing when the member or its "value" is missing.
const ns::Value* valueOf(const ns::DictionaryPtr& parent, const std::string& key)
{
    ns::DictionaryPtr member = object(parent, key);
    if (!member || !member->containsKey("value"))
        return nullptr;
    return &member->objectForKey("value");
}

} // namespace

// The fallback covers absence only: with fallback 5, a "value" holding the string "abc" still
// reads as 0.
double number(const ns::DictionaryPtr& parent, const std::string& key, double fallback)
{
    const ns::Value* value = valueOf(parent, key);
    return value ? number(*value) : fallback;
}

std::int32_t integer(const ns::DictionaryPtr& parent, const std::string& key, std::int32_t fallback)
{
    const ns::Value* value = valueOf(parent, key);
    return value ? integer(*value) : fallback;
}

// Goes through the integer conversion, so 0.5 truncates to 0 and reads as off, as does a missing
// member.
bool flag(const ns::DictionaryPtr& parent, const std::string& key)
{
    return integer(parent, key) != 0;
}

std::optional<std::string> text(const ns::DictionaryPtr& parent, const std::string& key)
{
    ns::DictionaryPtr member = object(parent, key);
    if (!member || !member->containsKey("type"))
        return std::nullopt;
    return text(member->objectForKey("value"));
}

// Checks the type of the member, not of its value: a "char" holding the number 12 gives "12".
std::string charText(const ns::DictionaryPtr& parent, const std::string& key)
{
    ns::DictionaryPtr member = object(parent, key);
    if (!member || !member->containsKey("value") || member->objectForKey("type").stringOr() != "char")
        return {};
    return text(member->objectForKey("value"));
}

ns::DictionaryPtr makeChar(const std::string& value)
{
    return ns::Dictionary::create({{"type", "char"}, {"value", value}});
}

} // namespace brushdata::typed
