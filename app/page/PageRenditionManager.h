#pragma once

// The pages' renditions and their caches, as the memory commands use them.
class PageRenditionManager {
public:
    virtual ~PageRenditionManager() = default;
    // Drops the renditions kept in memory.
    virtual void flushCache() = 0;
};
