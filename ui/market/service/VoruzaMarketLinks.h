#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The market's sort orders, as the service and the browser number them.
enum class VoruzaMarketAssetSortType : long {
    Featured = 0,
    Recent = 1,
    Relevance = 2,
    // The user's downloaded assets: a listing of its own, without a sort parameter.
    Downloaded = 3,
};

// Which side of a rendition a size is for.
enum class VoruzaMarketRenditionDimension : long { Width = 0, Height = 1 };

// The links the market session builds. Text from outside (search text, ids, MIME types) never changes a link's
// shape: every query value is percent-encoded whole, and every id becomes exactly one path segment.
class VoruzaMarketLinks {
public:
    VoruzaMarketLinks() = delete;
    using Number = std::optional<std::int64_t>;
    using Text = std::optional<std::string>;
    using Ids = std::vector<std::string>;

    // The filters a listing or a search carries; absent texts and empty lists add nothing.
    struct Filters {
        Text owner;
        Text creator;
        Ids mimeTypes;
        Ids categories;
        Ids subCategories;
    };

    // Everything but the unreserved characters as %XX.
    static std::string queryValue(std::string_view text);
    // One path segment; none for an id that would name another path ("", "." or "..").
    static std::optional<std::string> pathSegment(std::string_view id);
    // "&sort=featured", "&sort=date", "&sort=relevance", or nothing.
    static std::string sortParameter(VoruzaMarketAssetSortType sort);
    // "/api/v1/market/assets?page=…": size, then query, sort and filters.
    static std::string listingLink(Number page, Number size, const Text& query, VoruzaMarketAssetSortType sort,
                                   const Filters& filters);
    // "/api/v1/market/assets?page=…": query, then size, sort and filters.
    static std::string searchLink(const Text& query, Number page, Number size, VoruzaMarketAssetSortType sort,
                                  const Filters& filters);
    // "/api/v1/market/downloads?" with "page=" and "&size=" where given.
    static std::string downloadsLink(Number page, Number size);
    // "width" or "height".
    static const char* dimensionName(VoruzaMarketRenditionDimension dimension);
};
