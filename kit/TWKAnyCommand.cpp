#include "kit/TWKAnyCommand.h"

#include "kit/TWKErrorPresenter.h"

TWKCommandResponderPtr TWKAnyCommand::errorResponder(TWKCommandResponderPtr responder)
{
    return TWKCommandResponder::chain(std::move(responder), TWKErrorCommandResponder::errorCommandResponder());
}

void TWKAnyCommand::presentError(const ns::ErrorPtr& error)
{
    if (auto presenter = TWKErrorPresenter::instance()) {
        presenter->presentError(error);
    }
}
