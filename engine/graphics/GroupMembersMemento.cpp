/*
 * Remembers which children a group had and swaps them with the current ones, for undo and redo. A
 * memento is either full, with the whole list in items_ and no edits, or compressed, with a script
 * in edits_ and only the graphics the group lacks in items_. swapState announces the moves by a
 * script, then moves the graphics and sets the parent links. A compressed script is turned round
 * in place, so the next swap reverses this one.
 */
#include "engine/graphics/GroupMembersMemento.h"

#include "engine/graphics/Collective.h"

#include <sstream>
#include <stdexcept>
#include <utility>

namespace graphics {

std::unique_ptr<Group::MembersMemento> Group::getMembershipState() const
{
    return std::make_unique<MembersMemento>(children_);
}

// The order of the arguments matters: a is the memento's list and b the group's, which decides
// between onlyInMemento and onlyInGroup.
void Group::MembersMemento::Compressor::edits(const Items& a, const Items& b, Edits& out)
{
    codes_.clear();
    generate(a.begin(), a.end(), b.begin(), b.end());
    out = std::move(codes_);
    codes_.clear();
}

// With a = A B C and the script kept 1, onlyInMemento 1, kept 1, onlyInGroup 1 (for a group A C
// D), out receives just B. The cursor ignores onlyInGroup, as those graphics are not in a.
void Group::MembersMemento::Compressor::compress(const Items& a, const Edits& edits, Items& out)
{
    std::size_t cursor = 0;
    for (int code : edits) {
        const Edit edit = Edit::decode(code);
        const std::size_t count = static_cast<std::size_t>(edit.count);
        switch (edit.kind) {
        case Edit::Kind::kept:
            cursor += count;
            break;
        case Edit::Kind::onlyInMemento:
            out.insert(out.end(), a.begin() + cursor, a.begin() + cursor + count);
            cursor += count;
            break;
        default:
            break;
        }
    }
}

// For a child already in the group at index: the first swap takes it out into items_, the second
// puts it back. Index 0 needs no kept code.
std::unique_ptr<Group::MembersMemento> Group::MembersMemento::createInsert(int index)
{
    auto memento = std::make_unique<MembersMemento>();
    if (index > 0) {
        memento->edits_.push_back(Edit{Edit::Kind::kept, index}.code());
    }
    memento->edits_.push_back(Edit{Edit::Kind::onlyInGroup, 1}.code());
    return memento;
}

void Group::MembersMemento::compress(const Group& group)
{
    // Once compressed, items_ is no longer the whole list and a second comparison would give a
    // wrong script.
    if (!edits_.empty()) {
        return;
    }
    Compressor compressor;
    Edits edits;
    compressor.edits(items_, group.children(), edits);
    Items kept;
    Compressor::compress(items_, edits, kept);
    edits_ = std::move(edits);
    items_ = std::move(kept);
}

// Moves nothing and returns by how much the child count will grow, negative when it shrinks. A
// full memento's items_ also hold the kept graphics, so m has to step over them there.
int Group::MembersMemento::notifyEdits(Group& group, const Edits& edits, bool compressed)
{
    // Copied: a listener of the events must not see the cursors move under it.
    const Items children = group.children();
    std::size_t c = 0;
    std::size_t m = 0;
    int net = 0;
    for (int code : edits) {
        const Edit edit = Edit::decode(code);
        const int count = edit.count;
        switch (edit.kind) {
        case Edit::Kind::onlyInGroup:
            for (int i = 0; i < count; ++i) {
                group.dispatchEvent(Removing(group, *children[c + i]));
            }
            c += count;
            net -= count;
            break;
        case Edit::Kind::onlyInMemento:
            for (int i = 0; i < count; ++i) {
                group.dispatchEvent(Adding(group, *items_[m + i]));
            }
            m += count;
            net += count;
            break;
        default:
            c += count;
            if (!compressed) {
                m += count;
            }
            break;
        }
    }
    return net;
}

void Group::MembersMemento::applyEdits(Group& group, Edits& edits, int net)
{
    Items& children = group.mutableChildren();
    if (net > 0) {
        children.reserve(children.size() + net);
    } else {
        // net is zero or negative here, so subtracting it enlarges the size.
        items_.reserve(items_.size() - net);
    }
    // Parents are set after the walk: a graphic that only changes place is taken out and put back, in either
    // order, and must end up with the group as its parent. A graphic that leaves keeps a parent it has already
    // gone back to, when one step moved it between groups and the other group was swapped first.
    std::vector<Graphic*> out;
    std::vector<Graphic*> in;
    std::size_t c = 0;
    std::size_t m = 0;
    // The cursors follow both lists as they change. Take children A C D, items B and the script
    // kept 1, onlyInMemento 1, kept 1, onlyInGroup 1: B goes in at 1 and D goes out to items,
    // leaving A B C and D. The two moves have exchanged their kinds, so the same walk then
    // restores A C D and B.
    for (int& code : edits) {
        const Edit edit = Edit::decode(code);
        const int count = edit.count;
        switch (edit.kind) {
        case Edit::Kind::kept:
            c += count;
            break;
        case Edit::Kind::onlyInGroup: {
            auto first = children.begin() + c;
            auto last = first + count;
            for (auto it = first; it != last; ++it) {
                out.push_back(it->get());
            }
            items_.insert(items_.begin() + m, first, last);
            children.erase(first, last);
            code = Edit{Edit::Kind::onlyInMemento, count}.code();
            m += count;
            break;
        }
        case Edit::Kind::onlyInMemento: {
            auto first = items_.begin() + m;
            auto last = first + count;
            for (auto it = first; it != last; ++it) {
                in.push_back(it->get());
            }
            children.insert(children.begin() + c, first, last);
            items_.erase(first, last);
            code = Edit{Edit::Kind::onlyInGroup, count}.code();
            c += count;
            break;
        }
        default:
            break;
        }
    }
    // Bare pointers will do, since each graphic collected is by now held by one of the two lists.
    for (Graphic* graphic : out) {
        if (graphic->parent() == &group) {
            graphic->setParent(nullptr);
        }
    }
    for (Graphic* graphic : in) {
        graphic->setParent(&group);
    }
}

void Group::MembersMemento::swapState(Group& group)
{
    if (!edits_.empty()) {
        const int net = notifyEdits(group, edits_, true);
        applyEdits(group, edits_, net);
        return;
    }
    Compressor compressor;
    Edits script;
    compressor.edits(items_, group.children(), script);
    // The script serves only the events here. The lists are exchanged whole and edits_ stays
    // empty, so the memento remains a full one.
    notifyEdits(group, script, false);
    Items& children = group.mutableChildren();
    for (auto& child : children) {
        if (child->parent() == &group) {
            child->setParent(nullptr);
        }
    }
    std::swap(items_, children);
    for (auto& child : children) {
        child->setParent(&group);
    }
}

// A full memento fits any count; a script must account for exactly count children and all of
// items_. With no items, kept 2 and onlyInGroup 1 fit three children but not four. applyEdits uses
// the counts as they are, so codes read from text have to pass here before a swap.
bool Group::MembersMemento::fitsChildren(std::size_t count) const
{
    std::size_t children = 0;
    std::size_t items = 0;
    for (int code : edits_) {
        if (code < 4) {
            return false;
        }
        // At most 2^29 per code, so the sums cannot wrap before they pass the lists' sizes.
        const Edit edit = Edit::decode(code);
        const std::size_t n = static_cast<std::size_t>(edit.count);
        switch (edit.kind) {
        case Edit::Kind::kept:
        case Edit::Kind::onlyInGroup:
            children += n;
            break;
        case Edit::Kind::onlyInMemento:
            items += n;
            break;
        case Edit::Kind::unknown:
            return false;
        }
        if (children > count || items > items_.size()) {
            return false;
        }
    }
    return edits_.empty() || (children == count && items == items_.size());
}

// A full memento ends with the colon: items with ids 7 and 9 give "7 9:".
void Group::MembersMemento::toString(std::string& out) const
{
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (i > 0) {
            out += ' ';
        }
        out += std::to_string(items_[i]->graphicId());
    }
    out += ':';
    for (std::size_t i = 0; i < edits_.size(); ++i) {
        if (i > 0) {
            out += ' ';
        }
        out += std::to_string(edits_[i]);
    }
}

// Appends to both lists, so it expects an empty memento. The graphics must already be in the
// collective under their ids; an unknown id empties items_ and throws. Codes are read up to the
// end of the line.
void Group::MembersMemento::fromString(const std::string& text, const Collective& collective)
{
    const std::size_t colon = text.find(':');
    std::istringstream ids(text.substr(0, colon));
    unsigned long long id = 0;
    while (ids >> id) {
        Graphic* graphic = collective.graphicForId(id);
        if (!graphic) {
            items_.clear();
            throw std::logic_error("Group::MembersMemento::fromString invalid graphicId");
        }
        items_.push_back(graphic->shared_from_this());
    }
    // Without a colon the whole text was ids, and the memento is a full one.
    if (colon == std::string::npos) {
        return;
    }
    const std::size_t start = colon + 1;
    const std::size_t end = text.find('\n', start);
    std::istringstream codes(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    int code = 0;
    while (codes >> code) {
        edits_.push_back(code);
    }
}

} // namespace graphics
