/*
 * Looks up the MIME type of a file name extension in a fixed table that is built into the program
 * and never changes.
 */
#include "platform/foundation/files/MimeTypes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace ns {

namespace {

// Extension (lower case) to MIME type.
constexpr std::array<std::pair<std::string_view, std::string_view>, 38> kTypes{{
    {"ai", "application/postscript"},
    {"aif", "audio/aiff"},
    {"aiff", "audio/aiff"},
    {"bmp", "image/bmp"},
    {"css", "text/css"},
    {"csv", "text/csv"},
    {"eps", "application/postscript"},
    {"gif", "image/gif"},
    {"heic", "image/heic"},
    {"htm", "text/html"},
    {"html", "text/html"},
    {"ico", "image/vnd.microsoft.icon"},
    {"jpe", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"jpg", "image/jpeg"},
    {"js", "text/javascript"},
    {"json", "application/json"},
    {"m4a", "audio/mp4"},
    {"mov", "video/quicktime"},
    {"mp3", "audio/mpeg"},
    {"mp4", "video/mp4"},
    {"otf", "font/otf"},
    {"pdf", "application/pdf"},
    {"png", "image/png"},
    {"ps", "application/postscript"},
    {"psd", "image/vnd.adobe.photoshop"},
    {"rtf", "text/rtf"},
    {"svg", "image/svg+xml"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"ttf", "font/ttf"},
    {"txt", "text/plain"},
    {"wav", "audio/wav"},
    {"webp", "image/webp"},
    {"woff", "font/woff"},
    {"xml", "application/xml"},
    {"zip", "application/zip"},
    {"gz", "application/gzip"},
}};

} // namespace

// Lowercases a copy and compares it whole, so "JPG" finds "image/jpeg" while ".jpg", with its dot,
// finds nothing.
std::optional<std::string> mimeTypeForExtension(std::string_view extension)
{
    std::string lower(extension);
    // Taking the character as unsigned keeps bytes above 127 from reaching tolower as negative
    // values, which is undefined.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The scan is linear and must stay so while the table is not fully sorted: "gz" stands after
    // "zip", where a binary search would miss it. The array's declared size has to equal its
    // number of entries, because spare slots would hold empty pairs and an empty extension would
    // match one instead of giving nullopt.
    const auto found =
        std::find_if(kTypes.begin(), kTypes.end(), [&](const auto& entry) { return entry.first == lower; });
    if (found == kTypes.end())
        return std::nullopt;
    return std::string(found->second);
}

} // namespace ns
