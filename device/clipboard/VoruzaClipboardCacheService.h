#pragma once

#include "device/kit/core/VoruzaClipboardDataService.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The clipboard's thumbnails in the connected pen's named cache (memory and disk), so the browser does not
// fetch them again. Entries are named by the MD5 of the request identifier, whatever the width; with no
// pen connected nothing is cached and every lookup asks the service. Blocks run on the main queue.
class VoruzaClipboardCacheService {
public:
    static constexpr const char* kCacheTypeThumbnail = "clipboard-thumbnail";
    // Request type 0: the identifier is an item name; anything else: a device link.
    static constexpr std::int64_t kRequestTypeItemName = 0;

    using DataBlock = std::function<void(const ns::Data&)>;

    static std::string createCacheGUID(const std::string& requestId);
    // The type string is not looked at.
    static bool isCached(const std::string& requestId, const std::string& withType);
    // Only one of the blocks runs; a pen cache that is gone takes the miss.
    static void getDataFromCache(const std::string& requestId, DataBlock onHit, std::function<void()> onMiss);
    static void getThumbnailWithPen(const VoruzaClipboardDataService::PenPtr& pen,
                                    const std::shared_ptr<VoruzaClipboardDataService>& dataService,
                                    std::int64_t requestType, const std::string& requestId, std::int64_t width,
                                    DataBlock completed, VoruzaClipboardDataService::Failure failure);
    static void requestThumbnailWithPen(const VoruzaClipboardDataService::PenPtr& pen,
                                        const std::shared_ptr<VoruzaClipboardDataService>& dataService,
                                        std::int64_t requestType, const std::string& requestId, std::int64_t width,
                                        DataBlock completed, VoruzaClipboardDataService::Failure failure);
    static void removeItem(const std::string& requestId);
};
