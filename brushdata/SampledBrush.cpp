/*
 * Reads stamp-brush presets through key paths given to the inherited readers, and finds their
 * assets by taking a GUID from the preset and looking it up in the cache under one lock. The
 * dynamics settings come in three groups, tip, scatter and paint, each with its own switch that
 * can mask the stored values. The advanced kind shares all of these readers and supplies just its
 * own constructor and factory, passing a tag to the base so that a new preset gets one definition.
 */
#include "brushdata/SampledBrush.h"

#include "brushdata/ResolverCache.h"
#include "brushdata/Texture.h"

namespace brushdata {

BasicSampledBrush::BasicSampledBrush(ResolverCache* cache, std::string guid) : Brush(cache, std::move(guid))
{
    if (GUID().empty())
        makeDefinition("BasicSampledBrush");
}

// The tag overload leaves an empty GUID alone. Through the public constructor, a new advanced
// brush would first be given the basic kind's definition before its own constructor body ran.
BasicSampledBrush::BasicSampledBrush(ResolverCache* cache, std::string guid, FromTemplate)
    : Brush(cache, std::move(guid))
{
}

std::shared_ptr<Brush> BasicSampledBrush::CreateBrush(ResolverCache* cache, const std::string& guid)
{
    auto brush = std::make_shared<BasicSampledBrush>(cache, guid);
    // The record must be complete and owned by a shared_ptr before the cache can take it, so this
    // can't move into the constructor.
    cache->addBrush(brush);
    return brush;
}

std::shared_ptr<BasicSampledBrush> BasicSampledBrush::Get(ResolverCache* cache, const std::string& guid)
{
    std::shared_ptr<Brush> brush = cache->GetBrushByGUID(guid);
    // The text test is stricter than the cast: an AdvancedSampledBrush is also a BasicSampledBrush
    // and would pass the cast, but its differing class text makes this return null.
    if (!brush || brush->Class() != "sampledBrush")
        return nullptr;
    return std::dynamic_pointer_cast<BasicSampledBrush>(brush);
}

bool BasicSampledBrush::FullyLoaded() const
{
    std::shared_ptr<BrushTexture> texture = GetTexture();
    // Only the stamp texture decides this; a preset whose texture record is missing counts as not
    // loaded.
    return texture && texture->HasData();
}

std::string BasicSampledBrush::TargetApplication() const
{
    return readChar({"targetApplication"});
}

std::string BasicSampledBrush::GetThumbnailGUID() const
{
    return readChar({"thumbnailData"});
}

std::shared_ptr<ThumbnailTexture> BasicSampledBrush::GetThumbnail() const
{
    ResolverCacheAutoLock lock(cache());
    return cache()->GetThumbnailTextureByGUID(GetThumbnailGUID());
}

std::string BasicSampledBrush::GetToolTipGUID() const
{
    return readChar({"toolTipData"});
}

std::shared_ptr<ToolTipTexture> BasicSampledBrush::GetToolTip() const
{
    ResolverCacheAutoLock lock(cache());
    return cache()->GetToolTipTextureByGUID(GetToolTipGUID());
}

std::string BasicSampledBrush::GetTextureGUID() const
{
    return readChar({"brush", "sampledData"});
}

std::shared_ptr<BrushTexture> BasicSampledBrush::GetTexture() const
{
    ResolverCacheAutoLock lock(cache());
    return cache()->GetBrushTextureByGUID(GetTextureGUID());
}

float BasicSampledBrush::Diameter() const
{
    return static_cast<float>(readNumber({"brush", "diameter"}, 0));
}

float BasicSampledBrush::Spacing() const
{
    return static_cast<float>(readNumber({"brush", "spacing"}, 0));
}

bool BasicSampledBrush::UseTipDynamics() const
{
    return readFlag({"useTipDynamics"});
}

// The gated accessors ask their switch and read their key under one hold of the lock.
int BasicSampledBrush::ShapeDynamicsAngleControl(bool onlyWhenEnabled) const
{
    // The lock is recursive, so the readers called below may take it again. Holding it here keeps
    // another thread from changing the switch between the test and the read.
    ResolverCacheAutoLock lock(cache());
    // The condition groups as (onlyWhenEnabled && !UseTipDynamics()). With the switch off and a
    // stored value of 5, passing true gives 0 and passing false still gives 5.
    return onlyWhenEnabled && !UseTipDynamics() ? 0 : readInteger({"angleDynamics", "brushVariantType"});
}

float BasicSampledBrush::ShapeDynamicsAngleJitter(bool onlyWhenEnabled) const
{
    ResolverCacheAutoLock lock(cache());
    return onlyWhenEnabled && !UseTipDynamics() ? 0.0f : static_cast<float>(readNumber({"angleDynamics", "jitter"}, 0));
}

int BasicSampledBrush::ShapeDynamicsSizeControl(bool onlyWhenEnabled) const
{
    ResolverCacheAutoLock lock(cache());
    return onlyWhenEnabled && !UseTipDynamics() ? 0 : readInteger({"sizeVariant", "brushVariantType"});
}

float BasicSampledBrush::ShapeDynamicsSizeJitter(bool onlyWhenEnabled) const
{
    ResolverCacheAutoLock lock(cache());
    return onlyWhenEnabled && !UseTipDynamics() ? 0.0f : static_cast<float>(readNumber({"sizeVariant", "jitter"}, 0));
}

float BasicSampledBrush::MinimumWidthPercentage(bool onlyWhenEnabled) const
{
    ResolverCacheAutoLock lock(cache());
    // An off switch gives 0 even if the preset stores a minimum, so callers passing true can't
    // tell "disabled" from a stored 0.
    return onlyWhenEnabled && !UseTipDynamics() ? 0.0f : static_cast<float>(readNumber({"minimumDiameter"}, 0));
}

bool BasicSampledBrush::UseScatter() const
{
    return readFlag({"useScatter"});
}

float BasicSampledBrush::ScatterDynamicsJitter(bool onlyWhenEnabled) const
{
    ResolverCacheAutoLock lock(cache());
    return onlyWhenEnabled && !UseScatter() ? 0.0f : static_cast<float>(readNumber({"scatterDynamics", "jitter"}, 0));
}

bool BasicSampledBrush::ScatterDynamicsBothAxes(bool onlyWhenEnabled) const
{
    ResolverCacheAutoLock lock(cache());
    // The flag sits at the top level of the preset, not inside "scatterDynamics" beside the
    // jitter, yet it obeys the same scatter switch.
    return onlyWhenEnabled && !UseScatter() ? false : readFlag({"bothAxes"});
}

bool BasicSampledBrush::UsePaintDynamics() const
{
    return readFlag({"usePaintDynamics"});
}

float BasicSampledBrush::PaintDynamicsFlowJitter(bool onlyWhenEnabled) const
{
    ResolverCacheAutoLock lock(cache());
    return onlyWhenEnabled && !UsePaintDynamics() ? 0.0f : static_cast<float>(readNumber({"flowVariant", "jitter"}, 0));
}

int BasicSampledBrush::PaintDynamicsFlowControl(bool onlyWhenEnabled) const
{
    ResolverCacheAutoLock lock(cache());
    return onlyWhenEnabled && !UsePaintDynamics() ? 0 : readInteger({"flowVariant", "brushVariantType"});
}

AdvancedSampledBrush::AdvancedSampledBrush(ResolverCache* cache, std::string guid)
    : BasicSampledBrush(cache, std::move(guid), FromTemplate{})
{
    // The base was built with the tag and made no definition, so the GUID is still empty here for
    // a new preset.
    if (GUID().empty())
        makeDefinition("AdvancedSampledBrush");
}

std::shared_ptr<Brush> AdvancedSampledBrush::CreateBrush(ResolverCache* cache, const std::string& guid)
{
    auto brush = std::make_shared<AdvancedSampledBrush>(cache, guid);
    cache->addBrush(brush);
    return brush;
}

} // namespace brushdata
