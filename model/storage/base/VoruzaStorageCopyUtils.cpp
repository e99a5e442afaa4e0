/*
 * Deep-copies JSON dictionaries and arrays, and turns a null argument into a new empty container
 * the caller can fill.
 */
#include "model/storage/base/VoruzaStorageCopyUtils.h"

ns::DictionaryPtr VoruzaStorageCopyUtils::deepMutableCopyOfDictionary(const ns::DictionaryPtr& dictionary)
{
    return dictionary ? dictionary->deepCopy() : ns::Dictionary::create();
}

ns::ArrayPtr VoruzaStorageCopyUtils::deepMutableCopyOfArray(const ns::ArrayPtr& array)
{
    return array ? array->deepCopy() : ns::Array::create();
}
