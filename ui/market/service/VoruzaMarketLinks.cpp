#include "ui/market/service/VoruzaMarketLinks.h"

#include "model/network/base/VoruzaNetworkUtils.h"

namespace {

void addFilters(std::string& link, const VoruzaMarketLinks::Filters& filters)
{
    auto add = [&link](const char* name, const std::string& value) {
        link += '&';
        link += name;
        link += '=';
        link += VoruzaMarketLinks::queryValue(value);
    };
    if (filters.owner)
        add("owner_id", *filters.owner);
    if (filters.creator)
        add("creator_id", *filters.creator);
    for (const auto& type : filters.mimeTypes)
        add("type", type);
    for (const auto& category : filters.categories)
        add("category_id", category);
    for (const auto& subCategory : filters.subCategories)
        add("sub_category_id", subCategory);
}

std::string pageText(VoruzaMarketLinks::Number page)
{
    return "page=" + std::to_string(page.value_or(1));
}

} // namespace

std::string VoruzaMarketLinks::queryValue(std::string_view text)
{
    return VoruzaNetworkUtils::encodeQueryParameterForURLWithString(text);
}

std::optional<std::string> VoruzaMarketLinks::pathSegment(std::string_view id)
{
    // These would be read as no segment or as a step up the path.
    if (id.empty() || id == "." || id == "..")
        return std::nullopt;
    return queryValue(id);
}

std::string VoruzaMarketLinks::sortParameter(VoruzaMarketAssetSortType sort)
{
    switch (sort) {
    case VoruzaMarketAssetSortType::Featured:
        return "&sort=featured";
    case VoruzaMarketAssetSortType::Recent:
        return "&sort=date";
    case VoruzaMarketAssetSortType::Relevance:
        return "&sort=relevance";
    case VoruzaMarketAssetSortType::Downloaded:
        break;
    }
    return {};
}

std::string VoruzaMarketLinks::listingLink(Number page, Number size, const Text& query, VoruzaMarketAssetSortType sort,
                                           const Filters& filters)
{
    std::string link = "/api/v1/market/assets?" + pageText(page);
    if (size)
        link += "&size=" + std::to_string(*size);
    if (query)
        link += "&query=" + queryValue(*query);
    link += sortParameter(sort);
    addFilters(link, filters);
    return link;
}

std::string VoruzaMarketLinks::searchLink(const Text& query, Number page, Number size, VoruzaMarketAssetSortType sort,
                                          const Filters& filters)
{
    std::string link = "/api/v1/market/assets?" + pageText(page);
    if (query)
        link += "&query=" + queryValue(*query);
    if (size)
        link += "&size=" + std::to_string(*size);
    link += sortParameter(sort);
    addFilters(link, filters);
    return link;
}

std::string VoruzaMarketLinks::downloadsLink(Number page, Number size)
{
    std::string link = "/api/v1/market/downloads?";
    if (page)
        link += "page=" + std::to_string(*page);
    if (size)
        link += "&size=" + std::to_string(*size);
    return link;
}

const char* VoruzaMarketLinks::dimensionName(VoruzaMarketRenditionDimension dimension)
{
    return dimension == VoruzaMarketRenditionDimension::Width ? "width" : "height";
}
