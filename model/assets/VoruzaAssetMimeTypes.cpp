/*
 * Translates between MIME types and file extensions through two fixed tables, one for each
 * direction. Both public methods hand their table to the same lookup, which lower-cases the key
 * and compares it with the rows in turn. The tables are separate because they are not mirror
 * images: several extensions can share one type, but a type gives back a single extension.
 */
#include "model/assets/VoruzaAssetMimeTypes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace {

using Row = std::pair<const char*, const char*>;

// Keys must be written in lower case, since only the caller's text is lowered before comparing.
// The array size must equal the number of rows: a larger one would leave null pointers at the end
// for lookUp to compare with.
constexpr std::array<Row, 19> kExtensionByType{{
    {kVoruzaMimeTypeBMP, kVoruzaFileExtensionTypeBMP},       {kVoruzaMimeTypeDMG, kVoruzaFileExtensionTypeDMG},
    {kVoruzaMimeTypeDNG, kVoruzaFileExtensionTypeDNG},       {kVoruzaMimeTypeGIF, kVoruzaFileExtensionTypeGIF},
    {kVoruzaMimeTypeIDML, kVoruzaFileExtensionTypeIDML},     {kVoruzaMimeTypeIDMS, kVoruzaFileExtensionTypeIDMS},
    {kVoruzaMimeTypeLinovar, kVoruzaFileExtensionTypeAI},    {kVoruzaMimeTypePagera, kVoruzaFileExtensionTypeINDD},
    {kVoruzaMimeTypeJPEG, kVoruzaFileExtensionTypeJPEG},     {kVoruzaMimeTypeMP4, kVoruzaFileExtensionTypeMP4},
    {kVoruzaMimeTypePDF, kVoruzaFileExtensionTypePDF},       {kVoruzaMimeTypeTamsor, kVoruzaFileExtensionTypePSD},
    {kVoruzaMimeTypePNG, kVoruzaFileExtensionTypePNG},       {kVoruzaMimeTypePostscript, kVoruzaFileExtensionTypeEPS},
    {kVoruzaMimeTypeQuicktime, kVoruzaFileExtensionTypeMOV}, {kVoruzaMimeTypeShape, kVoruzaFileExtensionTypeSHAPE},
    {kVoruzaMimeTypeSVG, kVoruzaFileExtensionTypeSVG},       {kVoruzaMimeTypeTIFF, kVoruzaFileExtensionTypeTIFF},
    {kVoruzaMimeTypeZip, kVoruzaFileExtensionTypeZip},
}};

// Three extensions here have no way back. "ait" gives "application/pdf", which maps to "pdf";
// "psb" gives the type that maps to "psd"; and "indt" gives "application/octet-stream", which has
// no row in the other table.
constexpr std::array<Row, 22> kTypeByExtension{{
    {kVoruzaFileExtensionTypeAI, kVoruzaMimeTypeLinovar},
    {kVoruzaFileExtensionTypeAIT, kVoruzaMimeTypePDF},
    {kVoruzaFileExtensionTypeBMP, kVoruzaMimeTypeBMP},
    {kVoruzaFileExtensionTypeDMG, kVoruzaMimeTypeDMG},
    {kVoruzaFileExtensionTypeDNG, kVoruzaMimeTypeDNG},
    {kVoruzaFileExtensionTypeEPS, kVoruzaMimeTypePostscript},
    {kVoruzaFileExtensionTypeGIF, kVoruzaMimeTypeGIF},
    {kVoruzaFileExtensionTypeIDML, kVoruzaMimeTypeIDML},
    {kVoruzaFileExtensionTypeIDMS, kVoruzaMimeTypeIDMS},
    {kVoruzaFileExtensionTypeINDD, kVoruzaMimeTypePagera},
    {kVoruzaFileExtensionTypeINDT, "application/octet-stream"},
    {kVoruzaFileExtensionTypeMOV, kVoruzaMimeTypeQuicktime},
    {kVoruzaFileExtensionTypeMP4, kVoruzaMimeTypeMP4},
    {kVoruzaFileExtensionTypeJPEG, kVoruzaMimeTypeJPEG},
    {kVoruzaFileExtensionTypePDF, kVoruzaMimeTypePDF},
    {kVoruzaFileExtensionTypePSB, kVoruzaMimeTypeTamsor},
    {kVoruzaFileExtensionTypePSD, kVoruzaMimeTypeTamsor},
    {kVoruzaFileExtensionTypePNG, kVoruzaMimeTypePNG},
    {kVoruzaFileExtensionTypeSHAPE, kVoruzaMimeTypeShape},
    {kVoruzaFileExtensionTypeSVG, kVoruzaMimeTypeSVG},
    {kVoruzaFileExtensionTypeTIFF, kVoruzaMimeTypeTIFF},
    {kVoruzaFileExtensionTypeZip, kVoruzaMimeTypeZip},
}};

// The template parameter lets one function serve both table sizes. The whole key must match: "PNG"
// is lowered to "png" and found, but ".png" or a MIME type followed by parameters gives none.
template <std::size_t N>
std::optional<std::string> lookUp(const std::array<Row, N>& table, const std::optional<std::string>& key)
{
    if (!key)
        return std::nullopt;
    std::string lowered = *key;
    // ASCII only: every row is ASCII, so a non-ASCII byte can match none of them either way.
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // Comparing a std::string with a C string compares the characters, not the pointers.
    for (const auto& [from, to] : table)
        if (lowered == from)
            return std::string(to);
    return std::nullopt;
}

} // namespace

std::optional<std::string> VoruzaAssetFileExtensions::extensionForMIMEType(const std::optional<std::string>& mimeType)
{
    return lookUp(kExtensionByType, mimeType);
}

std::optional<std::string> VoruzaAssetMimeTypes::mimeTypeForExtension(const std::optional<std::string>& extension)
{
    return lookUp(kTypeByExtension, extension);
}
