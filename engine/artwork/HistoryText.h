#pragma once

#include <functional>
#include <string>

namespace base {
class FileHandle;
class Progress;
} // namespace base

namespace graphics {
class Collective;
}

namespace artwork {

class StateChangeSet;
class StateChangeSequence;

// The journal's history as text: one "|" step after another up to the current one, each a "," list of
// "group:memento" entries (the group's id, then its members memento). What is read comes from other devices,
// so every entry and the whole history are checked against the collective before they are trusted.
class HistoryText {
public:
    // Replaces the file's bytes with the steps up to the sequence's position.
    static void write(const StateChangeSequence& sequence, const std::string& path);
    // The whole text of an opened file, cancellable between chunks; closes the file.
    static std::string read(base::FileHandle& file, const base::Progress& progress);
    // Fills one new step, made by `mark`, per step of the text. Throws std::logic_error for an entry that names
    // no graphic of the collective, or a graphic that is not one of its groups.
    static void parse(const std::string& text, graphics::Collective& collective, const base::Progress& progress,
                      const std::function<StateChangeSet&()>& mark);
    // Throws std::logic_error "Journal invalid history" unless undoing every step from the current one back
    // keeps a sound tree: scripts that fit the children they meet, no graphic in two groups or in itself.
    static void checkFitsGraphics(const StateChangeSequence& sequence, const graphics::Collective& collective);

private:
    static void parseStep(StateChangeSet& step, const std::string& piece, graphics::Collective& collective);
    static void parseEntry(StateChangeSet& step, const std::string& item, graphics::Collective& collective);
};

} // namespace artwork
