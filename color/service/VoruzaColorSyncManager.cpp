/*
 * Keeps the colour component's client and local store behind one mutex and hands both out.
 * initializeLocalStorage opens the store and installs the theme model's operations, which run in
 * the parser; the parser in turn comes back to localStorageContext for a context. Client settings
 * must be set before popular themes can be fetched. Writing a theme in the service's form uses
 * none of this state.
 */
#include "color/service/VoruzaColorSyncManager.h"

#include "color/model/VoruzaColor.h"
#include "color/service/VoruzaColorLocalStore.h"
#include "color/service/VoruzaColorThemeParser.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <array>

VoruzaColorSyncManager& VoruzaColorSyncManager::sharedManager()
{
    static VoruzaColorSyncManager manager;
    return manager;
}

void VoruzaColorSyncManager::setVoruzaColorClientInfo(std::shared_ptr<VoruzaColorClientInfo> info)
{
    // The client is built before the lock is taken, so callers of colorClient do not wait for it.
    auto client = info ? VoruzaColorClient::initWithClientInfo(std::move(info)) : nullptr;
    std::lock_guard lock(mutex_);
    colorClient_ = std::move(client);
}

std::shared_ptr<VoruzaColorClient> VoruzaColorSyncManager::colorClient() const
{
    std::lock_guard lock(mutex_);
    return colorClient_;
}

std::optional<std::string> VoruzaColorSyncManager::userDirectory(ns::SearchPathDirectory directory)
{
    auto paths = ns::FileManager::defaultManager()->searchPathForDirectory(directory);
    if (paths.empty())
        return std::nullopt;
    return paths.front();
}

void VoruzaColorSyncManager::initializeLocalStorage()
{
    // Stays null if a step below fails. It replaces an earlier coordinator even then, so
    // localStorageContext answers false after a failed reopening.
    ns::PersistentStoreCoordinatorPtr opened;
    if (auto documents = userDirectory(ns::SearchPathDirectory::Document)) {
        // A folder that cannot be made shows as a store that does not open, just below.
        (void)ns::FileManager::defaultManager()->createDirectoryAtPath(*documents, true);
        auto coordinator = ns::PersistentStoreCoordinator::create(VoruzaColorLocalStore::model());
        // A store of another model, or a file that is no store, leaves the store closed.
        if (coordinator->addSQLiteStoreAtPath(*documents + "/" + VoruzaColorLocalStore::kFileName))
            opened = std::move(coordinator);
    }
    {
        std::lock_guard lock(mutex_);
        coordinator_ = std::move(opened);
    }
    // Installed even when no store opened: the parser's read then reports an empty set, and its
    // save updates only the explore collection.
    VoruzaColorThemeModel::setStoreOperations(
        {[](std::function<void(VoruzaColorThemeSetPtr)> completion) {
             VoruzaColorThemeParser::getExploreThemesFromLocalStorage(std::move(completion));
         },
         [](const VoruzaColorThemeModelPtr& theme) { VoruzaColorThemeParser::saveToDiskExploreTheme(theme); }});
}

// When the answer is false, `context` is left as it was. Check and creation share one lock, so
// closeLocalStorage cannot fall between them.
bool VoruzaColorSyncManager::localStorageContext(ns::ManagedObjectContextPtr& context)
{
    std::lock_guard lock(mutex_);
    if (!coordinator_)
        return false;
    const bool onMain = ns::RunLoop::isMainThread();
    if (onMain && mainContext_) {
        context = mainContext_;
        return true;
    }
    // Each context's saves write only the columns it changed, so changes of others to other columns stay.
    context = ns::ManagedObjectContext::create(coordinator_);
    if (onMain)
        mainContext_ = context;
    return true;
}

void VoruzaColorSyncManager::fetchMostPopularThemesWithSuccessCompletion(std::function<void(bool)> completion)
{
    auto client = colorClient();
    if (!client)
        return;
    auto parameters = ns::Dictionary::create({{"startIndex", 0}, {"maxNumber", 100}});
    client->getVoruzaColorPopularThemesWithSuccessCompletion(
        [completion](const std::vector<VoruzaColorThemeModelPtr>&) {
            if (completion)
                completion(true);
        },
        parameters,
        [completion](const ns::ErrorPtr&) {
            if (completion)
                completion(false);
        });
}

ns::DictionaryPtr VoruzaColorSyncManager::createDictionaryFromVoruzaColorTheme(const VoruzaColorThemeModel& theme)
{
    // Atomic, so themes written on different threads get different numbers. Only a theme without a
    // label uses one up.
    static std::atomic<std::uint64_t> namelessThemes{0};
    // The order matches VoruzaColorThemeParser::ruleNumberForName, so one of these six rules read
    // from the service is written back under the same name: 2 is "triad" both ways. The parser's 6
    // for other names lies outside the table and becomes "custom".
    static const std::array<const char*, 6> rules = {"analogous",     "monochromatic", "triad",
                                                     "complementary", "compound",      "shades"};
    std::string name = theme.label();
    if (name.empty())
        name = "Theme " + std::to_string(namelessThemes++);
    auto swatches = ns::Array::create();
    // Exactly five swatches are written: with three colours, entries 3 and 4 become 0, 0, 0, and a
    // sixth colour would be left out.
    for (std::size_t i = 0; i < 5; ++i) {
        // Themes of the component hold five colours; a missing one is written as black.
        std::shared_ptr<VoruzaColor> color = i < theme.colors()->size() ? theme.colors()->at(i) : nullptr;
        double r = 0, g = 0, b = 0;
        if (color) {
            auto& rgb = color->rgb();
            r = rgb->rawR();
            g = rgb->rawG();
            b = rgb->rawB();
        }
        swatches->addObject(ns::Dictionary::create({{"mode", "rgb"}, {"values", ns::Array::create({r, g, b})}}));
    }
    const std::int32_t rule = theme.harmonyRule();
    const char* ruleName = rule >= 0 && rule < 6 ? rules[std::size_t(rule)] : "custom";
    return ns::Dictionary::create(
        {{"name", name},
         {"swatches", swatches},
         {"harmony",
          ns::Dictionary::create({{"rule", ruleName}, {"baseSwatchIndex", std::int64_t(theme.baseColorIndex())}})}});
}

std::string VoruzaColorSyncManager::authorName() const
{
    std::lock_guard lock(mutex_);
    return authorName_;
}

void VoruzaColorSyncManager::setAuthorName(std::string name)
{
    std::lock_guard lock(mutex_);
    authorName_ = std::move(name);
}

void VoruzaColorSyncManager::closeLocalStorage()
{
    // Both are dropped under one lock, so no thread finds the kept context without its
    // coordinator. After the next initializeLocalStorage, the main thread makes a new context on
    // the new store.
    std::lock_guard lock(mutex_);
    coordinator_.reset();
    mainContext_.reset();
}
