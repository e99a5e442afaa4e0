/*
 * Logs the initialisation and answers its responder synchronously, so the caller has the result or
 * fault before the call returns.
 */
#include "app/core/testing/RecordingApplicationCommands.h"

#include "kit/TWKCommandResponder.h"

#include <any>

void RecordingApplicationCommands::initializeWithStoragePath(const std::string& storagePath,
                                                             const TWKCommandResponderPtr& responder, bool async)
{
    log_->push_back(std::string("ApplicationCommands.initializeWithStoragePath") + (async ? " async" : ""));
    storagePath_ = storagePath;
    // With no responder, the call is still logged and the path kept.
    if (!responder)
        return;
    if (initializationError)
        responder->fault(initializationError);
    else
        responder->result(std::any());
}
