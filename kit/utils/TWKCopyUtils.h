#pragma once

#include "platform/foundation/objects/Value.h"

// Deep mutable copies: new containers at every level; leaves are values already, so they copy as such.
class TWKCopyUtils {
public:
    static ns::DictionaryPtr deepMutableCopyOfDictionary(const ns::DictionaryPtr& dictionary);
    static ns::ArrayPtr deepMutableCopyOfArray(const ns::ArrayPtr& array);
};
