/*
 * Turns the current branch of a PSD composite into the bytes of a flat PSD file held in memory.
 * Each layer's pixel file is decoded into separate 8-bit R, G, B and A planes, and all layers are
 * read and checked before the first output byte is written. The bytes then follow the order the
 * format demands: header, layer records, the layers' channel data, and last a merged picture
 * computed from the same planes. A layer that cannot be read fails the whole write, so no partial
 * file is returned.
 */
#include "model/assets/psd/files/VoruzaPSDFileWriter.h"

#include "model/assets/psd/composites/VoruzaPSDComposite.h"
#include "model/assets/psd/composites/VoruzaPSDCompositeMutableBranch.h"
#include "model/assets/psd/layers/VoruzaPSDLayerNode.h"
#include "platform/graphics/ImageIO.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr long kLargestSide = 30000; // a version 1 document's limit

ns::ErrorPtr failure(const std::string& why)
{
    return ns::Error::create(ns::kCocoaErrorDomain, ns::kFileWriteUnknownError,
                             ns::Dictionary::create({{ns::kLocalizedDescriptionKey, why}}));
}

// A layer's pixels, not premultiplied, channel by channel (R, G, B, A), with its place in the document.
struct Layer {
    std::string name;
    // The position may be negative or reach beyond the document; merged() clips it, while the file
    // stores it as it is.
    long left = 0, top = 0, width = 0, height = 0;
    std::uint8_t opacity = 255;
    bool visible = true;
    std::vector<std::uint8_t> planes[4];
};

// Collects bytes with the high byte first, as PSD requires: u16(0x1234) appends 0x12 and then
// 0x34. Block lengths are not known in advance, so mark() reserves the field and close() fills it
// in later.
class Out {
public:
    void u8(std::uint8_t v) { bytes_.push_back(v); }
    void u16(std::uint16_t v)
    {
        u8(std::uint8_t(v >> 8));
        u8(std::uint8_t(v));
    }
    void u32(std::uint32_t v)
    {
        u16(std::uint16_t(v >> 16));
        u16(std::uint16_t(v));
    }
    void raw(const void* data, std::size_t size)
    {
        auto* b = static_cast<const std::uint8_t*>(data);
        bytes_.insert(bytes_.end(), b, b + size);
    }
    std::size_t size() const { return bytes_.size(); }
    // Writes the length of what follows `at` (four bytes kept for it) into it.
    std::size_t mark()
    {
        // The position returned is the one just after the reserved bytes, which is where the
        // counted content starts. Marked at size 10, it returns 14.
        u32(0);
        return bytes_.size();
    }
    void close(std::size_t at)
    {
        // With at = 14 and a size of 20 the length is 6, written into bytes 10 to 13 as 0, 0, 0,
        // 6. The length field itself is not counted.
        const auto length = std::uint32_t(bytes_.size() - at);
        for (int i = 0; i < 4; ++i)
            bytes_[at - 4 + std::size_t(i)] = std::uint8_t(length >> (24 - 8 * i));
    }
    // Moves the buffer out, so it has to be the last call on the object.
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

std::optional<Layer> readLayer(VoruzaPSDCompositeBranch& branch, const VoruzaPSDLayerNode& node, ns::ErrorPtr* error)
{
    Layer layer;
    layer.name = node.name().value_or("Layer");
    // Opacity arrives as a percentage and is stored as a byte: 50 gives 127.5, rounded to 128.
    // Clamping first keeps the result within the byte.
    layer.opacity = std::uint8_t(std::lround(std::clamp(node.blendOpacity(), 0.0, 100.0) * 255 / 100));
    layer.visible = node.visible();
    ns::ErrorPtr pathError;
    auto path = branch.getPixelsPathOf(node, &pathError);
    if (!path) {
        if (error)
            *error = pathError ? pathError : failure("The layer " + layer.name + " has no pixels");
        return std::nullopt;
    }
    cg::Image image;
    try {
        image = cg::decodeImageFile(*path);
    } catch (const std::exception& e) {
        if (error)
            *error = failure("The pixels of the layer " + layer.name + " could not be read: " + e.what());
        return std::nullopt;
    }
    const cg::Rect bounds = node.pixelLayerBounds();
    // The bounds supply only the position; the size comes from the decoded image, so the pixels
    // are never scaled to fit the bounds.
    layer.left = std::lround(bounds.minX());
    layer.top = std::lround(bounds.minY());
    layer.width = image.width();
    layer.height = image.height();
    for (auto& plane : layer.planes)
        plane.resize(std::size_t(layer.width * layer.height));
    const cg::PixelFormat format = image.format();
    for (long y = 0; y < layer.height; ++y) {
        const std::uint8_t* row = image.row(int(y));
        for (long x = 0; x < layer.width; ++x) {
            std::uint8_t r = 0, g = 0, b = 0, a = 255;
            switch (format) {
            case cg::PixelFormat::Gray8:
                r = g = b = row[x];
                break;
            case cg::PixelFormat::RGB8:
                r = row[3 * x], g = row[3 * x + 1], b = row[3 * x + 2];
                break;
            case cg::PixelFormat::RGBA8Premultiplied:
                r = row[4 * x], g = row[4 * x + 1], b = row[4 * x + 2], a = row[4 * x + 3];
                break;
            case cg::PixelFormat::BGRA8Premultiplied:
                b = row[4 * x], g = row[4 * x + 1], r = row[4 * x + 2], a = row[4 * x + 3];
                break;
            default:
                if (error)
                    *error = failure("The pixels of the layer " + layer.name + " are of a kind a PSD does not take");
                return std::nullopt;
            }
            // The file keeps colours apart from their coverage.
            if (a && a < 255) {
                // Divides the coverage back out, with a / 2 added for rounding: a stored 64 at
                // alpha 128 gives (64 * 255 + 64) / 128 = 128. The min catches a colour greater
                // than its alpha. Alpha 0 is skipped to avoid dividing by zero, and 255 needs no
                // change.
                r = std::uint8_t(std::min(255, (r * 255 + a / 2) / a));
                g = std::uint8_t(std::min(255, (g * 255 + a / 2) / a));
                b = std::uint8_t(std::min(255, (b * 255 + a / 2) / a));
            }
            const std::size_t at = std::size_t(y * layer.width + x);
            layer.planes[0][at] = r, layer.planes[1][at] = g, layer.planes[2][at] = b, layer.planes[3][at] = a;
        }
    }
    return layer;
}

// The visible layers over white, as three planes of the document's size.
std::vector<std::vector<std::uint8_t>> merged(const std::vector<Layer>& layers, long width, long height)
{
    // Blending happens in floats from 0 to 1 and is rounded once at the end, so rounding errors do
    // not build up from layer to layer. Later layers in the list cover earlier ones.
    std::vector<std::vector<float>> colour(3, std::vector<float>(std::size_t(width * height), 1.0f));
    for (const Layer& layer : layers) {
        if (!layer.visible)
            continue;
        const float opacity = layer.opacity / 255.0f;
        // The loops visit only the overlap of layer and document. A layer with left = -5 starts at
        // document column 0, which reads its own column 5.
        for (long y = std::max(0L, layer.top); y < std::min(height, layer.top + layer.height); ++y)
            for (long x = std::max(0L, layer.left); x < std::min(width, layer.left + layer.width); ++x) {
                const std::size_t from = std::size_t((y - layer.top) * layer.width + (x - layer.left));
                const float a = layer.planes[3][from] / 255.0f * opacity;
                const std::size_t to = std::size_t(y * width + x);
                // Plain mixing by coverage: black at a = 0.5 over white gives 0.5, which ends up
                // as 128. Since a lies between 0 and 1, the result stays in that range too.
                for (int c = 0; c < 3; ++c)
                    colour[std::size_t(c)][to] =
                        colour[std::size_t(c)][to] * (1 - a) + layer.planes[c][from] / 255.0f * a;
            }
    }
    std::vector<std::vector<std::uint8_t>> out(3, std::vector<std::uint8_t>(std::size_t(width * height)));
    for (int c = 0; c < 3; ++c)
        for (std::size_t i = 0; i < out[std::size_t(c)].size(); ++i)
            out[std::size_t(c)][i] = std::uint8_t(std::lround(colour[std::size_t(c)][i] * 255));
    return out;
}

} // namespace

std::optional<ns::Data> VoruzaPSDFileWriter::dataFromComposite(VoruzaPSDComposite& composite, ns::ErrorPtr* error)
{
    auto branch = composite.current();
    auto nodes = branch ? branch->getLayersOf(nullptr) : std::nullopt;
    if (!nodes || nodes->empty()) {
        if (error)
            *error = failure("The layered picture has no layers");
        return std::nullopt;
    }
    const cg::Rect bounds = branch->bounds();
    const long width = std::lround(bounds.width()), height = std::lround(bounds.height());
    // The test is on rounded sizes, so a width of 0.4 becomes 0 and is refused.
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) {
        if (error)
            *error = failure("The layered picture's size does not fit a PSD file");
        return std::nullopt;
    }
    std::vector<Layer> layers;
    for (const auto& node : *nodes) {
        if (!node || !branch->hasPixelsPathOf(*node))
            continue; // groups and empty layers carry no pixels of their own
        auto layer = readLayer(*branch, *node, error);
        // readLayer has already filled in the error, so it is passed on untouched.
        if (!layer)
            return std::nullopt;
        // This can be checked only after decoding, because a layer's size is that of its image and
        // may differ from the document's.
        if (layer->width > kLargestSide || layer->height > kLargestSide) {
            if (error)
                *error = failure("The layer " + layer->name + " does not fit a PSD file");
            return std::nullopt;
        }
        layers.push_back(std::move(*layer));
    }

    Out out;
    out.raw("8BPS", 4);
    out.u16(1);
    for (int i = 0; i < 6; ++i)
        out.u8(0);
    out.u16(3); // the merged picture's channels: R, G, B
    out.u32(std::uint32_t(height));
    out.u32(std::uint32_t(width));
    out.u16(8);
    out.u16(3); // RGB
    out.u32(0); // no colour mode data
    out.u32(0); // no image resources

    // The layer info block lies inside the section, so info has to be closed first and the section
    // only after everything it contains.
    const std::size_t section = out.mark();
    const std::size_t info = out.mark();
    out.u16(std::uint16_t(layers.size()));
    const std::int16_t channelIds[4] = {0, 1, 2, -1};
    for (const Layer& layer : layers) {
        // The order is top, left, bottom, right. Negative positions go out in two's complement, so
        // -5 is written as 0xFFFFFFFB.
        out.u32(std::uint32_t(layer.top));
        out.u32(std::uint32_t(layer.left));
        out.u32(std::uint32_t(layer.top + layer.height));
        out.u32(std::uint32_t(layer.left + layer.width));
        out.u16(4);
        for (std::int16_t id : channelIds) {
            out.u16(std::uint16_t(id));
            // The 2 counts the compression code that precedes each channel's pixels further down:
            // a 10 by 4 layer announces 42 bytes. If the way the channel data is written changes,
            // this length has to change with it.
            out.u32(std::uint32_t(2 + layer.width * layer.height));
        }
        // Every layer is written with normal blending, which is also how merged() combines them.
        out.raw("8BIMnorm", 8);
        out.u8(layer.opacity);
        out.u8(0);                     // base clipping
        out.u8(layer.visible ? 0 : 2); // bit 1: hidden
        out.u8(0);
        const std::size_t extra = out.mark();
        out.u32(0); // no mask
        out.u32(0); // no blending ranges
        // The length is stored in a single byte, hence the cut at 255 bytes.
        const std::string name = layer.name.substr(0, 255);
        out.u8(std::uint8_t(name.size()));
        out.raw(name.data(), name.size());
        // Pads the length byte and the name together to a multiple of four: "Layer" takes 1 + 5 =
        // 6 bytes and gets two zeros.
        for (std::size_t padded = name.size() + 1; padded % 4; ++padded)
            out.u8(0);
        out.close(extra);
    }
    // Channel data comes only after all the records and carries no labels, so layers and channels
    // must follow the same order as above.
    for (const Layer& layer : layers)
        for (int c : {0, 1, 2, 3}) {
            out.u16(0); // raw
            out.raw(layer.planes[c].data(), layer.planes[c].size());
        }
    // The layer info length has to be even. The padding is added before close(info) so that it is
    // counted.
    if ((out.size() - info) % 2)
        out.u8(0);
    out.close(info);
    out.u32(0); // no global mask
    out.close(section);

    // One compression code covers the whole merged picture. Three full planes follow, matching the
    // channel count and size given in the header.
    out.u16(0); // raw
    for (const auto& plane : merged(layers, width, height))
        out.raw(plane.data(), plane.size());
    return ns::Data(out.take());
}
