/*
 * Runs one camera as a GStreamer pipeline and brings its frames, stills and failures to the
 * device's users. Control goes from the main thread to the serial queue, where Stream starts and
 * ends the pipeline in the order asked. Frames come back from the streaming thread through
 * FrameHandOff to frameArrived, errors through a main queue block to failed. Both do nothing
 * unless running_ is set, and the device's changing state is touched on the main thread only, so
 * it has no lock.
 */
#include "platform/media/GstCaptureDevice.h"

#include "platform/foundation/Log.h"
#include "platform/media/FrameHandOff.h"
#include "platform/media/GStreamer.h"
#include "platform/media/GstCamera.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <cerrno>

namespace media {

namespace {

// Called on GStreamer's streaming thread. A sample that cannot be turned into a picture is skipped
// and the flow stays OK, so one bad frame does not stop the camera. The time is posted as 0
// because the device's handler ignores it.
GstFlowReturn onCameraSample(GstAppSink* sink, gpointer data)
{
    auto& frames = *static_cast<std::shared_ptr<FrameHandOff>*>(data);
    if (GstSample* sample = gst_app_sink_pull_sample(sink)) {
        if (auto picture = pictureOfSample(sample))
            frames->post(std::move(*picture), 0);
        gst_sample_unref(sample);
    }
    return GST_FLOW_OK;
}

// Frees the heap-held shared pointer given to the appsink, which keeps the hand-off alive as long
// as the callbacks are installed.
void dropCameraFrames(gpointer data)
{
    delete static_cast<std::shared_ptr<FrameHandOff>*>(data);
}

} // namespace

// A running camera's pipeline, touched only on the device's queue; what goes wrong reaches the device on the main
// thread.
class GstCaptureDevice::Stream : public std::enable_shared_from_this<Stream> {
public:
    Stream(std::weak_ptr<GstCaptureDevice> device, std::shared_ptr<FrameHandOff> frames)
        : device_(std::move(device)), frames_(std::move(frames))
    {
    }
    // Does nothing more when end has already run, since that clears pipeline_.
    ~Stream() { end(); }

    void start(const VideoSource& source);
    void end();

private:
    static GstBusSyncReply onBus(GstBus*, GstMessage* message, gpointer data);
    static void dropWeak(gpointer data) { delete static_cast<std::weak_ptr<GstCaptureDevice>*>(data); }
    void fail(std::string reason) const;

    std::weak_ptr<GstCaptureDevice> device_;
    std::shared_ptr<FrameHandOff> frames_;
    GstElement* pipeline_ = nullptr;
};

// Holds the device weakly, so a failure that arrives after the device is gone is dropped.
void GstCaptureDevice::Stream::fail(std::string reason) const
{
    ns::dispatch::async(ns::dispatch::mainQueue(), [device = device_, reason = std::move(reason)] {
        if (auto self = device.lock())
            self->failed(reason);
    });
}

void GstCaptureDevice::Stream::start(const VideoSource& source)
{
    if (!startGStreamer()) {
        fail("GStreamer does not start.");
        return;
    }
    ElementPtr pipeline(gst_pipeline_new(nullptr));
    GstElement* camera = source.createElement();
    GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    if (!camera || !convert || !sink) {
        // New elements carry a floating reference that no bin has taken yet. Sinking it first
        // makes it an owned one, which the unref then releases.
        for (GstElement* made : {camera, convert, sink})
            if (made)
                gst_object_unref(gst_object_ref_sink(made));
        fail("The camera's pipeline cannot be made.");
        return;
    }
    // From here the pipeline owns the three elements, so an early return frees them along with it.
    gst_bin_add_many(GST_BIN(pipeline.get()), camera, convert, sink, nullptr);
    GstCaps* caps = gst_caps_from_string(kFrameCaps);
    // A live source: the preview shows what is there now, never a queue of older frames.
    g_object_set(sink, "caps", caps, "max-buffers", 1u, "drop", TRUE, "sync", FALSE, nullptr);
    gst_caps_unref(caps);
    if (!gst_element_link_many(camera, convert, sink, nullptr)) {
        fail("The camera gives no frames the preview can show.");
        return;
    }
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = onCameraSample;
    // The callbacks structure is copied by the sink, so the local one may go out of scope.
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, new std::shared_ptr<FrameHandOff>(frames_),
                               dropCameraFrames);
    GstBus* bus = gst_element_get_bus(pipeline.get());
    // Set before the pipeline plays, so that an error while the camera opens is caught too. A sync
    // handler needs no main loop to watch the bus.
    gst_bus_set_sync_handler(bus, onBus, new std::weak_ptr<GstCaptureDevice>(device_), dropWeak);
    gst_object_unref(bus);
    // Kept even if the state change fails: failed then stops the device, and the queued end shuts
    // the pipeline down.
    pipeline_ = pipeline.release();
    if (gst_element_set_state(pipeline_, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        fail("The camera cannot be opened.");
}

// Runs on whichever thread posts the message, so it touches no device state: it copies the reason
// out before freeing the error and sends it to the main queue.
GstBusSyncReply GstCaptureDevice::Stream::onBus(GstBus*, GstMessage* message, gpointer data)
{
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ERROR)
        return GST_BUS_DROP;
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    std::string reason = error ? error->message : "unknown error";
    g_clear_error(&error);
    g_free(debug);
    ns::dispatch::async(ns::dispatch::mainQueue(),
                        [device = *static_cast<std::weak_ptr<GstCaptureDevice>*>(data), reason = std::move(reason)] {
                            if (auto self = device.lock())
                                self->failed(reason);
                        });
    return GST_BUS_DROP;
}

void GstCaptureDevice::Stream::end()
{
    if (!pipeline_)
        return;
    // An element must be in the NULL state before its last reference goes. This also stops the
    // streaming threads, so no sample callback runs past this point.
    gst_element_set_state(pipeline_, GST_STATE_NULL);
    GstBus* bus = gst_element_get_bus(pipeline_);
    // Removing the handler frees the weak pointer it was given, through dropWeak.
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    ElementPtr gone(pipeline_);
    pipeline_ = nullptr;
}

GstCaptureDevice::GstCaptureDevice(std::shared_ptr<VideoSource> source, ui::CaptureDevicePosition position)
    : source_(std::move(source)), position_(position), queue_(ns::dispatch::createSerialQueue("media.camera"))
{
}

GstCaptureDevice::~GstCaptureDevice()
{
    // The block takes over the stream, so closing the camera does not hold up the thread that
    // destroys the device.
    if (stream_)
        ns::dispatch::async(queue_, [stream = std::move(stream_)] { stream->end(); });
}

void GstCaptureDevice::startRunning(const std::string&, FrameHandler frames)
{
    // Every preset takes the camera's own size: the preview and the photo are both what it gives.
    if (running_)
        return;
    running_ = true;
    // Cleared so that a still asked for before the new run's first frame waits for that frame
    // rather than getting one from an earlier run.
    last_ = cg::Image();
    handler_ = std::move(frames);
    // Weak, because the device owns the stream and the stream owns the hand-off; a strong pointer
    // in its handler would close a cycle. The device must be held by a shared_ptr, or this is
    // empty and no frame arrives.
    std::weak_ptr<GstCaptureDevice> weak = weak_from_this();
    auto handOff = FrameHandOff::create([weak](const cg::Image& frame, double) {
        if (auto self = weak.lock())
            self->frameArrived(frame);
    });
    stream_ = std::make_shared<Stream>(weak, std::move(handOff));
    // The block shares the stream and the source, so both outlive a start that is still waiting
    // when the device is stopped.
    ns::dispatch::async(queue_, [stream = stream_, source = source_] { stream->start(*source); });
}

void GstCaptureDevice::stopRunning()
{
    if (!running_)
        return;
    running_ = false;
    handler_ = nullptr;
    // Queued behind start on the same serial queue, so a stop soon after a start still finds the
    // pipeline that start made.
    if (stream_)
        ns::dispatch::async(queue_, [stream = std::move(stream_)] { stream->end(); });
    stream_ = nullptr;
    answerStills({}, ns::Error::posix(ECANCELED, "The camera stopped before it gave a picture."));
}

void GstCaptureDevice::frameArrived(const cg::Image& frame)
{
    if (!running_)
        return;
    last_ = frame;
    // Waiting stills are answered before the handler runs; if the handler stops the camera, they
    // already have their picture instead of ECANCELED.
    answerStills(frame, nullptr);
    // A copy: the handler may stop the camera as it takes the frame.
    if (auto handler = handler_)
        handler(frame);
}

// One fault may be reported twice, by the bus and by the failed state change; once the first has
// stopped the device, the second is ignored. The reason is only logged, and waiting stills get the
// ECANCELED of stopRunning.
void GstCaptureDevice::failed(const std::string& reason)
{
    if (!running_)
        return;
    ns::logWarning("The camera \"" + source_->name() + "\" stopped: " + reason);
    stopRunning();
}

void GstCaptureDevice::answerStills(const cg::Image& frame, const ns::ErrorPtr& error)
{
    // The list is emptied before the handlers are queued, so each request is answered once.
    auto stills = std::move(stills_);
    stills_.clear();
    for (auto& still : stills)
        ns::dispatch::async(ns::dispatch::globalQueue(),
                            [still = std::move(still), frame, error] { still(frame, error); });
}

ns::DictionaryPtr GstCaptureDevice::metadata() const
{
    auto metadata = ns::Dictionary::create();
    metadata->setObject(ns::Dictionary::create({{"Model", source_->name()}}), "{TIFF}");
    // The size is known only from a frame, so the "{Exif}" part is left out until one has arrived;
    // a last frame of 1280 by 720 gives 1280 and 720.
    if (last_)
        metadata->setObject(ns::Dictionary::create(
                                {{"PixelXDimension", long(last_.width())}, {"PixelYDimension", long(last_.height())}}),
                            "{Exif}");
    return metadata;
}

// The completion is never called from within this call; it runs on a global queue. A stopped
// camera answers ENODEV even if last_ still holds a picture, a running one gives last_, and a
// request before the first frame waits in stills_ for frameArrived or stopRunning.
void GstCaptureDevice::captureStillImage(StillHandler completion)
{
    if (!completion)
        return;
    if (!running_) {
        ns::dispatch::async(ns::dispatch::globalQueue(), [completion = std::move(completion)] {
            completion({}, ns::Error::posix(ENODEV, "The camera is not running."));
        });
        return;
    }
    if (last_) {
        ns::dispatch::async(ns::dispatch::globalQueue(),
                            [completion = std::move(completion), frame = last_] { completion(frame, nullptr); });
        return;
    }
    stills_.push_back(std::move(completion));
}

} // namespace media
