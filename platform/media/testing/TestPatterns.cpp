#include "platform/media/testing/TestPatterns.h"

#include "platform/media/GStreamer.h"

#include <gst/gst.h>

namespace media::testing {

TestPatternSource::TestPatternSource(std::string name, Pattern pattern, int width, int height,
                                     ui::AuthorizationStatus access)
    : name_(std::move(name)), pattern_(pattern), width_(width), height_(height), access_(access)
{
}

GstElement* TestPatternSource::createElement() const
{
    const std::string description = "videotestsrc is-live=true pattern=" + std::to_string(int(pattern_)) +
                                    " ! capsfilter caps=\"video/x-raw,width=" + std::to_string(width_) +
                                    ",height=" + std::to_string(height_) + ",framerate=30/1\"";
    GError* error = nullptr;
    // TRUE gives the bin a ghost pad for the capsfilter's open end, so it links as a single
    // element would. The bin comes back with a floating reference, which its first owner takes.
    GstElement* bin = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
    g_clear_error(&error);
    return bin;
}

bool writeTestClip(const std::filesystem::path& path, Pattern pattern, int frames, int width, int height,
                   std::string* why, Sound sound)
{
    if (!startGStreamer()) {
        *why = "GStreamer does not start";
        return false;
    }
    std::string description =
        "videotestsrc num-buffers=" + std::to_string(frames) + " pattern=" + std::to_string(int(pattern)) +
        " ! video/x-raw,width=" + std::to_string(width) + ",height=" + std::to_string(height) +
        ",framerate=30/1 ! videoconvert ! jpegenc ! qtmux name=mux ! filesink location=\"" + path.string() + "\"";
    // 1470 samples a buffer at 44.1 kHz: 30 buffers a second, one a picture.
    if (sound == Sound::Tone)
        description += " audiotestsrc num-buffers=" + std::to_string(frames) +
                       " samplesperbuffer=1470 ! audioconvert ! audio/x-raw,format=S16LE,rate=44100,channels=1 ! mux.";
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (!pipeline) {
        *why = error ? error->message : "no pipeline";
        g_clear_error(&error);
        return false;
    }
    // gst_parse_launch can return a pipeline and still set an error, so it is cleared on this path
    // too.
    g_clear_error(&error);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // A liveness bound: a few frames encode in milliseconds.
    GstMessage* message =
        gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    // No message means the time ran out, which counts as not written. The muxer completes the file
    // only at end of stream, so nothing earlier will do.
    bool written = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (!written) {
        *why = "the clip was not written";
        if (message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            GError* failure = nullptr;
            gst_message_parse_error(message, &failure, nullptr);
            *why = failure ? failure->message : *why;
            g_clear_error(&failure);
        }
    }
    if (message)
        gst_message_unref(message);
    gst_object_unref(bus);
    // An element must be back in the NULL state before its last reference goes; this also closes
    // the file before the caller reads it.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return written;
}

} // namespace media::testing
