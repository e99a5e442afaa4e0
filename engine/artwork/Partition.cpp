/*
 * Ties a collective's membership to its graphics tree. The adding event leads to moveIn, which
 * carries an added subtree into this collective, while insertMember and removeMember keep a count
 * that calls becameEmpty when it falls to zero; AutoPartition then deletes itself.
 */
#include "engine/artwork/Partition.h"

#include "engine/graphics/Events.h"
#include "engine/graphics/Group.h"

namespace artwork {

Partition::Partition() : journal_(*this, Journal::Recording::off)
{
    addEventListener(*this, &Partition::handleAdding);
}

Partition::~Partition()
{
    removeEventListener(*this, &Partition::handleAdding);
}

bool Partition::parseHistoryFromFile(const std::string& path, const base::Progress& progress)
{
    return journal_.parseHistoryFromFile(path, progress);
}

void Partition::saveHistoryToFile(const std::string& path) const
{
    journal_.saveHistoryToFile(path);
}

void Partition::destroying()
{
    Collective::destroying();
    journal_.clear();
}

void Partition::insertMember(const graphics::Graphic& graphic)
{
    Collective::insertMember(graphic);
    ++members_;
}

void Partition::removeMember(const graphics::Graphic& graphic)
{
    Collective::removeMember(graphic);
    // The test against zero keeps the unsigned count from wrapping. Nothing may touch the object
    // after becameEmpty, since AutoPartition's version has deleted it by then.
    if (members_ > 0 && --members_ == 0) {
        becameEmpty();
    }
}

void Partition::becameEmpty() {}

void Partition::handleAdding(const graphics::Adding& event)
{
    moveIn(event.graphic);
}

void Partition::moveIn(const graphics::Graphic& graphic)
{
    graphics::Collective* current = graphic.collective();
    if (current == this) {
        return;
    }
    // Returning before the recursion leaves the other partition's root and its descendants where
    // they are.
    if (auto* other = dynamic_cast<Partition*>(current); other && other->root() == &graphic) {
        return;
    }
    graphic.setCollective(this);
    if (auto* group = dynamic_cast<const graphics::Group*>(&graphic)) {
        for (const auto& child : group->children()) {
            moveIn(*child);
        }
    }
}

void AutoPartition::becameEmpty()
{
    delete this;
}

} // namespace artwork
