/*
 * Passes a null container through as null, so callers need no check before asking for a deep copy.
 */
#include "kit/utils/TWKCopyUtils.h"

ns::DictionaryPtr TWKCopyUtils::deepMutableCopyOfDictionary(const ns::DictionaryPtr& dictionary)
{
    return dictionary ? dictionary->deepCopy() : nullptr;
}

ns::ArrayPtr TWKCopyUtils::deepMutableCopyOfArray(const ns::ArrayPtr& array)
{
    return array ? array->deepCopy() : nullptr;
}
