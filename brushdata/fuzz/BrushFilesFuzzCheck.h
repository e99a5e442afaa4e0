#pragma once

#include "brushdata/BrushFiles.h"
#include "brushdata/ResolverCache.h"
#include "brushdata/RibbonBrush.h"
#include "brushdata/SVG.h"
#include "brushdata/SampledBrush.h"
#include "brushdata/Texture.h"
#include "brushdata/VectorBrush.h"

#include "platform/foundation/archives/JSON.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

// Shared by the fuzz target and the test suite's run over mutated inputs: a brush file from outside goes
// through validation, every merge, both refreshes and every record accessor. A crash, or a broken
// promise of the readers, aborts.
namespace brushdata::fuzz {

inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

inline std::size_t presetCount(ResolverCache& cache)
{
    ResolverCacheAutoLock lock(&cache);
    return cache.document()->objectForKey("actionData").dictionary()->objectForKey("brush").array()->count();
}

inline void readTexture(const std::shared_ptr<Texture>& texture)
{
    if (!texture)
        return;
    const TextureBounds bounds = texture->Bounds();
    require(texture->Width() == static_cast<std::uint32_t>(bounds.right) - static_cast<std::uint32_t>(bounds.left));
    texture->ColorMode();
    texture->HasData();
    require(texture->DataSize() == 0);
}

inline void readBrush(ResolverCache& cache, const std::shared_ptr<Brush>& brush)
{
    const std::string cls = brush->Class();
    require(cls == "sampledBrush" || cls == "advancedSampledBrush" || cls == "ribbonBrush" || cls == "vectorBrush");
    brush->name();
    brush->tags();
    brush->description();
    brush->creationDate();
    require(ns::JSONSerialization::JSONObjectWithData(brush->toJSON()).has_value());
    brush->groupMembers();
    brush->addGroupMember("FUZZ-GROUP");
    brush->removeGroupMember("FUZZ-GROUP");
    require(!brush->isGroupMember("FUZZ-GROUP"));
    brush->setName("renamed");
    if (auto sampled = BasicSampledBrush::Get(&cache, brush->GUID())) {
        sampled->TargetApplication();
        readTexture(sampled->GetThumbnail());
        readTexture(sampled->GetToolTip());
        readTexture(sampled->GetTexture());
        sampled->Diameter();
        sampled->Spacing();
        for (bool gated : {true, false}) {
            sampled->ShapeDynamicsAngleControl(gated);
            sampled->ShapeDynamicsAngleJitter(gated);
            sampled->ShapeDynamicsSizeControl(gated);
            sampled->ShapeDynamicsSizeJitter(gated);
            sampled->MinimumWidthPercentage(gated);
            sampled->ScatterDynamicsJitter(gated);
            sampled->ScatterDynamicsBothAxes(gated);
            sampled->PaintDynamicsFlowJitter(gated);
            sampled->PaintDynamicsFlowControl(gated);
        }
    }
    if (auto ribbon = RibbonBrush::Get(&cache, brush->GUID())) {
        readTexture(ribbon->GetTexture());
        ribbon->WrapMode();
        ribbon->SplitMode();
        ribbon->Flow();
        ribbon->Noise();
        ribbon->RightEdgePercentage();
        ribbon->Fade();
    }
    if (auto vector = VectorBrush::Get(&cache, brush->GUID())) {
        readTexture(vector->GetTexture());
        if (auto svg = vector->GetSVG())
            svg->JSONURL();
        vector->MinimumWidthPercentage();
    }
    brush->FullyLoaded();
}

inline void checkInput(const std::uint8_t* data, std::size_t size)
{
    // The whole bytes, zeros included: the readers themselves stop at the first zero.
    std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::string guid = validateBrushJSON(text);
    ResolverCache cache;
    const std::string merged = cache.mergeActionDataJSON(text, true);
    if (!guid.empty())
        require(merged == guid);
    // The same text as each kind of asset metadata, once deferred and once at once.
    for (bool defer : {true, false}) {
        cache.mergeSampleDataJSON(text, defer);
        cache.mergeThumbnailDataJSON(text, defer);
        cache.mergeToolTipDataJSON(text, defer);
        cache.mergeSVGDataJSON(text, defer);
    }
    cache.mergeActionDataJSON(text, false);
    cache.refresh();
    const std::size_t presets = presetCount(cache);
    cache.refresh();
    require(presetCount(cache) == presets);
    for (const auto& brush : cache.GetBrushes())
        readBrush(cache, brush);
    // Presets may share a GUID, and then the set holds a record for each; the map only the last.
    for (const auto& brush : cache.GetBrushes()) {
        cache.EraseByGUID(brush->GUID());
        require(!cache.GetBrushByGUID(brush->GUID()));
    }
    cache.refresh();
    cache.PurgeTextureData(0);
    {
        ResolverCacheAutoLock lock(&cache);
        require(ns::JSONSerialization::dataWithJSONObject(cache.document(), true).has_value());
    }
}

} // namespace brushdata::fuzz
