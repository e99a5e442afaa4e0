/*
 * Reads a vector brush's settings and assets out of its stored record. An asset takes two steps:
 * its GUID is read by key path, then looked up in the cache while the cache's lock is held. The
 * class adds no fields of its own, so an answer follows the record and the cache as they stand at
 * the call.
 */
#include "brushdata/VectorBrush.h"

#include "brushdata/ResolverCache.h"
#include "brushdata/SVG.h"
#include "brushdata/Texture.h"

namespace brushdata {

VectorBrush::VectorBrush(ResolverCache* cache, std::string guid) : Brush(cache, std::move(guid))
{
    if (GUID().empty())
        makeDefinition("VectorBrush");
}

std::shared_ptr<Brush> VectorBrush::CreateBrush(ResolverCache* cache, const std::string& guid)
{
    // The caller gets the same object the cache is handed, not a copy.
    auto brush = std::make_shared<VectorBrush>(cache, guid);
    cache->addBrush(brush);
    return brush;
}

std::shared_ptr<VectorBrush> VectorBrush::Get(ResolverCache* cache, const std::string& guid)
{
    std::shared_ptr<Brush> brush = cache->GetBrushByGUID(guid);
    // The null test must come first, since Class() is called through the pointer.
    if (!brush || brush->Class() != "vectorBrush")
        return nullptr;
    return std::dynamic_pointer_cast<VectorBrush>(brush);
}

bool VectorBrush::FullyLoaded() const
{
    std::shared_ptr<BrushTexture> texture = GetTexture();
    return texture && texture->HasData();
}

std::string VectorBrush::GetThumbnailGUID() const
{
    return readChar({"thumbnailData"});
}

std::shared_ptr<ThumbnailTexture> VectorBrush::GetThumbnail() const
{
    // The lock lasts until the result is built, so reading the GUID and looking it up happen under
    // one hold.
    ResolverCacheAutoLock lock(cache());
    return cache()->GetThumbnailTextureByGUID(GetThumbnailGUID());
}

std::string VectorBrush::GetToolTipGUID() const
{
    return readChar({"toolTipData"});
}

std::shared_ptr<ToolTipTexture> VectorBrush::GetToolTip() const
{
    ResolverCacheAutoLock lock(cache());
    return cache()->GetToolTipTextureByGUID(GetToolTipGUID());
}

std::string VectorBrush::GetTextureGUID() const
{
    return readChar({"brush", "sampledData"});
}

std::shared_ptr<BrushTexture> VectorBrush::GetTexture() const
{
    ResolverCacheAutoLock lock(cache());
    return cache()->GetBrushTextureByGUID(GetTextureGUID());
}

std::string VectorBrush::GetSVGGUID() const
{
    return readChar({"brush", "svgData"});
}

std::shared_ptr<SVG> VectorBrush::GetSVG() const
{
    ResolverCacheAutoLock lock(cache());
    return cache()->GetSVGByGUID(GetSVGGUID());
}

float VectorBrush::Diameter() const
{
    return static_cast<float>(readNumber({"brush", "diameter"}, 0));
}

float VectorBrush::LeftEdgePercentage() const
{
    return static_cast<float>(readNumber({"brush", "leftedgepercent"}, 0));
}

float VectorBrush::RightEdgePercentage() const
{
    // The fallback here is 100 and the left edge's is 0, so a record with neither spans 0 to 100.
    return static_cast<float>(readNumber({"brush", "rightedgepercent"}, 100));
}

float VectorBrush::MinimumWidthPercentage() const
{
    return static_cast<float>(readNumber({"brush", "minwidthpercent"}, 100));
}

} // namespace brushdata
