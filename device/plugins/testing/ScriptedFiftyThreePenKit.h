#pragma once

#include "device/plugins/com_fiftythree/FiftyThreePenKit.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace device_testing {

// The FiftyThree kit as a test sets it. Callbacks go to the plug-in on the calling thread, as the kit's
// own thread would send them.
class ScriptedFiftyThreePenKit : public FiftyThreePenKit {
public:
    // Connected states are those at or above this.
    static constexpr int kConnectedState = 3;

    // Sets the state and tells the plug-in.
    void changeState(int state);
    // Sets the battery class and tells the plug-in.
    void changeBattery(int batteryClass);
    void changeClassification(const ui::Touch& touch, int from, int to);
    void setClassification(const ui::Touch& touch, std::optional<int> classification);
    void setState(int state);
    std::vector<std::string> calls() const;

    std::string versionText() override { return "1.0 (scripted)"; }
    void setLogLevel(int level) override;
    void setDelegate(std::weak_ptr<FiftyThreePenKitDelegate> delegate) override;
    void setKeepsPairingOnLongPress(bool keep) override;
    int state() override;
    bool isConnectedState(int state) override { return state >= kConnectedState; }
    bool isPairingSpotPressed() override;
    void setPairingSpotPressed(bool pressed) override;
    void disconnectOrBecomeSingle() override;
    void dispatchEvent(ui::Event&) override;
    std::optional<int> classification(const ui::Touch& touch) override;
    bool offersSmoothedRadius() override { return true; }
    std::optional<double> smoothedRadius(const ui::Touch& touch) override;
    int batteryClass() override;

private:
    void record(std::string call);
    std::shared_ptr<FiftyThreePenKitDelegate> delegate() const;

    mutable std::mutex mutex_; // guards everything below: tests call back from their own threads
    std::weak_ptr<FiftyThreePenKitDelegate> delegate_;
    int state_ = 0;
    int battery_ = 0;
    bool spotPressed_ = false;
    std::map<const ui::Touch*, int> classifications_;
    std::vector<std::string> calls_;
};

} // namespace device_testing
