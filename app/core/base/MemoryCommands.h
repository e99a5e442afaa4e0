#pragma once

#include "app/model/AnyCommand.h"

// Frees caches when the system is low on memory.
class MemoryCommands : public AnyCommand {
public:
    static void respondToMemoryWarning();
    static void flushCaches();
};
