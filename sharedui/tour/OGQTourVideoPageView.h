#pragma once

#include "platform/foundation/urls/URL.h"
#include "platform/graphics/Image.h"
#include "sharedui/tour/OGQTourPageView.h"

#include <memory>
#include <optional>

class OGQVideoClipPlayer;

// The artwork of a video tour page: a clip over white, its still picture shown until it plays. It takes no
// touches.
class OGQTourVideoPageView : public OGQTourPageView {
public:
    static std::shared_ptr<OGQTourVideoPageView> initWithFrame(const ui::Rect& frame, const cg::Image& videoImage,
                                                               const std::optional<ns::URL>& videoURL,
                                                               const std::optional<ui::Color>& loadingIndicatorColor);
    const char* className() const override { return "OGQTourVideoPageView"; }

    const std::shared_ptr<OGQVideoClipPlayer>& videoPlayer() const { return videoPlayer_; }
    void setVideoURL(const std::optional<ns::URL>& url);
    // Nothing without a player.
    std::optional<ns::URL> videoURL() const;

protected:
    friend class ui::View;
    OGQTourVideoPageView() = default;

private:
    std::shared_ptr<OGQVideoClipPlayer> videoPlayer_;
};
