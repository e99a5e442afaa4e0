#pragma once

#include "engine/geom/Box.h"
#include "engine/geom/Vector.h"
#include "engine/renderer/groups/RenderGroup.h"
#include "engine/shapes/Image.h"
#include "engine/view/GraphicViewStrategy.h"
#include "engine/view/Layer.h"
#include "engine/view/LayerStates.h"
#include "engine/artwork/LayeredViewSource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace view {

// Shows a document's layers group as a stack of render groups, one per view layer, over the page
// background, and keeps the raster journals of those layers. Main thread only.
class LayeredViewStrategy : public GraphicViewStrategy {
public:
    class Impl;

    // What `visit` reports of the stored states of a layer.
    class JournalVisitor {
    public:
        virtual ~JournalVisitor() = default;
        // A state held without files of its own (one loaded from saved files).
        virtual void visit(std::uint64_t index) = 0;
        virtual void visit(std::uint64_t index, const std::string& name, const std::string& path) = 0;
    };

    // Every layer index names a view layer and the target's child it shows; an index without a view
    // layer throws std::out_of_range.
    class JournalManager {
    public:
        explicit JournalManager(Impl& owner) : owner_(owner) {}

        void setRootPath(const std::string& path) { rootPath_ = path; }
        const std::string& rootPath() const { return rootPath_; }
        // Forgets the layer's states and its pending merges.
        void clear(int layer);
        // Registers an existing state file: name (such as "color.tiff") to file in the folder.
        void load(int layer, std::uint64_t index, const std::string& name, const std::string& folder,
                  const std::string& file);
        // Applies pending merges and, with `save`, stores the layer's pixels as the state at its
        // current position. A failed write throws and leaves that state undefined.
        void prepareForSave(int layer, bool save);
        void waitSync(int layer);
        // Root path joined with the next folder number; the counter is shared by every layer.
        std::string nextStatePath();
        bool hasMark(int layer, std::uint64_t index) const;
        void beginGroup(int layer);
        void endGroup(int layer);
        void abortGroup(int layer);
        void mark(int layer, std::uint64_t index, bool add, bool clear);
        // At the layer's current position; nothing when there is none.
        void mark(int layer, bool add, bool clear);
        void collect(int layer, const LayerStates::Schedule& schedule);
        void applySchedule(const LayerStates& states, const LayerStates::Schedule& schedule,
                           std::vector<std::uint64_t>& output) const;
        void visit(int layer, std::uint64_t begin, std::uint64_t end, JournalVisitor& visitor);
        void visitState(const LayerStates::StatePtr& state, std::uint64_t index, JournalVisitor& visitor);

        std::uint64_t fullStateInterval() const { return fullStateInterval_; }

    private:
        // The number of children of the target's child at the index, when that child is a group.
        bool currentPosition(int layer, std::uint64_t& position) const;
        LayerJournal& journal(int layer);
        const LayerJournal& journal(int layer) const;

        Impl& owner_;
        std::string rootPath_;
        std::uint64_t fullStateInterval_ = 20;
        std::uint64_t stateCounter_ = 0;
    };

    LayeredViewStrategy() = default;
    explicit LayeredViewStrategy(Impl* impl);

    static LayeredViewStrategy create(const renderer::RenderGroup::Sequence& sequence);

    renderer::RenderGroup::Sequence sequence() const;
    // Detaches from the target without telling the listener.
    void detachTarget();
    void setFrame(const geom::Box<float>& frame);
    geom::Box<float> frame() const;
    void setShowGrid(bool show);
    bool showGrid() const;
    void setBackgroundImageFilePath(const std::string& path);
    // A picture already read (shared with other views); one from the present file changes nothing.
    void setBackgroundImage(const shapes::Image& image);
    std::string backgroundImageFilePath() const;
    void setBackgroundColor(const geom::Vector<4, float>& color);
    geom::Vector<4, float> backgroundColor() const;
    void setBorderColor(const geom::Vector<4, float>& color);
    geom::Vector<4, float> borderColor() const;
    void setApplyTransforms(bool apply);
    bool applyTransforms() const;
    void setBufferChild(int index);
    Layers& layers();
    const Layers& layers() const;
    JournalManager& journalManager();
    // What the page renditions read of this view.
    const LayeredViewSource& source() const;

    Impl& implementation() const;
};

} // namespace view
