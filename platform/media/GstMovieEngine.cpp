#include "platform/media/GstMovieEngine.h"

#include "platform/foundation/Log.h"
#include "platform/media/FrameHandOff.h"
#include "platform/media/GStreamer.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <malloc.h>

#include <string>

namespace media {

namespace {

// A file that has not loaded by then never will: GStreamer's demuxers can leave a damaged file neither loaded nor
// failed, and without an end the player would wait on it for good. Loading a sound file takes milliseconds.
constexpr GstClockTime kFileLoadLimit = 8 * GST_SECOND;

// playbin's flags: video and audio with its own volume; no subtitles, no deinterlacing or colour balance to pay for.
constexpr unsigned kPlayFlags = 0x1 | 0x2 | 0x10;

// What the pipeline's bus tells the main thread.
enum class BusEvent { Prerolled, Playing, Paused, Ended, Failed };

// The address playbin is given; none for schemes other than files and the web's.
std::optional<std::string> uriOf(const ns::URL& url)
{
    if (url.isFileURL()) {
        GError* error = nullptr;
        gchar* uri = gst_filename_to_uri(url.path().c_str(), &error);
        g_clear_error(&error);
        if (!uri)
            return std::nullopt;
        std::string out(uri);
        g_free(uri);
        return out;
    }
    if (url.scheme() == "http" || url.scheme() == "https")
        return url.absoluteString();
    return std::nullopt;
}

GstFlowReturn handOff(GstSample* sample, gpointer data)
{
    auto& frames = *static_cast<std::shared_ptr<FrameHandOff>*>(data);
    if (!sample)
        return GST_FLOW_OK;
    if (auto picture = pictureOfSample(sample)) {
        double seconds = 0;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        const GstSegment* segment = gst_sample_get_segment(sample);
        if (buffer && segment && GST_BUFFER_PTS_IS_VALID(buffer)) {
            const guint64 at = gst_segment_to_stream_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer));
            if (at != GST_CLOCK_TIME_NONE)
                seconds = double(at) / GST_SECOND;
        }
        frames->post(std::move(*picture), seconds);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

// A decoder playbin chooses decodes on one thread: a clip's frames are small, and each further thread of a
// frame-threaded decoder holds a copy of its state and frames of its own for as long as the program runs.
void decodeOnOneThread(GstElement*, GstElement* element, gpointer)
{
    GParamSpec* threads = g_object_class_find_property(G_OBJECT_GET_CLASS(element), "max-threads");
    if (threads && G_PARAM_SPEC_VALUE_TYPE(threads) == G_TYPE_INT)
        g_object_set(element, "max-threads", 1, nullptr);
}

GstFlowReturn onPreroll(GstAppSink* sink, gpointer data)
{
    return handOff(gst_app_sink_pull_preroll(sink), data);
}

GstFlowReturn onSample(GstAppSink* sink, gpointer data)
{
    return handOff(gst_app_sink_pull_sample(sink), data);
}

void dropFrames(gpointer data)
{
    delete static_cast<std::shared_ptr<FrameHandOff>*>(data);
}

} // namespace

// One player's pipeline. Its state is the main thread's; the pipeline itself is touched only on the engine's queue.
class GstMovieEngine::Playback : public std::enable_shared_from_this<Playback> {
public:
    Playback(ui::MoviePlayerController& player, std::optional<std::string> uri, ns::dispatch::QueuePtr queue)
        : player_(player.weak_from_this()), uri_(std::move(uri)), queue_(std::move(queue))
    {
    }
    ~Playback()
    {
        stopWatchingLoading();
        if (pipeline_)
            gst_element_set_state(pipeline_, GST_STATE_NULL);
        ElementPtr gone(pipeline_);
    }

    void prepare();
    void play();
    void pause();
    void stop();
    // The player or its URL went: the pipeline goes, on the queue.
    void end();

private:
    enum class Stage { Idle, Preparing, Prepared, Failed };

    // On the queue.
    void build(const std::shared_ptr<FrameHandOff>& frames);
    void onQueue(std::function<void(GstElement&)> change);
    static GstBusSyncReply onBus(GstBus* bus, GstMessage* message, gpointer data);
    static void dropWeak(gpointer data) { delete static_cast<std::weak_ptr<Playback>*>(data); }
    static gboolean onLoadLimit(GstClock*, GstClockTime, GstClockID, gpointer data);
    void watchLoading();
    void stopWatchingLoading();
    // On the main thread.
    void heard(BusEvent event, const std::string& detail);
    void fail(const std::string& reason);

    std::weak_ptr<ui::MoviePlayerController> player_;
    std::optional<std::string> uri_;
    ns::dispatch::QueuePtr queue_;
    GstElement* pipeline_ = nullptr; // the queue's alone
    GstClockID loadLimit_ = nullptr; // the queue's alone

    // The main thread's.
    Stage stage_ = Stage::Idle;
    bool wantPlaying_ = false;
    // Stopped or at its end: a pause the pipeline reports is the stop, and play starts again from the start.
    bool stopped_ = true;
    bool ended_ = false;
    std::shared_ptr<FrameHandOff> frames_;
};

void GstMovieEngine::Playback::prepare()
{
    if (stage_ != Stage::Idle)
        return;
    if (!uri_) {
        fail("The clip's address is not one a movie plays from.");
        return;
    }
    stage_ = Stage::Preparing;
    std::weak_ptr<Playback> weak = weak_from_this();
    frames_ = FrameHandOff::create([weak](const cg::Image& frame, double seconds) {
        auto self = weak.lock();
        auto player = self ? self->player_.lock() : nullptr;
        if (!player)
            return;
        player->engineReportedFrame(frame);
        player->engineReportedPlaybackTime(seconds);
        player->engineReportedReadyForDisplay(true);
    });
    ns::dispatch::async(queue_, [self = shared_from_this(), frames = frames_] { self->build(frames); });
}

void GstMovieEngine::Playback::build(const std::shared_ptr<FrameHandOff>& frames)
{
    auto failed = [this](std::string why) {
        ns::dispatch::async(ns::dispatch::mainQueue(), [weak = weak_from_this(), why = std::move(why)] {
            if (auto self = weak.lock())
                self->heard(BusEvent::Failed, why);
        });
    };
    // GStreamer starts with the first clip, here, so that neither the program's start nor its main thread pays
    // for loading its plug-ins.
    if (!startGStreamer()) {
        failed("GStreamer does not start.");
        return;
    }
    ElementPtr playbin(gst_element_factory_make("playbin", nullptr));
    GError* error = nullptr;
    GstElement* video = gst_parse_bin_from_description("videoconvert ! appsink name=frames", TRUE, &error);
    if (!playbin || !video) {
        failed(std::string("The movie pipeline cannot be made: ") + (error ? error->message : "playbin is missing"));
        g_clear_error(&error);
        if (video)
            gst_object_unref(gst_object_ref_sink(video));
        return;
    }
    ElementPtr sink(gst_bin_get_by_name(GST_BIN(video), "frames"));
    GstCaps* caps = gst_caps_from_string(kFrameCaps);
    g_object_set(sink.get(), "caps", caps, "max-buffers", 2u, "drop", TRUE, "sync", TRUE, nullptr);
    gst_caps_unref(caps);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_preroll = onPreroll;
    callbacks.new_sample = onSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink.get()), &callbacks, new std::shared_ptr<FrameHandOff>(frames),
                               dropFrames);
    // Sound, where a clip has it, goes to playbin's own choice, the automatic sink: the desktop's sound server or
    // device, and a silent sink where there is none.
    g_object_set(playbin.get(), "uri", uri_->c_str(), "video-sink", video, "flags", kPlayFlags, nullptr);
    g_signal_connect(playbin.get(), "element-setup", G_CALLBACK(decodeOnOneThread), nullptr);
    GstBus* bus = gst_element_get_bus(playbin.get());
    gst_bus_set_sync_handler(bus, onBus, new std::weak_ptr<Playback>(weak_from_this()), dropWeak);
    gst_object_unref(bus);
    pipeline_ = playbin.release();
    // Loading and the first frame happen on GStreamer's threads; the bus says when they are done.
    if (gst_element_set_state(pipeline_, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        failed("The clip cannot be opened.");
        return;
    }
    if (g_str_has_prefix(uri_->c_str(), "file:"))
        watchLoading();
}

void GstMovieEngine::Playback::watchLoading()
{
    GstClock* clock = gst_system_clock_obtain();
    loadLimit_ = gst_clock_new_single_shot_id(clock, gst_clock_get_time(clock) + kFileLoadLimit);
    gst_clock_id_wait_async(loadLimit_, onLoadLimit, new std::weak_ptr<Playback>(weak_from_this()), dropWeak);
    gst_object_unref(clock);
}

void GstMovieEngine::Playback::stopWatchingLoading()
{
    if (!loadLimit_)
        return;
    gst_clock_id_unschedule(loadLimit_);
    gst_clock_id_unref(loadLimit_);
    loadLimit_ = nullptr;
}

gboolean GstMovieEngine::Playback::onLoadLimit(GstClock*, GstClockTime, GstClockID, gpointer data)
{
    // On the clock's thread; an unscheduled limit comes here too, after its playback has gone or loaded.
    ns::dispatch::async(ns::dispatch::mainQueue(), [weak = *static_cast<std::weak_ptr<Playback>*>(data)] {
        if (auto self = weak.lock(); self && self->stage_ == Stage::Preparing)
            self->heard(BusEvent::Failed, "The clip did not load.");
    });
    return TRUE;
}

GstBusSyncReply GstMovieEngine::Playback::onBus(GstBus*, GstMessage* message, gpointer data)
{
    auto weak = *static_cast<std::weak_ptr<Playback>*>(data);
    auto self = weak.lock();
    if (!self)
        return GST_BUS_DROP;
    std::optional<BusEvent> event;
    std::string detail;
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ASYNC_DONE:
        event = BusEvent::Prerolled;
        break;
    case GST_MESSAGE_STATE_CHANGED:
        // The pipeline's own changes, not its elements': playbin is the one pipeline on its bus.
        if (GST_IS_PIPELINE(GST_MESSAGE_SRC(message))) {
            GstState before, now, pending;
            gst_message_parse_state_changed(message, &before, &now, &pending);
            if (now == GST_STATE_PLAYING)
                event = BusEvent::Playing;
            else if (now == GST_STATE_PAUSED && before == GST_STATE_PLAYING)
                event = BusEvent::Paused;
        }
        break;
    case GST_MESSAGE_EOS:
        event = BusEvent::Ended;
        break;
    case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        detail = error ? error->message : "unknown error";
        g_clear_error(&error);
        g_free(debug);
        event = BusEvent::Failed;
        break;
    }
    default:
        break;
    }
    if (event)
        ns::dispatch::async(ns::dispatch::mainQueue(), [weak, event = *event, detail = std::move(detail)] {
            if (auto playback = weak.lock())
                playback->heard(event, detail);
        });
    return GST_BUS_DROP;
}

void GstMovieEngine::Playback::onQueue(std::function<void(GstElement&)> change)
{
    ns::dispatch::async(queue_, [self = shared_from_this(), change = std::move(change)] {
        if (self->pipeline_)
            change(*self->pipeline_);
    });
}

void GstMovieEngine::Playback::heard(BusEvent event, const std::string& detail)
{
    auto player = player_.lock();
    if (!player || stage_ == Stage::Failed)
        return;
    switch (event) {
    case BusEvent::Prerolled:
        // Later ones follow the seeks back to the start.
        if (stage_ != Stage::Preparing)
            return;
        stage_ = Stage::Prepared;
        ns::dispatch::async(queue_, [self = shared_from_this()] { self->stopWatchingLoading(); });
        player->engineReportedLoadState(ui::MovieLoadStatePlayable | ui::MovieLoadStatePlaythroughOK);
        player->engineReportedPreparedToPlay(true);
        if (wantPlaying_ || player->shouldAutoplay())
            play();
        return;
    case BusEvent::Playing:
        if (!wantPlaying_)
            return; // a pause or stop is on its way
        stopped_ = false;
        player->engineReportedPlaybackState(ui::MoviePlaybackState::Playing);
        return;
    case BusEvent::Paused:
        player->engineReportedPlaybackState(stopped_ ? ui::MoviePlaybackState::Stopped
                                                     : ui::MoviePlaybackState::Paused);
        return;
    case BusEvent::Ended:
        ns::logDebug("movie: the clip ended (" + uri_.value_or("") + ")");
        ended_ = true;
        stopped_ = true;
        wantPlaying_ = false;
        onQueue([](GstElement& pipeline) { gst_element_set_state(&pipeline, GST_STATE_PAUSED); });
        player->engineReportedPlaybackDidFinish(ui::MovieFinishReason::PlaybackEnded);
        return;
    case BusEvent::Failed:
        fail(detail);
        return;
    }
}

void GstMovieEngine::Playback::fail(const std::string& reason)
{
    stage_ = Stage::Failed;
    wantPlaying_ = false;
    ns::logWarning("A clip does not play (" + uri_.value_or("no address") + "): " + reason);
    if (frames_)
        frames_->close();
    ns::dispatch::async(queue_, [self = shared_from_this()] {
        self->stopWatchingLoading();
        if (self->pipeline_)
            gst_element_set_state(self->pipeline_, GST_STATE_NULL);
    });
    if (auto player = player_.lock()) {
        player->engineReportedLoadState(ui::MovieLoadStateUnknown);
        player->engineReportedPlaybackDidFinish(ui::MovieFinishReason::PlaybackError);
    }
}

void GstMovieEngine::Playback::play()
{
    wantPlaying_ = true;
    if (stage_ == Stage::Idle)
        prepare(); // playing once prepared
    if (stage_ != Stage::Prepared)
        return;
    const bool rewind = ended_;
    ended_ = false;
    onQueue([rewind](GstElement& pipeline) {
        if (rewind)
            gst_element_seek_simple(&pipeline, GST_FORMAT_TIME,
                                    GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT), 0);
        gst_element_set_state(&pipeline, GST_STATE_PLAYING);
    });
}

void GstMovieEngine::Playback::pause()
{
    wantPlaying_ = false;
    if (stage_ != Stage::Prepared)
        return;
    onQueue([](GstElement& pipeline) { gst_element_set_state(&pipeline, GST_STATE_PAUSED); });
}

void GstMovieEngine::Playback::stop()
{
    wantPlaying_ = false;
    if (stage_ != Stage::Prepared)
        return;
    stopped_ = true;
    ended_ = false;
    onQueue([](GstElement& pipeline) {
        gst_element_set_state(&pipeline, GST_STATE_PAUSED);
        gst_element_seek_simple(&pipeline, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT),
                                0);
    });
    if (auto player = player_.lock())
        player->engineReportedPlaybackState(ui::MoviePlaybackState::Stopped);
}

void GstMovieEngine::Playback::end()
{
    stage_ = Stage::Failed; // hears nothing more
    if (frames_)
        frames_->close();
    // The last reference may be the queue's: the pipeline ends there, joining its threads off the main thread.
    ns::dispatch::async(queue_, [self = shared_from_this()] {
        self->stopWatchingLoading();
        if (!self->pipeline_)
            return;
        gst_element_set_state(self->pipeline_, GST_STATE_NULL);
        GstBus* bus = gst_element_get_bus(self->pipeline_);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        ElementPtr gone(self->pipeline_);
        self->pipeline_ = nullptr;
        gone.reset();
        // The decoder's frames and its threads' heaps are free now; handed back, they stop counting as the
        // program's own.
        (void)malloc_trim(0); // answers only whether any memory went back
    });
}

std::shared_ptr<GstMovieEngine> GstMovieEngine::create()
{
    auto engine = std::shared_ptr<GstMovieEngine>(new GstMovieEngine());
    engine->queue_ = ns::dispatch::createSerialQueue("media.movies");
    return engine;
}

GstMovieEngine::~GstMovieEngine()
{
    for (auto& [player, playback] : playbacks_)
        playback->end();
    playbacks_.clear();
    // Every pipeline has ended before the engine has.
    ns::dispatch::sync(queue_, [] {});
}

GstMovieEngine::Playback* GstMovieEngine::playbackFor(ui::MoviePlayerController& player)
{
    auto found = playbacks_.find(&player);
    if (found != playbacks_.end())
        return found->second.get();
    if (!player.contentURL())
        return nullptr;
    auto playback = std::make_shared<Playback>(player, uriOf(*player.contentURL()), queue_);
    return playbacks_.emplace(&player, std::move(playback)).first->second.get();
}

void GstMovieEngine::contentURLChanged(ui::MoviePlayerController& player)
{
    playerEnded(player);
    player.engineReportedLoadState(ui::MovieLoadStateUnknown);
    player.engineReportedReadyForDisplay(false);
    player.engineReportedPlaybackState(ui::MoviePlaybackState::Stopped);
}

void GstMovieEngine::prepareToPlay(ui::MoviePlayerController& player)
{
    if (auto* playback = playbackFor(player))
        playback->prepare();
}

void GstMovieEngine::play(ui::MoviePlayerController& player)
{
    if (auto* playback = playbackFor(player))
        playback->play();
}

void GstMovieEngine::pause(ui::MoviePlayerController& player)
{
    if (auto* playback = playbackFor(player))
        playback->pause();
}

void GstMovieEngine::stop(ui::MoviePlayerController& player)
{
    if (auto* playback = playbackFor(player))
        playback->stop();
}

void GstMovieEngine::playerEnded(const ui::MoviePlayerController& player)
{
    auto found = playbacks_.find(&player);
    if (found == playbacks_.end())
        return;
    found->second->end();
    playbacks_.erase(found);
}

} // namespace media
