#include "device/plugins/com_fiftythree/FiftyThreePenKit.h"

namespace {

class UnavailableFiftyThreePenKit : public FiftyThreePenKit {
public:
    std::string versionText() override { return "unavailable"; }
    void setLogLevel(int) override {}
    void setDelegate(std::weak_ptr<FiftyThreePenKitDelegate>) override {}
    void setKeepsPairingOnLongPress(bool) override {}
    int state() override { return 0; }
    bool isConnectedState(int) override { return false; }
    // Stays false even after setPairingSpotPressed(true), so stopDiscovery() has nothing to
    // release.
    bool isPairingSpotPressed() override { return false; }
    void setPairingSpotPressed(bool) override {}
    void disconnectOrBecomeSingle() override {}
    void dispatchEvent(ui::Event&) override {}
    // Without a class, the plug-in's type and pressure queries return false.
    std::optional<int> classification(const ui::Touch&) override { return std::nullopt; }
    bool offersSmoothedRadius() override { return false; }
    std::optional<double> smoothedRadius(const ui::Touch&) override { return std::nullopt; }
    int batteryClass() override { return 0; }
};

} // namespace

std::shared_ptr<FiftyThreePenKit> FiftyThreePenKit::unavailable()
{
    return std::make_shared<UnavailableFiftyThreePenKit>();
}
