/*
 * Finds resource files and localized texts in bundle folders and keeps what it has read. A
 * process-wide registry hands out one shared object per path, while each bundle lazily caches its
 * info dictionary, its localizations and its parsed string tables. A text lookup asks the override
 * hook first, then picks a localization from the preferred languages and reads that table through
 * decodeStringsText() and StringsParser. gBundlesMutex guards the globals and each bundle's mutex_
 * guards its caches; neither can be locked twice by one thread, so methods that take a lock must
 * be called without it.
 */
#include "platform/foundation/files/Bundle.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/text/StringEncoding.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace ns {

namespace {

std::mutex gBundlesMutex;
std::string gMainPath;
std::string gBuiltPath;
// Bundles by path. Nothing is ever erased here, so a path keeps the same object, with its caches,
// for the life of the process.
std::map<std::string, std::shared_ptr<Bundle>> gBundles;
// Unset means that preferredLanguages() works the list out from the environment on each call.
std::optional<std::vector<std::string>> gLanguages;
// Held by shared pointer so that a lookup can copy it under the lock and call it afterwards; a
// hook replaced meanwhile lives until that call ends.
std::shared_ptr<const Bundle::StringOverride> gOverride;

std::string executableFolder()
{
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    // readlink() writes no terminating zero, so the string is built from the returned length.
    return path::deletingLastComponent(std::string(buf, std::size_t(n)));
}

// "pt_BR.UTF-8@euro" -> "pt-BR"; nothing for "C" and "POSIX".
std::string languageFromLocale(std::string_view locale)
{
    auto cut = locale.find_first_of(".@");
    std::string lang(locale.substr(0, cut));
    if (lang.empty() || lang == "C" || lang == "POSIX")
        return {};
    for (char& c : lang)
        if (c == '_')
            c = '-';
    return lang;
}

// Makes language names comparable: "pt_BR" and "pt-BR" both become "pt-br". The result is for
// comparing; callers return the folder's own spelling, since that is what must be found on disk.
std::string normalised(std::string_view lang)
{
    std::string out(lang);
    for (char& c : out) {
        if (c == '_')
            c = '-';
        else if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    }
    return out;
}

// Strings files may be UTF-16 with a byte-order mark; everything else is read as UTF-8.
std::optional<std::string> decodeStringsText(const Data& data)
{
    std::string_view raw = data.view();
    if (raw.size() >= 2 && (((unsigned char)raw[0] == 0xFF && (unsigned char)raw[1] == 0xFE) ||
                            ((unsigned char)raw[0] == 0xFE && (unsigned char)raw[1] == 0xFF))) {
        bool little = (unsigned char)raw[0] == 0xFF;
        // UTF-16 comes in two-byte units, so an odd length means a cut file.
        if (raw.size() % 2)
            return std::nullopt;
        std::string out;
        for (std::size_t i = 2; i < raw.size(); i += 2) {
            auto unit = [&](std::size_t k) -> std::uint32_t {
                auto a = (unsigned char)raw[k], b = (unsigned char)raw[k + 1];
                return little ? (b << 8 | a) : (a << 8 | b);
            };
            std::uint32_t u = unit(i);
            // A high surrogate must be followed by a low one, and the two make one character: D83D
            // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of i skips the
            // second unit. A surrogate without its partner makes the whole text malformed.
            if (u >= 0xD800 && u < 0xDC00) {
                if (i + 3 >= raw.size())
                    return std::nullopt;
                std::uint32_t lo = unit(i + 2);
                if (lo < 0xDC00 || lo >= 0xE000)
                    return std::nullopt;
                u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                i += 2;
            } else if (u >= 0xDC00 && u < 0xE000) {
                return std::nullopt;
            }
            appendUTF8(out, u);
        }
        return out;
    }
    // A UTF-8 byte-order mark is dropped, or the parser would meet it as the start of the first
    // key and fail.
    if (raw.size() >= 3 && raw.substr(0, 3) == "\xEF\xBB\xBF")
        raw.remove_prefix(3);
    return std::string(raw);
}

// A one-pass parser over the text, with i_ as the shared read position: each helper starts there
// and leaves it just past what it consumed. It does not own the text, which must outlive it. An
// error anywhere rejects the whole file, so no partial table comes out.
class StringsParser {
public:
    explicit StringsParser(std::string_view text) : t_(text) {}

    std::optional<std::map<std::string, std::string>> parse()
    {
        std::map<std::string, std::string> out;
        for (;;) {
            if (!skipSpaceAndComments())
                return std::nullopt;
            if (i_ >= t_.size())
                return out;
            auto key = token();
            if (!key || !skipSpaceAndComments())
                return std::nullopt;
            // A key with no "=" stands for itself: the entry "Cancel"; gives "Cancel" the value
            // "Cancel".
            std::string value = *key;
            if (i_ < t_.size() && t_[i_] == '=') {
                ++i_;
                if (!skipSpaceAndComments())
                    return std::nullopt;
                auto v = token();
                if (!v || !skipSpaceAndComments())
                    return std::nullopt;
                value = *v;
            }
            // The semicolon is required after the last entry too.
            if (i_ >= t_.size() || t_[i_] != ';')
                return std::nullopt;
            ++i_;
            // When a key occurs twice, the later entry wins.
            out[*key] = value;
        }
    }

private:
    // Moves to the next character that matters, or to the end of the text. False means a block
    // comment that is never closed; reaching the end is not an error here, and the caller judges
    // whether more was needed.
    bool skipSpaceAndComments()
    {
        while (i_ < t_.size()) {
            char c = t_[i_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++i_;
            } else if (t_.substr(i_, 2) == "//") {
                auto nl = t_.find('\n', i_);
                i_ = nl == std::string_view::npos ? t_.size() : nl + 1;
            } else if (t_.substr(i_, 2) == "/*") {
                auto end = t_.find("*/", i_ + 2);
                if (end == std::string_view::npos)
                    return false;
                i_ = end + 2;
            } else {
                break;
            }
        }
        return true;
    }

    // The characters a token may hold without quotes. As "/" is among them, "//" starts a comment
    // between tokens but belongs to the token once a bare word has begun.
    static bool isBareChar(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
               c == '$' || c == '/' || c == ':' || c == '-';
    }

    // Reads a bare word or a quoted string with its escapes resolved. Quotes may enclose nothing,
    // giving an empty string, while a bare word needs at least one character. A quote that is
    // never closed gives nullopt.
    std::optional<std::string> token()
    {
        if (i_ >= t_.size())
            return std::nullopt;
        if (t_[i_] != '"') {
            std::size_t start = i_;
            while (i_ < t_.size() && isBareChar(t_[i_]))
                ++i_;
            if (i_ == start)
                return std::nullopt;
            return std::string(t_.substr(start, i_ - start));
        }
        ++i_;
        std::string out;
        while (i_ < t_.size() && t_[i_] != '"') {
            char c = t_[i_++];
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i_ >= t_.size())
                return std::nullopt;
            char e = t_[i_++];
            switch (e) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'U':
            case 'u': {
                auto unit = hex4();
                if (!unit)
                    return std::nullopt;
                std::uint32_t cp = *unit;
                // Characters beyond U+FFFF are written as two escapes in a row, joined as in
                // UTF-16: \UD83D\UDE00 becomes the single code point 0x1F600.
                if (cp >= 0xD800 && cp < 0xDC00 && t_.substr(i_, 2) == "\\U") {
                    i_ += 2;
                    auto lo = hex4();
                    if (!lo || *lo < 0xDC00 || *lo >= 0xE000)
                        return std::nullopt;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (*lo - 0xDC00);
                } else if (cp >= 0xD800 && cp < 0xE000) {
                    return std::nullopt;
                }
                appendUTF8(out, cp);
                break;
            }
            default:
                out += e; // \" \\ \' and any other character stand for themselves
            }
        }
        if (i_ >= t_.size())
            return std::nullopt;
        ++i_;
        return out;
    }

    // Reads exactly four hex digits of either case and moves past them, so "00e9" gives 0xE9.
    // Fewer than four characters left, or another character among them, gives nullopt.
    std::optional<std::uint32_t> hex4()
    {
        if (i_ + 4 > t_.size())
            return std::nullopt;
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            char c = t_[i_++];
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
            if (d < 0)
                return std::nullopt;
            v = v << 4 | std::uint32_t(d);
        }
        return v;
    }

    std::string_view t_;
    std::size_t i_ = 0;
};

} // namespace

Bundle::Bundle(std::string path) : path_(std::move(path)) {}

// Looks the path up anew on each call, so after setMainBundlePath() it returns a different object
// while bundles already handed out keep their old path. The folder's existence is not checked.
std::shared_ptr<Bundle> Bundle::mainBundle()
{
    std::lock_guard lock(gBundlesMutex);
    std::string main = gMainPath.empty() ? executableFolder() + "/resources" : gMainPath;
    auto& b = gBundles[main];
    if (!b)
        b = std::make_shared<Bundle>(main);
    return b;
}

void Bundle::setMainBundlePath(const std::string& path)
{
    std::lock_guard lock(gBundlesMutex);
    gMainPath = path;
}

void Bundle::setBuiltResourcesPath(const std::string& path)
{
    std::lock_guard lock(gBundlesMutex);
    gBuiltPath = path;
}

std::string Bundle::builtResourcesPath()
{
    std::lock_guard lock(gBundlesMutex);
#ifdef PELLOC_BUILT_RESOURCES_DIR
    return gBuiltPath.empty() ? std::string(PELLOC_BUILT_RESOURCES_DIR) : gBuiltPath;
#else
    return gBuiltPath;
#endif
}

// Maps this bundle's path into the built folder by swapping the main bundle's prefix. With the
// main bundle at /app/resources and the mirror at /build/res, /app/resources/core.bundle becomes
// /build/res/core.bundle. The test for "/" after the prefix keeps out a sibling such as
// /app/resources2. Takes gBundlesMutex twice through its helpers, so the caller must not hold it.
std::optional<std::string> Bundle::builtMirror() const
{
    const std::string main = mainBundle()->bundlePath();
    const std::string built = builtResourcesPath();
    if (built.empty())
        return std::nullopt;
    if (path_ == main)
        return built;
    if (path_.size() > main.size() && path_.starts_with(main) && path_[main.size()] == '/')
        return built + path_.substr(main.size());
    return std::nullopt;
}

std::shared_ptr<Bundle> Bundle::bundleWithPath(const std::string& path)
{
    {
        // A bundle found once answers without the disk: kits find theirs by name for every text and picture a
        // screen shows, and each look-up asked the disk whether the folder was still there.
        std::lock_guard lock(gBundlesMutex);
        if (auto kept = gBundles.find(path); kept != gBundles.end() && kept->second)
            return kept->second;
    }
    auto isFolder = [](const std::string& p) {
        bool isDir = false;
        return FileManager::defaultManager()->fileExistsAtPath(p, &isDir) && isDir;
    };
    if (!isFolder(path)) {
        // A bundle of built files alone (images only) exists in the mirror.
        const std::string main = mainBundle()->bundlePath();
        const std::string built = builtResourcesPath();
        if (built.empty() || !(path.size() > main.size() && path.starts_with(main) && path[main.size()] == '/') ||
            !isFolder(built + path.substr(main.size())))
            return nullptr;
    }
    // The lock was released for the disk checks and for mainBundle(), which takes it itself.
    // Another thread may have added the bundle meanwhile, so the entry is looked up again before
    // one is made.
    std::lock_guard lock(gBundlesMutex);
    auto& b = gBundles[path];
    if (!b)
        b = std::make_shared<Bundle>(path);
    return b;
}

std::shared_ptr<Bundle> Bundle::bundleWithName(std::string_view name)
{
    // A bundle name is one folder name; anything that could step outside the main bundle is refused.
    if (name.empty() || name.find('/') != std::string_view::npos || name == "." || name == "..")
        return nullptr;
    std::string folder(name);
    if (path::extension(folder) != "bundle")
        folder += ".bundle";
    return bundleWithPath(path::appendingComponent(mainBundle()->bundlePath(), folder));
}

std::vector<std::string> Bundle::preferredLanguages()
{
    {
        std::lock_guard lock(gBundlesMutex);
        if (gLanguages)
            return *gLanguages;
    }
    std::vector<std::string> out;
    // LANGUAGE is a colon-separated list and comes first: "pt_BR:en" gives "pt-BR", "en". Empty
    // parts and "C" are passed over.
    if (const char* list = std::getenv("LANGUAGE"); list && *list) {
        std::string_view rest(list);
        while (!rest.empty()) {
            auto colon = rest.find(':');
            std::string lang = languageFromLocale(rest.substr(0, colon));
            if (!lang.empty())
                out.push_back(lang);
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    if (out.empty()) {
        // The first of these variables with a value decides, even when it names no language: with
        // LC_ALL=C, LANG is not consulted and the answer is "en".
        for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* v = std::getenv(var);
            if (v && *v) {
                std::string lang = languageFromLocale(v);
                if (!lang.empty())
                    out.push_back(lang);
                break;
            }
        }
    }
    if (out.empty())
        out.push_back("en");
    return out;
}

void Bundle::setPreferredLanguages(std::vector<std::string> languages)
{
    std::lock_guard lock(gBundlesMutex);
    if (languages.empty())
        gLanguages.reset();
    else
        gLanguages = std::move(languages);
}

void Bundle::setLocalizedStringOverride(StringOverride hook)
{
    std::lock_guard lock(gBundlesMutex);
    gOverride = hook ? std::make_shared<const StringOverride>(std::move(hook)) : nullptr;
}

const DictionaryPtr& Bundle::info() const
{
    // Called with mutex_ held.
    if (!info_) {
        auto v =
            PropertyListSerialization::propertyListWithContentsOfFile(path::appendingComponent(path_, "Info.plist"));
        // A missing or unreadable file is kept as an empty dictionary, so the disk is read once
        // per bundle object.
        info_ = v && v->dictionary() ? v->dictionary() : Dictionary::create();
    }
    return *info_;
}

DictionaryPtr Bundle::infoDictionary() const
{
    std::lock_guard lock(mutex_);
    // The caller gets a deep copy, because changes to the cached dictionary would show up in later
    // lookups.
    return info()->deepCopy();
}

Value Bundle::infoValue(const std::string& key) const
{
    std::lock_guard lock(mutex_);
    return info()->objectForKey(key).deepCopy();
}

std::vector<std::string> Bundle::localizations() const
{
    std::lock_guard lock(mutex_);
    // The folder is listed once. A failed listing is kept as an empty list, and .lproj folders
    // added later go unseen by this object.
    if (!localizations_) {
        std::vector<std::string> found;
        if (auto names = FileManager::defaultManager()->contentsOfDirectoryAtPath(path_))
            for (const auto& n : *names)
                if (path::extension(n) == "lproj")
                    found.push_back(path::deletingExtension(n));
        localizations_ = found;
    }
    return *localizations_;
}

// Tries each preferred language in full and then by its base before moving to the next: with
// "pt-BR", "en" preferred and "en", "pt" present, "pt" wins. After those come the development
// region, "en" and "Base", and last the first folder in sorted order. Empty when the bundle has no
// localizations. It locks mutex_ through its helpers, so callers must not hold it.
std::string Bundle::preferredLocalization() const
{
    auto available = localizations();
    if (available.empty())
        return {};
    auto find = [&](std::string_view lang) -> std::optional<std::string> {
        for (const auto& a : available)
            if (normalised(a) == normalised(lang))
                return a;
        return std::nullopt;
    };
    for (const auto& lang : preferredLanguages()) {
        if (auto hit = find(lang))
            return *hit;
        auto dash = lang.find_first_of("-_");
        if (dash != std::string::npos)
            if (auto hit = find(lang.substr(0, dash)))
                return *hit;
    }
    std::string development = infoValue("CFBundleDevelopmentRegion").stringOr("en");
    for (std::string_view fallback : {std::string_view(development), std::string_view("en"), std::string_view("Base")})
        if (auto hit = find(fallback))
            return *hit;
    return available.front();
}

std::optional<std::string> Bundle::pathForResource(std::string_view name, std::string_view type,
                                                   std::string_view subdirectory) const
{
    std::string file(name);
    if (!type.empty())
        file += "." + std::string(type);
    // Resource names come from code and from files; neither may reach outside the bundle.
    auto escapes = [](std::string_view p) {
        // Refuses ".." as a whole path component and absolute paths, while a name that merely
        // contains dots, such as "..a" or "a..b", passes.
        return p == ".." || p.starts_with("../") || p.ends_with("/..") || p.find("/../") != std::string_view::npos ||
               p.starts_with("/");
    };
    if (file.empty() || escapes(file) || escapes(subdirectory))
        return std::nullopt;
    auto fm = FileManager::defaultManager();
    std::string dir = path::appendingComponent(path_, subdirectory);
    std::string candidate = path::appendingComponent(dir, file);
    // The first existing file wins: the plain folder, then the localization's folder inside it,
    // then the built mirror. A plain file therefore hides a localized one of the same name.
    if (fm->fileExistsAtPath(candidate))
        return candidate;
    std::string loc = preferredLocalization();
    if (!loc.empty()) {
        candidate = path::appendingComponent(path::appendingComponent(dir, loc + ".lproj"), file);
        if (fm->fileExistsAtPath(candidate))
            return candidate;
    }
    if (auto mirror = builtMirror()) {
        candidate = path::appendingComponent(path::appendingComponent(*mirror, subdirectory), file);
        if (fm->fileExistsAtPath(candidate))
            return candidate;
    }
    return std::nullopt;
}

// Parses a table on first use and keeps it. A missing or malformed file is kept as an empty table,
// so it is neither read again nor warned about twice. The reference stays valid while other tables
// are added, since map nodes do not move, but it must be read with mutex_ held.
const Bundle::Table& Bundle::table(const std::string& localization, const std::string& name) const
{
    // Called with mutex_ held.
    std::string id = localization + "/" + name;
    auto it = tables_.find(id);
    if (it != tables_.end())
        return it->second;
    Table parsed;
    std::string file =
        path::appendingComponent(path::appendingComponent(path_, localization + ".lproj"), name + ".strings");
    if (auto data = FileManager::defaultManager()->contentsAtPath(file)) {
        auto text = decodeStringsText(*data);
        auto entries = text ? parseStringsFile(*text) : std::nullopt;
        if (entries)
            parsed = std::move(*entries);
        else
            ns::logWarning("Ignoring malformed strings file " + file);
    }
    return tables_.emplace(id, std::move(parsed)).first->second;
}

std::string Bundle::localizedString(const std::string& key, const std::string& defaultValue,
                                    const std::string& tableName) const
{
    std::string name = tableName.empty() ? std::string("Localizable") : tableName;
    std::shared_ptr<const StringOverride> hook;
    {
        std::lock_guard lock(gBundlesMutex);
        hook = gOverride;
    }
    // The hook sees the table as the caller named it: a lookup naming "Localizable" is a lookup by table.
    if (hook && *hook)
        if (auto text = (*hook)(key, tableName))
            return *text;
    // Resolved before mutex_ is taken, because preferredLocalization() takes the same mutex.
    std::string loc = preferredLocalization();
    if (!loc.empty()) {
        std::lock_guard lock(mutex_);
        const Table& t = table(loc, name);
        auto it = t.find(key);
        if (it != t.end())
            return it->second;
    }
    return defaultValue.empty() ? key : defaultValue;
}

std::optional<std::map<std::string, std::string>> Bundle::parseStringsFile(std::string_view text)
{
    return StringsParser(text).parse();
}

} // namespace ns
