/*
 * Answers text lookups from a downloaded dictionary of strings held in memory, and keeps that
 * dictionary's file up to date. Installing the shared service hooks it into the bundle's string
 * lookup; a result of nullopt means the pack has no text for the key. With automatic downloading
 * on, a lookup also triggers a check on the main thread, limited by the stored date of the last
 * check. The downloader reports back through the delegate methods, which record the check and, on
 * success, rewrite the pack and may reload it. The dictionary pointer has its own mutex, separate
 * from the one around the shared instance.
 */
#include "app/languagepacks/Dld.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/Log.h"

#include <cctype>
#include <cmath>

namespace {

constexpr const char kLocaleKey[] = "dldLocale";
// Kept in the user defaults, so the quiet period carries over from one launch to the next.
constexpr const char kLastCheckDateKey[] = "dld_lastCheckDate";

std::mutex gSharedMutex;
// Never destroyed: the service outlives the notification centre it unregisters from at exit.
std::shared_ptr<Dld>& gShared = *new std::shared_ptr<Dld>();

bool endsWith(std::string_view text, std::string_view suffix)
{
    // The size test must come first: with a longer suffix the unsigned subtraction would wrap and
    // substr would throw.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

} // namespace

namespace {

// Called with gSharedMutex held.
void installLocked(std::shared_ptr<Dld> dld)
{
    gShared = std::move(dld);
    if (!gShared) {
        ns::Bundle::setLocalizedStringOverride(nullptr);
        return;
    }
    // The lookup holds the service weakly, so the installed override does not keep a replaced
    // service alive. Once it is gone, lookups through it yield nullopt.
    std::weak_ptr<Dld> weak = gShared;
    ns::Bundle::setLocalizedStringOverride(
        [weak](const std::string& key, const std::string& table) -> std::optional<std::string> {
            auto dld = weak.lock();
            if (!dld)
                return std::nullopt;
            // A named table, "Localizable" included, is a lookup by table; none is the default context.
            return table.empty() ? dld->getResource(key) : dld->getResourceByTable(table, key);
        });
}

} // namespace

std::shared_ptr<Dld> Dld::shared()
{
    std::lock_guard lock(gSharedMutex);
    if (!gShared)
        installLocked(std::make_shared<Dld>());
    return gShared;
}

void Dld::setShared(std::shared_ptr<Dld> dld)
{
    // Declared before the lock so that it is destroyed after it: if this was the last reference,
    // the old service's destructor runs with the mutex already released.
    std::shared_ptr<Dld> previous;
    std::lock_guard lock(gSharedMutex);
    previous = gShared;
    installLocked(std::move(dld));
}

Dld::Dld() : defaultStoragePath_(ns::FileManager::defaultManager()->cachesDirectory()) {}

Dld::~Dld() = default;

// Made on first use, not in the constructor, because shared_from_this works only once a shared_ptr
// owns the object. A Dld on the stack would throw here.
const std::shared_ptr<DldDownloader>& Dld::downloader() const
{
    if (!downloader_)
        downloader_ = DldDownloader::initWithDelegate(std::const_pointer_cast<Dld>(shared_from_this()));
    return downloader_;
}

void Dld::configure(const std::string& baseAddress, bool allowsStaging, const std::string& shortVersion)
{
    // Nothing is inserted between the base address and the path, so the base must end in a slash.
    // With version 1.2 and no staging, the part after the base starts "public/v1/1.2/".
    url_ = baseAddress + (allowsStaging ? "private/v1/" : "public/v1/") + shortVersion + "/Voruza%20Zintel/current";
    // Seconds between checks: a minute with staging allowed, otherwise a day.
    quietPeriod_ = allowsStaging ? 60 : 86400;
    defaultContext_ = "en_us||osxstring||Localizable.strings";
    autoLoadResources_ = true;
    autoDownloadResources_ = false;
    isEnabled_ = true;
}

bool Dld::isValidLocale(std::string_view locale)
{
    if (locale.empty() || locale.size() > 64)
        return false;
    // The cast matters because isalnum is undefined for negative char values. "pt-BR" and "en_us"
    // pass, while "a/b" and "a.b" fail on the slash and the dot.
    for (char c : locale)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-')
            return false;
    return true;
}

std::string Dld::getDefaultLocale() const
{
    if (auto stored = ns::UserDefaults::standardUserDefaults()->stringForKey(kLocaleKey);
        stored && isValidLocale(*stored))
        return *stored;
    auto languages = ns::Bundle::preferredLanguages();
    if (!languages.empty() && isValidLocale(languages.front()))
        return languages.front();
    return "en";
}

std::optional<std::string> Dld::currentLocale() const
{
    // A locale set explicitly is not replaced by the default when it is malformed; the result is
    // then nullopt and callers stop.
    std::string locale = locale_ ? *locale_ : getDefaultLocale();
    if (!isValidLocale(locale))
        return std::nullopt;
    return locale;
}

// Puts the name into the path unchecked, so callers validate the locale first.
std::string Dld::packPath(const std::string& locale) const
{
    return ns::format("%@/%@.plist", {defaultStoragePath_, locale});
}

std::optional<ns::Date> Dld::lastCheckDate() const
{
    ns::Value stored = ns::UserDefaults::standardUserDefaults()->objectForKey(kLastCheckDateKey);
    if (const ns::Date* date = stored.date())
        return *date;
    return std::nullopt;
}

void Dld::setLastCheckDate(const std::optional<ns::Date>& date)
{
    auto defaults = ns::UserDefaults::standardUserDefaults();
    if (date)
        defaults->setObject(ns::Date::now(), kLastCheckDateKey);
    else
        defaults->removeObjectForKey(kLastCheckDateKey);
}

bool Dld::canUpdate() const
{
    // The absolute difference also lets a check through when the stored date lies far in the
    // future, as after the clock was set back. With a period of 86400, a date two days ahead gives
    // 172800 and does not block.
    if (auto last = lastCheckDate();
        last && std::fabs(last->timeIntervalSinceDate(ns::Date::now())) < double(quietPeriod_))
        return false;
    return !downloader()->isDownloading();
}

void Dld::downloadResources()
{
    if (!isEnabled_ || !url_)
        return;
    auto locale = currentLocale();
    if (!locale)
        return;
    std::string requestURL = ns::format("%@/%@.plist", {*url_, *locale});
    std::string temporaryPath = ns::format("%@/%@.tmp.plist", {defaultStoragePath_, *locale});
    std::string pack = packPath(*locale);
    if (auto last = lastCheckDate();
        last && std::fabs(last->timeIntervalSinceDate(ns::Date::now())) < double(quietPeriod_))
        return;
    // The installed pack's file date goes along with the request. downloadSuccess stamps the
    // server's date on that file, so the two sides compare like with like; without a pack it stays
    // empty.
    std::optional<ns::Date> modified;
    if (auto attributes = ns::FileManager::defaultManager()->attributesOfItemAtPath(pack))
        modified = attributes->modificationDate;
    ns::ErrorPtr error;
    // Nobody waits for the pack: the next check, at the next call, tries again.
    if (!downloader()->download(requestURL, temporaryPath, modified, &error))
        ns::logDebug("Language pack not checked: " + (error ? error->description() : std::string()));
}

ns::DictionaryPtr Dld::readPack(const std::string& path)
{
    auto attributes = ns::FileManager::defaultManager()->attributesOfItemAtPath(path);
    // The size is checked before parsing, so an oversized file is never read into memory here.
    // Null covers a missing, oversized or unparsable file and one whose root is not a dictionary.
    if (!attributes || attributes->size > DldDownloader::kMaximumPackSize)
        return nullptr;
    auto plist = ns::PropertyListSerialization::propertyListWithContentsOfFile(path);
    return plist ? plist->dictionary() : nullptr;
}

std::string Dld::unescape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A backslash that ends the text has nothing to escape and is kept.
        if (c != '\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        char next = text[i + 1];
        char replacement = 0;
        // Letters match in either case, so "\N" also gives a line break. Zero means no known
        // escape: for "\q" the backslash is copied and the q follows on the next round.
        switch (std::tolower(static_cast<unsigned char>(next))) {
        case 'n':
            replacement = '\n';
            break;
        case 'b':
            replacement = '\b';
            break;
        case 'f':
            replacement = '\f';
            break;
        case 't':
            replacement = '\t';
            break;
        case 'v':
            replacement = '\v';
            break;
        case '\\':
        case '\'':
        case '"':
        case '?':
            replacement = next;
            break;
        default:
            break;
        }
        if (replacement) {
            out += replacement;
            ++i; // the escaped character is used up, so "\\n" stays a backslash and an "n"
        } else {
            out += c;
        }
    }
    return out;
}

void Dld::downloadSuccess(const std::string& path)
{
    newResourcesAvailableForLoad_ = true;
    setLastCheckDate(ns::Date::now());
    auto files = ns::FileManager::defaultManager();

    auto pack = readPack(path);
    if (!pack) {
        files->removeItemOrLog(path);
        return;
    }
    // Texts are unescaped once, before the pack is stored. loadResources reads them back as they
    // are; a second pass would turn a literal backslash followed by n into a line break.
    for (auto& [context, table] : pack->entries()) {
        auto strings = table.dictionary();
        if (!strings)
            continue;
        for (auto& [key, value] : strings->entries())
            if (const std::string* text = value.string())
                value = ns::Value(unescape(*text));
    }

    auto locale = currentLocale();
    if (!locale)
        return;
    std::string target = packPath(*locale);
    // The new pack replaces the old in one step, so a pack that cannot be written leaves the installed one.
    // Unescaped texts may hold control characters XML cannot carry; such a pack is stored in binary form,
    // which the reader tells apart by itself.
    const auto format = ns::PropertyListSerialization::isValidForFormat(ns::Value(pack), ns::PropertyListFormat::XML)
                            ? ns::PropertyListFormat::XML
                            : ns::PropertyListFormat::Binary;
    bool written = ns::PropertyListSerialization::writePropertyList(pack, target, format);
    // Stopping here leaves newResourcesAvailableForLoad_ set, so a later loadResources(false)
    // still picks up the stored pack.
    if (files->fileExistsAtPath(path) && !files->removeItemAtPath(path))
        return;
    if (auto modified = downloader()->lastModifiedServer(); modified && written)
        // the date only spares a download next time
        (void)files->setModificationDate(target, *modified);

    if (autoLoadResources_) {
        newResourcesAvailableForLoad_ = false;
        {
            // The file is read between the two locked sections, so lookups never wait for the
            // disk. Until the new pack is in place they find no dictionary and return nullopt.
            std::lock_guard lock(dictionaryMutex_);
            dictionary_ = nullptr;
        }
        auto loaded = readPack(target);
        std::lock_guard lock(dictionaryMutex_);
        dictionary_ = loaded;
    }
}

void Dld::fileNotModified()
{
    setLastCheckDate(ns::Date::now());
}

void Dld::downloadError(const ns::ErrorPtr&)
{
    // A reported failure starts the quiet period too, so a failing service is not asked again at
    // every lookup.
    setLastCheckDate(ns::Date::now());
}

void Dld::loadResources(bool force)
{
    if (!newResourcesAvailableForLoad_ && !force)
        return;
    newResourcesAvailableForLoad_ = false;
    auto locale = currentLocale();
    if (!locale)
        return;
    std::string path = packPath(*locale);
    auto files = ns::FileManager::defaultManager();
    if (!files->fileExistsAtPath(path))
        return;
    if (auto pack = readPack(path)) {
        std::lock_guard lock(dictionaryMutex_);
        dictionary_ = pack;
    } else {
        // An unreadable pack is removed, while a dictionary loaded earlier stays in use.
        files->removeItemOrLog(path);
    }
}

ns::DictionaryPtr Dld::dictionary() const
{
    // The lock covers just the copy of the pointer; lookups then search the pack they got, even if
    // another replaces it meanwhile.
    std::lock_guard lock(dictionaryMutex_);
    return dictionary_;
}

std::optional<std::string> Dld::getResource(const std::string& key)
{
    std::optional<std::string> found;
    if (auto pack = dictionary(); pack && defaultContext_) {
        if (auto strings = pack->objectForKey(*defaultContext_).dictionary())
            if (const std::string* text = strings->objectForKey(key).string())
                found = *text;
    }
    afterLookup();
    return found;
}

std::optional<std::string> Dld::getResourceByTable(const std::string& table, const std::string& key)
{
    std::optional<std::string> found;
    if (auto pack = dictionary()) {
        // A context named exactly like the table wins, and if it lacks the key the others are not
        // searched. Otherwise table "Localizable" matches "en_us||osxstring||Localizable.strings"
        // by its ending.
        if (auto strings = pack->objectForKey(table).dictionary()) {
            if (const std::string* text = strings->objectForKey(key).string())
                found = *text;
        } else {
            // Contexts of that strings file: the first that has the key answers.
            std::string suffix = table + ".strings";
            for (const auto& [context, value] : *pack) {
                auto candidate = value.dictionary();
                if (!candidate || !endsWith(context, suffix))
                    continue;
                if (const std::string* text = candidate->objectForKey(key).string()) {
                    found = *text;
                    break;
                }
            }
        }
    }
    afterLookup();
    return found;
}

void Dld::afterLookup()
{
    if (!isEnabled_ || !autoDownloadResources_)
        return;
    // The strong reference keeps the service alive until the queued block has run. The check goes
    // to the main thread because the dictionary mutex does not cover the downloader and the
    // settings it uses.
    auto self = shared_from_this();
    auto check = [self] {
        if (self->canUpdate())
            self->downloadResources();
    };
    if (ns::RunLoop::isMainThread())
        check();
    else
        ns::RunLoop::main().performBlock(check, ns::RunLoopMode::Common);
}

bool Dld::deleteLanguagePack(const std::string& locale)
{
    if (!isValidLocale(locale))
        return true; // no pack can be stored under such a name
    std::string path = packPath(locale);
    auto files = ns::FileManager::defaultManager();
    // True means no file is left, so a pack that was never stored counts as deleted.
    if (!files->fileExistsAtPath(path))
        return true;
    if (!files->removeItemAtPath(path))
        return false;
    std::lock_guard lock(dictionaryMutex_);
    dictionary_ = nullptr;
    return true;
}

void Dld::deleteAllLanguagePacks()
{
    bool all = true;
    for (const std::string& language : ns::Bundle::preferredLanguages())
        all = deleteLanguagePack(language) && all;
    // Without a stored date the quiet period no longer holds back the next check. If a pack could
    // not be removed, the date stays.
    if (all)
        setLastCheckDate(std::nullopt);
}
