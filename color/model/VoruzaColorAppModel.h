#pragma once

#include "color/model/VoruzaColorThemeModel.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class Bundle;
}

// The colour component's one shared model: the theme being edited, the theme and swatch collections the
// lists show, the design library to show, and the component's resource bundle.
class VoruzaColorAppModel {
public:
    static VoruzaColorAppModel& sharedModel();
    static constexpr const char* kBundleName = "VoruzaCirraneKitColorComponentResources.bundle";
    static constexpr const char* kDefaultLibraryKey = "VoruzaDefaultLibraryUserSettingsKey";

    // The component bundle among the main bundle's resources when it is there, else the main bundle;
    // looked up on every call.
    static std::shared_ptr<ns::Bundle> getFrameworkBundle();
    // A text of the component's default table, with the empty string as default.
    static std::string localizedString(const std::string& key);

    // Reads the stored explore themes and installs them as the explore collection's set on the main queue,
    // then calls the completion there, always with true (a failed read installs an empty set).
    void fetchExploreThemes(std::function<void(bool)> completion);

    // Cached; read from the user defaults when nothing is cached.
    std::optional<std::string> defaultLibraryId();
    // Stored in the user defaults; nil removes the entry.
    void setDefaultLibraryId(std::optional<std::string> libraryId);

    VoruzaColorThemeModelPtr theme;
    std::shared_ptr<VoruzaColorThemeCollection> myThemeCollection() const;
    std::shared_ptr<VoruzaColorThemeCollection> exploreThemeCollection() const;
    VoruzaColorThemeSetPtr appThemeCollection = VoruzaColorThemeOrderedSet::create();
    VoruzaColorThemeSetPtr themeDisplayCollection;
    std::shared_ptr<std::vector<std::shared_ptr<VoruzaColorSwatch>>> colorSwatchDisplayCollection =
        std::make_shared<std::vector<std::shared_ptr<VoruzaColorSwatch>>>();
    VoruzaColorThemeSetPtr exploreThemeDisplayCollection;
    bool tintaraThemesShown = false;
    bool firstlaunch = true;
    VoruzaColorThemeModelPtr shrinkedTheme;
    bool isThemeEdited = false;

    VoruzaColorAppModel();

private:
    std::shared_ptr<VoruzaColorThemeCollection> myThemeCollection_;
    std::shared_ptr<VoruzaColorThemeCollection> exploreThemeCollection_;
    std::optional<std::string> defaultLibraryId_;
};
