#pragma once

#include "platform/foundation/objects/Error.h"
#include "platform/foundation/urls/URL.h"
#include "platform/graphics/Image.h"
#include "platform/ui/kernel/View.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class ActivityIndicatorView;
class ImageView;
enum class ActivityIndicatorViewStyle;
} // namespace ui

class GXImageView;

// What a custom loading indicator answers; the view given as the indicator follows it.
class GXActivityIndicator {
public:
    virtual ~GXActivityIndicator() = default;
    virtual void startAnimating() = 0;
    virtual void stopAnimating() = 0;
    virtual bool isAnimating() const = 0;
};

// Every step of a load; each default is a delegate that does not take that step.
class GXImageViewDelegate {
public:
    virtual ~GXImageViewDelegate() = default;
    virtual void imageView(GXImageView&, const cg::Image& /*didLoadImage*/) {}
    virtual void imageViewWillStartLoad(GXImageView&) {}
    virtual void imageViewDidStartLoad(GXImageView&) {}
    // Bytes received and expected (0 when the size is not announced).
    virtual void imageView(GXImageView&, std::uint64_t /*receivedBytes*/, std::int64_t /*totalBytes*/) {}
    virtual void imageView(GXImageView&, const ns::ErrorPtr& /*didFailLoadWithError*/) {}
    virtual bool imageViewShouldDim(GXImageView&) { return false; }
};

// The view of every remote picture: a web address or a file path loaded through the image download cache into
// an inner image view, the wait covered by a flat loading colour, a spinner, a placeholder and a fade-in. A
// failed load that may be retried is asked again at most three times, after 0.5, 1 and 2 seconds of the
// clock; a 404 or a missing file is not retried.
class GXImageView : public ui::View {
public:
    static std::shared_ptr<GXImageView> create(const ui::Rect& frame = {});
    ~GXImageView() override;
    const char* className() const override { return "GXImageView"; }

    const std::optional<std::string>& urlPath() const { return urlPath_; }
    void setUrlPath(const std::optional<std::string>& path);
    const cg::Image& image() const;
    void setImage(const cg::Image& image);
    const cg::Image& defaultImage() const { return defaultImage_; }
    void setDefaultImage(const cg::Image& image);
    ui::Color loadingColor() const;
    void setLoadingColor(const ui::Color& color);
    ui::ViewContentMode imageContentMode() const;
    void setImageContentMode(ui::ViewContentMode mode);
    bool retryOnFailure() const { return retryOnFailure_; }
    void setRetryOnFailure(bool retry) { retryOnFailure_ = retry; }
    bool showsLoadingIndicator() const { return showsLoadingIndicator_; }
    void setShowsLoadingIndicator(bool shows) { showsLoadingIndicator_ = shows; }
    ui::ActivityIndicatorViewStyle loadingIndicatorStyle() const;
    void setLoadingIndicatorStyle(ui::ActivityIndicatorViewStyle style);
    // A view that follows GXActivityIndicator; it takes the spinner's place. None puts the spinner back.
    const std::shared_ptr<ui::View>& customLoadingIndicator() const { return customIndicator_; }
    void setCustomLoadingIndicator(const std::shared_ptr<ui::View>& indicator);
    bool animateInOnLoad() const { return animateInOnLoad_; }
    void setAnimateInOnLoad(bool animate) { animateInOnLoad_ = animate; }
    bool animateInOnCacheHit() const { return animateInOnCacheHit_; }
    void setAnimateInOnCacheHit(bool animate) { animateInOnCacheHit_ = animate; }
    double fadeDuration() const { return fadeDuration_; }
    void setFadeDuration(double seconds) { fadeDuration_ = seconds; }
    bool resizesHeightOnLoad() const { return resizesHeightOnLoad_; }
    void setResizesHeightOnLoad(bool resizes) { resizesHeightOnLoad_ = resizes; }
    std::shared_ptr<GXImageViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GXImageViewDelegate> delegate) { delegate_ = std::move(delegate); }
    bool isLoaded() const { return loaded_; }
    bool isFailed() const { return failed_; }

    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    // The loading layer.
    const std::shared_ptr<ui::View>& mask() const { return mask_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& spinner() const { return spinner_; }
    const std::shared_ptr<ui::View>& dimView() const { return dimView_; }

    void cancelCurrentImageLoad();
    void setFrame(const ui::Rect& frame) override;
    void setBounds(const ui::Rect& bounds) override;
    void touchesBegan(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, ui::Event* event) override;

    // The address a path names: "file://" and anything not starting with "/" that has "://" as written, every
    // other path as a file; none for a text that is no address.
    [[nodiscard]] static std::optional<ns::URL> URLForPath(const std::string& path);

protected:
    friend class ui::View;
    GXImageView() = default;
    void setUpImageView();

private:
    void startLoad();
    void retryLoad();
    void loadDidComplete(const cg::Image& image, const ns::ErrorPtr& error, bool fromNetwork);
    void finishLoad(const cg::Image& image);
    void showLoader();
    void hideLoader(bool success);
    void placeIndicators();
    void stopRetries();
    void endDimming();

    std::optional<std::string> urlPath_;
    cg::Image defaultImage_;
    bool retryOnFailure_ = true;
    bool showsLoadingIndicator_ = false;
    bool animateInOnLoad_ = false;
    bool animateInOnCacheHit_ = false;
    double fadeDuration_ = double(0.3f);
    bool resizesHeightOnLoad_ = false;
    bool loaded_ = false;
    bool failed_ = false;
    int retries_ = 0; // of the current path
    bool retryPending_ = false;
    std::weak_ptr<GXImageViewDelegate> delegate_;
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::View> mask_;
    std::shared_ptr<ui::ActivityIndicatorView> spinner_;
    std::shared_ptr<ui::View> customIndicator_;
    std::shared_ptr<ui::View> dimView_;
};
