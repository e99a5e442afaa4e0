/*
 * Passes calls on to the kit's cache only when they carry a key; without one, get answers with an
 * empty std::any.
 */
#include "publish/comments/VoruzaPublishOrderedCache.h"

void VoruzaPublishOrderedCache::put(std::any object, const std::optional<std::string>& key)
{
    if (key)
        cache_.put(std::move(object), *key);
}

std::any VoruzaPublishOrderedCache::get(const std::optional<std::string>& key) const
{
    return key ? cache_.get(*key) : std::any();
}

void VoruzaPublishOrderedCache::remove(const std::optional<std::string>& key)
{
    if (key)
        cache_.remove(*key);
}
