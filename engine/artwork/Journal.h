#pragma once

#include "engine/graphics/Group.h"

#include <memory>
#include <string>

namespace base {
class Progress;
}

namespace graphics {
class Collective;
}

namespace artwork {

// The undo history of one collective: steps of captured states, collected in nested groups (one stroke is one
// group), undone and redone by swapping the captured states with the live ones.
class Journal {
public:
    // Kept for callers that pass it; the journal never records outside a group.
    enum class Recording { off, on };

    class Impl;

    Journal(graphics::Collective& collective, Recording recording);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Drops every step and every open group.
    void clear();
    void beginGroup();
    // Both throw std::logic_error "Journal::endGroup()" when no group is open.
    void endGroup();
    void abortGroup();

    void mark();
    void trimBack();
    void rollBack();
    void rollForward();
    int numBack(bool skipEmpty) const;
    int numForward() const;

    // Takes the memento only when there is a current step; otherwise it stays with the caller.
    void insertMemento(graphics::Group& group, std::unique_ptr<graphics::Group::MembersMemento>&& memento);

    void saveHistoryToFile(const std::string& path) const;
    // False when cancelled (no steps are left then); a bad history is dropped and still gives true.
    bool parseHistoryFromFile(const std::string& path, const base::Progress& progress);

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace artwork
