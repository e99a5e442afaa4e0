#pragma once

#include "platform/foundation/objects/Value.h"

#include <cstdint>
#include <optional>
#include <string>

// The one set of conversions every brush and asset accessor reads its JSON through, so that a value of
// an unexpected kind reads the same way everywhere.
namespace brushdata::typed {

// A number as itself, a Boolean as 0 or 1, anything else as 0.
double number(const ns::Value& value);
// The number read with integer conversion: reals truncate toward zero, the result is cut to 32 bits.
std::int32_t integer(const ns::Value& value);
// A string as itself, a number (or Boolean) as its JSON text, anything else as the empty text.
std::string text(const ns::Value& value);

// The member `key` of `parent` when it is an object, else null.
ns::DictionaryPtr object(const ns::DictionaryPtr& parent, const std::string& key);

// A typed value's "value" read as a number; `fallback` when the member or its "value" is missing.
double number(const ns::DictionaryPtr& parent, const std::string& key, double fallback = 0);
std::int32_t integer(const ns::DictionaryPtr& parent, const std::string& key, std::int32_t fallback = 0);
// A switch: true when the value's integer is not 0.
bool flag(const ns::DictionaryPtr& parent, const std::string& key);

// The text of a typed value that has a "type" (an absent "value" reads as empty); nothing when the member
// is missing or has no "type".
std::optional<std::string> text(const ns::DictionaryPtr& parent, const std::string& key);
// The text of a typed value whose "type" is "char" and that has a "value"; empty otherwise.
std::string charText(const ns::DictionaryPtr& parent, const std::string& key);

// A new typed value {"type": "char", "value": text}.
ns::DictionaryPtr makeChar(const std::string& text);

} // namespace brushdata::typed
