#pragma once

#include "engine/view/BasicViewStrategy.h"
#include "engine/view/host/IOSPellocGraphicView.h"

// Shows its target through one render group in a sublayer, over its own backing: the page frame in white on
// grey. Main thread only.
class IOSBasicGraphicView : public IOSPellocGraphicView {
public:
    static std::shared_ptr<IOSBasicGraphicView> create(const ui::Rect& frame);
    ~IOSBasicGraphicView() override;
    const char* className() const override { return "IOSBasicGraphicView"; }

    view::GraphicViewStrategy& strategy() override { return strategy_; }

    // Redraws only when the rectangle changes; nothing is the null rectangle.
    cg::Rect frameRect() const override { return frameRect_; }
    void setFrameRect(const std::optional<cg::Rect>& rect) override;
    bool ignoresRootProperties() const { return strategy_.ignoresRootProperties(); }
    void setIgnoresRootProperties(bool ignores) { strategy_.setIgnoresRootProperties(ignores); }

    bool implementsDrawRect() const override { return true; }
    void drawRect(const ui::Rect& rect) override;

    // Public for make(); views come from create().
    IOSBasicGraphicView() = default;

protected:
    void initPellocGraphicView() override;

private:
    view::BasicViewStrategy strategy_;
    cg::Rect frameRect_;
};
