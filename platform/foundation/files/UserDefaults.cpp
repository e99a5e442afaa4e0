/*
 * Serves preferences from memory and keeps them in step with a property-list file. Reads look in
 * values_ first and then in registered_; setObject changes values_ at once and notes the change in
 * pending_. synchronizeLocked reads the file again, lays pending_ over it, writes the result if
 * its bytes differ and makes it the new values_. mutex_ guards these three containers, while
 * gStandardMutex guards only the shared object.
 */
#include "platform/foundation/files/UserDefaults.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/text/Scanner.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace ns {

namespace {

// Held while the first shared object is built, its file read included, so two threads cannot each
// make one.
std::mutex gStandardMutex;
std::shared_ptr<UserDefaults> gStandard;

std::string standardPath()
{
    // An identifier such as "a/b" would otherwise place the file in a folder "a", so it falls back
    // to the fixed name.
    std::string domain = Bundle::mainBundle()->bundleIdentifier();
    // The identifier names a file; never let it name a folder.
    if (domain.empty() || domain.find('/') != std::string::npos || domain == "." || domain == "..")
        domain = "pelloc";
    std::string folder = path::appendingComponent(FileManager::defaultManager()->libraryDirectory(), "Preferences");
    return path::appendingComponent(folder, domain + ".plist");
}

} // namespace

UserDefaults::UserDefaults(std::string path)
    : path_(std::move(path)), values_(Dictionary::create()), registered_(Dictionary::create())
{
    std::lock_guard lock(mutex_);
    // pending_ is still empty here, so this only reads and never writes the file.
    synchronizeLocked();
}

UserDefaults::~UserDefaults()
{
    std::lock_guard lock(mutex_);
    // With nothing pending, a last synchronize would only read the file for an object that is
    // going away.
    if (!pending_.empty())
        synchronizeLocked();
}

std::shared_ptr<UserDefaults> UserDefaults::standardUserDefaults()
{
    std::lock_guard lock(gStandardMutex);
    if (!gStandard) {
        gStandard = std::make_shared<UserDefaults>(standardPath());
        // Changes not yet synchronised are written when the program ends, as the platform does.
        static std::once_flag registered;
        // Registered once per process, even if a reset leads to a second shared object: the
        // handler looks up gStandard when it runs and so saves the current one.
        std::call_once(registered, [] {
            std::atexit([] {
                std::shared_ptr<UserDefaults> standard;
                {
                    std::lock_guard lock(gStandardMutex);
                    // The copy keeps the object alive while the file is written after the lock is
                    // released.
                    standard = gStandard;
                }
                if (standard)
                    standard->synchronize();
            });
        });
    }
    return gStandard;
}

void UserDefaults::resetStandardUserDefaults()
{
    std::shared_ptr<UserDefaults> old;
    {
        std::lock_guard lock(gStandardMutex);
        old.swap(gStandard);
    }
    if (old)
        old->synchronize();
}

Value UserDefaults::objectForKey(const std::string& key) const
{
    std::lock_guard lock(mutex_);
    const Value& stored = values_->objectForKey(key);
    // A stored value hides the registered one, and removing it brings the registered one back. The
    // deep copy keeps a caller's edits to a container out of the stored values.
    return (stored.isNull() ? registered_->objectForKey(key) : stored).deepCopy();
}

void UserDefaults::setObject(const Value& value, const std::string& key)
{
    // Checked before anything changes, so a throw leaves values_ and pending_ as they were. Null
    // passes because it means removal.
    if (!value.isNull() && !PropertyListSerialization::isValidPropertyList(value))
        throw std::invalid_argument("UserDefaults: attempt to set a non-property-list value for key " + key);
    std::lock_guard lock(mutex_);
    Value copy = value.deepCopy();
    if (copy.isNull())
        values_->removeObjectForKey(key);
    else
        values_->setObject(copy, key);
    // A removal stays here as a null; without it the next synchronize would bring the key back
    // from the file.
    pending_[key] = copy;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const
{
    Value v = objectForKey(key);
    if (auto s = v.string())
        return *s;
    if (v.isNumber())
        return v.description();
    return std::nullopt;
}

ArrayPtr UserDefaults::arrayForKey(const std::string& key) const
{
    return objectForKey(key).array();
}

DictionaryPtr UserDefaults::dictionaryForKey(const std::string& key) const
{
    return objectForKey(key).dictionary();
}

std::optional<Data> UserDefaults::dataForKey(const std::string& key) const
{
    Value v = objectForKey(key);
    if (auto d = v.data())
        return *d;
    return std::nullopt;
}

long UserDefaults::integerForKey(const std::string& key) const
{
    Value v = objectForKey(key);
    if (auto s = v.string())
        return long(stringLongLongValue(*s));
    return long(v.integerValue());
}

double UserDefaults::doubleForKey(const std::string& key) const
{
    Value v = objectForKey(key);
    if (auto s = v.string())
        return stringDoubleValue(*s);
    return v.doubleValue();
}

float UserDefaults::floatForKey(const std::string& key) const
{
    // Goes through double, so text and numbers convert by the same rules as in doubleForKey.
    return float(doubleForKey(key));
}

bool UserDefaults::boolForKey(const std::string& key) const
{
    Value v = objectForKey(key);
    if (auto s = v.string())
        return stringBoolValue(*s);
    return v.boolValue();
}

void UserDefaults::registerDefaults(const DictionaryPtr& defaults)
{
    if (!defaults)
        return;
    std::lock_guard lock(mutex_);
    // Nothing is added to pending_, which is what keeps registered values out of the file.
    registered_->addEntriesFromDictionary(*defaults->deepCopy());
}

DictionaryPtr UserDefaults::dictionaryRepresentation() const
{
    std::lock_guard lock(mutex_);
    auto out = registered_->deepCopy();
    // The order decides who wins: registered {a: 1, b: 2} under stored {b: 3} gives {a: 1, b: 3}.
    out->addEntriesFromDictionary(*values_->deepCopy());
    return out;
}

bool UserDefaults::synchronize()
{
    std::lock_guard lock(mutex_);
    return synchronizeLocked();
}

// The caller must hold mutex_. With {a: 1, b: 2, c: 3} in the file and b set to 5 and c removed in
// pending_, both the file and values_ end as {a: 1, b: 5}.
bool UserDefaults::synchronizeLocked()
{
    auto fm = FileManager::defaultManager();
    DictionaryPtr disk = Dictionary::create();
    bool corrupt = false;
    std::optional<Data> read;
    // A missing file is not an error: disk stays empty and pending changes start a new one. A file
    // that does not parse, or whose root is not a dictionary, counts as corrupt.
    if (fm->fileExistsAtPath(path_)) {
        read = fm->contentsAtPath(path_);
        auto v = read ? PropertyListSerialization::propertyListWithData(*read) : std::nullopt;
        if (v && v->dictionary())
            disk = v->dictionary();
        else
            corrupt = true;
    }
    for (const auto& [key, value] : pending_) {
        if (value.isNull())
            disk->removeObjectForKey(key);
        else
            disk->setObject(value, key);
    }
    if (corrupt && pending_.empty()) {
        // Keep what we have rather than reading an unreadable file as empty.
        ns::logWarning("Ignoring unreadable defaults file " + path_);
        // values_ is left untouched, and the call still succeeds because there was nothing to
        // write.
        return true;
    }
    if (!pending_.empty()) {
        auto bytes = PropertyListSerialization::dataWithPropertyList(Value(disk), PropertyListFormat::Binary);
        // Both failure returns come before pending_ is cleared and values_ replaced, so a later
        // call tries the same changes again.
        if (!bytes)
            return false;
        // Changes that leave the file byte for byte as it is (a value set again, a key removed that was not there)
        // are not written again: each write is a synced one.
        if (corrupt || !read || *read != *bytes) {
            // A folder that cannot be made shows in the write's own failure.
            (void)fm->createDirectoryAtPath(path::deletingLastComponent(path_), true);
            if (!fm->writeData(*bytes, path_, true))
                return false;
        }
        // Reached only once the file holds these changes, whether just written or already there.
        pending_.clear();
    }
    // Taking the merged dictionary whole also drops keys that were deleted from the file by
    // others.
    values_ = disk;
    return true;
}

} // namespace ns
