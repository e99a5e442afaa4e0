/*
 * Undo and redo run over a stack of step sequences: the base one at the bottom, and one more on
 * top for each open group. mark() starts a step in the top sequence, the collective's events store
 * states in it, and endGroup() folds the group into one step for the sequence below. In a
 * sequence, position divides the done steps from the redo steps; undo and redo swap a step's
 * stored states with the live ones and move position by one. Steps are moved out of their sequence
 * before they are destroyed, because destroying them can call back into the handlers.
 */
#include "engine/artwork/Journal.h"

#include "engine/artwork/HistoryText.h"
#include "engine/artwork/StateChangeSet.h"
#include "engine/base/files/FileHandle.h"
#include "engine/base/jobs/Progress.h"
#include "engine/graphics/Collective.h"
#include "engine/graphics/Events.h"
#include "engine/graphics/GroupMembersMemento.h"
#include "platform/foundation/Log.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace artwork {

namespace {

// Mementos hold graphics: letting them go can destroy graphics, whose removal the journal hears of. So what is
// dropped is first taken out of the history and only then destroyed.
using DroppedSets = std::vector<std::unique_ptr<StateChangeSet>>;

// Cuts off the redo steps and hands them to the caller, who decides when they die. With position 2
// of 5 steps, indices 2, 3 and 4 are taken and two steps stay.
DroppedSets takeSetsAfterCurrent(StateChangeSequence& sequence)
{
    DroppedSets dropped;
    for (std::size_t i = sequence.position; i < sequence.sets.size(); ++i) {
        dropped.push_back(std::move(sequence.sets[i]));
    }
    // The moves left null pointers behind. handleRemoveMember() dereferences every set it walks,
    // so they must be gone before any step is destroyed.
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
        // The listeners are already removed, so graphics that die with the steps no longer call
        // back into this object.
        auto dropped = std::move(sequences_);
        sequences_.clear();
    }

    void clear()
    {
        // The old steps live until the function returns, so a removal they cause finds the new
        // base sequence in place.
        auto dropped = std::move(sequences_);
        sequences_.clear();
        sequences_.push_back(std::make_unique<StateChangeSequence>(collective_, record_ ? 0 : 1));
    }

    void beginGroup()
    {
        // Only opening an outermost group compresses, and it touches just the base's current step.
        if (sequences_.size() == 1) {
            if (StateChangeSet* current = base().current()) {
                current->compressMembers();
            }
        }
        sequences_.push_back(std::make_unique<StateChangeSequence>(collective_, 0));
    }

    // Example: a group at position 2 of 3 steps loses its third, and the first two merge into one.
    // A parent at position 4 of 5 then drops its fifth step, takes the merged one and ends at
    // position 5 of 5.
    void endGroup()
    {
        if (sequences_.size() < 2) {
            throw std::logic_error("Journal::endGroup()");
        }
        StateChangeSequence& inner = innermost();
        DroppedSets dropped = takeSetsAfterCurrent(inner);
        collapse(inner, dropped);
        // A group that recorded nothing leaves the parent's redo steps available.
        if (inner.position > 0) {
            StateChangeSequence& parent = *sequences_[sequences_.size() - 2];
            DroppedSets redo = takeSetsAfterCurrent(parent);
            dropped.insert(dropped.end(), std::make_move_iterator(redo.begin()), std::make_move_iterator(redo.end()));
            splice(inner, parent);
        }
        // Destroyed on return, after the pop, so handleRemoveMember() cannot walk a sequence that
        // is being torn down.
        std::unique_ptr<StateChangeSequence> removed = std::move(sequences_.back());
        sequences_.pop_back();
    }

    void abortGroup()
    {
        if (sequences_.size() < 2) {
            throw std::logic_error("Journal::endGroup()");
        }
        // Merging the steps first lets one rollBack() undo the group. The sequence is then
        // discarded with its step, so an aborted group cannot be redone, and the parent's position
        // does not move.
        DroppedSets dropped;
        collapse(innermost(), dropped);
        rollBack();
        std::unique_ptr<StateChangeSequence> removed = std::move(sequences_.back());
        sequences_.pop_back();
    }

    void mark()
    {
        StateChangeSequence& sequence = innermost();
        // Built before the redo steps are taken, so the sequence is unchanged if the construction
        // throws.
        auto set = std::make_unique<StateChangeSet>(collective_);
        DroppedSets dropped = takeSetsAfterCurrent(sequence);
        sequence.sets.push_back(std::move(set));
        ++sequence.position;
    }

    // Removes empty steps from the current one backwards and stops at the first that holds
    // something; redo steps are kept. At position 3 of 4 with indices 1 and 2 empty, it ends at
    // position 1 of 2.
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
        // While this is above zero, recordable() ignores events, so changes made by the swap are
        // not recorded as new edits.
        ++sequence.suspend;
        try {
            // The swap leaves the replaced states in the step, which is what rollForward() later
            // swaps back. Position moves only if the swap did not throw.
            current->swapStates();
            --sequence.position;
        } catch (const std::exception& e) {
            // An undo that cannot be carried out leaves the step where it was.
            ns::logDebug(std::string("Journal undo failed: ") + e.what());
        }
        --sequence.suspend;
    }

    void rollForward()
    {
        StateChangeSequence& sequence = innermost();
        if (sequence.position >= sequence.size()) {
            return;
        }
        // Position counts the done steps, so used as an index it names the first redo step.
        StateChangeSet& next = *sequence.sets[sequence.position];
        ++sequence.suspend;
        try {
            next.swapStates();
            ++sequence.position;
        } catch (const std::exception& e) {
            ns::logDebug(std::string("Journal redo failed: ") + e.what());
        }
        --sequence.suspend;
    }

    // Counts in the base sequence, so the steps of an open group are not included. skipEmpty
    // leaves out only the empty steps at the end: with 5 done steps and indices 4, 3 and 1 empty
    // the result is 3, because index 2 stops the walk.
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
        // From here the memento is taken even if the group already has an entry; that entry then
        // stays and the memento is discarded on return. Unlike recordable(), this does not look at
        // suspend.
        std::unique_ptr<Group::MembersMemento> taken = std::move(memento);
        auto [entry, added] = current->states.try_emplace(&group);
        if (added) {
            entry->second.members = std::move(taken);
        }
    }

    void saveHistoryToFile(const std::string& path) const { HistoryText::write(innermost(), path); }

    bool parseHistoryFromFile(const std::string& path, const base::Progress& progress)
    {
        if (path.empty()) {
            return true;
        }
        base::FileHandle file;
        file.open(path);
        try {
            const std::string content = HistoryText::read(file, progress);
            if (content.empty()) {
                return true;
            }
            // Each parsed step becomes the current one, so position covers them all when
            // checkFitsGraphics() walks back from it.
            HistoryText::parse(content, collective_, progress, [this]() -> StateChangeSet& {
                mark();
                return *innermost().current();
            });
            HistoryText::checkFitsGraphics(innermost(), collective_);
        } catch (const base::Progress::Cancel&) {
            // A cancelled load is no history: the caller learns it from false.
            DroppedSets dropped = takeAllSets(innermost());
            return false;
        } catch (const std::exception& e) {
            // An unreadable history costs the undo steps, never the drawing: the load goes on without them.
            ns::logDebug("History " + path + " dropped: " + e.what());
            // Empties the whole innermost sequence, including steps that were there before the
            // load.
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
        // An existing entry is left alone, and null tells the handler not to overwrite it. If a
        // graphic changes from A to B to C within one step, undo must return to A.
        auto [entry, added] = current->states.try_emplace(&graphic);
        return added ? &entry->second : nullptr;
    }

    // The entry stays without state or members. It keeps later changes to the new graphic out of
    // this step, as there is no earlier state to go back to.
    void handleInsertMember(const graphics::InsertMember& event) { recordable(event.graphic); }

    // Undo relies on getState() still giving the values from before the change at this point.
    void handleChanging(const graphics::Changing& event)
    {
        if (StateChangeSet::States* entry = recordable(event.graphic)) {
            entry->state = event.graphic.getState();
        }
    }

    // Membership belongs to the group, so the entry is keyed by the group and not by the graphic
    // being added.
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

    // Entries are keyed by raw pointer, so a graphic that goes must be erased from every step of
    // every sequence. The erased states are held until the loops end, because destroying them can
    // re-enter this handler and change the maps being walked.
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

    // Folds a later step into an earlier one. The earlier value wins, as undo must reach the
    // oldest state; a later step only fills in the half that is absent. If the earlier entry has a
    // group's state and the later one its members, the result has both. An entry with neither
    // stays bare.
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

    // Merges all steps into the first and leaves position at 1, or at 0 if the result is empty.
    // The emptied steps go to the caller's list, so nothing is destroyed while the sequence still
    // holds null pointers.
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

    // The parent's redo steps must be cut off beforehand, since setting position to the full size
    // would count them as done.
    static void splice(StateChangeSequence& child, StateChangeSequence& parent)
    {
        for (auto& set : child.sets) {
            parent.sets.push_back(std::move(set));
        }
        child.sets.clear();
        child.position = 0;
        parent.position = parent.size();
    }

    graphics::Collective& collective_;
    // Fixed at false, so the constructor and clear() build the base sequence with 1, while
    // beginGroup() passes 0.
    const bool record_ = false;
    // The front is the base and the back the innermost open group, so a size above 1 means a group
    // is open.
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
    // std::move is only a cast here: the caller's pointer stays filled if the Impl finds no
    // current step.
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
