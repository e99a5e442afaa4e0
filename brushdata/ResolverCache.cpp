/*
 * Keeps brush presets and their assets in two forms: JSON arrays that together make up one
 * document, and records built from them and found by GUID. Merged text goes into an array first; a
 * refresh then turns elements into records, either the last one of a kind or all of them. The
 * Get...ByGUID lookups answer from the maps, while GetData finds the dictionary behind a GUID and
 * remembers it in a memo. One recursive mutex guards this state; it has to be recursive because
 * locked methods call one another.
 */
#include "brushdata/ResolverCache.h"

#include "brushdata/BrushFiles.h"
#include "brushdata/RibbonBrush.h"
#include "brushdata/SVG.h"
#include "brushdata/SampledBrush.h"
#include "brushdata/Texture.h"
#include "brushdata/TypedValue.h"
#include "brushdata/VectorBrush.h"

#include "platform/foundation/archives/JSON.h"

#include <algorithm>
#include <vector>

namespace brushdata {

using Guard = std::lock_guard<std::recursive_mutex>;

// The document is made first, so the arrays exist before a merge or refresh uses them. The
// factories are keyed by the class named in a preset's "brush" member; a class without an entry
// here is passed over by createBrushInstance.
ResolverCache::ResolverCache()
{
    makeDocument();
    factoryByClass_["sampledBrush"] = &BasicSampledBrush::CreateBrush;
    factoryByClass_["advancedSampledBrush"] = &AdvancedSampledBrush::CreateBrush;
    factoryByClass_["ribbonBrush"] = &RibbonBrush::CreateBrush;
    factoryByClass_["vectorBrush"] = &VectorBrush::CreateBrush;
}

ResolverCache::~ResolverCache() = default;

// Puts the same fresh arrays into the kinds and into document_, so that nodes added through a kind
// belong to the document as well. Replacing an array in one place only would split the two. It
// takes no lock: clear already holds it, and the constructor needs none.
void ResolverCache::makeDocument()
{
    brushTextures_.array = ns::Array::create();
    patterns_.array = ns::Array::create();
    thumbnails_.array = ns::Array::create();
    toolTips_.array = ns::Array::create();
    svgs_.array = ns::Array::create();
    brushArray_ = ns::Array::create();
    document_ = ns::Dictionary::create({
        {"sampleData", brushTextures_.array},
        {"patternData", patterns_.array},
        {"thumbnailData", thumbnails_.array},
        {"tooltipData", toolTips_.array},
        {"svgData", svgs_.array},
        {"actionData", ns::Dictionary::create({{"class", "null"}, {"brush", brushArray_}})},
    });
}

// Both steps run under one lock, so no other thread that takes it can see emptied records beside
// the old arrays.
void ResolverCache::clear()
{
    Guard lock(mutex_);
    deleteAll();
    makeDocument();
}

namespace {

template <class K> void emptyKind(K& kind)
{
    kind.records.clear();
    kind.byGUID.clear();
    kind.memo.clear();
}

} // namespace

// Drops records, maps and memos but leaves the JSON arrays alone, so a refresh can build the
// records again.
void ResolverCache::deleteAll()
{
    Guard lock(mutex_);
    emptyKind(brushTextures_);
    emptyKind(thumbnails_);
    emptyKind(toolTips_);
    emptyKind(svgs_);
    emptyKind(patterns_);
    brushes_.clear();
    brushByGUID_.clear();
    brushMemo_.clear();
}

// Unlike deleteAll, this keeps the asset records, and with them the data they have loaded. The
// memos are emptied so that GetData searches the arrays afresh.
void ResolverCache::deleteBrushDefinitionsAndCache()
{
    Guard lock(mutex_);
    brushes_.clear();
    brushByGUID_.clear();
    brushMemo_.clear();
    brushTextures_.memo.clear();
    thumbnails_.memo.clear();
    toolTips_.memo.clear();
    svgs_.memo.clear();
    patterns_.memo.clear();
}

// The common path of the four asset merges. Text that does not parse changes nothing and gives
// false. With deferRefresh no record is made, and because refreshKind looks only at the last
// element, several deferred merges need a full refresh afterwards.
bool ResolverCache::mergeAsset(std::string_view text, bool deferRefresh, const ns::ArrayPtr& array,
                               void (ResolverCache::*refreshKind)())
{
    Guard lock(mutex_);
    std::optional<ns::Value> parsed = ns::JSONSerialization::JSONObjectWithData(textUpToZero(text));
    if (!parsed)
        return false;
    array->addObject(std::move(*parsed));
    if (!deferRefresh)
        (this->*refreshKind)();
    return true;
}

bool ResolverCache::mergeSampleDataJSON(std::string_view text, bool deferRefresh)
{
    return mergeAsset(text, deferRefresh, brushTextures_.array, &ResolverCache::refreshSampleData);
}

bool ResolverCache::mergeThumbnailDataJSON(std::string_view text, bool deferRefresh)
{
    return mergeAsset(text, deferRefresh, thumbnails_.array, &ResolverCache::refreshThumbnailData);
}

bool ResolverCache::mergeToolTipDataJSON(std::string_view text, bool deferRefresh)
{
    return mergeAsset(text, deferRefresh, toolTips_.array, &ResolverCache::refreshToolTipData);
}

bool ResolverCache::mergeSVGDataJSON(std::string_view text, bool deferRefresh)
{
    return mergeAsset(text, deferRefresh, svgs_.array, &ResolverCache::refreshSVGData);
}

// The result is empty both for text that does not parse and for a preset without a GUID; the
// latter is still added to the array.
std::string ResolverCache::mergeActionDataJSON(std::string_view text, bool deferRefresh)
{
    Guard lock(mutex_);
    std::optional<ns::Value> parsed = ns::JSONSerialization::JSONObjectWithData(textUpToZero(text));
    if (!parsed)
        return {};
    // The GUID as the text gives it, before any repair.
    std::string guid;
    // Read now, because parsed is moved into the array further down and cannot be relied on after
    // that.
    ns::DictionaryPtr guidMember = parsed->isDictionary() ? typed::object(parsed->dictionary(), "GUID") : nullptr;
    if (guidMember && guidMember->containsKey("type") && guidMember->containsKey("value"))
        guid = typed::text(guidMember->objectForKey("value"));
    brushArray_->addObject(std::move(*parsed));
    if (!deferRefresh)
        refreshActionData();
    return guid;
}

// Turns one array element into a brush, filling in a missing or empty creationDate and GUID on the
// way. Elements that are not presets or name no brush class are passed over, as are the nulls that
// EraseByGUID leaves behind.
void ResolverCache::repairAndCreate(const ns::Value& element)
{
    ns::DictionaryPtr preset = element.dictionary();
    if (!preset || preset->objectForKey("class").stringOr() != kBrushPresetClass)
        return;
    ns::DictionaryPtr tip = typed::object(preset, "brush");
    if (!tip || !tip->containsKey("class"))
        return;

    // A member that is there but is not a typed value is left alone, and the preset with it.
    auto repair = [&](const char* key, auto make) {
        if (!preset->containsKey(key)) {
            preset->setObject(typed::makeChar(make()), key);
            return true;
        }
        ns::DictionaryPtr member = typed::object(preset, key);
        if (!member || !member->containsKey("type") || !member->containsKey("value"))
            return false;
        if (typed::text(member->objectForKey("value")).empty())
            member->setObject(make(), "value");
        return true;
    };
    // Past this line the GUID member is certain to be there with a value, which the unchecked
    // access below depends on.
    if (!repair("creationDate", createTimeStr) || !repair("GUID", createGuid))
        return;
    createBrushInstance(typed::text(tip->objectForKey("class")),
                        typed::text(typed::object(preset, "GUID")->objectForKey("value")));
}

// Makes one record per GUID. A later element with the same GUID adds nothing, so repeated
// refreshes keep the existing record and whatever it has loaded.
template <class T> void ResolverCache::createAsset(Kind<T>& kind, const std::string& guid)
{
    Guard lock(mutex_);
    // An empty GUID would make the record's constructor add a new definition on every refresh.
    if (guid.empty() || kind.byGUID.count(guid))
        return;
    auto record = std::make_shared<T>(this, guid);
    kind.records.insert(record);
    kind.byGUID[record->GUID()] = record;
}

namespace {

// The GUID of an asset object, or nothing when the element has none.
std::optional<std::string> assetGUID(const ns::Value& element)
{
    ns::DictionaryPtr object = element.dictionary();
    if (!object || !object->containsKey("GUID"))
        return std::nullopt;
    return typed::text(object->objectForKey("GUID"));
}

} // namespace

// Rebuilds the brushes from their presets and adds records for assets that have none yet. This is
// the call that catches up after deferred merges.
void ResolverCache::refresh()
{
    Guard lock(mutex_);
    deleteBrushDefinitionsAndCache();
    // Repairs may touch the array's elements but never its length, so a plain walk is safe.
    for (std::size_t i = 0; i < brushArray_->count(); ++i)
        repairAndCreate(brushArray_->objectAtIndex(i));
    auto createAll = [](const ns::ArrayPtr& array, auto create) {
        for (const ns::Value& element : *array) {
            if (std::optional<std::string> guid = assetGUID(element))
                create(*guid);
        }
    };
    createAll(thumbnails_.array, [&](const std::string& g) { createThumbnailTextureInstance(g); });
    createAll(toolTips_.array, [&](const std::string& g) { createToolTipTextureInstance(g); });
    createAll(brushTextures_.array, [&](const std::string& g) { createBrushTextureInstance(g); });
    createAll(svgs_.array, [&](const std::string& g) { createSVGInstance(g); });
    createAll(patterns_.array, [&](const std::string& g) { createPatternTextureInstance(g); });
}

// Handles the newest element only, which is enough after a single merge. An element without a GUID
// gets no record.
template <class T> void ResolverCache::createLastAsset(Kind<T>& kind, void (ResolverCache::*create)(const std::string&))
{
    Guard lock(mutex_);
    kind.memo.clear();
    if (kind.array->empty())
        return;
    if (std::optional<std::string> guid = assetGUID(kind.array->values().back()))
        (this->*create)(*guid);
}

void ResolverCache::refreshSampleData()
{
    createLastAsset(brushTextures_, &ResolverCache::createBrushTextureInstance);
}

void ResolverCache::refreshThumbnailData()
{
    createLastAsset(thumbnails_, &ResolverCache::createThumbnailTextureInstance);
}

void ResolverCache::refreshToolTipData()
{
    createLastAsset(toolTips_, &ResolverCache::createToolTipTextureInstance);
}

void ResolverCache::refreshSVGData()
{
    createLastAsset(svgs_, &ResolverCache::createSVGInstance);
}

void ResolverCache::refreshActionData()
{
    Guard lock(mutex_);
    brushMemo_.clear();
    if (brushArray_->empty())
        return;
    // Copied: creating the brush may append to the array.
    ns::Value last = brushArray_->values().back();
    repairAndCreate(last);
}

// Stores nothing itself: a brush enters the set and the map through addBrush.
void ResolverCache::createBrushInstance(const std::string& brushClass, const std::string& guid)
{
    Guard lock(mutex_);
    // A class without a factory gets no record, so nothing answers for it as a usable brush.
    auto factory = factoryByClass_.find(brushClass);
    if (factory != factoryByClass_.end())
        factory->second(this, guid);
}

void ResolverCache::createBrushTextureInstance(const std::string& guid)
{
    createAsset(brushTextures_, guid);
}

void ResolverCache::createThumbnailTextureInstance(const std::string& guid)
{
    createAsset(thumbnails_, guid);
}

void ResolverCache::createToolTipTextureInstance(const std::string& guid)
{
    createAsset(toolTips_, guid);
}

void ResolverCache::createSVGInstance(const std::string& guid)
{
    createAsset(svgs_, guid);
}

void ResolverCache::createPatternTextureInstance(const std::string& guid)
{
    createAsset(patterns_, guid);
}

// Fills the set and the GUID map together. When the GUID is already known, the map answers with
// the newer brush from then on.
void ResolverCache::addBrush(const std::shared_ptr<Brush>& brush)
{
    Guard lock(mutex_);
    brushes_.insert(brush);
    brushByGUID_[brush->GUID()] = brush;
}

// Adds to the document only; no record is made. No memo has to be cleared, because GetData
// remembers hits and not misses, so a node added after a failed search is still found. The same
// goes for the add methods below.
void ResolverCache::addBrushNode(ns::DictionaryPtr node)
{
    Guard lock(mutex_);
    brushArray_->addObject(std::move(node));
}

void ResolverCache::addBrushTextureNode(ns::DictionaryPtr node)
{
    Guard lock(mutex_);
    brushTextures_.array->addObject(std::move(node));
}

void ResolverCache::addSVGNode(ns::DictionaryPtr node)
{
    Guard lock(mutex_);
    svgs_.array->addObject(std::move(node));
}

void ResolverCache::addThumbnailTextureNode(ns::DictionaryPtr node)
{
    Guard lock(mutex_);
    thumbnails_.array->addObject(std::move(node));
}

void ResolverCache::addToolTipTextureNode(ns::DictionaryPtr node)
{
    Guard lock(mutex_);
    toolTips_.array->addObject(std::move(node));
}

void ResolverCache::addPatternTextureNode(ns::DictionaryPtr node)
{
    Guard lock(mutex_);
    patterns_.array->addObject(std::move(node));
}

namespace {

// An unknown GUID gives an empty pointer and, unlike operator[], adds no entry to the map. The
// returned copy keeps the record alive after the lock is released.
template <class Map> typename Map::mapped_type lookup(const Map& map, const std::string& guid)
{
    auto found = map.find(guid);
    return found == map.end() ? typename Map::mapped_type() : found->second;
}

} // namespace

std::shared_ptr<Brush> ResolverCache::GetBrushByGUID(const std::string& guid)
{
    Guard lock(mutex_);
    return lookup(brushByGUID_, guid);
}

std::shared_ptr<BrushTexture> ResolverCache::GetBrushTextureByGUID(const std::string& guid)
{
    Guard lock(mutex_);
    return lookup(brushTextures_.byGUID, guid);
}

std::shared_ptr<ThumbnailTexture> ResolverCache::GetThumbnailTextureByGUID(const std::string& guid)
{
    Guard lock(mutex_);
    return lookup(thumbnails_.byGUID, guid);
}

std::shared_ptr<ToolTipTexture> ResolverCache::GetToolTipTextureByGUID(const std::string& guid)
{
    Guard lock(mutex_);
    return lookup(toolTips_.byGUID, guid);
}

std::shared_ptr<SVG> ResolverCache::GetSVGByGUID(const std::string& guid)
{
    Guard lock(mutex_);
    return lookup(svgs_.byGUID, guid);
}

// The unnamed brush pointer only selects this overload. The checks on class and "brush" repeat
// those of repairAndCreate, so an element that could not become a brush is not found here either.
ns::DictionaryPtr ResolverCache::GetData(const std::string& guid, const std::shared_ptr<const Brush>&)
{
    Guard lock(mutex_);
    auto memo = brushMemo_.find(guid);
    if (memo != brushMemo_.end())
        return memo->second;
    for (const ns::Value& element : *brushArray_) {
        ns::DictionaryPtr preset = element.dictionary();
        if (!preset || preset->objectForKey("class").stringOr() != kBrushPresetClass)
            continue;
        ns::DictionaryPtr tip = typed::object(preset, "brush");
        if (!tip || !tip->containsKey("class"))
            continue;
        ns::DictionaryPtr member = typed::object(preset, "GUID");
        if (!member || !member->containsKey("value") || typed::text(member->objectForKey("value")) != guid)
            continue;
        brushMemo_[guid] = preset;
        return preset;
    }
    return nullptr;
}

// Searches the five kinds, memos before arrays, in the order thumbnails, tooltips, brush textures,
// SVGs, patterns, and stops at the first match. A hit goes into the memo of the kind whose array
// held it, so createLastAsset can clear each kind by itself.
ns::DictionaryPtr ResolverCache::GetData(const std::string& guid, const std::shared_ptr<const Asset>&)
{
    Guard lock(mutex_);
    for (auto* memo : {&thumbnails_.memo, &toolTips_.memo, &brushTextures_.memo, &svgs_.memo, &patterns_.memo}) {
        auto found = memo->find(guid);
        if (found != memo->end())
            return found->second;
    }
    std::pair<ns::ArrayPtr, std::unordered_map<std::string, ns::DictionaryPtr>*> arrays[] = {
        {thumbnails_.array, &thumbnails_.memo},       {toolTips_.array, &toolTips_.memo},
        {brushTextures_.array, &brushTextures_.memo}, {svgs_.array, &svgs_.memo},
        {patterns_.array, &patterns_.memo},
    };
    for (auto& [array, memo] : arrays) {
        for (const ns::Value& element : *array) {
            ns::DictionaryPtr object = element.dictionary();
            if (!object || !object->containsKey("GUID") || typed::text(object->objectForKey("GUID")) != guid)
                continue;
            (*memo)[guid] = object;
            return object;
        }
    }
    return nullptr;
}

// Returns a copy, so the caller can walk it without the lock while brushes are added or erased.
BrushSet ResolverCache::GetBrushes()
{
    Guard lock(mutex_);
    return brushes_;
}

// Removes the brush, its preset and its links, but none of its assets. An unknown GUID changes
// nothing and gives false.
bool ResolverCache::EraseByGUID(const std::string& guid)
{
    Guard lock(mutex_);
    auto found = brushByGUID_.find(guid);
    if (found == brushByGUID_.end())
        return false;
    // Copied before the map entry goes, because the brush is still needed to find its place in the
    // set.
    std::shared_ptr<Brush> brush = found->second;
    // Emptied so that GetData searches the array itself. That search fills the memo again, hence
    // the second erase further down.
    brushMemo_.erase(guid);
    brushByGUID_.erase(found);
    if (brushes_.count(brush)) {
        // The preset stays in its array as JSON null, so every later scan and refresh passes over it.
        if (ns::DictionaryPtr preset = GetData(guid, brush)) {
            for (ns::Value& element : brushArray_->values()) {
                // Compared by pointer, so exactly the dictionary that GetData found is blanked and
                // not another preset with an equal GUID.
                if (element.dictionary() == preset) {
                    element = ns::Value();
                    break;
                }
            }
        }
        brushMemo_.erase(guid);
        brushes_.erase(brush);
    }
    linkGroupByGUID_.erase(guid);
    linkAssetByGUID_.erase(guid);
    return true;
}

// Frees loaded data, longest unused first, until the total is no more than limit; the records
// themselves stay. With sizes 40, 30 and 50 from oldest to newest, all from files, and a limit of
// 60, the total falls from 120 to 80 to 50, and the newest keeps its data.
void ResolverCache::PurgeTextureData(std::uint32_t limit)
{
    Guard lock(mutex_);
    struct Held {
        std::uint64_t lastAccess;
        std::shared_ptr<Asset> asset;
    };
    std::vector<Held> held;
    std::uint64_t total = 0;
    auto collect = [&](const auto& records) {
        for (const auto& record : records) {
            if (record->HasData()) {
                held.push_back({record->lastAccess(), record});
                total += record->DataSize();
            }
        }
    };
    collect(svgs_.records);
    collect(brushTextures_.records);
    collect(thumbnails_.records);
    collect(toolTips_.records);
    collect(patterns_.records);
    // Stable, so among equal access times the order of the collect calls decides and SVGs go
    // first.
    std::stable_sort(held.begin(), held.end(),
                     [](const Held& a, const Held& b) { return a.lastAccess < b.lastAccess; });
    for (const Held& h : held) {
        if (total <= limit)
            break;
        // Data that did not come from a file stays in place but still counts in the total, so the
        // sum can end above limit.
        if (!h.asset->isLoadedFromFile())
            continue;
        // Read before the purge, so that what is subtracted is the size that was counted.
        const std::size_t size = h.asset->DataSize();
        h.asset->PurgeData();
        total -= size;
    }
}

// Links are kept apart from the records: neither clear nor deleteAll empties these maps, and
// EraseByGUID removes the entries of one GUID only.
void ResolverCache::ClearAllLinks()
{
    Guard lock(mutex_);
    linkGroupByGUID_.clear();
    linkAssetByGUID_.clear();
}

} // namespace brushdata
