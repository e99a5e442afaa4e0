#pragma once

#include "brushdata/Brush.h"

namespace brushdata {

class BrushTexture;
class ThumbnailTexture;
class ToolTipTexture;

// A brush that stamps its sample texture along the stroke ("sampledBrush"). The dynamics accessors
// asked with `onlyWhenEnabled` answer 0 while their switch is off.
class BasicSampledBrush : public Brush {
public:
    // An empty GUID makes a new preset from the kind's template.
    BasicSampledBrush(ResolverCache* cache, std::string guid);
    static std::shared_ptr<Brush> CreateBrush(ResolverCache* cache, const std::string& guid);
    // The cache's brush of that GUID when its class is exactly "sampledBrush".
    static std::shared_ptr<BasicSampledBrush> Get(ResolverCache* cache, const std::string& guid);

    bool FullyLoaded() const override;

    std::string TargetApplication() const;
    std::string GetThumbnailGUID() const;
    std::shared_ptr<ThumbnailTexture> GetThumbnail() const;
    std::string GetToolTipGUID() const;
    std::shared_ptr<ToolTipTexture> GetToolTip() const;
    std::string GetTextureGUID() const;
    std::shared_ptr<BrushTexture> GetTexture() const;
    // Metadata file names of the assets: the GUID followed by ".json" (".json" alone without one).
    std::string JSONTextureURL() const { return GetTextureGUID() + ".json"; }
    std::string JSONThumbnailURL() const { return GetThumbnailGUID() + ".json"; }
    std::string JSONToolTipURL() const { return GetToolTipGUID() + ".json"; }

    float Diameter() const;
    float Spacing() const;
    bool UseTipDynamics() const;
    int ShapeDynamicsAngleControl(bool onlyWhenEnabled) const;
    float ShapeDynamicsAngleJitter(bool onlyWhenEnabled) const;
    int ShapeDynamicsSizeControl(bool onlyWhenEnabled) const;
    float ShapeDynamicsSizeJitter(bool onlyWhenEnabled) const;
    float MinimumWidthPercentage(bool onlyWhenEnabled) const;
    bool UseScatter() const;
    float ScatterDynamicsJitter(bool onlyWhenEnabled) const;
    bool ScatterDynamicsBothAxes(bool onlyWhenEnabled) const;
    bool UsePaintDynamics() const;
    float PaintDynamicsFlowJitter(bool onlyWhenEnabled) const;
    int PaintDynamicsFlowControl(bool onlyWhenEnabled) const;

protected:
    struct FromTemplate {};
    BasicSampledBrush(ResolverCache* cache, std::string guid, FromTemplate);
};

// The advanced sampled kind differs only in its class text and template; it reads as a basic one.
class AdvancedSampledBrush : public BasicSampledBrush {
public:
    AdvancedSampledBrush(ResolverCache* cache, std::string guid);
    static std::shared_ptr<Brush> CreateBrush(ResolverCache* cache, const std::string& guid);
};

} // namespace brushdata
