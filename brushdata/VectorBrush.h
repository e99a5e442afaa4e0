#pragma once

#include "brushdata/Brush.h"

namespace brushdata {

class BrushTexture;
class SVG;
class ThumbnailTexture;
class ToolTipTexture;

// A brush that pairs an SVG outline with a sample texture ("vectorBrush").
class VectorBrush : public Brush {
public:
    // An empty GUID makes a new preset from the kind's template.
    VectorBrush(ResolverCache* cache, std::string guid);
    static std::shared_ptr<Brush> CreateBrush(ResolverCache* cache, const std::string& guid);
    // The cache's brush of that GUID when its class is exactly "vectorBrush".
    static std::shared_ptr<VectorBrush> Get(ResolverCache* cache, const std::string& guid);

    // The outline plays no part: the texture's data alone decides.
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
    std::string GetSVGGUID() const;
    std::shared_ptr<SVG> GetSVG() const;
    std::string JSONSVGURL() const { return GetSVGGUID() + ".json"; }

    float Diameter() const;
    float LeftEdgePercentage() const;
    float RightEdgePercentage() const;
    float MinimumWidthPercentage() const;
};

} // namespace brushdata
