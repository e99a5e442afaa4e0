/*
 * Reads and edits one preset inside the resolver cache. A typical accessor takes the cache's lock,
 * fetches the definition by GUID, walks its keys through the typed helpers and returns a copy.
 * When the preset is gone, several getters answer with what they last read, kept in mutable
 * members under that same lock. Methods call each other with the lock held, so it must allow the
 * same thread to take it again. Edits change the cached dictionary, and saving it to disk is left
 * to the caller.
 */
#include "brushdata/Brush.h"

#include "brushdata/ResolverCache.h"
#include "brushdata/Templates.h"
#include "brushdata/TypedValue.h"

#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/objects/UUID.h"

#include <cctype>
#include <ctime>
#include <sstream>

namespace brushdata {

std::string createGuid()
{
    std::string text = ns::UUID::create().UUIDString();
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string createTimeStr()
{
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    // gmtime_r fills the local structure, so threads do not share a result as they may with
    // gmtime.
    gmtime_r(&now, &utc);
    char buffer[80] = {};
    std::strftime(buffer, sizeof buffer, "%FT%TZ", &utc);
    return buffer;
}

Brush::Brush(ResolverCache* cache, std::string guid) : guid_(std::move(guid)), cache_(cache) {}

Brush::~Brush() = default;

// The handle and the preset get the same new GUID before the node enters the cache, so
// definition() can find it from then on. The template must hold a "GUID" object.
void Brush::makeDefinition(const char* templateName)
{
    ns::DictionaryPtr preset = templates::brush(templateName);
    guid_ = createGuid();
    typed::object(preset, "GUID")->setObject(guid_, "value");
    cache_->addBrushNode(preset);
}

ns::DictionaryPtr Brush::definition() const
{
    // Fails with bad_weak_ptr on a brush that no shared pointer owns, before the cache is touched.
    std::shared_ptr<const Brush> self = shared_from_this();
    return cache_->GetData(guid_, self);
}

namespace {

// Follows all but the last key of `path` through objects; the last key names the typed member.
ns::DictionaryPtr parentOf(ns::DictionaryPtr node, std::initializer_list<const char*> path)
{
    // For {"brush", "diameter"} the loop follows "brush" and leaves "diameter" to lastKey(). A
    // path of one key runs no step and yields the top level. An empty path has no last key and is
    // not allowed.
    auto last = path.end() - 1;
    // A missing object on the way ends the walk, and null is returned.
    for (auto key = path.begin(); node && key != last; ++key)
        node = typed::object(node, *key);
    return node;
}

const char* lastKey(std::initializer_list<const char*> path)
{
    return *(path.end() - 1);
}

} // namespace

double Brush::readNumber(Path path, double fallback) const
{
    ResolverCacheAutoLock lock(cache_);
    return typed::number(parentOf(definition(), path), lastKey(path), fallback);
}

std::int32_t Brush::readInteger(Path path) const
{
    ResolverCacheAutoLock lock(cache_);
    return typed::integer(parentOf(definition(), path), lastKey(path));
}

bool Brush::readFlag(Path path) const
{
    return readInteger(path) != 0;
}

std::string Brush::readChar(Path path) const
{
    ResolverCacheAutoLock lock(cache_);
    return typed::charText(parentOf(definition(), path), lastKey(path));
}

std::string Brush::Class() const
{
    // The acquire load pairs with the release store below: a thread that sees true also sees the
    // finished text. The text is not written again after that, so it can be copied without the
    // lock.
    if (classKnown_.load(std::memory_order_acquire))
        return lastClass_;
    ResolverCacheAutoLock lock(cache_);
    // Another thread may have published the text while this one waited for the lock.
    if (classKnown_.load(std::memory_order_relaxed))
        return lastClass_;
    ns::DictionaryPtr def = definition();
    ns::DictionaryPtr tip = typed::object(def, "brush");
    if (tip && tip->containsKey("class")) {
        // Written before the flag is raised, since readers without the lock rely on that order.
        lastClass_ = typed::text(tip->objectForKey("class"));
        // An empty class text is not an answer to keep; the next call reads again.
        if (!lastClass_.empty())
            classKnown_.store(true, std::memory_order_release);
    } else if (def) {
        // The preset is there but has no class, so an older text would be wrong. With no preset at
        // all, the last text is kept.
        lastClass_.clear();
    }
    return lastClass_;
}

// The parameter last is the member that remembers this key's text. A missing preset returns it
// unchanged, while a preset without the key resets it to empty.
std::string Brush::topLevelText(const char* key, std::string& last) const
{
    ResolverCacheAutoLock lock(cache_);
    ns::DictionaryPtr def = definition();
    if (!def)
        return last;
    last = typed::text(def, key).value_or(std::string());
    return last;
}

std::string Brush::name() const
{
    ResolverCacheAutoLock lock(cache_);
    ns::DictionaryPtr def = definition();
    if (!def)
        return lastName_;
    lastName_ = typed::text(typed::object(def, "brush"), "name").value_or(std::string());
    return lastName_;
}

// Without a tip object nothing happens. A missing name is added as a new typed entry, and an
// existing one keeps its other members and has its value replaced.
void Brush::setName(const std::string& name)
{
    ResolverCacheAutoLock lock(cache_);
    ns::DictionaryPtr tip = typed::object(definition(), "brush");
    if (!tip)
        return;
    if (!tip->containsKey("name")) {
        tip->setObject(typed::makeChar(name), "name");
        return;
    }
    ns::DictionaryPtr current = typed::object(tip, "name");
    if (current && current->containsKey("value"))
        current->setObject(name, "value");
}

std::string Brush::tags() const
{
    return topLevelText("tags", lastTags_);
}

std::string Brush::description() const
{
    return topLevelText("description", lastDescription_);
}

// Not const, because reading can change the preset: a missing or empty date is filled with the
// current time. Later calls then return the same date for as long as the cached preset lives.
std::string Brush::creationDate()
{
    ResolverCacheAutoLock lock(cache_);
    ns::DictionaryPtr def = definition();
    if (!def)
        return lastCreationDate_;
    if (!def->containsKey("creationDate"))
        def->setObject(typed::makeChar(createTimeStr()), "creationDate");
    ns::DictionaryPtr date = typed::object(def, "creationDate");
    // An entry without both a type and a value is left as it is, and the last known date is
    // returned.
    if (date && date->containsKey("type") && date->containsKey("value")) {
        if (typed::text(date->objectForKey("value")).empty())
            date->setObject(createTimeStr(), "value");
        lastCreationDate_ = typed::text(date->objectForKey("value"));
    }
    return lastCreationDate_;
}

std::string Brush::toJSON() const
{
    ResolverCacheAutoLock lock(cache_);
    ns::DictionaryPtr def = definition();
    if (!def)
        return lastJSON_;
    // If serialization fails, the text of the last success is returned.
    if (std::optional<std::string> text = ns::JSONSerialization::dataWithJSONObject(def, true))
        lastJSON_ = std::move(*text);
    return lastJSON_;
}

// Rebuilds the set from the whitespace-separated "memberOf" text. The value "aa  b cc" gives {aa,
// cc}: repeated spaces do not matter.
std::unordered_set<std::string> Brush::groupMembers() const
{
    ResolverCacheAutoLock lock(cache_);
    ns::DictionaryPtr def = definition();
    if (!def)
        return groupMembers_;
    groupMembers_.clear();
    if (std::optional<std::string> value = typed::text(def, "memberOf")) {
        std::istringstream pieces(*value);
        std::string piece;
        while (pieces >> piece) {
            // Pieces of a single byte are not taken as group names.
            if (piece.size() >= 2)
                groupMembers_.insert(piece);
        }
    }
    return groupMembers_;
}

bool Brush::isGroupMember(const std::string& group) const
{
    return groupMembers().count(group) != 0;
}

// Returns true just when the group was newly added, which callers use to decide whether to save.
bool Brush::addGroupMember(const std::string& group)
{
    ResolverCacheAutoLock lock(cache_);
    if (isGroupMember(group))
        return false;
    ns::DictionaryPtr def = definition();
    if (!def)
        return false;
    ns::DictionaryPtr member = typed::object(def, "memberOf");
    if (member) {
        // Appends to the existing text, so "aa bb" plus "cc" becomes "aa bb cc".
        std::string value = typed::text(member->objectForKey("value"));
        if (!value.empty())
            value += ' ';
        member->setObject(value + group, "value");
    } else {
        def->setObject(typed::makeChar(group), "memberOf");
    }
    return true;
}

bool Brush::removeGroupMember(const std::string& group)
{
    ResolverCacheAutoLock lock(cache_);
    if (!isGroupMember(group))
        return false;
    // A copy, so that erasing the group leaves the remembered set alone.
    std::unordered_set<std::string> members = groupMembers();
    members.erase(group);
    std::string value;
    // The text is rebuilt from an unordered set, so the order of names may change, and it ends in
    // a space that groupMembers() skips. Removing the last group leaves an empty value, not a
    // missing entry.
    for (const std::string& member : members)
        value += member + ' ';
    ns::DictionaryPtr memberOf = typed::object(definition(), "memberOf");
    if (!memberOf)
        return false;
    memberOf->setObject(value, "value");
    return true;
}

// The links live in the cache's own maps under this brush's GUID, not in the preset, so toJSON()
// does not include them.
void Brush::setLinkGUIDs(const std::string& groupGUID, const std::string& assetGUID)
{
    ResolverCacheAutoLock lock(cache_);
    cache_->linkGroupByGUID()[guid_] = groupGUID;
    cache_->linkAssetByGUID()[guid_] = assetGUID;
}

std::string Brush::linkGroupGUID() const
{
    ResolverCacheAutoLock lock(cache_);
    return cache_->linkGroupByGUID()[guid_];
}

std::string Brush::linkAssetGUID() const
{
    ResolverCacheAutoLock lock(cache_);
    return cache_->linkAssetByGUID()[guid_];
}

} // namespace brushdata
