/*
 * Gives typed access to a ribbon preset by handing key paths to the inherited readers, keeping no
 * settings in fields of its own. The asset getters work in two steps, reading a GUID from the
 * preset and then asking the cache for the record under it, with the cache's lock held over both.
 * New records come from the factory, which builds one and then registers it with the cache.
 */
#include "brushdata/RibbonBrush.h"

#include "brushdata/ResolverCache.h"
#include "brushdata/Texture.h"

namespace brushdata {

RibbonBrush::RibbonBrush(ResolverCache* cache, std::string guid) : Brush(cache, std::move(guid))
{
    // With a GUID given this body does nothing, so wrapping a preset that is already defined makes
    // no second definition.
    if (GUID().empty())
        makeDefinition("RibbonBrush");
}

std::shared_ptr<Brush> RibbonBrush::CreateBrush(ResolverCache* cache, const std::string& guid)
{
    auto brush = std::make_shared<RibbonBrush>(cache, guid);
    // Registration waits until make_shared has returned, because the constructor has no shared_ptr
    // to itself to hand over.
    cache->addBrush(brush);
    return brush;
}

std::shared_ptr<RibbonBrush> RibbonBrush::Get(ResolverCache* cache, const std::string& guid)
{
    std::shared_ptr<Brush> brush = cache->GetBrushByGUID(guid);
    // An unknown GUID and a different class text both end here; a record with the right text but
    // another C++ type still comes back null from the cast below.
    if (!brush || brush->Class() != "ribbonBrush")
        return nullptr;
    return std::dynamic_pointer_cast<RibbonBrush>(brush);
}

bool RibbonBrush::FullyLoaded() const
{
    std::shared_ptr<BrushTexture> texture = GetTexture();
    // A texture record can exist without its pixels, so both are asked. Thumbnail and tooltip play
    // no part.
    return texture && texture->HasData();
}

std::string RibbonBrush::GetThumbnailGUID() const
{
    return readChar({"thumbnailData"});
}

std::shared_ptr<ThumbnailTexture> RibbonBrush::GetThumbnail() const
{
    ResolverCacheAutoLock lock(cache());
    return cache()->GetThumbnailTextureByGUID(GetThumbnailGUID());
}

std::string RibbonBrush::GetToolTipGUID() const
{
    return readChar({"toolTipData"});
}

std::shared_ptr<ToolTipTexture> RibbonBrush::GetToolTip() const
{
    ResolverCacheAutoLock lock(cache());
    return cache()->GetToolTipTextureByGUID(GetToolTipGUID());
}

std::string RibbonBrush::GetTextureGUID() const
{
    return readChar({"brush", "sampledData"});
}

std::shared_ptr<BrushTexture> RibbonBrush::GetTexture() const
{
    ResolverCacheAutoLock lock(cache());
    return cache()->GetBrushTextureByGUID(GetTextureGUID());
}

float RibbonBrush::Diameter() const
{
    return static_cast<float>(readNumber({"brush", "diameter"}, 0));
}

int RibbonBrush::WrapMode() const
{
    return readInteger({"brush", "wrapmode"});
}

int RibbonBrush::SplitMode() const
{
    return readInteger({"brush", "splitmode"});
}

float RibbonBrush::LeftEdgePercentage() const
{
    return static_cast<float>(readNumber({"brush", "leftedgepercent"}, 0));
}

float RibbonBrush::RightEdgePercentage() const
{
    // Falls back to 100 where the left edge falls back to 0, so a preset naming neither edge spans
    // the full range.
    return static_cast<float>(readNumber({"brush", "rightedgepercent"}, 100));
}

bool RibbonBrush::Fade() const
{
    return readFlag({"brush", "fadestroke"});
}

bool RibbonBrush::Taper() const
{
    return readFlag({"brush", "taperstroke"});
}

float RibbonBrush::Flow() const
{
    return static_cast<float>(readNumber({"brush", "flow"}, 100));
}

float RibbonBrush::VelocityFlow() const
{
    return static_cast<float>(readNumber({"brush", "velocityflow"}, 0));
}

float RibbonBrush::VelocityWidth() const
{
    return static_cast<float>(readNumber({"brush", "velocitywidth"}, 0));
}

float RibbonBrush::PressureFlow() const
{
    return static_cast<float>(readNumber({"brush", "pressureflow"}, 0));
}

float RibbonBrush::PressureWidth() const
{
    return static_cast<float>(readNumber({"brush", "pressurewidth"}, 0));
}

float RibbonBrush::Noise() const
{
    return static_cast<float>(readNumber({"brush", "pixelnoise"}, 1));
}

float RibbonBrush::Vignette() const
{
    return static_cast<float>(readNumber({"brush", "vignette"}, 1));
}

} // namespace brushdata
