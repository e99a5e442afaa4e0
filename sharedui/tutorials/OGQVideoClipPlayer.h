#pragma once

#include "platform/foundation/urls/URL.h"
#include "platform/graphics/Image.h"
#include "platform/ui/kernel/View.h"

#include <memory>
#include <optional>

namespace ui {
class ImageView;
class Label;
class MoviePlayerController;
} // namespace ui
class OGQActivityIndicatorView;

// A clip without controls that loops while it is meant to play. A poster covers it while it loads and after
// a stop, a still of its last frame after a pause; a streamed clip shows "No Internet Connection" over it while
// the device is offline and goes on once the network is back. Main thread.
class OGQVideoClipPlayer : public ui::View {
public:
    static std::shared_ptr<OGQVideoClipPlayer>
    initWithLoadingImage(const cg::Image& loadingImage, const ui::Color& backgroundColor, bool showLoadingIndicator);
    ~OGQVideoClipPlayer() override;
    const char* className() const override { return "OGQVideoClipPlayer"; }

    // An equal URL again changes nothing.
    void setVideoURL(const std::optional<ns::URL>& url);
    std::optional<ns::URL> videoURL() const;
    const ui::Color& loadingIndicatorColor() const { return loadingIndicatorColor_; }
    void setLoadingIndicatorColor(const ui::Color& color);

    void play();
    void pause();
    void stop();
    // Playing is wanted; stays so while a streamed clip waits for the network.
    bool isPlaying() const { return isPlaying_; }

    void layoutSubviews() override;

    // The parts, for tests and the pages.
    const std::shared_ptr<ui::MoviePlayerController>& moviePlayer() const { return moviePlayer_; }
    const std::shared_ptr<ui::ImageView>& loadingView() const { return loadingView_; }
    const std::shared_ptr<ui::View>& stillFrameView() const { return stillFrameView_; }
    const std::shared_ptr<OGQActivityIndicatorView>& activityIndicatorView() const { return activityIndicatorView_; }
    const std::shared_ptr<ui::View>& noInternetView() const { return noInternetView_; }
    const std::shared_ptr<ui::Label>& noInternetLabel() const { return noInternetLabel_; }

protected:
    friend class ui::View;
    OGQVideoClipPlayer() = default;

private:
    void setUp(const cg::Image& loadingImage, const ui::Color& backgroundColor, bool showLoadingIndicator);
    void createLoadingView();
    void createNoInternetView();
    void layoutNoInternetView(ui::Size size);
    void removeNoInternetView();
    void insertBelowSpinner(const std::shared_ptr<ui::View>& view);
    void removeStillFrameWhenReady();
    void updateNetworkState();
    bool isStreaming() const;
    void observeNetworkState();
    void stopObservingNetworkState();

    std::shared_ptr<ui::MoviePlayerController> moviePlayer_;
    cg::Image loadingImage_;
    ui::Color backgroundColor_{1, 1, 1, 1};
    std::shared_ptr<ui::ImageView> loadingView_;
    std::shared_ptr<ui::View> stillFrameView_;
    std::shared_ptr<OGQActivityIndicatorView> activityIndicatorView_;
    std::shared_ptr<ui::View> noInternetView_;
    std::shared_ptr<ui::ImageView> noInternetImageView_;
    std::shared_ptr<ui::Label> noInternetLabel_;
    bool isObservingNetworkState_ = false;
    bool wasOfflineAtLastResign_ = false;
    bool isStopped_ = false;
    bool isPlaying_ = false;
    ui::Color loadingIndicatorColor_{0.5, 0.5, 0.5, 1};
};
