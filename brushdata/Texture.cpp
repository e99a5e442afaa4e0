/*
 * Holds a texture's pixels as separate byte planes and moves them between PNG data, memory and an
 * output buffer. Size and colour mode come from the definition in the resolver cache, not from the
 * planes, so the two can disagree and WriteDataTo checks one against the other. A kind constructed
 * with an empty GUID first adds its own definition to the cache. Filling and reading planes call
 * touch() to record an access, while PurgeData() drops the bytes and leaves the definition alone.
 */
#include "brushdata/Texture.h"

#include "brushdata/Brush.h"
#include "brushdata/PNG.h"
#include "brushdata/ResolverCache.h"
#include "brushdata/Templates.h"
#include "brushdata/TypedValue.h"

#include <cstdio>
#include <cstring>
#include <limits>

namespace brushdata {

Texture::Texture(ResolverCache* cache, std::string guid) : Asset(cache, std::move(guid)) {}

// The new GUID must be set before it is written into the node, so that the texture and its
// definition carry the same one. `append` is a ResolverCache member function, called through the
// cache pointer, so the cache must not be null here.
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

// Counts the bytes in use, not the vectors' capacity, so it is 0 after PurgeData().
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
    // Touched only once the index is accepted, so a refused call leaves no access behind. The byte
    // count is not compared with the bounds here.
    touch();
    planes_[index] = std::move(bytes);
    return true;
}

namespace {

// Owns one decoded image for a scope.
struct DecodedPNG {
    plume_png* png;
    // The decoder takes a 32-bit length. A larger count gives a null image, which callers treat as
    // a failed decode, instead of being cut to a shorter length.
    DecodedPNG(const std::uint8_t* bytes, std::size_t count)
        : png(count <= std::numeric_limits<std::uint32_t>::max()
                  ? plume_png_init(bytes, static_cast<std::uint32_t>(count), false)
                  : nullptr)
    {
    }
    ~DecodedPNG() { plume_png_close(png); }
    // A copy would close the same image twice.
    DecodedPNG(const DecodedPNG&) = delete;
    DecodedPNG& operator=(const DecodedPNG&) = delete;
};

} // namespace

bool Texture::setRGBAFromPNG(const std::uint8_t* bytes, std::size_t count, std::size_t r, std::size_t g, std::size_t b,
                             std::size_t a)
{
    // Indexes and decoding are both checked before any plane changes, which is what keeps the old
    // planes intact on failure.
    if (r >= kPlaneCount || g >= kPlaneCount || b >= kPlaneCount || a >= kPlaneCount)
        return false;
    DecodedPNG decoded(bytes, count);
    if (!decoded.png)
        return false;
    touch();
    const std::size_t w = plume_png_buffer_width(decoded.png), h = plume_png_buffer_height(decoded.png);
    const std::size_t stride = plume_png_buffer_stride(decoded.png);
    const std::uint8_t* pixels = plume_png_buffer(decoded.png);
    // All four planes are resized before their pointers are taken, because a resize can move a
    // vector's storage.
    for (std::size_t index : {r, g, b, a})
        planes_[index].resize(w * h);
    std::uint8_t *red = planes_[r].data(), *green = planes_[g].data(), *blue = planes_[b].data(),
                 *alpha = planes_[a].data();
    for (std::size_t y = 0; y < h; ++y) {
        const std::uint8_t* row = pixels + y * stride;
        for (std::size_t x = 0; x < w; ++x) {
            const std::size_t at = y * w + x;
            // Decoded pixels are stored blue, green, red, alpha. Rows start at the decoder's
            // stride but planes are packed: with w = 3, the pixel x = 1, y = 2 is read from row
            // bytes 4 to 7 and lands at 2 * 3 + 1 = 7 in each plane.
            blue[at] = row[4 * x];
            green[at] = row[4 * x + 1];
            red[at] = row[4 * x + 2];
            alpha[at] = row[4 * x + 3];
        }
    }
    return true;
}

bool Texture::setChannelFromPNG(const std::uint8_t* bytes, std::size_t count, std::size_t n)
{
    if (n >= kPlaneCount)
        return false;
    DecodedPNG decoded(bytes, count);
    if (!decoded.png)
        return false;
    touch();
    const std::size_t w = plume_png_buffer_width(decoded.png), h = plume_png_buffer_height(decoded.png);
    const std::size_t stride = plume_png_buffer_stride(decoded.png);
    const std::uint8_t* pixels = plume_png_buffer(decoded.png);
    std::vector<std::uint8_t>& plane = planes_[n];
    plane.clear();
    plane.reserve(w * h);
    for (std::size_t y = 0; y < h; ++y) {
        const std::uint8_t* row = pixels + y * stride;
        for (std::size_t x = 0; x < w; ++x)
            plane.push_back(row[4 * x + 1]);
    }
    return true;
}

// The definition's colour mode decides, not the PNG: a colour image given to a grey texture keeps
// only its green bytes, in plane 55.
bool Texture::fillFromPNG(const std::uint8_t* bytes, std::size_t count)
{
    if (ColorMode())
        return setRGBAFromPNG(bytes, count, 0, 1, 2, kAlphaPlane);
    return setChannelFromPNG(bytes, count, kAlphaPlane);
}

// The index is not checked, unlike in plane(), which also records no access. The reference shows
// later changes to the plane and its bytes do not outlive a refill or purge.
const std::vector<std::uint8_t>& Texture::readPlane(std::size_t index) const
{
    touch();
    return planes_[index];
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
    // All four edges are required; if one is missing the whole rectangle reads as zeros, which
    // makes Width() and Height() 0.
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
    // Unsigned subtraction keeps extreme edges from overflowing a signed integer: left -2 and
    // right 3 give 5. Reversed edges wrap instead of going negative, so left 6 and right 4 give
    // 4294967294.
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

// Plane 5 gives ".c05" and plane 55 gives ".c55" after the GUID.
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

// The caller's buffer must have room for Height() rows at `rowBytes`, each holding at least
// Width() bytes for grey or four times that for colour. Bounds() takes the cache lock again while
// it is held here, so this relies on nested locking by one thread.
void BrushTexture::WriteDataTo(std::uint8_t* destination, std::size_t rowBytes) const
{
    ResolverCacheAutoLock lock(cache());
    ns::DictionaryPtr def = definition();
    // A missing "Channels" has to be told apart from 0, since 0 selects the grey path. Values
    // other than 0 and 3 write nothing.
    if (!def || !def->containsKey("Channels"))
        return;
    const std::int32_t channels = typed::integer(def->objectForKey("Channels"));
    const std::uint64_t width = Width(), height = Height();
    // Two 32-bit sizes multiplied in 64 bits cannot overflow, so the comparisons with the plane
    // sizes below hold for any bounds.
    const std::uint64_t pixels = width * height;
    if (pixels == 0)
        return;
    if (channels == 0) {
        // Emptiness is tested through plane(), so a texture with nothing loaded is not marked as
        // accessed.
        if (plane(kAlphaPlane).empty())
            return;
        const std::vector<std::uint8_t>& grey = readPlane(kAlphaPlane);
        if (grey.size() < pixels)
            return; // bounds that disagree with the image would read past the plane
        for (std::uint64_t k = 0; k < height; ++k)
            std::memcpy(destination + k * rowBytes, grey.data() + k * width, width);
    } else if (channels == 3) {
        for (std::size_t index : {std::size_t(0), std::size_t(1), std::size_t(2), kAlphaPlane}) {
            if (plane(index).empty())
                return;
        }
        const std::vector<std::uint8_t>& red = readPlane(0);
        const std::vector<std::uint8_t>& green = readPlane(1);
        const std::vector<std::uint8_t>& blue = readPlane(2);
        const std::vector<std::uint8_t>& alpha = readPlane(kAlphaPlane);
        if (red.size() < pixels || green.size() < pixels || blue.size() < pixels || alpha.size() < pixels)
            return;
        for (std::uint64_t k = 0; k < height; ++k) {
            std::uint8_t* row = destination + k * rowBytes;
            const std::uint64_t at = k * width;
            for (std::uint64_t x = 0; x < width; ++x) {
                // Interleaves in the same blue, green, red, alpha order that setRGBAFromPNG takes
                // apart.
                row[4 * x] = blue[at + x];
                row[4 * x + 1] = green[at + x];
                row[4 * x + 2] = red[at + x];
                row[4 * x + 3] = alpha[at + x];
            }
        }
    }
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
