#pragma once

#include "platform/foundation/objects/Error.h"

#include <string>
#include <string_view>
#include <vector>

// One entry of the application's "Brushes.json": the brush file in the resources' "brushes" folder, the
// brush's GUID (the file's name without its extension) and its keyed localisable title.
struct DefaultBrushEntry {
    std::string file;
    std::string guid;
    std::string name;
};

// The entries of the list, in order. Text that is not a JSON object gives the parse error; an object without
// a "brushes" array gives no entries. An entry whose file name could leave the folder is skipped.
std::vector<DefaultBrushEntry> parseDefaultBrushList(std::string_view text, ns::ErrorPtr* error);
