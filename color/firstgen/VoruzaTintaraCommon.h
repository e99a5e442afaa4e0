#pragma once

#include "color/firstgen/VoruzaTintara.h"
#include "color/firstgen/VoruzaTintaraThemes.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace ns {
class Bundle;
}
namespace ui {
class View;
}

// Theme lists kept on the device: {documents}/tintara/{user id}/{list name}.plist, a keyed archive of the list
// (without its owner). A user id or list name that is empty, "." or "..", or holds "/" or NUL, names no file:
// nothing is written, and loading gives an empty list.
class VoruzaTintaraLearnedThemes {
public:
    static constexpr const char* kDefaultListName = "tintara";

    // Replaces the file whole (written aside, then moved over); a failure leaves the old file.
    static void setPersistentThemes(const std::shared_ptr<VoruzaTintaraThemes>& themes, const std::string& userId,
                                    const std::string& listName = kDefaultListName);
    // Never none: a missing, unreadable or empty saved list gives a new empty list.
    static std::shared_ptr<VoruzaTintaraThemes> getPersistentThemes(const std::string& userId,
                                                                    const std::string& listName = kDefaultListName);
    // The file's path; none for a user id or list name that names no file.
    static std::optional<std::string> pathOfList(const std::string& userId, const std::string& listName);
};

// Operations on theme lists. Two themes are the same theme when their names (none equals none) and theme ids
// are equal.
class VoruzaTintaraCommon {
public:
    static bool isSameTheme(const VoruzaTintaraTheme& a, const VoruzaTintaraTheme& b);
    // A new list: the new themes in order, then the old ones none of them matches, in order.
    static std::shared_ptr<VoruzaTintaraThemes> getCombinedVoruzaTintaraThemes(const VoruzaTintaraThemes& oldThemes,
                                                                               const VoruzaTintaraThemes& newThemes);
    // Keeps each theme once, at its first place and with its first object; returns the same list.
    static const std::shared_ptr<VoruzaTintaraThemes>&
    removeAllDuplicatesInVoruzaTintaraThemes(const std::shared_ptr<VoruzaTintaraThemes>& themes);
    // True only when both lists hold the same themes, each once, in any order.
    static bool areTheseThemes(const VoruzaTintaraThemes& shown, const VoruzaTintaraThemes& fetched);
    // The picked themes in the order of their keys (the rows they were picked at).
    static std::shared_ptr<VoruzaTintaraThemes>
    sortDictionaryOfTintaraThemesInOrder(const std::map<std::int64_t, VoruzaTintaraThemePtr>& picks);
    // A png of the browser's bundle; at a main-screen scale of exactly 2 its "@2x" file. Null when missing.
    static cg::Image getImageFromTintaraResource(const std::string& name);
    static cg::Image fetchImageFromBundle(const std::shared_ptr<ns::Bundle>& bundle, const std::string& name);
    // The view itself or its first descendant (depth first) of that class name.
    static std::shared_ptr<ui::View> findViewIn(const std::shared_ptr<ui::View>& view, const std::string& className);
};
