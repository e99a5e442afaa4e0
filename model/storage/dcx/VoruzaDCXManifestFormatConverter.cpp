/*
 * Turns down every upgrade request, leaving the manifest unchanged and naming the refused version
 * in the error.
 */
#include "model/storage/dcx/VoruzaDCXManifestFormatConverter.h"

#include "model/storage/base/VoruzaDCXError.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/dcx/VoruzaDCXConstants.h"
#include "platform/foundation/Format.h"

bool VoruzaDCXManifestFormatConverter::updateManifestDictionary(const ns::DictionaryPtr&, unsigned long fromVersion,
                                                                ns::ErrorPtr* withError)
{
    // The error is optional; a caller that passes none learns of the refusal from the result
    // alone.
    if (withError)
        *withError = VoruzaStorageErrorUtils::ErrorWithCode(
            VoruzaDCXErrorInvalidManifest, VoruzaDCXErrorDomain,
            ns::format("Manifest format version %lu cannot be upgraded", {fromVersion}));
    return false;
}
