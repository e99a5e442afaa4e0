#pragma once

#include "platform/foundation/objects/Value.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

class RVQContextData;
using RVQContextDataPtr = std::shared_ptr<RVQContextData>;
using RVQContextDataMap = std::map<std::string, RVQContextDataPtr>;

// A node of nested context data: the value sent for its own key and the nodes under it. Dotted keys
// ("a.b") travel as nodes inside nodes.
class RVQContextData {
public:
    static RVQContextDataPtr create() { return std::make_shared<RVQContextData>(); }

    ns::Value value = std::string();
    RVQContextDataMap subValues;

    // A multi-line form for debugging, children indented four blanks deeper.
    std::string description(int indent = 8) const;
};

// The nested form of a context-data dictionary, keys cleaned first. Keys that clean to the same text keep
// one of their values.
RVQContextDataMap RVQTranslateContextData(const ns::Dictionary& data);
ns::DictionaryPtr RVQCleanContextDataDictionary(const ns::Dictionary& data);
// Keeps letters, digits, "." and "_"; trims dots from both ends and folds runs of dots into one.
std::string RVQCleanContextDataKey(std::string_view key);

// "&key=value" pairs, nested dictionaries and nodes as "&key." ... "&.key"; empty texts send no pair.
std::string RVQSerializeToQueryString(const ns::Dictionary& data);
std::string RVQSerializeToQueryString(const RVQContextDataMap& data);
// Every UTF-8 byte but ASCII letters, digits and "-_.~" as %XX.
std::string RVQURLEncode(std::string_view text);

// The text a context value is sent and stored as: texts as they are, numbers in decimal, arrays joined
// by ",", anything else by its description.
std::string RVQValueText(const ns::Value& value);
