#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/SharedSlot.h"

#include <functional>
#include <memory>

namespace ns::testing {
template <class T> struct SharedInstance;
}

inline constexpr const char VoruzaUXAppLibraryErrorDomain[] = "VoruzaUXAppLibraryErrorDomain";

// The catalogue of the maker's applications. The desktop has no store to list them from, so the catalogue
// is not available: every request ends in its error block, on the caller's turn of the main run loop.
class VoruzaUXAppLibrary {
public:
    using Completion = std::function<void()>;
    using ErrorHandler = std::function<void(const ns::ErrorPtr&)>;
    static constexpr long kNotAvailable = 1;

    static std::shared_ptr<VoruzaUXAppLibrary> sharedLibrary();
    virtual ~VoruzaUXAppLibrary() = default;
    // Exactly one of the blocks runs once the catalogue has closed or could not come up.
    virtual void popupAppLibrary(Completion completion, ErrorHandler onError);

private:
    template <class> friend struct ns::testing::SharedInstance;
    static ns::SharedSlot<VoruzaUXAppLibrary>& sharedSlot();
};
