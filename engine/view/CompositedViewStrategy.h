#pragma once

#include "engine/geom/Box.h"
#include "engine/geom/Vector.h"
#include "engine/renderer/groups/RenderGroup.h"
#include "engine/view/GraphicViewStrategy.h"

#include <string>

namespace view {

// Shows a target graphic as a stack of render groups: the page, the grid, the target's children, and the
// child being edited in a group of its own so that drawing into it repaints only that group. Main thread only.
class CompositedViewStrategy : public GraphicViewStrategy {
public:
    class Impl;

    // 0 splits only around the active child; 1 also gives the first two drawables parts of their own.
    enum PartitionStrategy : int { kSplitAroundActive = 0, kSplitFirstTwo = 1 };

    CompositedViewStrategy() = default;
    explicit CompositedViewStrategy(Impl* impl);

    static CompositedViewStrategy create(const renderer::RenderGroup::Sequence& sequence);

    // Forgets the target and both active children and empties every part's group, without telling the
    // listener.
    void detachTarget();
    void setFrame(const geom::Box<float>& frame);
    geom::Box<float> frame() const;
    void setShowGrid(bool show);
    bool showGrid() const;
    // Empty for none; a file that cannot be read leaves the page without an image.
    void setBackgroundImageFilePath(const std::string& path);
    std::string backgroundImageFilePath() const;
    void setBackgroundColor(const geom::Vector<4, float>& color);
    geom::Vector<4, float> backgroundColor() const;
    void setBorderColor(const geom::Vector<4, float>& color);
    geom::Vector<4, float> borderColor() const;
    // Held weakly; nullptr for none. The graphic must be owned by a shared pointer.
    void setActiveChild(graphics::Graphic* child);
    graphics::Graphic* activeChild() const;
    graphics::Graphic* previousActiveChild() const;
    void setApplyTransforms(bool apply);
    bool applyTransforms() const;
    void setPartitionStrategy(PartitionStrategy strategy);
    PartitionStrategy partitionStrategy() const;
    // Taken up by the next update only.
    void setIsStroking(bool stroking);
    bool isStroking() const;

    Impl& implementation() const;
};

} // namespace view
