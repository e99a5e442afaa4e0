#pragma once

#include "platform/foundation/objects/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace brushdata {

class Asset;
class Brush;
class BrushTexture;
class PatternTexture;
class ThumbnailTexture;
class ToolTipTexture;
class SVG;

// Record sets hash their records by address.
template <class T> struct SharedPtrAddressHash {
    std::size_t operator()(const std::shared_ptr<T>& p) const { return std::hash<const T*>()(p.get()); }
};
using SharedPtrBrushHash = SharedPtrAddressHash<Brush>;
using SharedPtrBrushTextureHash = SharedPtrAddressHash<BrushTexture>;
using SharedPtrPatternTextureHash = SharedPtrAddressHash<PatternTexture>;
using SharedPtrThumbnailTextureHash = SharedPtrAddressHash<ThumbnailTexture>;
using SharedPtrToolTipTextureHash = SharedPtrAddressHash<ToolTipTexture>;
using SharedPtrSVGHash = SharedPtrAddressHash<SVG>;

using BrushSet = std::unordered_set<std::shared_ptr<Brush>, SharedPtrBrushHash>;

// The in-memory home of every brush: one JSON document holding all presets and asset metadata, and the
// records made from it, found by GUID. One recursive mutex guards all of it; records take it too.
class ResolverCache {
public:
    using BrushFactory = std::function<std::shared_ptr<Brush>(ResolverCache*, const std::string&)>;

    ResolverCache();
    ~ResolverCache();
    ResolverCache(const ResolverCache&) = delete;
    ResolverCache& operator=(const ResolverCache&) = delete;

    void clear();
    void deleteAll();
    void deleteBrushDefinitionsAndCache();

    bool mergeSampleDataJSON(std::string_view text, bool deferRefresh);
    bool mergeThumbnailDataJSON(std::string_view text, bool deferRefresh);
    bool mergeToolTipDataJSON(std::string_view text, bool deferRefresh);
    bool mergeSVGDataJSON(std::string_view text, bool deferRefresh);
    // The merged preset's GUID as the text gave it, or empty.
    std::string mergeActionDataJSON(std::string_view text, bool deferRefresh);

    void refresh();
    void refreshSampleData();
    void refreshThumbnailData();
    void refreshToolTipData();
    void refreshSVGData();
    void refreshActionData();

    void createBrushInstance(const std::string& brushClass, const std::string& guid);
    void createBrushTextureInstance(const std::string& guid);
    void createThumbnailTextureInstance(const std::string& guid);
    void createToolTipTextureInstance(const std::string& guid);
    void createSVGInstance(const std::string& guid);
    void createPatternTextureInstance(const std::string& guid);

    void addBrush(const std::shared_ptr<Brush>& brush);
    void addBrushNode(ns::DictionaryPtr node);
    void addBrushTextureNode(ns::DictionaryPtr node);
    void addSVGNode(ns::DictionaryPtr node);
    void addThumbnailTextureNode(ns::DictionaryPtr node);
    void addToolTipTextureNode(ns::DictionaryPtr node);
    void addPatternTextureNode(ns::DictionaryPtr node);

    std::shared_ptr<Brush> GetBrushByGUID(const std::string& guid);
    std::shared_ptr<BrushTexture> GetBrushTextureByGUID(const std::string& guid);
    std::shared_ptr<ThumbnailTexture> GetThumbnailTextureByGUID(const std::string& guid);
    std::shared_ptr<ToolTipTexture> GetToolTipTextureByGUID(const std::string& guid);
    std::shared_ptr<SVG> GetSVGByGUID(const std::string& guid);

    // Definition lookups for the records' accessors; the caller holds the lock.
    ns::DictionaryPtr GetData(const std::string& guid, const std::shared_ptr<const Brush>& brush);
    ns::DictionaryPtr GetData(const std::string& guid, const std::shared_ptr<const Asset>& asset);

    BrushSet GetBrushes();
    bool EraseByGUID(const std::string& guid);
    // Drops decoded data of file-backed assets, least recently used first, until at most `limit` bytes stay.
    void PurgeTextureData(std::uint32_t limit);

    void Lock() { mutex_.lock(); }
    void Unlock() { mutex_.unlock(); }

    // The design-library links of brushes; the caller holds the lock.
    std::unordered_map<std::string, std::string>& linkGroupByGUID() { return linkGroupByGUID_; }
    std::unordered_map<std::string, std::string>& linkAssetByGUID() { return linkAssetByGUID_; }
    void ClearAllLinks();

    // The whole document (shared, so it is live); the caller holds the lock while reading it.
    ns::DictionaryPtr document() const { return document_; }

private:
    template <class T> struct Kind {
        std::unordered_set<std::shared_ptr<T>, SharedPtrAddressHash<T>> records;
        std::unordered_map<std::string, std::shared_ptr<T>> byGUID;
        std::unordered_map<std::string, ns::DictionaryPtr> memo;
        ns::ArrayPtr array;
    };

    void makeDocument();
    bool mergeAsset(std::string_view text, bool deferRefresh, const ns::ArrayPtr& array,
                    void (ResolverCache::*refresh)());
    void repairAndCreate(const ns::Value& preset);
    template <class T> void createAsset(Kind<T>& kind, const std::string& guid);
    template <class T> void createLastAsset(Kind<T>& kind, void (ResolverCache::*create)(const std::string&));

    std::recursive_mutex mutex_;
    ns::DictionaryPtr document_;
    ns::ArrayPtr brushArray_;

    Kind<BrushTexture> brushTextures_;
    Kind<ThumbnailTexture> thumbnails_;
    Kind<ToolTipTexture> toolTips_;
    Kind<SVG> svgs_;
    Kind<PatternTexture> patterns_;

    BrushSet brushes_;
    std::unordered_map<std::string, std::shared_ptr<Brush>> brushByGUID_;
    std::unordered_map<std::string, ns::DictionaryPtr> brushMemo_;
    std::unordered_map<std::string, BrushFactory> factoryByClass_;

    std::unordered_map<std::string, std::string> linkGroupByGUID_;
    std::unordered_map<std::string, std::string> linkAssetByGUID_;
};

// Holds the cache's lock for a scope.
class ResolverCacheAutoLock {
public:
    explicit ResolverCacheAutoLock(ResolverCache* cache) : cache_(cache) { cache_->Lock(); }
    ~ResolverCacheAutoLock() { cache_->Unlock(); }
    ResolverCacheAutoLock(const ResolverCacheAutoLock&) = delete;
    ResolverCacheAutoLock& operator=(const ResolverCacheAutoLock&) = delete;

private:
    ResolverCache* cache_;
};

} // namespace brushdata
