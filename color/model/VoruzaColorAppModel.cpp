/*
 * Holds the colour component's shared state and reaches its resources, stored themes and saved
 * library choice. The two theme collections are made once with the model and handed out as shared
 * pointers, so a later fetch fills the same explore collection that callers already hold. The
 * library id is kept in memory in front of the user defaults, and the setter updates both.
 */
#include "color/model/VoruzaColorAppModel.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/files/UserDefaults.h"

#include <filesystem>

VoruzaColorAppModel::VoruzaColorAppModel()
    : myThemeCollection_(VoruzaColorThemeCollection::create()),
      exploreThemeCollection_(VoruzaColorThemeCollection::create())
{
}

VoruzaColorAppModel& VoruzaColorAppModel::sharedModel()
{
    // Built on the first call; the language makes that construction happen once even when several
    // threads arrive together.
    static VoruzaColorAppModel model;
    return model;
}

std::shared_ptr<VoruzaColorThemeCollection> VoruzaColorAppModel::myThemeCollection() const
{
    return myThemeCollection_;
}

std::shared_ptr<VoruzaColorThemeCollection> VoruzaColorAppModel::exploreThemeCollection() const
{
    return exploreThemeCollection_;
}

std::shared_ptr<ns::Bundle> VoruzaColorAppModel::getFrameworkBundle()
{
    auto main = ns::Bundle::mainBundle();
    const std::string path = ns::path::appendingComponent(main->resourcePath(), kBundleName);
    // With an error code the check does not throw, so a path that can't be examined counts as
    // absent and the main bundle is used.
    std::error_code error;
    if (std::filesystem::exists(path, error)) {
        if (auto bundle = ns::Bundle::bundleWithPath(path)) {
            return bundle;
        }
    }
    return main;
}

std::string VoruzaColorAppModel::localizedString(const std::string& key)
{
    return getFrameworkBundle()->localizedString(key, "");
}

void VoruzaColorAppModel::fetchExploreThemes(std::function<void(bool)> completion)
{
    // The callbacks hold the collection itself, not the model, which keeps it alive until the
    // queued block has run.
    auto collection = exploreThemeCollection_;
    VoruzaColorThemeModel::getExploreThemesFromLocalStorage(
        [collection, completion = std::move(completion)](VoruzaColorThemeSetPtr themes) {
            // The explore list reads the set on main, so it is installed there.
            ns::dispatch::async(ns::dispatch::mainQueue(), [collection, completion, themes] {
                collection->setCollection(themes ? themes : VoruzaColorThemeOrderedSet::create());
                if (completion) {
                    completion(true);
                }
            });
        });
}

std::optional<std::string> VoruzaColorAppModel::defaultLibraryId()
{
    // An absent entry is not remembered as absent, so while nothing is stored each call reads the
    // defaults again.
    if (!defaultLibraryId_) {
        defaultLibraryId_ = ns::UserDefaults::standardUserDefaults()->stringForKey(kDefaultLibraryKey);
    }
    return defaultLibraryId_;
}

void VoruzaColorAppModel::setDefaultLibraryId(std::optional<std::string> libraryId)
{
    defaultLibraryId_ = libraryId;
    auto defaults = ns::UserDefaults::standardUserDefaults();
    if (libraryId) {
        defaults->setObject(ns::Value(*libraryId), kDefaultLibraryKey);
    } else {
        defaults->removeObjectForKey(kDefaultLibraryKey);
    }
    if (!defaults->synchronize()) {
        ns::log(ns::LogLevel::Error, "The default design library could not be saved");
    }
}
