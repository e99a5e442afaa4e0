#pragma once

#include <memory>
#include <mutex>
#include <vector>

namespace ns {
class Progress;
}

namespace voruzadcx {

// A recursive lock whose holders queue progress cancellations to run once the outermost holder has let go:
// a cancelled transfer may answer on the cancelling thread, and its answer takes this lock again.
class DeferredCancelLock {
public:
    void lock();
    void unlock();
    // Only while held.
    void cancelAfterUnlock(std::shared_ptr<ns::Progress> progress);

private:
    std::recursive_mutex mutex_;
    // Guarded by mutex_.
    int depth_ = 0;
    std::vector<std::shared_ptr<ns::Progress>> cancels_;
};

} // namespace voruzadcx
