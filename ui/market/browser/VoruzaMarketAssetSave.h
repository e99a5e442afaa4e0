#pragma once

#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/objects/Error.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class VoruzaCloud;
class VoruzaMarketAsset;
namespace ns {
class Timer;
} // namespace ns

// The saving of one market asset into one design library, shared by every market screen that saves: the service
// copies the asset into the user's storage and adds it to the library. The add waits for a running library sync
// by the run loop's timer (the window keeps serving), then goes whether the sync ended or not. Each failure is
// told to the screen's error handler; the outcome is told once, when both answers are in or at the first
// failure. Main thread; the screen holds the save while it matters and the handlers hold the screen weakly.
class VoruzaMarketAssetSave : public std::enable_shared_from_this<VoruzaMarketAssetSave> {
public:
    static constexpr ns::Clock::Duration kSyncPause = std::chrono::milliseconds(100);
    static constexpr int kSyncPauses = 50;
    static constexpr long kCopyPriority = -4;

    enum class Outcome { Saved, Failed };
    using ErrorHandler = std::function<void(const ns::ErrorPtr&)>;
    using Finished = std::function<void(Outcome)>;

    // Sends the copy now and the add once no sync runs.
    static std::shared_ptr<VoruzaMarketAssetSave> start(std::shared_ptr<VoruzaMarketAsset> asset, std::string libraryId,
                                                        std::shared_ptr<VoruzaCloud> cloud, ErrorHandler onError,
                                                        Finished onFinished);
    const std::shared_ptr<VoruzaMarketAsset>& asset() const { return asset_; }
    bool isFinished() const { return told_; }
    // Both the copy's and the add's answers are in.
    bool isAnswered() const { return copied_.has_value() && added_.has_value(); }

private:
    VoruzaMarketAssetSave() = default;
    void addWhenSynced(int pausesLeft);
    void sendAdd();
    void failed(const ns::ErrorPtr& error, std::optional<bool>& part);
    void finish();

    std::shared_ptr<VoruzaMarketAsset> asset_;
    std::string libraryId_;
    std::shared_ptr<VoruzaCloud> cloud_;
    ErrorHandler onError_;
    Finished onFinished_;
    std::optional<bool> copied_, added_;
    bool told_ = false;
    std::shared_ptr<ns::Timer> wait_;
};
