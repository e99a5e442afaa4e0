#pragma once

#include <string>
#include <string_view>

// The names of the brush folder layout and the ".brush" archive, and the check of a preset document.
namespace brushdata {

inline constexpr const char* kBrushesFolderName = "Brushes";
inline constexpr const char* kBrushPresetFileName = "brush.json";
inline constexpr const char* kBrushArchiveExtension = ".brush";
inline constexpr const char* kBrushArchiveComment = "Setavo";
inline constexpr const char* kBrushPresetClass = "brushPreset";

// Brush texts end at their first zero byte, as the files they come from do.
inline std::string_view textUpToZero(std::string_view text)
{
    return text.substr(0, text.find('\0'));
}

// The GUID of a preset document's text, or the empty text when the text is not a brush: it must parse
// and hold a top-level "GUID" with "type" and a non-empty "value".
std::string validateBrushJSON(std::string_view text);

} // namespace brushdata
