#pragma once

#include <exception>

namespace base {

// The cancellation hook handed to long-running loaders and writers.
class Progress {
public:
    // Thrown by throwIfCancelled(); the caller that supplied the progress catches it.
    class Cancel : public std::exception {};

    virtual ~Progress() = default;

    // A progress that is never cancelled.
    static const Progress& defaultProgress();

    bool isCancelled() const { return cancelProgress(); }
    void throwIfCancelled() const
    {
        if (cancelProgress()) {
            throw Cancel();
        }
    }

    virtual bool cancelProgress() const { return false; }
};

} // namespace base
