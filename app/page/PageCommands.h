#pragma once

#include "app/model/AnyCommand.h"

#include <functional>

// Page commands as far as start-up uses them.
class PageCommands : public AnyCommand {
public:
    // Recovers the page of the autosave backup and answers the responder.
    static void recoverBackups(const TWKCommandResponderPtr& responder);

    // Until backup recovery is built, start-up goes on at once with no page recovered; tests put a
    // recorder here.
    using RecoverBackupsHandler = std::function<void(const TWKCommandResponderPtr&)>;
    static void setRecoverBackupsHandler(RecoverBackupsHandler handler);
};
