#pragma once

#include "device/pen/VoruzaDevicePenPlugin.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>

class VoruzaDevicePen;
class VoruzaDevicePenManager;

// The pen of a machine without the maker's kit: touches that carry a force are its tip, and the desktop
// host (or a test) presses its buttons. It speaks the plug-in contract like any vendor plug-in, so the
// stylus layer cannot tell it from a Bluetooth pen.
class VoruzaDeviceSimulatedPenPlugin : public VoruzaDevicePenPlugin,
                                       public std::enable_shared_from_this<VoruzaDeviceSimulatedPenPlugin> {
public:
    static constexpr const char* kModelName = "Pelloc Simulated Pen";
    static constexpr const char* kModelID = "pelloc-simulated-pen";
    static constexpr unsigned long kWritingStyle = 2; // right hand, average

    // Makes one and installs it into the shared kit's pen manager.
    static std::shared_ptr<VoruzaDeviceSimulatedPenPlugin> install();

    const std::shared_ptr<VoruzaDevicePen>& pen() const { return pen_; }
    bool isConnected() const { return connected_; }

    // Scripting, for tests and the host.
    void connect();
    void disconnect();
    // Stands in for the touch's own force from now on; < 0 goes back to it.
    void setPressureForTouch(const ui::Touch& touch, double pressure);
    // Reclassifies a touch that is down; a change is reported to the pen manager's delegates.
    void classifyTouch(const ui::Touch& touch, unsigned long type);
    // Consulted when a touch begins; no answer keeps the force rule.
    using Classifier = std::function<std::optional<unsigned long>(const ui::Touch&)>;
    void setTouchClassifier(Classifier classifier) { classifier_ = std::move(classifier); }
    void pressButton(long button);
    void releaseButton(long button);

    // The contract.
    bool touchTypeForTouch(const ui::Touch& touch, unsigned long& touchTypeToSet) override;
    bool pressureForTouch(const ui::Touch& touch, double& pressureToSet) override;
    void preSendEvent(ui::Event& event) override;
    void postSendEvent(ui::Event& event) override;
    double unconnectedPressure() const override { return 0; }
    void setEnablePalmRejection(bool enable) override { palmRejection_ = enable; }
    bool palmRejection() const { return palmRejection_; }
    void startDiscovery() override { discovering_ = true; }
    void stopDiscovery() override { discovering_ = false; }
    void disconnectPen() override { disconnect(); }

private:
    struct Record {
        unsigned long type = 2;
        double pressure = 0;
        std::optional<double> scripted;
    };
    std::shared_ptr<VoruzaDevicePenManager> manager() const;
    static bool isPenType(unsigned long type) { return type == 4 || type == 5; }
    double pressureOf(const ui::Touch& touch, const Record& record) const;
    void reportPressure(double pressure);
    void setButton(long button, bool down);

    std::weak_ptr<VoruzaDevicePenManager> manager_;
    std::shared_ptr<VoruzaDevicePen> pen_;
    std::map<const ui::Touch*, Record> touches_;
    Classifier classifier_;
    bool connected_ = false;
    bool discovering_ = false;
    bool palmRejection_ = false;
};
