#pragma once

#include "StorageSessionFixture.h"

#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/storage/testing/RecordingDCXDoubles.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace storagetest {

using voruza::testing::RecordingComponent;
using voruza::testing::RecordingComposite;
using voruza::testing::RecordingManifest;
using voruza::testing::StorageAnswer;

// One completion, handed over from whichever thread ran it.
template <typename T> class Outcome {
public:
    std::function<void(const T&, const ns::ErrorPtr&)> handler()
    {
        return [this](const T& value, const ns::ErrorPtr& error) {
            std::lock_guard lock(mutex_);
            value_ = value;
            error_ = error;
            thread_ = std::this_thread::get_id();
            ++calls_;
            changed_.notify_all();
        };
    }
    bool wait(std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [this] { return calls_ > 0; });
    }
    T value()
    {
        std::lock_guard lock(mutex_);
        return value_;
    }
    ns::ErrorPtr error()
    {
        std::lock_guard lock(mutex_);
        return error_;
    }
    std::thread::id thread()
    {
        std::lock_guard lock(mutex_);
        return thread_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int calls_ = 0;
    T value_{};
    ns::ErrorPtr error_;
    std::thread::id thread_;
};

inline bool hasCode(const ns::ErrorPtr& error, const char* domain, long code)
{
    return error && error->domain() == domain && error->code() == code;
}

class DCXRequestsTest : public StorageSessionTest {
protected:
    std::shared_ptr<RecordingComposite> composite(const std::string& href = "assets/g/c",
                                                  std::shared_ptr<RecordingManifest> manifest = nullptr)
    {
        return std::make_shared<RecordingComposite>(href, manifest ? manifest : std::make_shared<RecordingManifest>());
    }
    // Moves the manual clock a second at a time until the completion has run (jobs answered with 202).
    template <typename T> bool stepUntilDone(Outcome<T>& outcome, int maxSeconds = 60)
    {
        for (int i = 0; i < maxSeconds; ++i) {
            if (outcome.wait(std::chrono::milliseconds(50)))
                return true;
            clock.advance(std::chrono::seconds(1));
        }
        return outcome.wait();
    }
    std::string writeFile(const std::string& name, const std::string& body)
    {
        const std::string path = dir + "/" + name;
        EXPECT_TRUE(ns::FileManager::defaultManager()->writeData(ns::Data::fromString(body), path));
        return path;
    }
};

} // namespace storagetest
