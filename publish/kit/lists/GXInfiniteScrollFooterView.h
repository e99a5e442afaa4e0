#pragma once

#include "platform/ui/kernel/View.h"
#include "publish/kit/lists/GXLoader.h"

#include <memory>

namespace ui {
class ActivityIndicatorView;
}

// The footer under a paged list: a grey spinner that shows and turns only while the next page loads.
class GXInfiniteScrollFooterView : public ui::View, public GXLoader {
public:
    static constexpr double kSpinnerSize = 26;
    static std::shared_ptr<GXInfiniteScrollFooterView> create(const ui::Rect& frame);
    const char* className() const override { return "GXInfiniteScrollFooterView"; }

    [[nodiscard]] GXLoaderState loaderState() const override { return state_; }
    void setLoaderState(GXLoaderState state) override;
    // The spinner's centre, in the footer.
    [[nodiscard]] ui::Point loaderCenter() const;
    void setLoaderCenter(ui::Point center);
    const std::shared_ptr<ui::ActivityIndicatorView>& spinner() const { return spinner_; }

protected:
    friend class ui::View;
    GXInfiniteScrollFooterView() = default;

private:
    std::shared_ptr<ui::ActivityIndicatorView> spinner_;
    GXLoaderState state_ = GXLoaderState::Idle;
};
