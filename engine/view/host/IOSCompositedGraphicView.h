#pragma once

#include "engine/geom/Vector.h"
#include "engine/renderer/groups/RenderGroup.h"
#include "engine/view/CompositedViewStrategy.h"
#include "engine/view/host/IOSPellocGraphicView.h"

#include <string>

// Shows its target through the composited strategy, in a GPU sequence when its layer is of the sequence
// layer class and in Core Animation sublayers otherwise. Main thread only.
class IOSCompositedGraphicView : public IOSPellocGraphicView {
public:
    using Color = geom::Vector<4, float>;

    static std::shared_ptr<IOSCompositedGraphicView> create(const ui::Rect& frame);
    ~IOSCompositedGraphicView() override;
    const char* className() const override { return "IOSCompositedGraphicView"; }

    view::GraphicViewStrategy& strategy() override { return strategy_; }
    view::CompositedViewStrategy& compositedStrategy() { return strategy_; }
    const renderer::RenderGroup::Sequence& sequence() const { return sequence_; }

    void setTarget(graphics::Graphic* target) override;
    cg::Rect frameRect() const override;
    // Nothing gives no page.
    void setFrameRect(const std::optional<cg::Rect>& rect) override;

    // The fill around the page: the sequence's background and the strategy's border colour.
    void setBorderFill(const Color& color);
    Color borderFill() const;
    void setBackgroundFill(const Color& color) { strategy_.setBackgroundColor(color); }
    Color backgroundFill() const { return strategy_.backgroundColor(); }
    void setBackgroundImageFilePath(const std::optional<std::string>& path)
    {
        strategy_.setBackgroundImageFilePath(path.value_or(""));
    }
    std::string backgroundImageFilePath() const { return strategy_.backgroundImageFilePath(); }
    void setShowGrid(bool show) { strategy_.setShowGrid(show); }
    bool showGrid() const { return strategy_.showGrid(); }
    void setActiveChild(graphics::Graphic* child) { strategy_.setActiveChild(child); }
    graphics::Graphic* activeChild() const { return strategy_.activeChild(); }
    void setApplyTransforms(bool apply) { strategy_.setApplyTransforms(apply); }
    bool applyTransforms() const { return strategy_.applyTransforms(); }
    void setIsStroking(bool stroking) { strategy_.setIsStroking(stroking); }
    bool isStroking() const { return strategy_.isStroking(); }
    void detachTarget() { strategy_.detachTarget(); }

    void notifySequence(const renderer::RenderGroup::ObserverMsg&) {}

    // Public for make(); views come from create().
    IOSCompositedGraphicView() = default;

protected:
    void initPellocGraphicView() override;

private:
    renderer::RenderGroup::Sequence sequence_;
    view::CompositedViewStrategy strategy_;
};
