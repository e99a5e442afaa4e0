/*
 * Spells out the text keys, state words and numbers of the manifest document in one place, so that
 * code handling a manifest shares a single spelling. The constants are inline, which lets many
 * source files include them and still have one definition of each.
 */
#pragma once

#include "model/storage/base/VoruzaStorageErrorUtils.h"

#include <limits>

// Keys of the manifest document.
inline constexpr const char VoruzaDCXIdManifestKey[] = "id";
inline constexpr const char VoruzaDCXNameManifestKey[] = "name";
inline constexpr const char VoruzaDCXTypeManifestKey[] = "type";
inline constexpr const char VoruzaDCXCreatedManifestKey[] = "created";
inline constexpr const char VoruzaDCXModifiedManifestKey[] = "modified";
inline constexpr const char VoruzaDCXStateManifestKey[] = "state";
inline constexpr const char VoruzaDCXEtagManifestKey[] = "etag";
inline constexpr const char VoruzaDCXPathManifestKey[] = "path";
inline constexpr const char VoruzaDCXRelationshipManifestKey[] = "rel";
inline constexpr const char VoruzaDCXWidthManifestKey[] = "width";
inline constexpr const char VoruzaDCXHeightManifestKey[] = "height";
inline constexpr const char VoruzaDCXComponentsManifestKey[] = "components";
inline constexpr const char VoruzaDCXChildrenManifestKey[] = "children";
inline constexpr const char VoruzaDCXLinksManifestKey[] = "_links";
inline constexpr const char VoruzaDCXLengthManifestKey[] = "length";
inline constexpr const char VoruzaDCXMD5ManifestKey[] = "md5";
inline constexpr const char VoruzaDCXVersionManifestKey[] = "version";
inline constexpr const char VoruzaDCXLocalDataManifestKey[] = "local";
// Same text as VoruzaDCXVersionManifestKey, so the two values cannot sit in the same object of the
// document: one would replace the other.
inline constexpr const char VoruzaDCXLocalVersionManifestKey[] = "version";
// The part from the # on belongs to the key and must be kept when the key is looked up.
inline constexpr const char VoruzaDCXLocalStorageAssetIdMapManifestKey[] = "copyOnWrite#storageIds";
inline constexpr const char VoruzaDCXLocalStorageUnmanagedComponentsManifestKey[] = "unmanagedComponents";
inline constexpr const char VoruzaDCXComponentsPendingServerCopyManifestKey[] = "componentS2SCopy#srcHref";
inline constexpr const char VoruzaDCXCompositeHrefManifestKey[] = "compositeHref";
inline constexpr const char VoruzaDCXManifestEtagManifestKey[] = "manifestEtag";
inline constexpr const char VoruzaDCXCollaborationManifestKey[] = "collaboration";
inline constexpr const char VoruzaDCXManifestSaveIdManifestKey[] = "manifestSaveId";
// Not exported by name, but part of the document.
inline constexpr const char VoruzaDCXFormatVersionManifestKey[] = "manifest-format-version";

inline constexpr unsigned long VoruzaDCXManifestFormatVersion = 5;
inline constexpr const char VoruzaDCXManifestName[] = "manifest";

// States of a composite and of its components.
inline constexpr const char VoruzaDCXAssetStateUnmodified[] = "unmodified";
// scanLocalComposites gives a composite in this state or in pendingDelete the push phase, provided
// it has an href and neither a pushed nor a pulled branch.
inline constexpr const char VoruzaDCXAssetStateModified[] = "modified";
inline constexpr const char VoruzaDCXAssetStatePendingDelete[] = "pendingDelete";
// Unlike the two states above, this one does not make scanLocalComposites ask for a push; without
// a pushed or pulled branch the record starts idle.
inline constexpr const char VoruzaDCXAssetStateCommittedDelete[] = "committedDelete";

// Collaboration types.
inline constexpr long VoruzaDCXCollaborationTypePrivate = 0;
inline constexpr long VoruzaDCXCollaborationTypeSharedByUser = 1;
inline constexpr long VoruzaDCXCollaborationTypeSharedWithUser = 2;

// The platform's not-found index (NSNotFound).
inline constexpr long VoruzaDCXNotFound = std::numeric_limits<long>::max();
