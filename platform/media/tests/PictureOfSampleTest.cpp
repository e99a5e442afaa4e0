// A stream's sample as the picture the compositor draws: its rows copied, straight alpha made premultiplied, and
// samples whose caps or sizes do not add up refused rather than read past their bytes.
#include "platform/media/GStreamer.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sample_tests {

TEST(PictureOfSampleTest, RowsAreCopiedPremultipliedAndSamplesThatDoNotAddUpAreRefused)
{
    ASSERT_TRUE(media::startGStreamer());
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* format;
        int width, height;
        bool shown;
    };
    // An opaque pixel, then one of half alpha.
    const std::vector<std::uint8_t> tight{10, 20, 200, 255, 200, 100, 50, 128};
    const std::vector<Case> cases{
        {"one row", tight, "BGRA", 2, 1, true},
        {"two rows", tight, "BGRA", 1, 2, true},
        {"bytes short of the rows", {tight.begin(), tight.begin() + 7}, "BGRA", 2, 1, false},
        {"not BGRA", tight, "RGBA", 2, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GstBuffer* buffer = gst_buffer_new_memdup(c.bytes.data(), c.bytes.size());
        GstCaps* caps =
            gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, c.format, "width", G_TYPE_INT, c.width,
                                "height", G_TYPE_INT, c.height, "framerate", GST_TYPE_FRACTION, 30, 1, nullptr);
        GstSample* s = gst_sample_new(buffer, caps, nullptr, nullptr);
        const auto picture = media::pictureOfSample(s);
        gst_sample_unref(s);
        gst_buffer_unref(buffer);
        gst_caps_unref(caps);
        ASSERT_EQ(picture.has_value(), c.shown);
        if (!picture)
            continue;
        ASSERT_EQ(picture->width(), c.width);
        ASSERT_EQ(picture->height(), c.height);
        EXPECT_EQ(picture->format(), cg::PixelFormat::BGRA8Premultiplied);
        const std::uint8_t* p = picture->data();
        // The opaque pixel as it came; the half-covered one's colour scaled by its alpha, its alpha kept.
        EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{10, 20, 200, 255}));
        const std::size_t second = c.width == 2 ? 4 : picture->bytesPerRow();
        EXPECT_EQ(std::vector<int>(p + second, p + second + 4), (std::vector<int>{100, 50, 25, 128}));
    }
    EXPECT_FALSE(media::pictureOfSample(nullptr));
}

} // namespace sample_tests
