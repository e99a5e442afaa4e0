#pragma once

#include "engine/artwork/Artwork.h"
#include "engine/geom/Box.h"
#include "engine/geom/Vector.h"
#include "engine/renderer/groups/RenderGroup.h"
#include "engine/view/LayeredViewStrategy.h"
#include "platform/foundation/objects/Object.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ca {
class Layer;
}
namespace graphics {
class Graphic;
}
namespace view {
struct UpdateViews;
class ViewCoordinator;
} // namespace view

// The application's handle on the engine's layered view: a GPU render-group sequence shown in a platform
// layer, the layered strategy that keeps its groups in step with a target graphic, and the link to the
// frame loop. "contentsAreReady" is observable. Main thread only.
class IOSLayeredGraphicView : public ns::Object {
public:
    using Color = geom::Vector<4, float>;
    using Visitor = std::function<void(std::uint64_t position, const std::optional<std::string>& name,
                                       const std::optional<std::string>& path)>;

    // The layer may be null; the target's origin is put at the middle of the size, y up.
    static std::shared_ptr<IOSLayeredGraphicView> createWithLayer(const std::shared_ptr<ca::Layer>& layer,
                                                                  cg::Size size);
    static std::shared_ptr<IOSLayeredGraphicView> createWithLayer(const std::shared_ptr<ca::Layer>& layer);
    static std::shared_ptr<IOSLayeredGraphicView> createWithSize(cg::Size size);
    ~IOSLayeredGraphicView() override;

    void attachToLayer(const std::shared_ptr<ca::Layer>& layer);

    view::LayeredViewStrategy& strategy() { return strategy_; }
    const renderer::RenderGroup::Sequence& sequence() const { return sequence_; }

    // Brings the strategy up to date at once; the contents are not ready until the sequence has drawn them.
    void setTarget(graphics::Graphic* target);
    graphics::Graphic* target() const;
    void detachTarget();
    void setTargetToViewTransform(const cg::AffineTransform& transform);
    cg::AffineTransform targetToViewTransform() const;
    cg::AffineTransform viewToTargetTransform() const;
    cg::Point targetToView(cg::Point point) const;
    cg::Point viewToTarget(cg::Point point) const;
    // Nothing (the null rectangle) gives no frame, so no background is drawn.
    void setFrameRect(const std::optional<cg::Rect>& rect);
    cg::Rect frameRect() const;

    // The fill around the page (the sequence's background) and the strategy's border colour.
    void setBorderFill(const Color& color);
    Color borderFill() const;
    void setBackgroundFill(const Color& color);
    Color backgroundFill() const;
    void setBackgroundImageFilePath(const std::optional<std::string>& path);
    // A picture already read, shared with other views.
    void setBackgroundImage(const shapes::Image& image);
    std::string backgroundImageFilePath() const;
    bool showGrid() const;
    void setShowGrid(bool show);
    bool applyTransforms() const;
    void setApplyTransforms(bool apply);

    // n layers as the configuration types them, over the extent, at scale 2.
    void configureFor(const artwork::Artwork::Configuration& configuration, const geom::Box<float>& extent,
                      int numLayers);
    // Both throw std::out_of_range for an index without a layer.
    bool isLayerVisibleAt(int index) const;
    void showLayerAt(int index, bool show);
    void setLayerDictionary(int index, const std::function<void(view::Layer::Dictionary&)>& fill);

    // Raster journals. Failures are dropped, as the callers cannot act on them, except for the synchronous
    // write of a save, which answers false so that the save can fail rather than lose the state.
    void clearJournal(int index, const std::optional<std::string>& tmpPath);
    void loadJournal(int index, std::uint64_t position, const std::string& name, const std::string& path);
    bool prepareForSave(int index, bool saveState);
    bool journalHasMark(int index, std::uint64_t position);
    void beginUndoGroup(int index);
    void endUndoGroup(int index, bool abort);
    void collectJournal(int index, std::uint64_t size, const std::function<bool(std::uint64_t)>& schedule);
    void markJournal(int index, bool add, bool clear);
    void visitJournal(int index, std::uint64_t begin, std::uint64_t end, const Visitor& visitor);
    void waitSyncJournal(int index);

    void beginDoubleBuffering(int index);
    void endDoubleBuffering();

    void scheduleUpdate();
    void notifyTargetChanged(const view::GraphicViewStrategy& strategy);
    void notifyUpdateView(const view::UpdateViews& event);
    void notifySequence(const renderer::RenderGroup::ObserverMsg& message);
    // Resets currentRenderMark to 0 and returns the mark the next completed rendering reports.
    std::int32_t createRenderMark();

    bool contentsAreReady() const { return contentsAreReady_; }
    void setContentsAreReady(bool ready) { setObservedValue("contentsAreReady", contentsAreReady_, ready); }
    std::int64_t currentRenderMark() const { return currentRenderMark_; }
    void setCurrentRenderMark(std::int64_t mark) { setObservedValue("currentRenderMark", currentRenderMark_, mark); }

    IOSLayeredGraphicView(const std::shared_ptr<ca::Layer>& layer, cg::Size size);

private:
    view::ViewCoordinator* coordinator_;
    bool schedulePending_ = false;
    renderer::RenderGroup::Sequence sequence_;
    view::LayeredViewStrategy strategy_;
    std::int32_t contentsMark_ = 0;
    bool contentsAreReady_ = true;
    std::int64_t currentRenderMark_ = 0;
};
