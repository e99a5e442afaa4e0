/*
 * Turns scene graph events into damage records. The listener keeps an entry for the root and each
 * graphic below it: events mark entries for measuring or record a known area at once, and update()
 * measures the marked ones. Entries point at records handed out by the collector, either one for
 * the whole tree or one each for the root and its children. The first event after an update calls
 * the delegate, and reset() empties the records for the next round.
 */
#include "engine/graphics/Damage.h"

#include "engine/graphics/Graphic.h"
#include "engine/graphics/Group.h"
#include "engine/graphics/visits/Traversal.h"

#include <stdexcept>

namespace graphics {

namespace {

// In the coordinates of the top of the tree; a group's own change damages everything.
geom::Box<float> pageBox(const Graphic& graphic, const geom::Box<float>& box)
{
    if (box.isEmpty()) {
        return box;
    }
    return graphic.globalTransform(nullptr).transform(box);
}

geom::Box<float> boundsOf(const Graphic& graphic)
{
    return pageBox(graphic, graphic.invalidationBounds());
}

} // namespace

void Damage::Set::notice(const Graphic& graphic, const geom::Box<float>& oldBox, const geom::Box<float>& newBox,
                         bool additive)
{
    // Both places need redrawing: a shape moved from x 0–10 to x 20–30 damages 0–30.
    box.unite(oldBox).unite(newBox);
    ++notices;
    if (&graphic == owner) {
        ++ownerNotices;
    }
    if (additive) {
        ++additiveNotices;
    }
}

void Damage::Set::reset()
{
    // Owner, holders and position stay, because entries still point at this record.
    box = geom::Box<float>::empty();
    firstChanged = kNoPosition;
    notices = ownerNotices = additiveNotices = 0;
}

Damage::Listener::~Listener()
{
    if (auto root = root_.lock()) {
        listen(*root, false);
    }
}

void Damage::Listener::listen(Graphic& root, bool on)
{
    if (on) {
        root.addEventListener(*this, &Listener::handleAdding);
        root.addEventListener(*this, &Listener::handleRemoving);
        root.addEventListener(*this, &Listener::handleChanging);
    } else {
        root.removeEventListener(*this, &Listener::handleAdding);
        root.removeEventListener(*this, &Listener::handleRemoving);
        root.removeEventListener(*this, &Listener::handleChanging);
    }
}

void Damage::Listener::forget()
{
    root_.reset();
    rooted_ = false;
    // Entries point at the collector's records, so both must go together.
    entries_.clear();
    collector_.clearSets();
}

void Damage::Listener::setRoot(Graphic* root)
{
    const auto current = root_.lock();
    if (rooted_ && current.get() == root) {
        return;
    }
    if (current) {
        listen(*current, false);
    }
    forget();
    pending_ = 0;
    if (root) {
        // Set before add(), because a ChildCollector looks records up through damageSet(), which
        // answers null while there is no root.
        root_ = root->weak_from_this();
        rooted_ = true;
        listen(*root, true);
        add(*root, nullptr);
        // The new entries await measuring, so update() must not return early. Being non-zero, this
        // also keeps further events from notifying until then.
        pending_ = 1;
    }
}

Graphic* Damage::Listener::root() const
{
    return root_.lock().get();
}

void Damage::Listener::add(Graphic& graphic, const Group* parent)
{
    Set& set = collector_.acquireSet(graphic, parent);
    // State 1 with empty last bounds makes the next update() record the graphic's whole area.
    entries_.try_emplace(&graphic, Entry{&set, 1, false, geom::Box<float>::empty()});
    set.lowerFirstChanged();
    ++set.holders;
    if (auto* group = dynamic_cast<Group*>(&graphic)) {
        // Parents are entered before their children, whose records may be found through the
        // parent's entry.
        for (Graphic& child : *group) {
            add(child, group);
        }
    }
}

void Damage::Listener::remove(Graphic& graphic)
{
    const auto found = entries_.find(&graphic);
    if (found != entries_.end()) {
        Set& set = *found->second.set;
        set.notice(graphic, found->second.lastBounds, geom::Box<float>::empty(), false);
        entries_.erase(found);
        set.lowerFirstChanged();
        // The record must outlive the entries that point at it, so only the last holder releases
        // it.
        if (--set.holders == 0) {
            collector_.releaseSet(set);
        }
    }
    if (auto* group = dynamic_cast<Group*>(&graphic)) {
        for (Graphic& child : *group) {
            remove(child);
        }
    }
}

void Damage::Listener::event()
{
    // Five changes in a row give one call to the delegate; the next call needs an update() in
    // between.
    if (pending_++ == 0) {
        collector_.notify();
    }
}

void Damage::Listener::handleAdding(const Adding& e)
{
    add(e.graphic, &e.group);
    event();
}

void Damage::Listener::handleRemoving(const Removing& e)
{
    remove(e.graphic);
    event();
}

void Damage::Listener::handleChanging(const Changing& e)
{
    const auto found = entries_.find(&e.graphic);
    if (found == entries_.end()) {
        return;
    }
    Entry& entry = found->second;
    // An entry already waiting to be measured stays so, since its old and new bounds will be
    // recorded in full.
    if (entry.state != 1) {
        // An empty box names no area, so the whole graphic is measured later.
        if (e.box.isEmpty()) {
            entry.state = 1;
        } else {
            const geom::Box<float> box = pageBox(e.graphic, e.box);
            entry.set->notice(e.graphic, box, box, e.additive);
            entry.state = 2;
        }
    }
    // A single change that is not additive settles it for the whole round.
    if (!e.additive) {
        entry.additive = false;
        entry.set->lowerFirstChanged();
    }
    event();
}

void Damage::Listener::update()
{
    if (pending_ == 0) {
        return;
    }
    // The entries hold bare pointers to graphics that may have died with the root, so they go
    // before the loop uses them.
    if (rooted_ && root_.expired()) {
        forget();
    }
    for (auto& [graphic, entry] : entries_) {
        if (entry.state == 0) {
            continue;
        }
        const geom::Box<float> bounds = boundsOf(*graphic);
        // In state 2 the area was recorded when the event came, and only the last bounds need
        // refreshing.
        if (entry.state == 1) {
            entry.set->notice(*graphic, entry.lastBounds, bounds, entry.additive);
        }
        entry.lastBounds = bounds;
        entry.state = 0;
        // The start value of the next round, which handleChanging() can only clear.
        entry.additive = true;
    }
    pending_ = 0;
}

void Damage::Listener::reset()
{
    // Left pending, the changes so far would turn up as damage in the next round.
    update();
    collector_.resetSets();
}

Damage::Set* Damage::Listener::damageSet(const Graphic& graphic) const
{
    if (root_.expired()) {
        return nullptr;
    }
    const auto found = entries_.find(&graphic);
    return found == entries_.end() ? nullptr : found->second.set;
}

void Damage::SingularCollector::apply(const geom::Box<float>& box)
{
    set_.box.unite(box);
    ++set_.notices;
}

Damage::Set& Damage::SingularCollector::acquireSet(const Graphic& graphic, const Group* parent)
{
    // No parent marks the root, whose own changes are the ones counted in ownerNotices.
    if (!parent) {
        set_.owner = &graphic;
    }
    return set_;
}

void Damage::SingularCollector::notify()
{
    if (delegate_.value()) {
        (*delegate_.value())(*this);
    }
}

Damage::Set& Damage::ChildCollector::SetFactory::createSet(const Graphic& owner)
{
    auto set = std::make_unique<Set>();
    set->owner = &owner;
    // Registered while the unique_ptr still owns it, so a throwing insert leaks nothing.
    sets_.insert(set.get());
    return *set.release();
}

void Damage::ChildCollector::SetFactory::disposeSet(Set& set)
{
    // Erasing first proves ownership before anything is deleted.
    if (sets_.erase(&set) == 0) {
        throw std::logic_error("Damage::SetFactory::disposeSet");
    }
    delete &set;
}

void Damage::ChildCollector::SetFactory::clear()
{
    for (Set* set : sets_) {
        delete set;
    }
    sets_.clear();
}

void Damage::ChildCollector::resetSets()
{
    for (Set* set : factory_.sets()) {
        set->reset();
    }
}

Damage::Set& Damage::ChildCollector::acquireSet(const Graphic& graphic, const Group* parent)
{
    // With root R, its child A and A's child B: R and A each get a new record, and B shares A's.
    // Deeper graphics inherit the same one through their parents.
    if (parent && parent != listener_.root()) {
        if (Set* set = listener_.damageSet(*parent)) {
            return *set;
        }
    }
    return factory_.createSet(graphic);
}

void Damage::ChildCollector::apply(const geom::Box<float>& box)
{
    for (Set* set : factory_.sets()) {
        set->box.unite(box);
        ++set->notices;
    }
}

const Damage::Set& Damage::ChildCollector::damageFor(const Graphic& graphic) const
{
    static const Set kEmpty;
    const Set* set = listener_.damageSet(graphic);
    return set ? *set : kEmpty;
}

Damage::Set* Damage::ChildCollector::restrictDamageFor(const Graphic& graphic, unsigned position)
{
    Set* set = listener_.damageSet(graphic);
    // The position applies to all graphics sharing the record and counts from the next change on.
    if (set) {
        set->position = position;
    }
    return set;
}

void Damage::ChildCollector::notify()
{
    if (delegate_.value()) {
        (*delegate_.value())(*this);
    }
}

} // namespace graphics
