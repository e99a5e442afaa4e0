#include "brushdata/Texture.h"

#include "brushdata/Brush.h"
#include "brushdata/ResolverCache.h"
#include "brushdata/Templates.h"
#include "brushdata/TypedValue.h"

#include <cstdio>

namespace brushdata {

Texture::Texture(ResolverCache* cache, std::string guid) : Asset(cache, std::move(guid)) {}

template <class Append> void Texture::makeDefinition(const char* kind, Append append)
{
    ns::DictionaryPtr node = templates::asset(kind);
    setNewGUID(createGuid());
    node->setObject(GUID(), "GUID");
    (cache()->*append)(node);
}

void Texture::PurgeData()
{
    // Swapping with an empty vector gives the memory back, which clear() would keep.
    for (auto& plane : planes_)
        std::vector<std::uint8_t>().swap(plane);
}

std::size_t Texture::DataSize() const
{
    std::size_t total = 0;
    for (const auto& plane : planes_)
        total += plane.size();
    return total;
}

bool Texture::setPlane(std::size_t index, std::vector<std::uint8_t> bytes)
{
    if (index >= kPlaneCount)
        return false;
    touch();
    planes_[index] = std::move(bytes);
    return true;
}

bool Texture::anyPlane(std::initializer_list<std::size_t> indexes) const
{
    for (std::size_t index : indexes) {
        if (!planes_[index].empty())
            return true;
    }
    return false;
}

TextureBounds Texture::Bounds() const
{
    ResolverCacheAutoLock lock(cache());
    ns::DictionaryPtr bounds = typed::object(definition(), "Bounds");
    if (!bounds)
        return {};
    for (const char* key : {"xmin", "ymin", "xmax", "ymax"}) {
        if (!bounds->containsKey(key))
            return {};
    }
    return {typed::integer(bounds->objectForKey("xmin")), typed::integer(bounds->objectForKey("ymin")),
            typed::integer(bounds->objectForKey("xmax")), typed::integer(bounds->objectForKey("ymax"))};
}

std::uint32_t Texture::Width() const
{
    TextureBounds b = Bounds();
    return static_cast<std::uint32_t>(b.right) - static_cast<std::uint32_t>(b.left);
}

std::uint32_t Texture::Height() const
{
    TextureBounds b = Bounds();
    return static_cast<std::uint32_t>(b.bottom) - static_cast<std::uint32_t>(b.top);
}

bool Texture::ColorMode() const
{
    ResolverCacheAutoLock lock(cache());
    ns::DictionaryPtr def = definition();
    return def && def->objectForKey("ColorMode").stringOr() == "rgba";
}

std::string Texture::ChannelURL(std::size_t plane) const
{
    char digits[32];
    std::snprintf(digits, sizeof digits, "%02zu", plane);
    return GUID() + ".c" + digits;
}

ThumbnailTexture::ThumbnailTexture(ResolverCache* cache, std::string guid) : Texture(cache, std::move(guid))
{
    if (GUID().empty())
        makeDefinition("ThumbnailTexture", &ResolverCache::addThumbnailTextureNode);
}

bool ThumbnailTexture::HasData() const
{
    return anyPlane({0, 1, 2, kAlphaPlane});
}

ToolTipTexture::ToolTipTexture(ResolverCache* cache, std::string guid) : Texture(cache, std::move(guid))
{
    if (GUID().empty())
        makeDefinition("ToolTipTexture", &ResolverCache::addToolTipTextureNode);
}

bool ToolTipTexture::HasData() const
{
    return anyPlane({0, 1, 2, kAlphaPlane});
}

BrushTexture::BrushTexture(ResolverCache* cache, std::string guid) : Texture(cache, std::move(guid))
{
    if (GUID().empty())
        makeDefinition("BrushTexture", &ResolverCache::addBrushTextureNode);
}

bool BrushTexture::HasData() const
{
    return anyPlane({0, 1, 2, kAlphaPlane});
}

std::string BrushTexture::PNGURL() const
{
    return ColorMode() ? URLBase() + ".png" : ChannelURL(kAlphaPlane) + ".png";
}

PatternTexture::PatternTexture(ResolverCache* cache, std::string guid) : Texture(cache, std::move(guid))
{
    if (GUID().empty())
        makeDefinition("PatternTexture", &ResolverCache::addPatternTextureNode);
}

bool PatternTexture::HasData() const
{
    return anyPlane({0, 1, 2});
}

} // namespace brushdata
