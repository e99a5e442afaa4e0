#pragma once

#include "platform/ui/kernel/View.h"

#include <cstdint>
#include <memory>

class MYRActivityIndicatorView;
class PageRendition;

namespace ui {
class ImageView;
}

// Shows the stored picture of one page on the paper, for the view's width. While the rendition does not
// match the page it shows the bare paper and, half a second later, a spinner; when it matches again the
// image is loaded as the policy says. Main thread only.
class PellocRenditionView : public ui::View {
public:
    // How images are loaded: at once; 0.25 s later; 0.25 s later and faded in over 0.3 s.
    enum LoadPolicy : std::int32_t { LoadAtOnce = 0, LoadDeferred = 1, LoadDeferredFading = 2 };

    static std::shared_ptr<PellocRenditionView> initWithFrame(const ui::Rect& frame);
    ~PellocRenditionView() override;
    const char* className() const override { return "PellocRenditionView"; }

    const std::shared_ptr<PageRendition>& rendition() const { return rendition_; }
    // A different rendition cancels the pending spinner and load and the image's animations.
    void setRendition(std::shared_ptr<PageRendition> rendition);
    std::int32_t loadPolicy() const { return loadPolicy_; }
    // Takes effect at the next update.
    void setLoadPolicy(std::int32_t policy) { loadPolicy_ = policy; }

    void layoutSubviews() override;
    // The spinner turns only while the view is shown in a window: nobody sees it otherwise (a hidden copy under
    // the live page, a cell waiting for reuse), and its frames would keep the program awake.
    void setHidden(bool hidden) override;
    void didMoveToWindow() override;
    std::shared_ptr<ns::Object> objectValueForKey(const std::string& key) const override;

    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::ImageView>& paperView() const { return paperView_; }
    // None until a mismatch has lasted half a second.
    const std::shared_ptr<MYRActivityIndicatorView>& activityIndicatorView() const { return activityIndicatorView_; }

protected:
    friend class ui::View;
    PellocRenditionView() = default;

private:
    void build(const ui::Rect& frame);
    void updateRendition();
    void updateImage();
    void loadAndUpdateImageView();
    void updateImageView(const std::shared_ptr<const cg::Image>& image);
    std::shared_ptr<const cg::Image> getRenditionImage();
    void showActivityIndicator();
    void dropActivityIndicator();
    void updateSpinning();

    std::shared_ptr<PageRendition> rendition_;
    std::int32_t loadPolicy_ = LoadAtOnce;
    std::shared_ptr<PageRendition> curRendition_;
    std::int64_t curRevision_ = 0;
    bool curMatches_ = true;
    ui::Rect currentBounds_;
    std::shared_ptr<ui::ImageView> paperView_;
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<MYRActivityIndicatorView> activityIndicatorView_;
};
