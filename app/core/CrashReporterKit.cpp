/*
 * Keeps the process's one crash-reporting kit in a mutex-guarded slot. The slot starts with a kit
 * whose calls do nothing, so callers need no check before a real one is installed.
 */
#include "app/core/CrashReporterKit.h"

namespace {

// No crash-reporting service is linked here: the kit takes every call and sends nothing.
class QuietCrashReporterKit : public CrashReporterKit {
public:
    void configureWithIdentifier(const std::string&, std::weak_ptr<CrashReporterKitDelegate>) override {}
    void setUserEmail(const std::string&) override {}
    void setCrashManagerStatus(int) override {}
    void startManager() override {}
};

std::mutex& kitMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<CrashReporterKit>& kitSlot()
{
    static std::shared_ptr<CrashReporterKit> kit = std::make_shared<QuietCrashReporterKit>();
    return kit;
}

} // namespace

std::shared_ptr<CrashReporterKit> CrashReporterKit::sharedManager()
{
    // The pointer is copied out under the lock, so a caller's kit stays alive if another replaces
    // it meanwhile.
    std::lock_guard lock(kitMutex());
    return kitSlot();
}

void CrashReporterKit::setSharedManager(std::shared_ptr<CrashReporterKit> kit)
{
    // Null puts a quiet kit back, so sharedManager never returns null.
    if (!kit)
        kit = std::make_shared<QuietCrashReporterKit>();
    std::lock_guard lock(kitMutex());
    kitSlot() = std::move(kit);
}
