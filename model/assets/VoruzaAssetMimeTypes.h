#pragma once

// The video metadata type is the storage session's own; its constant lives there.
#include "model/storage/VoruzaStorageResource.h"

#include <optional>
#include <string>

// The file types the kit knows by MIME type. platform/foundation's MimeTypes is the desktop's general table;
// these two are the kit's own, exact, and differ from it on purpose ("ait", "indt", "psb").
inline constexpr const char kVoruzaMimeTypeZip[] = "application/zip";
inline constexpr const char kVoruzaMimeTypeTamsor[] = "image/vnd.voruza.tamsor";
inline constexpr const char kVoruzaMimeTypeGIF[] = "image/gif";
inline constexpr const char kVoruzaMimeTypePNG[] = "image/png";
inline constexpr const char kVoruzaMimeTypeTIFF[] = "image/tiff";
inline constexpr const char kVoruzaMimeTypeJPEG[] = "image/jpeg";
inline constexpr const char kVoruzaMimeTypeBMP[] = "image/bmp";
inline constexpr const char kVoruzaMimeTypeIDML[] = "application/vnd.voruza.pagera-idml-package";
inline constexpr const char kVoruzaMimeTypeIDMS[] = "application/vnd.voruza.pagera-idms";
inline constexpr const char kVoruzaMimeTypeLinovar[] = "application/linovar";
inline constexpr const char kVoruzaMimeTypePagera[] = "application/x-pagera";
inline constexpr const char kVoruzaMimeTypePDF[] = "application/pdf";
inline constexpr const char kVoruzaMimeTypeDMG[] = "application/x-diskcopy";
inline constexpr const char kVoruzaMimeTypeDNG[] = "image/x-voruza-dng";
inline constexpr const char kVoruzaMimeTypeShape[] = "image/vnd.voruza.shape+svg";
inline constexpr const char kVoruzaMimeTypeSVG[] = "image/svg+xml";
inline constexpr const char kVoruzaMimeTypePostscript[] = "application/postscript";
inline constexpr const char kVoruzaMimeTypeQuicktime[] = "video/quicktime";
inline constexpr const char kVoruzaMimeTypeMP4[] = "video/mp4";

inline constexpr const char kVoruzaFileExtensionTypeZip[] = "zip";
inline constexpr const char kVoruzaFileExtensionTypePSD[] = "psd";
inline constexpr const char kVoruzaFileExtensionTypePSB[] = "psb";
inline constexpr const char kVoruzaFileExtensionTypeMOV[] = "mov";
inline constexpr const char kVoruzaFileExtensionTypeMP4[] = "mp4";
inline constexpr const char kVoruzaFileExtensionTypeJPEG[] = "jpg";
inline constexpr const char kVoruzaFileExtensionTypeAI[] = "ai";
inline constexpr const char kVoruzaFileExtensionTypeAIT[] = "ait";
inline constexpr const char kVoruzaFileExtensionTypeEPS[] = "eps";
inline constexpr const char kVoruzaFileExtensionTypeINDD[] = "indd";
inline constexpr const char kVoruzaFileExtensionTypeIDML[] = "idml";
inline constexpr const char kVoruzaFileExtensionTypeIDMS[] = "idms";
inline constexpr const char kVoruzaFileExtensionTypeINDT[] = "indt";
inline constexpr const char kVoruzaFileExtensionTypeGIF[] = "gif";
inline constexpr const char kVoruzaFileExtensionTypePNG[] = "png";
inline constexpr const char kVoruzaFileExtensionTypeTIFF[] = "tiff";
inline constexpr const char kVoruzaFileExtensionTypeBMP[] = "bmp";
inline constexpr const char kVoruzaFileExtensionTypePDF[] = "pdf";
inline constexpr const char kVoruzaFileExtensionTypeDMG[] = "dmg";
inline constexpr const char kVoruzaFileExtensionTypeDNG[] = "dng";
inline constexpr const char kVoruzaFileExtensionTypeSHAPE[] = "shape";
inline constexpr const char kVoruzaFileExtensionTypeSVG[] = "svg";

// Both lower-case their argument and answer the first row equal to it, or none.
class VoruzaAssetFileExtensions {
public:
    // The extension without its dot.
    static std::optional<std::string> extensionForMIMEType(const std::optional<std::string>& mimeType);
};

class VoruzaAssetMimeTypes {
public:
    // From an extension without its dot.
    static std::optional<std::string> mimeTypeForExtension(const std::optional<std::string>& extension);
};
