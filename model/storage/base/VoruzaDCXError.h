#pragma once

#include "model/storage/base/VoruzaDCXError.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h" // VoruzaDCXErrorDomain

// The composite model's error domain and the codes the manifest reports.

enum VoruzaDCXErrorCode : long {
    VoruzaDCXErrorManifestUnreadable = 0,
    VoruzaDCXErrorManifestWriteFailed = 2,
    VoruzaDCXErrorInvalidManifest = 3,
    VoruzaDCXErrorInvalidLocalStoragePath = 4,
    VoruzaDCXErrorComponentFileExists = 8,
    // Codes of the composite requests.
    VoruzaDCXErrorMissingComponentFile = 7,
    VoruzaDCXErrorComponentWriteFailure = 8,
    VoruzaDCXErrorUnknownComposite = 11,
    VoruzaDCXErrorCompositeAlreadyExists = 18,
    VoruzaDCXErrorComponentPathOutsideComposite = 17,
    VoruzaDCXErrorDuplicateId = 19,
    VoruzaDCXErrorDuplicatePath = 21,
    VoruzaDCXErrorInvalidPath = 22,
    VoruzaDCXErrorComponentHasLocalChanges = 23,
    VoruzaDCXErrorMissingMetadataComponent = 25,
    VoruzaDCXErrorUnparsableMetadata = 26,
    VoruzaDCXErrorUnsupportedStorageScheme = 27,
};
