#pragma once

#include "engine/base/Any.h"
#include "engine/base/Flyweight.h"
#include "engine/geom/Box.h"
#include "engine/view/LayerJournal.h"
#include "engine/artwork/LayeredViewSource.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace renderer {
class ContentDescriptor;
}

namespace view {

// One layer of a layered view: how its render group shows it, and its raster journal.
class Layer : public LayerExtent {
public:
    using Dictionary = std::unordered_map<base::Flyweight<std::string>, base::Any<void, 16, true>>;

    struct Traits {
        const renderer::ContentDescriptor* descriptor = nullptr;
        geom::Box<float> extent = geom::Box<float>::empty();
        float scale = 0;
        bool visible = true;
        // None until set: drawables then resume strokes by their own offsets.
        std::shared_ptr<const Dictionary> dictionary;

        // The same render group shows both; visibility and settings may change without a new group.
        bool sameGroup(const Traits& other) const
        {
            return descriptor == other.descriptor && extent.xmin == other.extent.xmin &&
                   extent.xmax == other.extent.xmax && extent.ymin == other.extent.ymin &&
                   extent.ymax == other.extent.ymax && scale == other.scale;
        }
    };

    explicit Layer(const renderer::ContentDescriptor* descriptor) { traits_.descriptor = descriptor; }
    Layer(const renderer::ContentDescriptor* descriptor, const geom::Box<float>& extent, float scale)
    {
        traits_.descriptor = descriptor;
        traits_.extent = extent;
        traits_.scale = scale;
    }

    const Traits& traits() const { return traits_; }
    geom::Box<float> extent() const override { return traits_.extent; }
    void setVisible(bool visible) { traits_.visible = visible; }
    bool visible() const { return traits_.visible; }
    void setDictionary(const Dictionary& dictionary)
    {
        traits_.dictionary = std::make_shared<const Dictionary>(dictionary);
    }
    void resetDictionary() { traits_.dictionary.reset(); }

    LayerJournal& journal() { return journal_; }
    const LayerJournal& journal() const { return journal_; }

private:
    Traits traits_;
    LayerJournal journal_;
};

// The layers of one layered view, bottom first; the vector owns them.
class Layers : public LayerExtents {
public:
    Layers() = default;
    Layers(const Layers&) = delete;
    Layers& operator=(const Layers&) = delete;
    ~Layers() override { clear(); }

    void push_back(const renderer::ContentDescriptor* descriptor);
    void push_back(const renderer::ContentDescriptor* descriptor, const geom::Box<float>& extent, float scale);
    int size() const { return static_cast<int>(layers_.size()); }
    // Out of range, negative indices included, throws std::out_of_range.
    Layer& at(int index);
    const Layer& at(int index) const override;
    void clear();

private:
    std::vector<Layer*> layers_;
};

} // namespace view
