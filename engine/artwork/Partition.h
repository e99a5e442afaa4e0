#pragma once

#include "engine/artwork/Journal.h"
#include "engine/graphics/Collective.h"

#include <cstdint>
#include <string>

namespace artwork {

// A collective with its own undo journal that keeps whole subtrees inside itself: a graphic added to one of its
// groups moves in with all its descendants, except a graphic that is the root of a partition of its own.
class Partition : public graphics::Collective {
public:
    Partition();
    ~Partition() override;

    void setRoot(const graphics::Graphic* root) { root_ = root; }
    const graphics::Graphic* root() const { return root_; }

    Journal& journal() { return journal_; }
    const Journal& journal() const { return journal_; }
    std::uint64_t numMembers() const { return members_; }

    bool parseHistoryFromFile(const std::string& path, const base::Progress& progress);
    void saveHistoryToFile(const std::string& path) const;

    void destroying() override;
    void insertMember(const graphics::Graphic& graphic) override;
    void removeMember(const graphics::Graphic& graphic) override;
    // Called when the last member has left.
    virtual void becameEmpty();

private:
    void handleAdding(const graphics::Adding& event);
    void moveIn(const graphics::Graphic& graphic);

    Journal journal_;
    std::uint64_t members_ = 0;
    const graphics::Graphic* root_ = nullptr;
};

// A layer's partition: it lives exactly as long as it has members, and deletes itself when the last one leaves.
// Always made with new.
class AutoPartition : public Partition {
public:
    AutoPartition() = default;
    ~AutoPartition() override = default;

    void becameEmpty() override;
};

} // namespace artwork
