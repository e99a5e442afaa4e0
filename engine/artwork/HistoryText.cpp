#include "engine/artwork/HistoryText.h"

#include "engine/artwork/StateChangeSet.h"
#include "engine/base/streams/BufferedFileStreamSink.h"
#include "engine/base/files/FileHandle.h"
#include "engine/base/jobs/Progress.h"
#include "engine/graphics/Collective.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace artwork {

using Edit = Group::MembersMemento::Edit;

void HistoryText::write(const StateChangeSequence& sequence, const std::string& path)
{
    // Through a temporary renamed over the old file, like the page: a crash leaves the old history or the new.
    base::BufferedFileStreamSink file;
    file.open(path);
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
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        file.write(bytes, bytes + text.size());
    }
    file.close();
}

std::string HistoryText::read(base::FileHandle& file, const base::Progress& progress)
{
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
    return content;
}

void HistoryText::parse(const std::string& content, graphics::Collective& collective, const base::Progress& progress,
                        const std::function<StateChangeSet&()>& mark)
{
    std::size_t start = 0;
    while (start <= content.size()) {
        std::size_t end = content.find('|', start);
        if (end == std::string::npos) {
            end = content.size();
        }
        progress.throwIfCancelled();
        if (end > start) {
            parseStep(mark(), content.substr(start, end - start), collective);
        }
        start = end + 1;
    }
}

// One "group:memento" entry per item; the group must be one of this collective's groups.
void HistoryText::parseStep(StateChangeSet& step, const std::string& piece, graphics::Collective& collective)
{
    std::size_t start = 0;
    while (start <= piece.size()) {
        std::size_t end = piece.find(',', start);
        if (end == std::string::npos) {
            end = piece.size();
        }
        if (end > start) {
            parseEntry(step, piece.substr(start, end - start), collective);
        }
        start = end + 1;
    }
}

void HistoryText::parseEntry(StateChangeSet& step, const std::string& item, graphics::Collective& collective)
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
    Graphic* graphic = collective.graphicForId(id);
    if (!graphic) {
        throw std::logic_error("Journal invalid graphicId");
    }
    if (i >= item.size()) {
        return;
    }
    // The file comes from other devices: only a group of this history's own collective can be swapped.
    auto* group = dynamic_cast<Group*>(graphic);
    if (!group || group->collective() != &collective) {
        throw std::logic_error("Journal invalid history");
    }
    std::string rest = item.substr(i + 1);
    const std::size_t lineFeed = rest.find('\n');
    if (lineFeed != std::string::npos) {
        rest.resize(lineFeed);
    }
    auto memento = std::make_unique<Group::MembersMemento>();
    memento->fromString(rest, collective);
    auto [entry, added] = step.states.try_emplace(group);
    if (added) {
        entry->second.members = std::move(memento);
    }
}

namespace {

using HistoryList = std::vector<const Graphic*>;

// The groups' children and the graphics' parents as the history, walked back, has left them so far: only the
// groups and graphics that moved are held, the rest read from the collective as it stands.
struct HistoryPaper {
    std::unordered_map<const Group*, HistoryList> lists;
    std::unordered_map<const Graphic*, const Group*> parents;

    HistoryList& listOf(const Group* group)
    {
        auto found = lists.find(group);
        if (found == lists.end()) {
            HistoryList list;
            list.reserve(group->numChildren());
            for (const auto& child : group->children()) {
                list.push_back(child.get());
            }
            found = lists.emplace(group, std::move(list)).first;
        }
        return found->second;
    }
    const Group* parentOf(const Graphic* graphic) const
    {
        auto found = parents.find(graphic);
        return found == parents.end() ? graphic->parent() : found->second;
    }
};

[[noreturn]] void refuseHistory()
{
    throw std::logic_error("Journal invalid history");
}

// A group's members script of one step: the graphics it brings into the group.
struct HistoryMove {
    const Group* group;
    const Group::MembersMemento* memento;
    HistoryList joining;
};

// A compressed script's leavers lose their parent, and its new members join the move.
void historyCompressedLeaving(HistoryPaper& paper, const HistoryList& list, HistoryMove& move)
{
    const Group::MembersMemento& memento = *move.memento;
    std::size_t c = 0;
    std::size_t m = 0;
    for (int code : memento.edits()) {
        const Edit edit = Edit::decode(code);
        const std::size_t count = static_cast<std::size_t>(edit.count);
        if (edit.kind == Edit::Kind::onlyInMemento) {
            for (std::size_t i = 0; i < count; ++i) {
                move.joining.push_back(memento.items()[m + i].get());
            }
            m += count;
            continue;
        }
        if (edit.kind == Edit::Kind::onlyInGroup) {
            for (std::size_t i = 0; i < count; ++i) {
                paper.parents[list[c + i]] = nullptr;
            }
        }
        c += count;
    }
}

// A whole list's script: no member twice; the children it leaves out lose their parent, and those it adds join.
void historyWholeLeaving(HistoryPaper& paper, const HistoryList& list, HistoryMove& move)
{
    const Group::MembersMemento& memento = *move.memento;
    std::unordered_set<const Graphic*> next;
    for (const auto& item : memento.items()) {
        if (!next.insert(item.get()).second) {
            refuseHistory();
        }
    }
    std::unordered_set<const Graphic*> old(list.begin(), list.end());
    for (const Graphic* child : list) {
        if (!next.count(child)) {
            paper.parents[child] = nullptr;
        }
    }
    for (const auto& item : memento.items()) {
        if (!old.count(item.get())) {
            move.joining.push_back(item.get());
        }
    }
}

// Each of a step's scripts, checked against the children it meets; their leavers have left once it returns.
std::vector<HistoryMove> historyStepLeaving(HistoryPaper& paper, const StateChangeSet& set)
{
    std::vector<HistoryMove> moves;
    for (const auto& [graphic, entry] : set.states) {
        if (!entry.members) {
            continue;
        }
        const auto* group = static_cast<const Group*>(graphic);
        const Group::MembersMemento& memento = *entry.members;
        HistoryList& list = paper.listOf(group);
        if (!memento.fitsChildren(list.size())) {
            refuseHistory();
        }
        HistoryMove move{group, &memento, {}};
        if (memento.isCompressed()) {
            historyCompressedLeaving(paper, list, move);
        } else {
            historyWholeLeaving(paper, list, move);
        }
        moves.push_back(std::move(move));
    }
    return moves;
}

// The move's new members come in: each of this collective, in no group, and neither the group nor an ancestor.
void historyJoin(HistoryPaper& paper, const HistoryMove& move, const graphics::Collective& collective)
{
    for (const Graphic* joining : move.joining) {
        if (joining->collective() != &collective || paper.parentOf(joining) != nullptr) {
            refuseHistory();
        }
        for (const Graphic* a = move.group; a; a = paper.parentOf(a)) {
            if (a == joining) {
                refuseHistory();
            }
        }
        paper.parents[joining] = move.group;
    }
}

// The group's list as the script leaves it.
void historyApplyScript(HistoryList& list, const Group::MembersMemento& memento)
{
    if (!memento.isCompressed()) {
        list.clear();
        for (const auto& item : memento.items()) {
            list.push_back(item.get());
        }
        return;
    }
    std::size_t c = 0;
    std::size_t m = 0;
    for (int code : memento.edits()) {
        const Edit edit = Edit::decode(code);
        const std::size_t count = static_cast<std::size_t>(edit.count);
        switch (edit.kind) {
        case Edit::Kind::kept:
            c += count;
            break;
        case Edit::Kind::onlyInGroup:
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

} // namespace

// Walks the read history back to its start on paper: every script must fit the children it will meet, and
// no graphic may come into a group while it sits in another one, twice, or into itself or an ancestor. Only
// the graphics that move are looked at, so a long history of strokes is checked in about linear time.
void HistoryText::checkFitsGraphics(const StateChangeSequence& sequence, const graphics::Collective& collective)
{
    HistoryPaper paper;
    for (int s = sequence.position - 1; s >= 0; --s) {
        const std::vector<HistoryMove> moves = historyStepLeaving(paper, *sequence.sets[s]);
        // Everything that leaves has left before anything comes in, so a graphic may change groups in a step.
        for (const HistoryMove& move : moves) {
            historyJoin(paper, move, collective);
            historyApplyScript(paper.listOf(move.group), *move.memento);
        }
    }
}

} // namespace artwork
