#pragma once

#include "platform/foundation/objects/Value.h"

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_set>

namespace brushdata {

class ResolverCache;

// A new random GUID in canonical upper-case text, 36 characters.
std::string createGuid();
// The current UTC time as "%FT%TZ" text; such texts sort in time order.
std::string createTimeStr();

// A shared handle on one preset in the resolver cache. It keeps no settings: every accessor finds the
// preset again by GUID under the cache's lock, so a record can be dropped and re-made at any time.
class Brush : public std::enable_shared_from_this<Brush> {
public:
    Brush(ResolverCache* cache, std::string guid);
    virtual ~Brush();
    Brush(const Brush&) = delete;
    Brush& operator=(const Brush&) = delete;

    virtual bool FullyLoaded() const = 0;

    const std::string& GUID() const { return guid_; }
    std::string Class() const;
    std::string name() const;
    void setName(const std::string& name);
    std::string tags() const;
    std::string description() const;
    std::string creationDate();
    std::string toJSON() const;

    std::unordered_set<std::string> groupMembers() const;
    bool isGroupMember(const std::string& group) const;
    bool addGroupMember(const std::string& group);
    bool removeGroupMember(const std::string& group);

    void setLinkGUIDs(const std::string& groupGUID, const std::string& assetGUID);
    std::string linkGroupGUID() const;
    std::string linkAssetGUID() const;

protected:
    // The preset of this brush, or null. The caller holds the cache's lock.
    ns::DictionaryPtr definition() const;

    // Readers of one typed member of the preset, found by a path of keys from the top level (so
    // {"brush", "diameter"} is the tip's diameter). Each takes the cache's lock for its run.
    using Path = std::initializer_list<const char*>;
    double readNumber(Path path, double fallback) const;
    std::int32_t readInteger(Path path) const;
    bool readFlag(Path path) const;
    // A GUID or other text entry: empty unless its "type" is "char" and it has a "value".
    std::string readChar(Path path) const;
    ResolverCache* cache() const { return cache_; }
    // For a brush made from nothing: a new GUID on the named template, appended to the cache's presets.
    void makeDefinition(const char* templateName);

private:
    std::string topLevelText(const char* key, std::string& last) const;

    std::string guid_;
    ResolverCache* cache_;
    mutable std::string lastName_, lastTags_, lastDescription_, lastCreationDate_, lastClass_, lastJSON_;
    // Set once the class text is final; the unlocked path of Class() reads the text only after this.
    mutable std::atomic<bool> classKnown_{false};
    mutable std::unordered_set<std::string> groupMembers_;
};

} // namespace brushdata
