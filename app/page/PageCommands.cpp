/*
 * Keeps one process-wide, replaceable handler for backup recovery; without a handler, a given
 * responder is answered at once with an empty result.
 */
#include "app/page/PageCommands.h"

namespace {
PageCommands::RecoverBackupsHandler& handler()
{
    static PageCommands::RecoverBackupsHandler h;
    return h;
}
} // namespace

void PageCommands::recoverBackups(const TWKCommandResponderPtr& responder)
{
    if (handler()) {
        handler()(responder);
        return;
    }
    if (responder)
        responder->result(std::any());
}

void PageCommands::setRecoverBackupsHandler(RecoverBackupsHandler h)
{
    handler() = std::move(h);
}
