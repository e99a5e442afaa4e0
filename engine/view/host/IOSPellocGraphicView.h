#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/ui/kernel/View.h"

#include <memory>
#include <optional>

namespace graphics {
class Graphic;
}
namespace view {
class GraphicViewStrategy;
struct UpdateViews;
class ViewCoordinator;
} // namespace view

// The base of the toolkit views that show an engine strategy: it links the subclass's strategy to the frame
// loop, keeps the target-to-view transform (target origin at the middle of the view, y up) and sizes the
// layer's sublayers with the view. Without a subclass's strategy every use throws std::logic_error
// "undefined", already while being made. "contentsAreReady" is observable. Main thread only.
class IOSPellocGraphicView : public ui::View {
public:
    static std::shared_ptr<IOSPellocGraphicView> create(const ui::Rect& frame);
    ~IOSPellocGraphicView() override;
    const char* className() const override { return "IOSPellocGraphicView"; }

    virtual view::GraphicViewStrategy& strategy();
    const view::GraphicViewStrategy& strategy() const { return const_cast<IOSPellocGraphicView*>(this)->strategy(); }

    graphics::Graphic* target() const;
    virtual void setTarget(graphics::Graphic* target);
    cg::AffineTransform targetToViewTransform() const;
    void setTargetToViewTransform(const cg::AffineTransform& transform);
    cg::AffineTransform viewToTargetTransform() const;
    cg::Point targetToView(cg::Point point) const;
    cg::Point viewToTarget(cg::Point point) const;
    // The page in target coordinates; nothing is the null rectangle.
    virtual cg::Rect frameRect() const;
    virtual void setFrameRect(const std::optional<cg::Rect>& rect);

    // From view coordinates to coordinates centred on the view with y up, and back; each follows t.
    cg::AffineTransform centeredFromViewTransform(const cg::AffineTransform& t) const;
    cg::AffineTransform viewFromCenteredTransform(const cg::AffineTransform& t) const;

    void layoutSubviews() override;

    void notifyTargetChanged(const view::GraphicViewStrategy& strategy);
    void updateView(const view::UpdateViews& event);
    void scheduleUpdate();

    bool contentsAreReady() const { return contentsAreReady_; }
    void setContentsAreReady(bool ready) { setObservedValue("contentsAreReady", contentsAreReady_, ready); }

    // Public for make(); views come from create().
    IOSPellocGraphicView() = default;

protected:
    // Every create() calls this once the view is shared.
    void initWithFrame(const ui::Rect& frame);
    // Subclasses make their strategy, then call this.
    virtual void initPellocGraphicView();

private:
    view::ViewCoordinator* coordinator_ = nullptr;
    cg::Size layoutSize_;
    bool schedulePending_ = false;
    bool contentsAreReady_ = true;
    bool listening_ = false;
};
