#pragma once

#include "brushdata/Brush.h"

namespace brushdata {

class BrushTexture;
class ThumbnailTexture;
class ToolTipTexture;

// A brush that paints one continuous textured ribbon ("ribbonBrush").
class RibbonBrush : public Brush {
public:
    // An empty GUID makes a new preset from the kind's template.
    RibbonBrush(ResolverCache* cache, std::string guid);
    static std::shared_ptr<Brush> CreateBrush(ResolverCache* cache, const std::string& guid);
    // The cache's brush of that GUID when its class is exactly "ribbonBrush".
    static std::shared_ptr<RibbonBrush> Get(ResolverCache* cache, const std::string& guid);

    bool FullyLoaded() const override;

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
    int WrapMode() const;
    int SplitMode() const;
    float LeftEdgePercentage() const;
    float RightEdgePercentage() const;
    bool Fade() const;
    bool Taper() const;
    float Flow() const;
    float VelocityFlow() const;
    float VelocityWidth() const;
    float PressureFlow() const;
    float PressureWidth() const;
    float Noise() const;
    float Vignette() const;
};

} // namespace brushdata
