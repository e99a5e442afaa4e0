/*
 * Starts GStreamer and turns its BGRA video samples into images the compositor can draw. A
 * sample's format, sizes and byte count are checked before its rows are copied without padding and
 * premultiplied, so the image does not depend on the stream's buffer afterwards.
 */
#include "platform/media/GStreamer.h"

#include "platform/foundation/Log.h"

#include <gst/gst.h>
#include <gst/video/video.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace media {

const char* const kFrameCaps = "video/x-raw,format=BGRA";

bool startGStreamer()
{
    static std::once_flag once;
    static bool started = false;
    // Callers that come during the first start wait for it; later ones get the remembered result,
    // so a failed start is not tried again.
    std::call_once(once, [] {
        GError* error = nullptr;
        started = gst_init_check(nullptr, nullptr, &error);
        if (!started) {
            ns::logError(std::string("GStreamer does not start: ") + (error ? error->message : "no reason given"));
            g_clear_error(&error);
        }
    });
    return started;
}

void ElementUnref::operator()(GstElement* element) const
{
    if (element)
        gst_object_unref(element);
}

std::optional<cg::Image> pictureOfSample(GstSample* sample)
{
    // Caps and buffer are borrowed from the sample and must not be unreferenced here.
    GstCaps* caps = sample ? gst_sample_get_caps(sample) : nullptr;
    GstBuffer* buffer = sample ? gst_sample_get_buffer(sample) : nullptr;
    GstVideoInfo info;
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps) ||
        GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_BGRA)
        return std::nullopt;
    const int width = GST_VIDEO_INFO_WIDTH(&info), height = GST_VIDEO_INFO_HEIGHT(&info);
    const int stride = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
    const std::size_t offset = GST_VIDEO_INFO_PLANE_OFFSET(&info, 0);
    // This also turns away a negative stride, which would wrap in the casts to size_t below.
    if (width <= 0 || height <= 0 || stride < width * 4)
        return std::nullopt;
    try {
        cg::checkImageDimensions(std::uint64_t(width), std::uint64_t(height));
    } catch (const cg::ImageError&) {
        return std::nullopt; // a picture past the ceilings is not one to show
    }
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ))
        return std::nullopt;
    std::optional<cg::Image> picture;
    const std::size_t row = std::size_t(width) * 4;
    // The last row need not carry its padding: a 3 by 2 picture with a stride of 16 needs 16 + 12
    // = 28 bytes, not 32. A buffer that is too short leaves the picture empty but still reaches
    // the unmap.
    if (map.size >= offset + std::size_t(stride) * (height - 1) + row) {
        std::vector<std::uint8_t> pixels(row * height);
        for (int y = 0; y < height; ++y)
            std::memcpy(pixels.data() + row * y, map.data + offset + std::size_t(stride) * y, row);
        // The stream's alpha is straight; the compositor's is premultiplied. Opaque pixels (every one of a
        // movie's or a camera's, as a rule) are the same in both.
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            const unsigned a = pixels[i + 3];
            if (a != 255)
                for (std::size_t c = 0; c < 3; ++c)
                    pixels[i + c] = std::uint8_t((pixels[i + c] * a + 127) / 255);
        }
        picture = cg::Image::create(width, height, cg::PixelFormat::BGRA8Premultiplied, std::move(pixels));
    }
    gst_buffer_unmap(buffer, &map);
    return picture;
}

} // namespace media
