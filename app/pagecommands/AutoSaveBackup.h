#pragma once

#include "platform/foundation/objects/Value.h"

#include <optional>
#include <string>

// One entry of the autosave backups as recovery trusts it: the project's and the page's GUIDs, the SVG's file
// name inside the backup folder and the recorded component lists.
struct AutoSaveBackup {
    std::string projectGuid;
    std::string pageGuid;
    std::string svgName;
    ns::DictionaryPtr components;

    // None unless the entry is a dictionary of strings where the writer writes strings and "svg" is a plain
    // file name (no separator, not "." or ".."), so that the SVG read is the folder's own.
    static std::optional<AutoSaveBackup> fromEntry(const ns::Value& entry);
    static bool isPlainFileName(const std::string& name);
};
