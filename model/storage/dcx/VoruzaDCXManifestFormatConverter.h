#pragma once

#include "platform/foundation/Value.h"

// Brings documents of format versions 0 to 4 up to the current one, in place.
class VoruzaDCXManifestFormatConverter {
public:
    // Until the upgrades are in, no older document converts: NO with error 3.
    static bool updateManifestDictionary(const ns::DictionaryPtr& manifest, unsigned long fromVersion,
                                         ns::ErrorPtr* withError = nullptr);
};
