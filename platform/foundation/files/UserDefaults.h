#pragma once

#include "platform/foundation/objects/Value.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace ns {

// The application's preferences (NSUserDefaults): a property-list file under Library/Preferences named
// after the main bundle's identifier, over the registered defaults. Changes are kept in memory and written
// (atomically, as a binary property list) by `synchronize`, which also takes in edits made to the file
// from outside; a key this process changed keeps this process's value. Safe to use from any thread.
class UserDefaults {
public:
    explicit UserDefaults(std::string path);
    ~UserDefaults();

    static std::shared_ptr<UserDefaults> standardUserDefaults();
    // Writes pending changes and drops the shared object, so the next call opens the file afresh
    // (tests do this after pointing the folders elsewhere).
    static void resetStandardUserDefaults();
    // A defaults object over a file of its own.
    static std::shared_ptr<UserDefaults> create(std::string path) { return std::make_shared<UserDefaults>(path); }

    const std::string& path() const { return path_; }

    // Null when the key is neither set nor registered. Containers come back as copies.
    Value objectForKey(const std::string& key) const;
    // Setting null removes the key. The value is copied. A value a property list cannot hold (a null or
    // an error inside a container) throws std::invalid_argument, as the platform raises, rather than
    // blocking every later write of the file.
    void setObject(const Value& value, const std::string& key);
    void removeObjectForKey(const std::string& key) { setObject(Value(), key); }

    // Typed reads convert the way the platform does; a missing or unconvertible value reads as
    // 0, NO, nullopt or nullptr.
    std::optional<std::string> stringForKey(const std::string& key) const; // strings, and numbers as text
    ArrayPtr arrayForKey(const std::string& key) const;
    DictionaryPtr dictionaryForKey(const std::string& key) const;
    std::optional<Data> dataForKey(const std::string& key) const;
    long integerForKey(const std::string& key) const; // numbers and numeric text
    float floatForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const; // YES/true/NO/false text, numbers, numeric text

    void setBool(bool value, const std::string& key) { setObject(Value(value), key); }
    void setInteger(long value, const std::string& key) { setObject(Value(value), key); }
    void setFloat(float value, const std::string& key) { setObject(Value(value), key); }
    void setDouble(double value, const std::string& key) { setObject(Value(value), key); }

    // Values used for keys that are not set; not written to the file.
    void registerDefaults(const DictionaryPtr& defaults);
    // Registered defaults overlaid by the stored values.
    DictionaryPtr dictionaryRepresentation() const;

    // Writes pending changes and reads outside edits; false when the file could not be written (the
    // changes stay pending).
    bool synchronize();

private:
    bool synchronizeLocked();

    std::string path_;
    mutable std::mutex mutex_;
    DictionaryPtr values_;
    DictionaryPtr registered_;
    std::map<std::string, Value> pending_; // null value: removed
};

} // namespace ns
