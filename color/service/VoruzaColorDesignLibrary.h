#pragma once

#include "color/model/VoruzaColorThemeModel.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/storage/library/VoruzaLibraryManager.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class VoruzaCloud;
class VoruzaLibraryComposite;

inline constexpr const char VoruzaColorDesignLibraryChangedNotification[] =
    "VoruzaColorDesignLibraryChangedNotification";
inline constexpr const char VoruzaColorDesignCurrentLibraryChangedNotification[] =
    "VoruzaColorDesignCurrentLibraryChangedNotification";

// The ordered swatches of the current library, newest first; each swatch object at most once.
using VoruzaColorSwatchList = std::vector<std::shared_ptr<VoruzaColorSwatch>>;

// Whether a token refresh or a delegate registration ends with a library sync.
enum class VoruzaColorLibrarySync { Skip, Run };

// The colour component's bridge to the user's design libraries: it keeps the library manager started with
// the signed-in user's token, keeps one library current, mirrors that library's colour themes and swatches
// into two lists, and converts between theme models and library elements.
//
// Threads: the manager's messages are handed to the main queue, so the lists, the flags and every post are
// main-thread state; callers are expected on main as well. Only the current library and the access token
// are read elsewhere, under `stateMutex_`.
class VoruzaColorDesignLibrary : public VoruzaLibraryDelegate,
                                 public VoruzaNetworkHTTPServiceDelegate,
                                 public std::enable_shared_from_this<VoruzaColorDesignLibrary> {
public:
    using LibraryPtr = std::shared_ptr<VoruzaLibraryComposite>;

    static constexpr const char* kThemeAssetType = "colorTheme";
    static constexpr const char* kSwatchAssetType = "colorSwatch";
    static constexpr const char* kThemeContentType = "application/vnd.voruza.colortheme+json";
    static constexpr const char* kSwatchContentType = "application/vnd.voruza.color+json";

    // The process's bridge, made on first use.
    static std::shared_ptr<VoruzaColorDesignLibrary> sharedInstance();
    // A bridge of its own (init): it takes the token when signed in and follows the sign-in notices.
    static std::shared_ptr<VoruzaColorDesignLibrary> create();
    ~VoruzaColorDesignLibrary() override;

    // The host's cloud, else the cloud manager's default cloud.
    std::shared_ptr<VoruzaCloud> cloud() const;
    void setCloud(std::shared_ptr<VoruzaCloud> cloud);
    void setSyncEnabled(bool enabled);
    std::string appName();

    // The current library.
    LibraryPtr currentLibrary() const;
    void setCurrentLibrary(const LibraryPtr& library);
    void updateCurrentLibrary();
    void createInitialLibrary(const std::optional<std::string>& libraryId);
    void refreshCurrentLibrary() { getThemesAndSwatches(); }
    void getThemesAndSwatches();
    // Main-thread lists, changed in place.
    const VoruzaColorThemeSetPtr& currentLibraryThemes() const { return themes_; }
    const std::shared_ptr<VoruzaColorSwatchList>& currentLibrarySwatches() const { return swatches_; }
    void syncLibrary();
    bool isSyncing();

    // Libraries.
    std::vector<LibraryPtr> getLibraries();
    LibraryPtr getOldestLibrary();
    LibraryPtr getLastModifiesLibrary();
    LibraryPtr createLibraryWithName(const std::string& name);
    // The manager's outcome; a current library deleted or not is replaced by the most recently modified.
    [[nodiscard]] bool deleteLibraryWithError(const std::string& libraryId);
    std::optional<std::string> setNameForLibraryGuid(const std::string& libraryId, const std::string& newName);

    // Themes and swatches; "colorTheme" or "colorSwatch" as the asset type.
    std::optional<std::string> addAssetToCurrentLibrary(const VoruzaColorThemeModelPtr& theme,
                                                        const std::string& andAssetType);
    std::optional<std::string> copyAssetToLibrary(const VoruzaColorThemeModelPtr& theme, const LibraryPtr& library);
    std::optional<std::string> updateAssetToCurrentLibrary(const VoruzaColorThemeModelPtr& theme);
    [[nodiscard]] bool deleteAssetFromCurrentLibrary(const std::string& elementId, const std::string& andAssetType);
    [[nodiscard]] bool renameAsset(const VoruzaColorThemeModelPtr& theme);
    std::optional<std::string> renameAsset(const VoruzaColorThemeModelPtr& theme, const std::string& withName);
    unsigned long countAssetsinLibrary(const LibraryPtr& library, const std::string& ofType);
    unsigned long countAssetsinCurrentLibrary();

    std::optional<std::string> addThemeToLibrary(const VoruzaColorThemeModelPtr& theme, const LibraryPtr& library);
    std::optional<std::string> addColorToLibrary(const VoruzaColorThemeModelPtr& theme, const LibraryPtr& library);
    static ns::DictionaryPtr convertVoruzaColorThemeToDLFormat(const VoruzaColorThemeModel& theme);
    static ns::DictionaryPtr convertVoruzaColorSwatchToDLFormat(const VoruzaColorThemeModel& theme);
    // Decoders of stored values; anything unreadable gives an empty theme or a new colour.
    static VoruzaColorThemeModelPtr packageTheme(const ns::Value& data);
    static std::shared_ptr<VoruzaColorSwatch> packageSwatch(const ns::Value& data);
    // One colour value object by its mode.
    static std::shared_ptr<VoruzaColor> colorFromValueObject(const ns::Value& value);
    void addThemeToCurrentArray(const VoruzaColorThemeModelPtr& theme);
    void addSwatchToCurrentArray(const std::shared_ptr<VoruzaColorSwatch>& swatch);
    bool deleteThemeFromCurrentArray(const VoruzaColorThemeModelPtr& theme);

    // Sign-in and token.
    std::optional<std::string> accessToken() const;
    void setAccessToken(const std::optional<std::string>& token);
    void authStatusChanged();
    void logoutUser();
    void refreshAccessTokenwithSync(VoruzaColorLibrarySync sync);
    void postRefresh(VoruzaColorLibrarySync sync);
    void checkAndUnsuspendLibraryManager();
    void createLibraryManager();
    void registerLibraryManagerDelegate(VoruzaColorLibrarySync sync);
    // Library/<bundle id>/<account>/Design Libraries[/<cloud GUID>]/, made when missing; none when it cannot
    // be made or a part would not be one folder name.
    std::optional<std::string> designLibraryFileDirectory();
    void cleanupDesignLibraryFolder();
    std::optional<std::string> trimmedVoruzaId() const;
    void defaultCloudUpdated();
    bool libraryManagerStartedFromThisComponent() const { return startedManager_; }
    bool firstSyncDone() const { return firstSyncDone_; }

    // VoruzaLibraryDelegate
    std::shared_ptr<ns::OperationQueue> libraryQueue() override { return nullptr; }
    std::shared_ptr<std::vector<std::string>> assetDownloadLibraryFilter() override { return nullptr; }
    bool autoSyncDownloadedAssets() override { return true; }
    bool syncOnCommit() override { return true; }
    void libraryElementWasAdded(const LibraryPtr& library, const std::string& elementId) override;
    void libraryElementWasUpdated(const LibraryPtr& library, const std::string& elementId) override;
    void libraryElementWasRemoved(const LibraryPtr& library, const std::string& elementId) override;
    void libraryWasAdded(const LibraryPtr& library) override;
    void libraryWasUpdated(const LibraryPtr& library) override;
    void libraryWasDeleted(const std::string& libraryId) override;
    bool implementsLibraryPreDelete() const override { return true; }
    bool libraryPreDelete(const std::string& libraryId) override;
    bool implementsLibraryOnSyncError() const override { return true; }
    void library(const LibraryPtr& library, const ns::ErrorPtr& onSyncError) override;
    void syncStarted() override;
    void syncFinished() override;

    // VoruzaNetworkHTTPServiceDelegate
    bool HTTPServiceAuthenticationDidFail(VoruzaNetworkHTTPService& service) override;
    void HTTPServiceDidDisconnect(VoruzaNetworkHTTPService&) override {}
    bool HTTPAllowConnectionToContinueWithCertificate(const std::string& subjectSummary) override;

    // Use create(); public only for make_shared.
    VoruzaColorDesignLibrary() = default;

private:
    void initialize();
    // Runs at once on main, else queued there.
    void onMain(std::function<void()> block);
    void postNotification(const std::string& name, ns::DictionaryPtr info = nullptr);
    bool signedIn() const;
    bool hasToken() const;
    void storeCurrentLibrary(const LibraryPtr& library);
    void shutDownManagerAndRestart();
    void insertElement(const LibraryPtr& library, const std::string& elementId);
    std::shared_ptr<VoruzaLibraryDelegate> self();

    // Guards currentLibrary_ and accessToken_, which callers may read from any thread.
    mutable std::mutex stateMutex_;
    LibraryPtr currentLibrary_;
    std::optional<std::string> accessToken_;
    // Serialises library switches (the component's lock); never held while posting.
    std::mutex switchMutex_;

    // Main-thread state.
    VoruzaColorThemeSetPtr themes_ = VoruzaColorThemeOrderedSet::create();
    std::shared_ptr<VoruzaColorSwatchList> swatches_ = std::make_shared<VoruzaColorSwatchList>();
    std::shared_ptr<VoruzaCloud> cloud_;
    std::optional<std::string> createdLibrarysCloudGUID_;
    std::optional<std::string> currentVoruzaId_;
    std::optional<std::string> libraryIdFromClient_;
    std::optional<std::string> appName_;
    std::atomic<bool> startedManager_{false};
    bool syncEnabled_ = false;
    std::atomic<bool> firstSyncDone_{false};
    bool pendingInitialLibraryCreate_ = false;
};
