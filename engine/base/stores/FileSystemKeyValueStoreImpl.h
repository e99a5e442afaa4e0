/*
 * Declares the directory-backed store, whose state is a root path and two flags.
 */
#pragma once

#include "engine/base/files/FileSystem.h"
#include "engine/base/stores/KeyValueStore.h"

namespace base {

class FileSystemKeyValueStoreImpl : public FileSystemKeyValueStore {
public:
    FileSystemKeyValueStoreImpl(const std::string& root, bool temporary) : root_(root), temporary_(temporary) {}
    ~FileSystemKeyValueStoreImpl() override;
    // A copy of a temporary store would remove the directory while the other still used it.
    FileSystemKeyValueStoreImpl(const FileSystemKeyValueStoreImpl&) = delete;
    FileSystemKeyValueStoreImpl& operator=(const FileSystemKeyValueStoreImpl&) = delete;

    void keys(const KeyVisitor& visitor) const override;
    bool erase(const std::string& key) override;
    void put(const std::string& key, const std::shared_ptr<ImageDataProvider>& image) override;
    std::shared_ptr<ImageDataProvider> get(const std::string& key) const override;
    std::string root() const override { return root_; }

private:
    fs::path file(const std::string& key) const;

    fs::path root_;
    // True until the first put() has made sure of the directory; building or reading a store
    // creates nothing.
    bool needsDirectory_ = true;
    // Whether the destructor deletes root_ and its content.
    bool temporary_;
};

} // namespace base
