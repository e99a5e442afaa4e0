/*
 * Implements a store that holds images in memory and one that renames the keys of another store.
 * Both visit their keys in sorted order, straight from their maps, so a visitor must not remove
 * the entry it is being shown.
 */
#include "engine/base/stores/KeyValueStore.h"

#include "engine/base/images/ImageDataProvider.h"

#include <stdexcept>

namespace base {

void MemoryKeyValueStore::keys(const KeyVisitor& visitor) const
{
    for (const auto& [key, image] : images_)
        if (!visitor(key))
            return;
}

bool MemoryKeyValueStore::erase(const std::string& key)
{
    return images_.erase(key) > 0;
}

void MemoryKeyValueStore::put(const std::string& key, const std::shared_ptr<ImageDataProvider>& image)
{
    // Replaces an earlier image under the key. A null image is stored too: keys() lists it, while
    // get() answers as if it were absent.
    images_[key] = image;
    if (image)
        image->retain();
}

std::shared_ptr<ImageDataProvider> MemoryKeyValueStore::get(const std::string& key) const
{
    auto it = images_.find(key);
    return it == images_.end() ? nullptr : it->second;
}

void MappedKeyValueStore::keys(const KeyVisitor& visitor) const
{
    // Lists the mapped names, whether or not the backing store holds an image for them.
    for (const auto& [key, backingKey] : mapping_)
        if (!visitor(key))
            return;
}

bool MappedKeyValueStore::erase(const std::string& key)
{
    return backing_->erase(key);
}

void MappedKeyValueStore::put(const std::string& key, const std::shared_ptr<ImageDataProvider>& image)
{
    auto it = mapping_.find(key);
    // Writing needs a mapping made with insert(), whereas get() treats an unmapped key as absent.
    if (it == mapping_.end())
        throw std::domain_error("MappedKeyValueStore::put()");
    backing_->put(it->second, image);
}

std::shared_ptr<ImageDataProvider> MappedKeyValueStore::get(const std::string& key) const
{
    auto it = mapping_.find(key);
    return it == mapping_.end() ? nullptr : backing_->get(it->second);
}

} // namespace base
