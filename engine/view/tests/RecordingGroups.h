/*
 * Replaces render groups and their sequence with objects that store what they are told in public
 * fields for a test to inspect. RecordingSequence::createGroup makes a RecordingGroup, keeps it in
 * made and returns a handle to it; the group joins the drawing order only when append is called.
 * Erasing or moving touches the order alone, so a group taken out of it can still be examined
 * through made.
 */
#pragma once

#include "engine/renderer/groups/RenderGroup.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace view::testing {

// A render group that only remembers what it was told.
class RecordingGroup : public renderer::RenderGroup::Impl {
public:
    RecordingGroup(const renderer::ContentDescriptor* descriptor, float width, float height, float scale)
        : descriptor(descriptor), width(width), height(height), scale(scale)
    {
    }
    const renderer::ContentDescriptor* contentType() override { return descriptor; }
    renderer::RenderGroup::BackingStore backingStore() override { return {}; }
    // A balance rather than a total: it is back at 0 once every lock has had its unlock.
    void lock(bool) override { ++locks; }
    void unlock() override { --locks; }
    void setObserver(const renderer::RenderGroup::Observer&) override { observed = true; }
    void setContent(const std::shared_ptr<renderer::Content>& value) override
    {
        content = value;
        // Counts calls, so setting the same content twice, or a null one, still adds to it.
        ++contents;
    }
    bool hasContent() const override { return content != nullptr; }
    // A mark without a box is stored as an unbounded one from 0, which keeps marks and froms
    // equally long: entry i of each belongs to the same call.
    void setNeedsUpdate() override { marks.push_back(geom::Box<float>::unbounded()), froms.push_back(0); }
    void setNeedsUpdate(const geom::Box<float>& box, unsigned long from) override
    {
        marks.push_back(box);
        froms.push_back(from);
    }
    // Stays true after the first mark until clearMarks, since nothing else here empties the list.
    bool needsUpdate() const override { return !marks.empty(); }
    void setOpaque(bool value, const geom::Vector<4, float>&) override { isOpaque = value; }
    bool opaque() const override { return isOpaque; }
    void setVisible(bool value) override { isVisible = value; }
    bool visible() const override { return isVisible; }
    void setAlpha(float value) override { alphaValue = value; }
    float alpha() const override { return alphaValue; }
    void setTransform(const geom::Affinity<float>& value) override { transformValue = value; }
    geom::Affinity<float> transform() const override { return transformValue; }

    void clearMarks()
    {
        marks.clear();
        froms.clear();
        // Only the count restarts; the content itself stays, so hasContent answers as before.
        contents = 0;
    }

    const renderer::ContentDescriptor* descriptor;
    float width, height, scale;
    int locks = 0;
    bool observed = false;
    std::shared_ptr<renderer::Content> content;
    int contents = 0;
    std::vector<geom::Box<float>> marks;
    std::vector<unsigned long> froms;
    bool isOpaque = false, isVisible = true;
    float alphaValue = 1;
    geom::Affinity<float> transformValue = geom::Affinity<float>::identity();
};

// A render-group sequence without a screen: the order of its groups and the groups it made.
class RecordingSequence : public renderer::RenderGroup::Sequence::Impl {
public:
    void setObserver(const renderer::RenderGroup::Observer&) override {}
    renderer::RenderGroup createGroup(const renderer::ContentDescriptor* descriptor, float width, float height,
                                      float scale) override
    {
        auto group = std::make_shared<RecordingGroup>(descriptor, width, height, scale);
        made.push_back(group);
        return renderer::RenderGroup(group);
    }
    void setBackgroundColor(const geom::Vector<4, float>& color) override { background = color; }
    geom::Vector<4, float> backgroundColor() const override { return background; }
    void setAsyncHint(bool hint) override { async = hint; }
    bool asyncHint() const override { return async; }
    // Incremented before it is returned, so the first mark is 1 and no two calls share a value.
    std::int32_t mark() override { return ++marks; }
    int count() const override { return static_cast<int>(groups.size()); }
    renderer::RenderGroup groupAt(int index) override { return groups.at(static_cast<std::size_t>(index)); }
    int indexOf(const renderer::RenderGroup& group) const override
    {
        // A group that is not in the sequence gives count(), not -1.
        return static_cast<int>(std::find(groups.begin(), groups.end(), group) - groups.begin());
    }
    void append(renderer::RenderGroup& group) override { groups.push_back(group); }
    void erase(int index) override { groups.erase(groups.begin() + index); }
    void move(int from, int to) override
    {
        // Copied before the erase, which would destroy the element. The target index counts in the
        // list without the moved group: moving 0 to 2 in A B C leaves B C, then gives B C A.
        renderer::RenderGroup group = groups.at(static_cast<std::size_t>(from));
        groups.erase(groups.begin() + from);
        groups.insert(groups.begin() + to, group);
    }

    // The unchecked cast holds only for groups that came from createGroup, so a test must not
    // append any other kind.
    RecordingGroup& at(int index) { return *static_cast<RecordingGroup*>(groups.at(index).impl().get()); }

    std::vector<renderer::RenderGroup> groups;
    std::vector<std::shared_ptr<RecordingGroup>> made;
    geom::Vector<4, float> background{0, 0, 0, 0};
    bool async = false;
    std::int32_t marks = 0;
};

} // namespace view::testing
