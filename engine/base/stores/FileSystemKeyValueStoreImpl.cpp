/*
 * Stores images as files in one directory, creating that directory on the first put(). put(),
 * get() and erase() turn the key into a path through file(), which throws on a bad key before the
 * disk is touched. The two factories differ only in the flag that makes the destructor remove the
 * directory.
 */
#include "engine/base/stores/FileSystemKeyValueStoreImpl.h"

#include "engine/base/images/ImageDataProvider.h"

#include <stdexcept>

namespace base {

std::shared_ptr<FileSystemKeyValueStore> FileSystemKeyValueStore::create(const std::string& root)
{
    return std::make_shared<FileSystemKeyValueStoreImpl>(root, false);
}

std::shared_ptr<FileSystemKeyValueStore> FileSystemKeyValueStore::createTemporary(const std::string& root)
{
    return std::make_shared<FileSystemKeyValueStoreImpl>(root, true);
}

FileSystemKeyValueStoreImpl::~FileSystemKeyValueStoreImpl()
{
    if (temporary_)
        fs::remove_all(root_);
}

fs::path FileSystemKeyValueStoreImpl::file(const std::string& key) const
{
    // A key names one file inside the root; anything that could reach outside it, or the root itself, is refused.
    if (key.empty() || key == "." || key == ".." || key.find('/') != std::string::npos ||
        key.find('\0') != std::string::npos)
        throw std::invalid_argument("FileSystemKeyValueStore: bad key");
    // With root "/tmp/s", the key "a.png" gives "/tmp/s/a.png".
    return root_ / key;
}

void FileSystemKeyValueStoreImpl::keys(const KeyVisitor& visitor) const
{
    // The directory may not exist before the first put(); the store then simply has no keys.
    if (!fs::exists(root_))
        return;
    for (fs::directory_iterator it(root_), end; it != end; ++it)
        if (!visitor(it->path().filename().string()))
            return;
}

bool FileSystemKeyValueStoreImpl::erase(const std::string& key)
{
    return fs::remove(file(key));
}

void FileSystemKeyValueStoreImpl::put(const std::string& key, const std::shared_ptr<ImageDataProvider>& image)
{
    fs::path destination = file(key);
    if (needsDirectory_) {
        fs::create_directory(root_);
        // Cleared only after the directory call returns, so if that throws, the next put() tries
        // again.
        needsDirectory_ = false;
    }
    ImageDataProvider::save(destination.string(), image);
}

std::shared_ptr<ImageDataProvider> FileSystemKeyValueStoreImpl::get(const std::string& key) const
{
    fs::path source = file(key);
    // An absent key is an ordinary result here, so it is answered with null before any attempt to
    // open the file.
    if (!fs::exists(source))
        return nullptr;
    return ImageDataProvider::create(source.string());
}

} // namespace base
