#pragma once

#include "model/storage/library/VoruzaLibraryAnalytics.h"
#include "model/storage/library/VoruzaLibraryComposite.h"

#include <optional>

// One changing operation of a library, outermost first: its analytics scope (when it reports an action),
// the library lock, one change bracket. `body` sets only the operation's own error, which is what the
// scope reports; the caller's slot gets a failed commit's error over it.
template <class Body>
auto runLibraryChange(VoruzaLibraryComposite& library, const char* action,
                      const std::shared_ptr<VoruzaLibraryElement>& element, ns::ErrorPtr* andError, Body body,
                      const std::shared_ptr<VoruzaLibraryRepresentation>& representation = nullptr)
{
    ns::ErrorPtr own;
    ns::ErrorPtr commit;
    decltype(body(own)) result;
    {
        std::optional<VoruzaLibraryAnalyticsOperation> scope;
        if (action)
            scope.emplace(action, library.shared_from_this(), element, representation, &own);
        {
            StLibraryLocker locker(library);
            StBeginEndLibraryOperation bracket(library, &commit);
            result = body(own);
        }
        if (andError && (commit || own))
            *andError = commit ? commit : own;
    }
    return result;
}
