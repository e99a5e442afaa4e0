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

    // Decode PNG bytes (straight alpha) into four planes, or the green byte of each pixel into one. False,
    // with the planes as they were, for an index past the last plane or bytes that do not decode.
    bool setRGBAFromPNG(const std::uint8_t* bytes, std::size_t count, std::size_t r, std::size_t g, std::size_t b,
                        std::size_t a);
    bool setChannelFromPNG(const std::uint8_t* bytes, std::size_t count, std::size_t n);

protected:
    // "rgba" fills the colour planes and alpha, anything else the grey plane.
    bool fillFromPNG(const std::uint8_t* bytes, std::size_t count);
    // Reading a plane for output counts as an access.
    const std::vector<std::uint8_t>& readPlane(std::size_t index) const;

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
    bool SetFromPNGData(const std::uint8_t* bytes, std::size_t count) { return fillFromPNG(bytes, count); }
    std::string PNGURL() const { return URLBase() + ".png"; }
    std::string JSONURL() const { return URLBase() + ".json"; }
};

class ToolTipTexture : public Texture {
public:
    ToolTipTexture(ResolverCache* cache, std::string guid);
    std::string URLBase() const override { return GUID(); }
    bool HasData() const override;
    bool SetFromPNGData(const std::uint8_t* bytes, std::size_t count) { return fillFromPNG(bytes, count); }
    std::string PNGURL() const { return URLBase() + ".png"; }
    std::string JSONURL() const { return URLBase() + ".json"; }
};

class BrushTexture : public Texture {
public:
    BrushTexture(ResolverCache* cache, std::string guid);
    std::string URLBase() const override { return GUID(); }
    bool HasData() const override;
    bool SetFromPNGData(const std::uint8_t* bytes, std::size_t count) { return fillFromPNG(bytes, count); }
    // A grey texture is stored under its alpha plane's name.
    std::string PNGURL() const;
    std::string JSONURL() const { return URLBase() + ".json"; }
    // Width × Height pixels at `rowBytes` apart: 4 bytes blue, green, red, alpha for "Channels" 3, the grey
    // plane's byte for "Channels" 0. Nothing is written when a plane it needs holds fewer bytes than that.
    void WriteDataTo(std::uint8_t* destination, std::size_t rowBytes) const;
};

class PatternTexture : public Texture {
public:
    PatternTexture(ResolverCache* cache, std::string guid);
    std::string URLBase() const override { return GUID(); }
    // Only the colour planes count for a pattern.
    bool HasData() const override;
};

} // namespace brushdata
