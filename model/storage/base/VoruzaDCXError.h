#pragma once

// The composite model's error domain and the codes the manifest reports.
inline constexpr const char VoruzaDCXErrorDomain[] = "VoruzaDCXErrorDomain";

enum VoruzaDCXErrorCode : long {
    VoruzaDCXErrorManifestUnreadable = 0,
    VoruzaDCXErrorManifestWriteFailed = 2,
    VoruzaDCXErrorInvalidManifest = 3,
};
