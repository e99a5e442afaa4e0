#include "engine/artwork/Journal.h"

#include "engine/base/FileHandle.h"
#include "engine/base/Progress.h"
#include "engine/graphics/Collective.h"
#include "engine/graphics/Events.h"
#include "engine/graphics/GroupMembersMemento.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace artwork {

using graphics::Graphic;
using graphics::Group;

// One step: what each graphic looked like before the step, keyed by the graphic.
class StateChangeSet {
public:
    struct States {
        std::unique_ptr<Graphic::Memento> state;
        std::unique_ptr<Group::MembersMemento> members;
    };
    using Map = std::map<const Graphic*, States>;

    explicit StateChangeSet(graphics::Collective& collective) : collective(&collective) {}

    bool isEmpty() const
    {
        for (const auto& [graphic, entry] : states) {
            if (entry.state || entry.members) {
                return false;
            }
        }
        return true;
    }

    // Serves both undo and redo: each memento hands back the state it held.
    void swapStates()
    {
        for (auto& [graphic, entry] : states) {
            Graphic& live = const_cast<Graphic&>(*graphic);
            if (entry.state) {
                entry.state->swapState(live);
            }
            if (entry.members) {
                entry.members->swapState(static_cast<Group&>(live));
            }
        }
    }

    void compressMembers()
    {
        if (compressed) {
            return;
        }
        compressed = true;
        for (auto& [graphic, entry] : states) {
            if (entry.members) {
                entry.members->compress(static_cast<const Group&>(*graphic));
            }
        }
    }

    graphics::Collective* collective;
    Map states;
    bool compressed = false;
};

// One level of history: the base, or an open group.
class StateChangeSequence {
public:
    StateChangeSequence(graphics::Collective& collective, int suspend) : collective(&collective), suspend(suspend) {}

    StateChangeSet* current() const { return position > 0 ? sets[position - 1].get() : nullptr; }
    int size() const { return static_cast<int>(sets.size()); }

    graphics::Collective* collective;
    std::vector<std::unique_ptr<StateChangeSet>> sets;
    int position = 0;
    int suspend;
};

namespace {

// Mementos hold graphics: letting them go can destroy graphics, whose removal the journal hears of. So what is
// dropped is first taken out of the history and only then destroyed.
using DroppedSets = std::vector<std::unique_ptr<StateChangeSet>>;

DroppedSets takeSetsAfterCurrent(StateChangeSequence& sequence)
{
    DroppedSets dropped;
    for (std::size_t i = sequence.position; i < sequence.sets.size(); ++i) {
        dropped.push_back(std::move(sequence.sets[i]));
    }
    sequence.sets.resize(sequence.position);
    return dropped;
}

DroppedSets takeAllSets(StateChangeSequence& sequence)
{
    DroppedSets dropped = std::move(sequence.sets);
    sequence.sets.clear();
    sequence.position = 0;
    return dropped;
}

} // namespace

class Journal::Impl {
public:
    explicit Impl(graphics::Collective& collective) : collective_(collective)
    {
        sequences_.push_back(std::make_unique<StateChangeSequence>(collective_, record_ ? 0 : 1));
        collective_.addEventListener(*this, &Impl::handleInsertMember);
        collective_.addEventListener(*this, &Impl::handleChanging);
        collective_.addEventListener(*this, &Impl::handleAdding);
        collective_.addEventListener(*this, &Impl::handleRemoving);
        collective_.addEventListener(*this, &Impl::handleRemoveMember);
    }

    ~Impl()
    {
        collective_.removeEventListener(*this, &Impl::handleInsertMember);
        collective_.removeEventListener(*this, &Impl::handleChanging);
        collective_.removeEventListener(*this, &Impl::handleAdding);
        collective_.removeEventListener(*this, &Impl::handleRemoving);
        collective_.removeEventListener(*this, &Impl::handleRemoveMember);
        auto dropped = std::move(sequences_);
        sequences_.clear();
    }

    void clear()
    {
        auto dropped = std::move(sequences_);
        sequences_.clear();
        sequences_.push_back(std::make_unique<StateChangeSequence>(collective_, record_ ? 0 : 1));
    }

    void beginGroup()
    {
        if (sequences_.size() == 1) {
            if (StateChangeSet* current = base().current()) {
                current->compressMembers();
            }
        }
        sequences_.push_back(std::make_unique<StateChangeSequence>(collective_, 0));
    }

    void endGroup()
    {
        if (sequences_.size() < 2) {
            throw std::logic_error("Journal::endGroup()");
        }
        StateChangeSequence& inner = innermost();
        DroppedSets dropped = takeSetsAfterCurrent(inner);
        collapse(inner, dropped);
        if (inner.position > 0) {
            StateChangeSequence& parent = *sequences_[sequences_.size() - 2];
            DroppedSets redo = takeSetsAfterCurrent(parent);
            dropped.insert(dropped.end(), std::make_move_iterator(redo.begin()), std::make_move_iterator(redo.end()));
            splice(inner, parent);
        }
        std::unique_ptr<StateChangeSequence> removed = std::move(sequences_.back());
        sequences_.pop_back();
    }

    void abortGroup()
    {
        if (sequences_.size() < 2) {
            throw std::logic_error("Journal::endGroup()");
        }
        DroppedSets dropped;
        collapse(innermost(), dropped);
        rollBack();
        std::unique_ptr<StateChangeSequence> removed = std::move(sequences_.back());
        sequences_.pop_back();
    }

    void mark()
    {
        StateChangeSequence& sequence = innermost();
        auto set = std::make_unique<StateChangeSet>(collective_);
        DroppedSets dropped = takeSetsAfterCurrent(sequence);
        sequence.sets.push_back(std::move(set));
        ++sequence.position;
    }

    void trimBack()
    {
        StateChangeSequence& sequence = innermost();
        while (StateChangeSet* current = sequence.current()) {
            if (!current->isEmpty()) {
                break;
            }
            std::unique_ptr<StateChangeSet> removed = std::move(sequence.sets[sequence.position - 1]);
            sequence.sets.erase(sequence.sets.begin() + (sequence.position - 1));
            --sequence.position;
        }
    }

    void rollBack()
    {
        StateChangeSequence& sequence = innermost();
        StateChangeSet* current = sequence.current();
        if (!current) {
            return;
        }
        ++sequence.suspend;
        try {
            current->swapStates();
            --sequence.position;
        } catch (const std::exception&) {
        }
        --sequence.suspend;
    }

    void rollForward()
    {
        StateChangeSequence& sequence = innermost();
        if (sequence.position >= sequence.size()) {
            return;
        }
        StateChangeSet& next = *sequence.sets[sequence.position];
        ++sequence.suspend;
        try {
            next.swapStates();
            ++sequence.position;
        } catch (const std::exception&) {
        }
        --sequence.suspend;
    }

    int numBack(bool skipEmpty) const
    {
        const StateChangeSequence& sequence = base();
        int count = sequence.position;
        if (skipEmpty) {
            for (int i = sequence.position - 1; i >= 0 && sequence.sets[i]->isEmpty(); --i) {
                --count;
            }
        }
        return count;
    }

    int numForward() const { return base().size() - base().position; }

    void insertMemento(Group& group, std::unique_ptr<Group::MembersMemento>&& memento)
    {
        StateChangeSet* current = innermost().current();
        if (!current) {
            return;
        }
        std::unique_ptr<Group::MembersMemento> taken = std::move(memento);
        auto [entry, added] = current->states.try_emplace(&group);
        if (added) {
            entry->second.members = std::move(taken);
        }
    }

    void saveHistoryToFile(const std::string& path) const
    {
        base::FileHandle file;
        file.open(path);
        const StateChangeSequence& sequence = innermost();
        for (int i = 0; i < sequence.position; ++i) {
            std::string text;
            for (const auto& [graphic, entry] : sequence.sets[i]->states) {
                if (!entry.members) {
                    continue;
                }
                text += text.empty() ? '|' : ',';
                text += std::to_string(graphic->graphicId());
                text += ':';
                entry.members->toString(text);
            }
            file.write(reinterpret_cast<const unsigned char*>(text.data()), text.size());
        }
        file.close();
    }

    bool parseHistoryFromFile(const std::string& path, const base::Progress& progress)
    {
        if (path.empty()) {
            return true;
        }
        base::FileHandle file;
        file.open(path);
        try {
            std::string content;
            constexpr unsigned long kChunk = 32768;
            std::vector<unsigned char> chunk(kChunk);
            for (;;) {
                const unsigned long got = file.read(chunk.data(), kChunk);
                content.append(reinterpret_cast<const char*>(chunk.data()), got);
                if (got < kChunk) {
                    break;
                }
                progress.throwIfCancelled();
            }
            file.close();
            if (content.empty()) {
                return true;
            }
            std::size_t start = 0;
            while (start <= content.size()) {
                std::size_t end = content.find('|', start);
                if (end == std::string::npos) {
                    end = content.size();
                }
                progress.throwIfCancelled();
                if (end > start) {
                    mark();
                    parseStep(content.substr(start, end - start));
                }
                start = end + 1;
            }
            checkHistoryFitsGraphics();
        } catch (const base::Progress::Cancel&) {
            DroppedSets dropped = takeAllSets(innermost());
            return false;
        } catch (const std::exception&) {
            DroppedSets dropped = takeAllSets(innermost());
            return true;
        }
        return true;
    }

private:
    StateChangeSequence& base() const { return *sequences_.front(); }
    StateChangeSequence& innermost() const { return *sequences_.back(); }

    // Records into the innermost open group's current step, the first time the graphic shows up there.
    StateChangeSet::States* recordable(const Graphic& graphic)
    {
        if (sequences_.empty()) {
            return nullptr;
        }
        StateChangeSequence& sequence = innermost();
        StateChangeSet* current = sequence.current();
        if (sequence.suspend != 0 || !current) {
            return nullptr;
        }
        auto [entry, added] = current->states.try_emplace(&graphic);
        return added ? &entry->second : nullptr;
    }

    void handleInsertMember(const graphics::InsertMember& event) { recordable(event.graphic); }

    void handleChanging(const graphics::Changing& event)
    {
        if (StateChangeSet::States* entry = recordable(event.graphic)) {
            entry->state = event.graphic.getState();
        }
    }

    void handleAdding(const graphics::Adding& event)
    {
        if (StateChangeSet::States* entry = recordable(event.group)) {
            entry->members = event.group.getMembershipState();
        }
    }

    void handleRemoving(const graphics::Removing& event)
    {
        if (StateChangeSet::States* entry = recordable(event.group)) {
            entry->members = event.group.getMembershipState();
        }
    }

    void handleRemoveMember(const graphics::RemoveMember& event)
    {
        std::vector<StateChangeSet::States> dropped;
        for (auto& sequence : sequences_) {
            for (auto& set : sequence->sets) {
                auto found = set->states.find(&event.graphic);
                if (found != set->states.end()) {
                    dropped.push_back(std::move(found->second));
                    set->states.erase(found);
                }
            }
        }
    }

    static void combine(StateChangeSet& earlier, StateChangeSet& later)
    {
        for (auto& [graphic, entry] : later.states) {
            auto found = earlier.states.find(graphic);
            if (found == earlier.states.end()) {
                earlier.states.emplace(graphic, std::move(entry));
                continue;
            }
            StateChangeSet::States& kept = found->second;
            if (kept.state && !kept.members) {
                kept.members = std::move(entry.members);
            } else if (kept.members && !kept.state) {
                kept.state = std::move(entry.state);
            }
        }
    }

    static void collapse(StateChangeSequence& sequence, DroppedSets& dropped)
    {
        if (sequence.sets.empty()) {
            return;
        }
        for (std::size_t i = 1; i < sequence.sets.size(); ++i) {
            combine(*sequence.sets.front(), *sequence.sets[i]);
            dropped.push_back(std::move(sequence.sets[i]));
        }
        sequence.sets.resize(1);
        sequence.position = 1;
        if (sequence.sets.front()->isEmpty()) {
            dropped.push_back(std::move(sequence.sets.front()));
            sequence.sets.clear();
            sequence.position = 0;
        }
    }

    static void splice(StateChangeSequence& child, StateChangeSequence& parent)
    {
        for (auto& set : child.sets) {
            parent.sets.push_back(std::move(set));
        }
        child.sets.clear();
        child.position = 0;
        parent.position = parent.size();
    }

    // One "group:memento" entry per item; the group must be one of this collective's groups.
    void parseStep(const std::string& piece)
    {
        StateChangeSet& step = *innermost().current();
        std::size_t start = 0;
        while (start <= piece.size()) {
            std::size_t end = piece.find(',', start);
            if (end == std::string::npos) {
                end = piece.size();
            }
            if (end > start) {
                parseEntry(step, piece.substr(start, end - start));
            }
            start = end + 1;
        }
    }

    void parseEntry(StateChangeSet& step, const std::string& item)
    {
        std::size_t i = 0;
        while (i < item.size() && std::isspace(static_cast<unsigned char>(item[i]))) {
            ++i;
        }
        std::uint64_t id = 0;
        std::size_t digits = i;
        while (digits < item.size() && std::isdigit(static_cast<unsigned char>(item[digits]))) {
            ++digits;
        }
        if (digits > i) {
            errno = 0;
            id = std::strtoull(item.c_str() + i, nullptr, 10);
            if (errno == ERANGE) {
                id = 0;
            }
        }
        i = digits;
        while (i < item.size() && std::isspace(static_cast<unsigned char>(item[i]))) {
            ++i;
        }
        Graphic* graphic = collective_.graphicForId(id);
        if (!graphic) {
            throw std::logic_error("Journal invalid graphicId");
        }
        if (i >= item.size()) {
            return;
        }
        // The file comes from other devices: only a group of this history's own collective can be swapped.
        auto* group = dynamic_cast<Group*>(graphic);
        if (!group || group->collective() != &collective_) {
            throw std::logic_error("Journal invalid history");
        }
        std::string rest = item.substr(i + 1);
        const std::size_t lineFeed = rest.find('\n');
        if (lineFeed != std::string::npos) {
            rest.resize(lineFeed);
        }
        auto memento = std::make_unique<Group::MembersMemento>();
        memento->fromString(rest, collective_);
        auto [entry, added] = step.states.try_emplace(group);
        if (added) {
            entry->second.members = std::move(memento);
        }
    }

    // Walks the read history back to its start on paper: every script must fit the children it will meet, and
    // no graphic may come into a group while it sits in another one, twice, or into itself or an ancestor. Only
    // the graphics that move are looked at, so a long history of strokes is checked in about linear time.
    void checkHistoryFitsGraphics() const
    {
        using List = std::vector<const Graphic*>;
        std::unordered_map<const Group*, List> lists;
        std::unordered_map<const Graphic*, const Group*> parents;
        auto listOf = [&](const Group* group) -> List& {
            auto found = lists.find(group);
            if (found == lists.end()) {
                List list;
                list.reserve(group->numChildren());
                for (const auto& child : group->children()) {
                    list.push_back(child.get());
                }
                found = lists.emplace(group, std::move(list)).first;
            }
            return found->second;
        };
        auto parentOf = [&](const Graphic* graphic) -> const Group* {
            auto found = parents.find(graphic);
            return found == parents.end() ? graphic->parent() : found->second;
        };
        auto refuse = [] { throw std::logic_error("Journal invalid history"); };

        struct Move {
            const Group* group;
            const Group::MembersMemento* memento;
            List joining;
        };
        const StateChangeSequence& sequence = innermost();
        for (int s = sequence.position - 1; s >= 0; --s) {
            std::vector<Move> moves;
            for (const auto& [graphic, entry] : sequence.sets[s]->states) {
                if (!entry.members) {
                    continue;
                }
                const auto* group = static_cast<const Group*>(graphic);
                const Group::MembersMemento& memento = *entry.members;
                List& list = listOf(group);
                if (!memento.fitsChildren(list.size())) {
                    refuse();
                }
                Move move{group, &memento, {}};
                if (memento.isCompressed()) {
                    std::size_t c = 0;
                    std::size_t m = 0;
                    for (int code : memento.edits()) {
                        const std::size_t count = static_cast<std::size_t>(code >> 2);
                        if ((code & 3) == 1) {
                            for (std::size_t i = 0; i < count; ++i) {
                                move.joining.push_back(memento.items()[m + i].get());
                            }
                            m += count;
                            continue;
                        }
                        if ((code & 3) == 2) {
                            for (std::size_t i = 0; i < count; ++i) {
                                parents[list[c + i]] = nullptr;
                            }
                        }
                        c += count;
                    }
                } else {
                    std::unordered_set<const Graphic*> next;
                    for (const auto& item : memento.items()) {
                        if (!next.insert(item.get()).second) {
                            refuse();
                        }
                    }
                    std::unordered_set<const Graphic*> old(list.begin(), list.end());
                    for (const Graphic* child : list) {
                        if (!next.count(child)) {
                            parents[child] = nullptr;
                        }
                    }
                    for (const auto& item : memento.items()) {
                        if (!old.count(item.get())) {
                            move.joining.push_back(item.get());
                        }
                    }
                }
                moves.push_back(std::move(move));
            }
            // Everything that leaves has left before anything comes in, so a graphic may change groups in a step.
            for (Move& move : moves) {
                for (const Graphic* joining : move.joining) {
                    if (joining->collective() != &collective_ || parentOf(joining) != nullptr) {
                        refuse();
                    }
                    for (const Graphic* a = move.group; a; a = parentOf(a)) {
                        if (a == joining) {
                            refuse();
                        }
                    }
                    parents[joining] = move.group;
                }
                List& list = listOf(move.group);
                const Group::MembersMemento& memento = *move.memento;
                if (!memento.isCompressed()) {
                    list.clear();
                    for (const auto& item : memento.items()) {
                        list.push_back(item.get());
                    }
                    continue;
                }
                std::size_t c = 0;
                std::size_t m = 0;
                for (int code : memento.edits()) {
                    const std::size_t count = static_cast<std::size_t>(code >> 2);
                    switch (code & 3) {
                    case 0:
                        c += count;
                        break;
                    case 2:
                        list.erase(list.begin() + c, list.begin() + c + count);
                        break;
                    default:
                        for (std::size_t i = 0; i < count; ++i) {
                            list.insert(list.begin() + c + i, memento.items()[m + i].get());
                        }
                        c += count;
                        m += count;
                        break;
                    }
                }
            }
        }
    }

    graphics::Collective& collective_;
    const bool record_ = false;
    std::vector<std::unique_ptr<StateChangeSequence>> sequences_;
};

Journal::Journal(graphics::Collective& collective, Recording) : impl_(std::make_unique<Impl>(collective)) {}

Journal::~Journal() = default;

void Journal::clear()
{
    impl_->clear();
}
void Journal::beginGroup()
{
    impl_->beginGroup();
}
void Journal::endGroup()
{
    impl_->endGroup();
}
void Journal::abortGroup()
{
    impl_->abortGroup();
}
void Journal::mark()
{
    impl_->mark();
}
void Journal::trimBack()
{
    impl_->trimBack();
}
void Journal::rollBack()
{
    impl_->rollBack();
}
void Journal::rollForward()
{
    impl_->rollForward();
}
int Journal::numBack(bool skipEmpty) const
{
    return impl_->numBack(skipEmpty);
}
int Journal::numForward() const
{
    return impl_->numForward();
}

void Journal::insertMemento(Group& group, std::unique_ptr<Group::MembersMemento>&& memento)
{
    impl_->insertMemento(group, std::move(memento));
}

void Journal::saveHistoryToFile(const std::string& path) const
{
    impl_->saveHistoryToFile(path);
}

bool Journal::parseHistoryFromFile(const std::string& path, const base::Progress& progress)
{
    return impl_->parseHistoryFromFile(path, progress);
}

} // namespace artwork
