#pragma once

#include "device/plugins/net_adonit/AdonitPenKit.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace device_testing {

// The Adonit kit as a test sets it: one stylus whose values, touches and memory the test scripts.
// Notifications go to the plug-in on the calling thread, as the kit's own thread would post them.
class ScriptedAdonitPenKit : public AdonitPenKit {
public:
    // Scripting.
    void setModelCode(int code);
    void setSerialNumber(std::optional<std::string> serial);
    void setRawPressure(int raw);
    void setTouch(const ui::Touch& touch, std::optional<AdonitTouchReading> reading, int identification);
    // Every memory call fails with this error from now on; none makes them work again.
    void failMemoryWith(ns::ErrorPtr error);
    void postConnectionStatus(AdonitConnectionStatus status);
    void postBatteryLevel(unsigned long level);
    void postButton(unsigned long button, AdonitButtonEdge edge);
    // Ends a running search as the kit would, on the calling thread.
    void finishDiscovery();

    std::vector<std::string> calls() const;
    bool called(const std::string& call) const;
    void clearCalls();
    // Blocks until the call has been made, from any thread.
    void waitForCall(const std::string& call) const;
    bool hasObserver() const;
    bool hasPalmRejectorDelegate() const;
    double lastSmoothingAmount() const;

    void enable(AdonitPowerAlert powerAlert) override;
    void disable() override { record("disable"); }
    int writingStyle() override;
    void setWritingStyle(int style) override;
    bool rejectMode() override;
    void setRejectMode(bool reject) override;
    double unconnectedPressure() override;
    void setUnconnectedPressure(double pressure) override;
    void setPalmRejectorDelegate(std::weak_ptr<AdonitPalmRejectorDelegate> delegate) override;
    void startDiscovery(std::function<void()> completion) override;
    void stopDiscovery() override { record("stopDiscovery"); }
    void disconnectStylus() override { record("disconnectStylus"); }
    void registerView(const std::shared_ptr<ui::View>&) override { record("registerView"); }
    void unregisterView(const std::shared_ptr<ui::View>&) override { record("unregisterView"); }
    void setObserver(std::weak_ptr<AdonitPenKitObserver> observer) override;

    int modelCode() override;
    std::optional<std::string> serialNumber() override;
    std::optional<std::string> hardwareVersion() override;
    std::optional<std::string> firmwareVersion() override;
    unsigned long batteryLevel() override;
    int rawPressure() override;
    std::optional<AdonitTouchReading> touchReading(const ui::Touch& touch, const ui::View* view,
                                                   AdonitLineSmoothing smoothing) override;
    int touchIdentification(const ui::Touch& touch) override;

    bool setLEDColor(const cg::Color& color, double transitionTime, ns::ErrorPtr* error) override;
    cg::Color identityColor(ns::ErrorPtr* error) override;
    bool setIdentityColor(const cg::Color& color, ns::ErrorPtr* error) override;
    bool isFactoryClean(ns::ErrorPtr* error) override;
    bool resetToFactory(ns::ErrorPtr* error) override;
    std::optional<ns::Data> preferenceData(ns::ErrorPtr* error) override;
    bool setPreferenceData(const ns::Data& data, ns::ErrorPtr* error) override;
    std::optional<std::string> friendlyName(ns::ErrorPtr* error) override;
    bool setFriendlyName(const std::string& name, ns::ErrorPtr* error) override;
    std::optional<std::string> ownerLink(ns::ErrorPtr* error) override;
    bool setOwnerLink(const std::string& link, ns::ErrorPtr* error) override;
    std::optional<std::string> currentClipboardAddress(ns::ErrorPtr* error) override;
    bool pushClipboardAddress(const std::string& address, ns::ErrorPtr* error) override;
    unsigned long clipboardAddressCount() override;
    void enumerateClipboardAddresses(const ClipboardAddressBlock& block) override;

private:
    struct TouchScript {
        std::optional<AdonitTouchReading> reading;
        int identification = 0;
    };
    void record(std::string call);
    // Records the memory call; false with the scripted error when memory fails.
    bool memoryCall(const std::string& call, ns::ErrorPtr* error);
    std::shared_ptr<AdonitPenKitObserver> observer() const;

    mutable std::mutex mutex_; // guards everything below: the plug-in warms its values from a background queue
    mutable std::condition_variable called_;
    std::vector<std::string> calls_;
    std::weak_ptr<AdonitPenKitObserver> observer_;
    std::weak_ptr<AdonitPalmRejectorDelegate> palmRejector_;
    std::function<void()> discoveryCompletion_;
    int modelCode_ = 5;
    std::optional<std::string> serial_ = std::string("adonit-serial-1");
    int writingStyle_ = 0;
    bool rejectMode_ = false;
    double unconnectedPressure_ = -1;
    unsigned long battery_ = 0;
    int rawPressure_ = 0;
    double smoothingAmount_ = 0;
    std::map<const ui::Touch*, TouchScript> touches_;
    ns::ErrorPtr memoryError_;
    cg::Color identityColor_{0, 0, 0, 0};
    bool factoryClean_ = true;
    std::optional<ns::Data> preferenceData_;
    std::optional<std::string> friendlyName_;
    std::optional<std::string> ownerLink_;
    std::vector<std::string> clipboard_;
};

} // namespace device_testing
