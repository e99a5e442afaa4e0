#include "platform/foundation/AppConfiguration.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/archives/PropertyList.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <sys/stat.h>

namespace {

std::mutex gMutex;
std::string gOverridePath;

std::string configurationPath()
{
    {
        std::lock_guard lock(gMutex);
        if (!gOverridePath.empty())
            return gOverridePath;
    }
    if (const char* env = std::getenv("PELLOC_CONFIGURATION"); env && *env)
        return env;
    auto path = ns::Bundle::mainBundle()->pathForResource("Configuration", "plist");
    return path.value_or(std::string());
}

// The file as it stands on disk: a settings file written again (a test's server moving to another port) is read
// again, while one unchanged is parsed once however often its keys are asked for (a screen asks for an address
// per module it lays out).
struct FileIdentity {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileIdentity& other) const
    {
        return path == other.path && device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};

std::mutex gParsedMutex; // guards gParsedFile and gParsed
std::optional<FileIdentity> gParsedFile;
ns::DictionaryPtr gParsed;

// The settings' dictionary, null when the file is missing or holds none.
ns::DictionaryPtr settings()
{
    const std::string path = configurationPath();
    if (path.empty())
        return nullptr;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return nullptr;
    const FileIdentity file{path, info.st_dev, info.st_ino, info.st_size, info.st_mtim};
    {
        std::lock_guard lock(gParsedMutex);
        if (gParsedFile && *gParsedFile == file)
            return gParsed;
    }
    auto plist = ns::PropertyListSerialization::propertyListWithContentsOfFile(path);
    ns::DictionaryPtr parsed = plist && plist->isDictionary() ? plist->dictionary() : nullptr;
    std::lock_guard lock(gParsedMutex);
    gParsedFile = file;
    gParsed = parsed;
    return parsed;
}

} // namespace

namespace ns {

std::string AppConfiguration::stringForKey(const std::string& key)
{
    const auto found = settings();
    return found ? found->objectForKey(key).stringOr() : std::string();
}

bool AppConfiguration::boolForKey(const std::string& key)
{
    const auto found = settings();
    if (!found)
        return false;
    const ns::Value value = found->objectForKey(key);
    if (value.kind() == ns::Value::Kind::Bool)
        return value.boolValue();
    const std::string text = value.stringOr();
    return text == "YES" || text == "true" || text == "1";
}

void AppConfiguration::usePath(const std::string& path)
{
    {
        std::lock_guard lock(gMutex);
        gOverridePath = path;
    }
    // Named again, the file is read again: it may have been written anew within the clock's last tick.
    std::lock_guard lock(gParsedMutex);
    gParsedFile.reset();
    gParsed = nullptr;
}

} // namespace ns
