#pragma once

#include "app/languagepacks/DldDownloader.h"
#include "platform/foundation/dates/Date.h"
#include "platform/foundation/objects/Value.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// Downloadable language packs: a property-list pack per locale, fetched from the language-pack service
// into the caches folder and consulted by every bundle's string lookup before the bundle's own tables.
class Dld : public DldDownloaderDelegate, public std::enable_shared_from_this<Dld> {
public:
    // The one service, made on first use unless one was installed.
    static std::shared_ptr<Dld> shared();
    // Installs the process's service with its bundle lookup for the whole process (the program does at launch);
    // nullptr removes both, and the next shared() makes a fresh one.
    static void setShared(std::shared_ptr<Dld> dld);

    Dld();
    ~Dld() override;

    // The start-up configuration: the service's base address (a setting), whether the staging servers are
    // allowed, and the running version.
    void configure(const std::string& baseAddress, bool allowsStaging, const std::string& shortVersion);

    // "dldLocale" when set, else the first preferred language, else "en"; names that are not locale
    // names are passed over.
    std::string getDefaultLocale() const;
    // Locale names are letters, digits, "_" and "-": they become part of the request address and of
    // file names.
    static bool isValidLocale(std::string_view locale);

    void downloadResources();
    bool canUpdate() const;
    void loadResources(bool force);
    std::optional<std::string> getResource(const std::string& key);
    std::optional<std::string> getResourceByTable(const std::string& table, const std::string& key);
    bool deleteLanguagePack(const std::string& locale);
    void deleteAllLanguagePacks();

    std::optional<ns::Date> lastCheckDate() const;
    // Any date records the current time; none removes the record.
    void setLastCheckDate(const std::optional<ns::Date>& date);

    // Resolves the pack's backslash escapes in one pass.
    static std::string unescape(std::string_view text);

    void downloadSuccess(const std::string& path) override;
    void fileNotModified() override;
    void downloadError(const ns::ErrorPtr& error) override;

    const std::optional<std::string>& url() const { return url_; }
    void setUrl(std::optional<std::string> v) { url_ = std::move(v); }
    const std::optional<std::string>& locale() const { return locale_; }
    void setLocale(std::optional<std::string> v) { locale_ = std::move(v); }
    std::int64_t quietPeriod() const { return quietPeriod_; }
    void setQuietPeriod(std::int64_t seconds) { quietPeriod_ = seconds; }
    const std::optional<std::string>& defaultContext() const { return defaultContext_; }
    void setDefaultContext(std::optional<std::string> v) { defaultContext_ = std::move(v); }
    const std::string& defaultStoragePath() const { return defaultStoragePath_; }
    void setDefaultStoragePath(std::string v) { defaultStoragePath_ = std::move(v); }
    bool autoLoadResources() const { return autoLoadResources_; }
    void setAutoLoadResources(bool v) { autoLoadResources_ = v; }
    bool autoDownloadResources() const { return autoDownloadResources_; }
    void setAutoDownloadResources(bool v) { autoDownloadResources_ = v; }
    bool isEnabled() const { return isEnabled_; }
    void setIsEnabled(bool v) { isEnabled_ = v; }
    const std::shared_ptr<DldDownloader>& downloader() const;
    ns::DictionaryPtr dictionary() const;
    bool newResourcesAvailableForLoad() const { return newResourcesAvailableForLoad_; }

private:
    std::optional<std::string> currentLocale() const;
    std::string packPath(const std::string& locale) const;
    static ns::DictionaryPtr readPack(const std::string& path);
    void afterLookup();

    std::optional<std::string> url_;
    std::optional<std::string> locale_;
    std::int64_t quietPeriod_ = 604800;
    std::optional<std::string> defaultContext_;
    std::string defaultStoragePath_;
    bool autoLoadResources_ = false;
    bool autoDownloadResources_ = false;
    bool isEnabled_ = true;
    mutable std::shared_ptr<DldDownloader> downloader_;
    // Lookups come from any thread that resolves a text.
    mutable std::mutex dictionaryMutex_;
    ns::DictionaryPtr dictionary_;
    bool newResourcesAvailableForLoad_ = false;
};
