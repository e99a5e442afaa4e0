#pragma once

#include "platform/media/GstCamera.h"

#include <filesystem>
#include <string>
#include <vector>

namespace media::testing {

// videotestsrc's patterns that the tests here read back.
enum class Pattern { Bars = 0, Red = 4, Green = 5, Blue = 6 };

// A live camera of GStreamer's test pattern, at its size and rate.
class TestPatternSource : public VideoSource {
public:
    TestPatternSource(std::string name, Pattern pattern, int width, int height,
                      ui::AuthorizationStatus access = ui::AuthorizationStatus::Authorized);
    std::string name() const override { return name_; }
    GstElement* createElement() const override;
    ui::AuthorizationStatus access() const override { return access_; }

private:
    std::string name_;
    Pattern pattern_;
    int width_, height_;
    ui::AuthorizationStatus access_;
};

// The cameras a test puts there; none at first.
class TestPatternSources : public VideoSources {
public:
    std::vector<std::shared_ptr<VideoSource>> sources() override { return cameras; }
    std::vector<std::shared_ptr<VideoSource>> cameras;
};

// Whether a test clip has a sound track: a tone as long as its pictures.
enum class Sound { None, Tone };

// Writes `frames` frames of the pattern at 30 a second as a QuickTime clip of JPEG frames (the good plug-ins'
// encoder and muxer), with 16-bit sound where asked; false with the reason in `why` when it could not.
[[nodiscard]] bool writeTestClip(const std::filesystem::path& path, Pattern pattern, int frames, int width, int height,
                                 std::string* why, Sound sound = Sound::None);

} // namespace media::testing
