#pragma once

#include "app/model/AnyCommand.h"

#include <cstdint>

// Undo and redo of the open page's drawing layer, and the history scrub. Main thread only.
class HistoryCommands : public AnyCommand {
public:
    // True when at least one step was undone; failures are presented and answer false.
    static bool undo(std::uint64_t count);
    static bool redo(std::uint64_t count);
    static void beginHistoryScrub();
    static void endHistoryScrub();
};
