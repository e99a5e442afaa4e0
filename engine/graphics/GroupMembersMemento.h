#pragma once

#include "engine/base/EditScriptGenerator.h"
#include "engine/graphics/Group.h"

#include <string>
#include <vector>

namespace graphics {

// The other list of a group's children. Full form: every child of the other state. Compressed form: only the
// graphics of the other state that the group lacks, plus the edit script that rebuilds that state from the
// group's children, stored as packed codes (see Edit).
class Group::MembersMemento {
public:
    using Items = std::vector<std::shared_ptr<Graphic>>;
    using Edits = std::vector<int>;

    // One code of the edit script, stored (and written to history files) as (count << 2) | kind.
    struct Edit {
        enum class Kind { kept = 0, onlyInMemento = 1, onlyInGroup = 2, unknown = 3 };

        static Edit decode(int code) { return {static_cast<Kind>(code & 3), code >> 2}; }
        int code() const { return count << 2 | static_cast<int>(kind); }

        Kind kind;
        int count;
    };

    class Compressor;

    MembersMemento() = default;
    explicit MembersMemento(Items items) : items_(std::move(items)) {}

    // Swapping it takes away the child at the index; swapping again brings it back.
    static std::unique_ptr<MembersMemento> createInsert(int index);

    // Full form to compressed form against the group's current children; a compressed memento stays as it is.
    void compress(const Group& group);
    // Exchanges the memento's state with the group's children, announcing exactly the graphics that move.
    void swapState(Group& group);

    void toString(std::string& out) const;
    // Fills an empty memento; throws std::logic_error for an id that names no graphic of the collective.
    void fromString(const std::string& text, const Collective& collective);

    // Announces the moves of the script without changing anything; returns the net change of the child count.
    int notifyEdits(Group& group, const Edits& edits, bool compressed);
    // Carries out a compressed script and rewrites it as the way back.
    void applyEdits(Group& group, Edits& edits, int net);

    // Whether a swap with a group of that many children stays inside both lists: every code of a known kind with
    // a count, the group's children and the items used up exactly. Always true for the full form.
    bool fitsChildren(std::size_t count) const;

    const Items& items() const { return items_; }
    const Edits& edits() const { return edits_; }
    bool isCompressed() const { return !edits_.empty(); }

private:
    Items items_;
    Edits edits_;
};

class Group::MembersMemento::Compressor
    : public base::EditScriptGenerator<Items::const_iterator, Items::const_iterator> {
public:
    using Iter = Items::const_iterator;

    void onlya(Iter first, Iter last) override { append(last - first, Edit::Kind::onlyInMemento); }
    void onlyb(Iter first, Iter last) override { append(last - first, Edit::Kind::onlyInGroup); }
    void both(Iter first, Iter last) override { append(last - first, Edit::Kind::kept); }

    // The script that turns b into a (codes read over a, the memento's state, and b, the group's children).
    void edits(const Items& a, const Items& b, Edits& out);
    // Appends the graphics of a's kind-1 runs.
    static void compress(const Items& a, const Edits& edits, Items& out);

private:
    void append(std::ptrdiff_t count, Edit::Kind kind) { codes_.push_back(Edit{kind, static_cast<int>(count)}.code()); }

    Edits codes_;
};

} // namespace graphics
