/*
 * Holds only compile-time values, with no state and no functions. Being inline, each has one
 * definition however many sources include it. The error codes travel with the domain string in the
 * errors that library calls hand back, while the manifest keys are the names under which elements
 * read and write values in their nodes. Readers and writers must therefore share these names, and
 * changing a stored string leaves values saved under the old one unfound.
 */
#pragma once

// Names every part of the design libraries shares: the error domain and its codes, the library's manifest
// keys and values, and the element types.

inline constexpr const char VoruzaLibraryErrorDomain[] = "VoruzaLibraryErrorDomain";
inline constexpr const char VoruzaLibraryErrorDetailsKey[] = "VoruzaLibraryDetailsStringKey";

// Codes of VoruzaLibraryErrorDomain.
enum VoruzaLibraryErrorCode : long {
    // Zero is a real error, so failure has to be read from the call's result and not from a
    // non-zero code. The numbers are written out and leave gaps at 2, 22 and 28, so adding a code
    // does not shift the others.
    VoruzaLibraryErrorFolderCreation = 0,
    VoruzaLibraryErrorBadArgument = 1,
    VoruzaLibraryErrorNotStarted = 3,
    VoruzaLibraryErrorLibraryFolder = 4,
    VoruzaLibraryErrorRemoveStorage = 5,
    VoruzaLibraryErrorComposite = 6,
    VoruzaLibraryErrorNoCategoriesNode = 7,
    VoruzaLibraryErrorCommit = 8,
    VoruzaLibraryErrorUnbalancedEnd = 9,
    VoruzaLibraryErrorCategory = 10,
    VoruzaLibraryErrorNodeRefused = 11,
    VoruzaLibraryErrorAddElement = 12,
    VoruzaLibraryErrorLibraryFull = 13,
    VoruzaLibraryErrorIndexOutOfRange = 14,
    VoruzaLibraryErrorElement = 15,
    VoruzaLibraryErrorAddRepresentation = 16,
    VoruzaLibraryErrorRepresentation = 17,
    VoruzaLibraryErrorNoFile = 18,
    VoruzaLibraryErrorReservedNamespace = 19,
    VoruzaLibraryErrorPrimaryRule = 20,
    VoruzaLibraryErrorRenditionCopy = 21,
    VoruzaLibraryErrorNoNamespace = 23,
    VoruzaLibraryErrorDownload = 24,
    VoruzaLibraryErrorMergeCopy = 25,
    VoruzaLibraryErrorServerRendition = 26,
    // Given when a start finds a root folder, cloud or session still in place from an earlier one.
    VoruzaLibraryErrorAlreadyStarted = 27,
    VoruzaLibraryErrorSyncDisabled = 29,
    VoruzaLibraryErrorNetworkStatus = 30,
    VoruzaLibraryErrorSyncSuspended = 31,
    VoruzaLibraryErrorBadPull = 32,
    VoruzaLibraryErrorTransfer = 33,
    VoruzaLibraryErrorNoElementsNode = 34,
    VoruzaLibraryErrorNoRendition = 35,
    // Also the answer when leaving is asked for an id that no library has; deleting such an id
    // gives VoruzaLibraryErrorDeleteShared.
    VoruzaLibraryErrorLeaveNotShared = 36,
    VoruzaLibraryErrorDeleteShared = 37,
    VoruzaLibraryErrorLeaveFailed = 38,
    VoruzaLibraryErrorDelegatesRegistered = 39,
};

// The keys below that begin with "library#" spell this prefix out themselves and are not built
// from this constant.
inline constexpr const char VoruzaLibraryNamespace[] = "library";
inline constexpr const char VoruzaLibraryCompositeTypeValue[] = "application/vnd.voruza.library+dcx";
inline constexpr const char VoruzaLibraryDCXGroupName[] = "voruza-libraries";
inline constexpr const char VoruzaLibraryCompositeElementsNodeName[] = "elements";
inline constexpr const char VoruzaLibraryCompositeCategoriesNodeName[] = "categories";
inline constexpr const char VoruzaLibraryCompositeVersionKey[] = "library#version";
// Both time stamps are stored as numbers of milliseconds; VoruzaLibraryElement divides them by
// 1000 for its callers.
inline constexpr const char VoruzaLibraryCompositeCreatedKey[] = "library#created";
inline constexpr const char VoruzaLibraryCompositeModifiedKey[] = "library#modified";
// A node without this key is uncategorised, so clearing a category removes the key instead of
// storing an empty text.
inline constexpr const char VoruzaLibraryCompositeCategoryKey[] = "library#category";
inline constexpr const char VoruzaLibraryCompositeRepresentationRelationshipKey[] = "library#rel";
// Older libraries keep a node representation's relationship here.
inline constexpr const char VoruzaLibraryCompositeRepresentationOlderRelationshipKey[] = "relationship";
inline constexpr const char VoruzaLibraryCompositeRepresentationWidthKey[] = "width";
inline constexpr const char VoruzaLibraryCompositeRepresentationHeightKey[] = "height";
inline constexpr const char VoruzaLibraryCompositeRepresentationFullSizeKey[] = "library#isfullSize";
inline constexpr const char VoruzaLibraryRepresenationRelationshipTypePrimary[] = "primary";
inline constexpr const char VoruzaLibraryRepresenationRelationshipTypeAlternate[] = "alternate";
inline constexpr const char VoruzaLibraryRepresenationRelationshipTypeRendition[] = "rendition";
inline constexpr const char VoruzaLibraryRenditionContentType[] = "image/png";
inline constexpr const char VoruzaLibraryRenditionFileExtension[] = "png";
// Loading skips a library whose version is not exactly this one, so raising the number alone would
// drop libraries saved as version 1 from the list.
inline constexpr long VoruzaLibraryManifestVersion = 1;
// The most elements one library holds.
inline constexpr unsigned long VoruzaLibraryMaxElements = 1000;
inline constexpr const char VoruzaLibraryPlistName[] = "library.plist";
inline constexpr const char VoruzaLibraryPlistRenditionsKey[] = "renditions";

// The type strings are written unchanged into an element's node, so they are part of the stored
// data as much as the keys are.
inline constexpr const char VoruzaDesignLibraryColorElementType[] = "application/vnd.voruza.element.color+dcx";
inline constexpr const char VoruzaDesignLibraryColorThemeElementType[] =
    "application/vnd.voruza.element.colortheme+dcx";
inline constexpr const char VoruzaDesignLibraryCharacterStyleElementType[] =
    "application/vnd.voruza.element.characterstyle+dcx";
inline constexpr const char VoruzaDesignLibraryBrushElementType[] = "application/vnd.voruza.element.brush+dcx";
inline constexpr const char VoruzaDesignLibraryImageElementType[] = "application/vnd.voruza.element.image+dcx";
inline constexpr const char VoruzaDesignLibraryLayerStyleElementType[] =
    "application/vnd.voruza.element.layerstyle+dcx";
