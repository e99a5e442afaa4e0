/*
 * Turns one untyped autosave entry into a typed record or into nothing, checking the type of each
 * field and that the SVG name is a single path component.
 */
#include "app/pagecommands/AutoSaveBackup.h"

bool AutoSaveBackup::isPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::optional<AutoSaveBackup> AutoSaveBackup::fromEntry(const ns::Value& entry)
{
    auto dictionary = entry.dictionary();
    if (!dictionary)
        return std::nullopt;
    const std::string* project = dictionary->objectForKey("project").string();
    const std::string* page = dictionary->objectForKey("page").string();
    const std::string* svg = dictionary->objectForKey("svg").string();
    auto components = dictionary->objectForKey("components").dictionary();
    // One field of the wrong type rejects the whole entry, so recovery never receives a
    // half-filled record.
    if (!project || !page || !svg || !components || !isPlainFileName(*svg))
        return std::nullopt;
    return AutoSaveBackup{*project, *page, *svg, components};
}
