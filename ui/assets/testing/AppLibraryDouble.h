#pragma once

#include "ui/assets/applibrary/VoruzaUXAppLibrary.h"

#include <vector>

namespace voruza::testing {

// Keeps each request's blocks until the test ends it, as a catalogue still coming up would.
class AppLibraryDouble : public VoruzaUXAppLibrary {
public:
    void popupAppLibrary(Completion completion, ErrorHandler onError) override
    {
        requests.push_back({std::move(completion), std::move(onError)});
    }
    struct Request {
        Completion completion;
        ErrorHandler onError;
    };
    std::vector<Request> requests;
};

} // namespace voruza::testing
