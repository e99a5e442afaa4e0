/*
 * Appends each call to a list as text and keeps the latest delegate, status and started flag. One
 * mutex guards all of these, in the getters too, so calls may come from several threads.
 */
#include "app/core/testing/RecordingCrashReporterKit.h"

void RecordingCrashReporterKit::configureWithIdentifier(const std::string& identifier,
                                                        std::weak_ptr<CrashReporterKitDelegate> delegate)
{
    std::lock_guard lock(mutex_);
    calls_.push_back("configure:" + identifier);
    delegate_ = std::move(delegate);
}

void RecordingCrashReporterKit::setUserEmail(const std::string& email)
{
    std::lock_guard lock(mutex_);
    calls_.push_back("email:" + email);
}

void RecordingCrashReporterKit::setCrashManagerStatus(int status)
{
    std::lock_guard lock(mutex_);
    calls_.push_back("status:" + std::to_string(status));
    // Only the latest status is kept here; earlier ones remain in calls_.
    status_ = status;
}

void RecordingCrashReporterKit::startManager()
{
    std::lock_guard lock(mutex_);
    calls_.push_back("start");
    started_ = true;
}

std::vector<std::string> RecordingCrashReporterKit::calls() const
{
    std::lock_guard lock(mutex_);
    // A copy made under the lock, so a test can walk it while other threads add calls.
    return calls_;
}

std::shared_ptr<CrashReporterKitDelegate> RecordingCrashReporterKit::delegate() const
{
    std::lock_guard lock(mutex_);
    // Null before configuring and once the delegate has been destroyed.
    return delegate_.lock();
}

int RecordingCrashReporterKit::crashManagerStatus() const
{
    std::lock_guard lock(mutex_);
    return status_;
}

bool RecordingCrashReporterKit::isStarted() const
{
    std::lock_guard lock(mutex_);
    return started_;
}
