#pragma once

#include "color/service/VoruzaColorClient.h"
#include "color/model/VoruzaColorThemeModel.h"
#include "platform/data/ManagedObjectContext.h"
#include "platform/data/PersistentStoreCoordinator.h"
#include "platform/foundation/files/FileManager.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// The colour component's one way to the theme service and its local theme store: it holds the client,
// opens the store and hands out its contexts, fetches the popular themes and writes a theme in the service's
// form.
class VoruzaColorSyncManager {
public:
    static VoruzaColorSyncManager& sharedManager();

    // A new client for these settings, replacing any earlier one; none drops the client.
    void setVoruzaColorClientInfo(std::shared_ptr<VoruzaColorClientInfo> info);
    std::shared_ptr<VoruzaColorClient> colorClient() const;

    // Opens Documents/VoruzaColorLocalData.sqlite anew (a main-thread context already made keeps its store)
    // and installs the theme model's store operations.
    void initializeLocalStorage();
    // False without an open store. On the main thread the one kept context, made on first request; on any
    // other thread a new context for this request.
    bool localStorageContext(ns::ManagedObjectContextPtr& context);
    // The first path of that directory for the user; none when there is none.
    static std::optional<std::string> userDirectory(ns::SearchPathDirectory directory);

    // GET of the 100 most viewed public themes; the completion (on the request thread) gets true once they are
    // recorded, false on any error. Without client settings nothing is sent and the completion never runs.
    void fetchMostPopularThemesWithSuccessCompletion(std::function<void(bool)> completion);

    // The theme in the service's write form. A nameless theme is "Theme <n>", n a process-wide counter from 0.
    ns::DictionaryPtr createDictionaryFromVoruzaColorTheme(const VoruzaColorThemeModel& theme);

    std::string authorName() const;
    void setAuthorName(std::string name);
    VoruzaColorThemeSetPtr pendingSyncThemes() const { return pendingSyncThemes_; }
    bool stopSync() const { return stopSync_; }
    void setStopSync(bool stop) { stopSync_ = stop; }
    std::int64_t fetchMyThemesStartIndex() const { return fetchMyThemesStartIndex_; }
    void setFetchMyThemesStartIndex(std::int64_t index) { fetchMyThemesStartIndex_ = index; }

    // Closes the store: the kept context goes with it and every store step finds no context until the next
    // initializeLocalStorage.
    void closeLocalStorage();

    VoruzaColorSyncManager() = default;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<VoruzaColorClient> colorClient_;
    ns::PersistentStoreCoordinatorPtr coordinator_;
    ns::ManagedObjectContextPtr mainContext_;
    std::string authorName_;
    VoruzaColorThemeSetPtr pendingSyncThemes_ = VoruzaColorThemeOrderedSet::create();
    std::atomic<bool> stopSync_{false};
    std::atomic<std::int64_t> fetchMyThemesStartIndex_{0};
};
