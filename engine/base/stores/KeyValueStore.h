#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

namespace base {

class ImageDataProvider;

// Maps string keys to images.
class KeyValueStore {
public:
    class KeyVisitor {
    public:
        virtual ~KeyVisitor() = default;
        // True to go on, false to stop the visit.
        virtual bool operator()(const std::string& key) const = 0;
    };

    class KeySetVisitor : public KeyVisitor {
    public:
        explicit KeySetVisitor(std::set<std::string>* keys) : keys_(keys) {}
        bool operator()(const std::string& key) const override
        {
            keys_->insert(key);
            return true;
        }

    private:
        std::set<std::string>* keys_;
    };

    virtual ~KeyValueStore() = default;
    virtual void keys(const KeyVisitor& visitor) const = 0;
    virtual bool erase(const std::string& key) = 0;
    virtual void put(const std::string& key, const std::shared_ptr<ImageDataProvider>& image) = 0;
    // Null when absent.
    virtual std::shared_ptr<ImageDataProvider> get(const std::string& key) const = 0;
};

class MemoryKeyValueStore : public KeyValueStore {
public:
    void keys(const KeyVisitor& visitor) const override;
    bool erase(const std::string& key) override;
    // Retains the image, so it no longer depends on memory it had borrowed.
    void put(const std::string& key, const std::shared_ptr<ImageDataProvider>& image) override;
    std::shared_ptr<ImageDataProvider> get(const std::string& key) const override;

private:
    std::map<std::string, std::shared_ptr<ImageDataProvider>> images_;
};

// Gives the keys of a backing store other names.
class MappedKeyValueStore : public KeyValueStore {
public:
    explicit MappedKeyValueStore(std::shared_ptr<KeyValueStore> backing) : backing_(std::move(backing)) {}

    void insert(const std::string& key, const std::string& backingKey) { mapping_[key] = backingKey; }

    void keys(const KeyVisitor& visitor) const override;
    // Passes the key unchanged to the backing store; the mapping stays.
    bool erase(const std::string& key) override;
    void put(const std::string& key, const std::shared_ptr<ImageDataProvider>& image) override;
    std::shared_ptr<ImageDataProvider> get(const std::string& key) const override;

private:
    std::map<std::string, std::string> mapping_;
    std::shared_ptr<KeyValueStore> backing_;
};

// Keeps each image as a file named after its key in one directory; the key's extension picks the format.
// Keys are file names: a key that is empty, "." or "..", or holds a "/" or a zero byte is refused with
// std::invalid_argument.
class FileSystemKeyValueStore : public KeyValueStore {
public:
    static std::shared_ptr<FileSystemKeyValueStore> create(const std::string& root);
    // The store removes its directory with all its content when it goes.
    static std::shared_ptr<FileSystemKeyValueStore> createTemporary(const std::string& root);

    virtual std::string root() const = 0;
};

} // namespace base
