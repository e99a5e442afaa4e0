#pragma once

#include "platform/foundation/objects/Value.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ns {

// A folder of resources (NSBundle). The main bundle is the "resources" folder beside the executable;
// nested bundles ("core.bundle") sit inside it. Info keys come from the bundle's "Info.plist"; string
// tables are "<table>.strings" files in "<language>.lproj" folders, in the platform's text form:
//     /* comment */  // comment
//     "key" = "value";
// with the escapes \" \\ \n \t \r and \UXXXX, UTF-8 (or UTF-16 with a byte-order mark).
class Bundle {
public:
    using StringOverride = std::function<std::optional<std::string>(const std::string& key, const std::string& table)>;

    explicit Bundle(std::string path);

    static std::shared_ptr<Bundle> mainBundle();
    // Where the main bundle lives from now on; an empty path restores the folder beside the executable.
    static void setMainBundlePath(const std::string& path);
    // Files the build makes from sources (the rendered images) sit in a folder that mirrors the main bundle:
    // lookups through the main bundle and the bundles inside it look there after the bundle's own folder,
    // so they read as if they sat in it. By default the build tree's resources folder; an empty path
    // restores that.
    static void setBuiltResourcesPath(const std::string& path);
    static std::string builtResourcesPath();

    // The bundle at a folder, one object per folder; nullptr when there is no such folder (here or, inside
    // the main bundle, in the built mirror).
    static std::shared_ptr<Bundle> bundleWithPath(const std::string& path);
    // A bundle nested in the main bundle, by its folder name with or without ".bundle".
    static std::shared_ptr<Bundle> bundleWithName(std::string_view name);

    // Languages in order of preference ("pt-BR", "en"); by default from LANGUAGE, LC_ALL, LC_MESSAGES, LANG.
    static std::vector<std::string> preferredLanguages();
    static void setPreferredLanguages(std::vector<std::string> languages);

    // The one hook through which downloaded language packs replace texts of every bundle's tables;
    // an empty answer falls through to the bundle's own table. The hook gets the table as the caller named
    // it, empty when none was named. Pass nullptr to remove it.
    static void setLocalizedStringOverride(StringOverride hook);

    const std::string& bundlePath() const { return path_; }
    const std::string& resourcePath() const { return path_; }
    std::string bundleIdentifier() const { return infoValue("CFBundleIdentifier").stringOr(); }
    // A copy of the Info.plist dictionary (empty when there is none).
    DictionaryPtr infoDictionary() const;
    Value infoValue(const std::string& key) const;

    // "<name>.<type>" in the subdirectory, then in the chosen localization's folder.
    std::optional<std::string> pathForResource(std::string_view name, std::string_view type,
                                               std::string_view subdirectory = {}) const;

    // The ".lproj" names present, and the one whose tables are used.
    std::vector<std::string> localizations() const;
    std::string preferredLocalization() const;

    // The text of `key` in `table` ("Localizable" when empty); a missing key yields `defaultValue`,
    // or the key itself when the default is empty.
    std::string localizedString(const std::string& key, const std::string& defaultValue = {},
                                const std::string& table = {}) const;

    // Parses the text of a strings file; nullopt when it is malformed.
    static std::optional<std::map<std::string, std::string>> parseStringsFile(std::string_view text);

private:
    // The same place in the built mirror, when this bundle lies in the main bundle.
    std::optional<std::string> builtMirror() const;
    using Table = std::map<std::string, std::string>;
    const Table& table(const std::string& localization, const std::string& name) const;
    const DictionaryPtr& info() const;

    std::string path_;
    mutable std::mutex mutex_;
    mutable std::optional<DictionaryPtr> info_;
    mutable std::map<std::string, Table> tables_;
    mutable std::optional<std::vector<std::string>> localizations_;
};

} // namespace ns
