#pragma once

#include "platform/foundation/urls/URL.h"
#include "platform/graphics/Image.h"
#include "platform/ui/kernel/View.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class Label;
}
class OGQVideoClipPlayer;

// One page of the tutorials: a clip at the top, a centred heading under it and a centred, wrapped description
// under the heading. It lays itself out only when told (updateSubviewFrames) and takes no touches, so the
// viewer's scroll view beneath gets them.
class OGQTutorialPageView : public ui::View {
public:
    static std::shared_ptr<OGQTutorialPageView> initWithFrame(const ui::Rect& frame, const cg::Image& videoImage,
                                                              bool showLoadingIndicator,
                                                              const ui::Color& loadingIndicatorColor);
    const char* className() const override { return "OGQTutorialPageView"; }

    static double maxTextWidth();
    static double headingOffset();
    static double descriptionOffset();
    static double maxTextHeight();

    std::string headingText() const;
    void setHeadingText(std::string text);
    std::string descriptionText() const;
    // In the label's font and colour, centred and wrapped with the tutorials' line height.
    void setDescriptionText(std::string text);
    void setVideoURL(const std::optional<ns::URL>& url);
    // Nothing without a player.
    std::optional<ns::URL> videoURL() const;
    void updateSubviewFrames();

    const std::shared_ptr<ui::Label>& headingLabel() const { return headingLabel_; }
    void setHeadingLabel(std::shared_ptr<ui::Label> label) { headingLabel_ = std::move(label); }
    const std::shared_ptr<ui::Label>& descriptionLabel() const { return descriptionLabel_; }
    void setDescriptionLabel(std::shared_ptr<ui::Label> label) { descriptionLabel_ = std::move(label); }
    const std::shared_ptr<OGQVideoClipPlayer>& videoPlayer() const { return videoPlayer_; }

protected:
    friend class ui::View;
    OGQTutorialPageView() = default;

private:
    bool isPad_ = false;
    std::shared_ptr<ui::Label> headingLabel_;
    std::shared_ptr<ui::Label> descriptionLabel_;
    std::shared_ptr<OGQVideoClipPlayer> videoPlayer_;
};
