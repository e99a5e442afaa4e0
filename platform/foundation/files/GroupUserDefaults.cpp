#include "platform/foundation/files/GroupUserDefaults.h"

#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/files/UserDefaults.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace ns {

namespace {

// The group's advisory lock for as long as it lives; invalid when the lock file could not be opened or locked.
class FileLock {
public:
    explicit FileLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (fd_ < 0)
            return;
        int rc;
        do {
            rc = ::flock(fd_, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~FileLock()
    {
        if (fd_ >= 0)
            ::close(fd_); // closing the descriptor lets go of the lock
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool isHeld() const { return fd_ >= 0; }

private:
    int fd_;
};

} // namespace

std::shared_ptr<UserDefaults> GroupUserDefaults::userDefaultsWithSuiteName(const std::string& suiteName)
{
    // The container refuses a name that would reach outside its own folder.
    const std::string container =
        FileManager::defaultManager()->containerURLForSecurityApplicationGroupIdentifier(suiteName);
    if (container.empty())
        return nullptr;
    return UserDefaults::create(container + "/Library/Preferences/" + suiteName + ".plist");
}

std::string GroupUserDefaults::lockPath(const UserDefaults& defaults)
{
    return defaults.path() + ".lock";
}

Value GroupUserDefaults::freshObjectForKey(UserDefaults& defaults, const std::string& key)
{
    // Without pending changes of ours this only reads the file afresh; a file that cannot be read keeps what we
    // had, which synchronize reports as success.
    (void)defaults.synchronize(); // a failed write of pending changes leaves them pending and the read as it was
    return defaults.objectForKey(key);
}

bool GroupUserDefaults::update(UserDefaults& defaults, const std::function<void(UserDefaults&)>& change)
{
    // The lock file lives beside the defaults, whose folder may not be there before the first write; a folder that
    // cannot be made shows as the lock's failure.
    (void)FileManager::defaultManager()->createDirectoryAtPath(path::deletingLastComponent(defaults.path()), true);
    FileLock lock(lockPath(defaults));
    if (!lock.isHeld())
        return false;
    if (!defaults.synchronize())
        return false;
    change(defaults);
    return defaults.synchronize();
}

bool GroupUserDefaults::updateObject(UserDefaults& defaults, const std::string& key,
                                     const std::function<Value(const Value& current)>& change)
{
    return update(defaults, [&](UserDefaults& d) { d.setObject(change(d.objectForKey(key)), key); });
}

} // namespace ns
