#pragma once

#include "brushdata/Asset.h"

#include <array>
#include <cstdint>
#include <vector>

namespace brushdata {

// A texture's pixel rectangle as its metadata gives it.
struct TextureBounds {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const TextureBounds&) const = default;
};

// Pixels kept as separate, tightly packed 8-bit planes: 0 red, 1 green, 2 blue, 55 alpha or grey.
class Texture : public Asset {
public:
    static constexpr std::size_t kPlaneCount = 58;
    static constexpr std::size_t kAlphaPlane = 55;

    Texture(ResolverCache* cache, std::string guid);

    virtual bool HasData() const = 0;
    void PurgeData() override;
    std::size_t DataSize() const override;

    TextureBounds Bounds() const;
    std::uint32_t Width() const;
    std::uint32_t Height() const;
    // True for a colour image with alpha ("ColorMode" "rgba"); anything else is grey.
    bool ColorMode() const;
    // The file stem of one plane: the GUID, ".c" and at least two digits.
    std::string ChannelURL(std::size_t plane) const;

    const std::vector<std::uint8_t>& plane(std::size_t index) const { return planes_.at(index); }
    // Stores one plane's bytes (a fill, so it counts as an access); false for an index past the last plane.
    bool setPlane(std::size_t index, std::vector<std::uint8_t> bytes);

protected:
    // The constructors of the kinds call this for a texture made from nothing: a new GUID on the kind's
    // template, appended to the kind's list by `append`.
    template <class Append> void makeDefinition(const char* kind, Append append);
    bool anyPlane(std::initializer_list<std::size_t> indexes) const;

private:
    std::array<std::vector<std::uint8_t>, kPlaneCount> planes_;
};

class ThumbnailTexture : public Texture {
public:
    ThumbnailTexture(ResolverCache* cache, std::string guid);
    std::string URLBase() const override { return GUID(); }
    bool HasData() const override;
    std::string PNGURL() const { return URLBase() + ".png"; }
    std::string JSONURL() const { return URLBase() + ".json"; }
};

class ToolTipTexture : public Texture {
public:
    ToolTipTexture(ResolverCache* cache, std::string guid);
    std::string URLBase() const override { return GUID(); }
    bool HasData() const override;
    std::string PNGURL() const { return URLBase() + ".png"; }
    std::string JSONURL() const { return URLBase() + ".json"; }
};

class BrushTexture : public Texture {
public:
    BrushTexture(ResolverCache* cache, std::string guid);
    std::string URLBase() const override { return GUID(); }
    bool HasData() const override;
    // A grey texture is stored under its alpha plane's name.
    std::string PNGURL() const;
    std::string JSONURL() const { return URLBase() + ".json"; }
};

class PatternTexture : public Texture {
public:
    PatternTexture(ResolverCache* cache, std::string guid);
    std::string URLBase() const override { return GUID(); }
    // Only the colour planes count for a pattern.
    bool HasData() const override;
};

} // namespace brushdata
