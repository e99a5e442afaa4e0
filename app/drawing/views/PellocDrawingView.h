#pragma once

#include "platform/ui/kernel/View.h"

#include <memory>

class IOSLayeredGraphicView;

// A plain drawing view with an engine layered view of its own, drawing straight into its layer; the tour
// page draws its practice strokes in it.
class PellocDrawingView : public ui::View {
public:
    static std::shared_ptr<PellocDrawingView> initWithFrame(const ui::Rect& frame);

    const std::shared_ptr<IOSLayeredGraphicView>& presenter() const { return presenter_; }
    void setPresenter(std::shared_ptr<IOSLayeredGraphicView> presenter) { presenter_ = std::move(presenter); }

    PellocDrawingView() = default;

protected:
    ca::LayerPtr layerClass() const override;

private:
    std::shared_ptr<IOSLayeredGraphicView> presenter_;
};
