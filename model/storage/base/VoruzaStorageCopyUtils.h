#pragma once

#include "platform/foundation/Value.h"

class VoruzaStorageCopyUtils {
public:
    // New containers all the way down; scalars are values, so nothing is shared but the errors inside.
    // A nil argument gives an empty container.
    static ns::DictionaryPtr deepMutableCopyOfDictionary(const ns::DictionaryPtr& dictionary);
    static ns::ArrayPtr deepMutableCopyOfArray(const ns::ArrayPtr& array);
};
