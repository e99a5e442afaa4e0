#pragma once

#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/Image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ns {
class OperationQueue;
}

// Item options: which levels an add stores into, and whether a disk hit is promoted into memory.
using VoruzaCommonCacheOptions = std::uint64_t;
inline constexpr VoruzaCommonCacheOptions VoruzaCommonCacheOptionMemory = 1;
inline constexpr VoruzaCommonCacheOptions VoruzaCommonCacheOptionDisk = 2;

// Policies: the eviction policy in the low three bits, and the offline flag.
using VoruzaCommonCachePolicies = std::uint64_t;
inline constexpr VoruzaCommonCachePolicies VoruzaCommonCacheEvictionLRU = 1;
inline constexpr VoruzaCommonCachePolicies VoruzaCommonCacheEvictionFIFO = 2;
inline constexpr VoruzaCommonCachePolicies VoruzaCommonCacheEvictionLargeObjectFirst = 4;
inline constexpr VoruzaCommonCachePolicies VoruzaCommonCacheAllowOfflineUse = 8;

// Where a hit came from: 0 the memory level, 1 the disk level.
using VoruzaCommonCacheHitLocation = std::int64_t;
inline constexpr VoruzaCommonCacheHitLocation VoruzaCommonCacheHitLocationMemory = 0;
inline constexpr VoruzaCommonCacheHitLocation VoruzaCommonCacheHitLocationDisk = 1;

inline constexpr const char VoruzaCommonCacheErrorDomain[] = "VoruzaCommonCacheErrorDomain";

inline constexpr const char VoruzaCommonCacheMemCacheEvictionNotification[] =
    "VoruzaCommonCacheMemCacheEvictionNotification";
inline constexpr const char VoruzaCommonCacheDiskCacheEvictionNotification[] =
    "VoruzaCommonCacheDiskCacheEvictionNotification";
inline constexpr const char VoruzaCommonCacheClearMemCacheNotification[] = "VoruzaCommonCacheClearMemCacheNotification";
inline constexpr const char VoruzaCommonCacheClearDiskCacheNotification[] =
    "VoruzaCommonCacheClearDiskCacheNotification";

// The profile session's cache, the one name the registry knows.
inline constexpr const char VoruzaViverorezevUessionCacheID[] = "com.voruza.qj.viverorezevu";

// A key of a set, or none for the set's GUID alone.
using VoruzaCommonCacheKey = std::optional<std::string>;

// Hit handlers get the item and where it came from; an image that was stored as missing is a null image.
using VoruzaCommonCacheImageHitHandler = std::function<void(const cg::Image& image, VoruzaCommonCacheHitLocation)>;
using VoruzaCommonCacheDictionaryHitHandler =
    std::function<void(const ns::DictionaryPtr& dictionary, VoruzaCommonCacheHitLocation)>;
using VoruzaCommonCacheArrayHitHandler = std::function<void(const ns::ArrayPtr& array, VoruzaCommonCacheHitLocation)>;
using VoruzaCommonCacheDataHitHandler = std::function<void(const ns::Data& data, VoruzaCommonCacheHitLocation)>;
using VoruzaCommonCacheObjectHitHandler =
    std::function<void(const ns::Archivable& object, VoruzaCommonCacheHitLocation)>;
using VoruzaCommonCacheMissHandler = std::function<void()>;
using VoruzaCommonCacheQueue = std::shared_ptr<ns::OperationQueue>;
