#pragma once

#include "kit/TWKAnyCommand.h"

// Frees caches when the system is low on memory.
class MemoryCommands : public TWKAnyCommand {
public:
    static void respondToMemoryWarning();
    static void flushCaches();
};
