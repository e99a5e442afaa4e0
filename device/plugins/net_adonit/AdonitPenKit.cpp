/*
 * Supplies a do-nothing kit for machines without the pen hardware, so that the plug-in can call
 * its kit without asking whether there is one. Setters drop their argument and getters answer with
 * fixed values, which means that nothing written is ever read back. No observer, delegate or
 * completion is kept, so no notice starts here. The class stays private to the file and is reached
 * through AdonitPenKit::unavailable().
 */
#include "device/plugins/net_adonit/AdonitPenKit.h"

namespace {

class UnavailableAdonitPenKit : public AdonitPenKit {
public:
    void enable(AdonitPowerAlert) override {}
    void disable() override {}
    // A valid style in the kit's 0 to 5 range: the plug-in turns 2 into 1 << 2 = 4, the same value
    // it falls back to for a style out of range.
    int writingStyle() override { return 2; }
    void setWritingStyle(int) override {}
    bool rejectMode() override { return false; }
    void setRejectMode(bool) override {}
    double unconnectedPressure() override { return 0; }
    void setUnconnectedPressure(double) override {}
    void setPalmRejectorDelegate(std::weak_ptr<AdonitPalmRejectorDelegate>) override {}
    // No radio: the search never ends by itself, as a search that finds nothing.
    void startDiscovery(std::function<void()>) override {}
    void stopDiscovery() override {}
    void disconnectStylus() override {}
    void registerView(const std::shared_ptr<ui::View>&) override {}
    void unregisterView(const std::shared_ptr<ui::View>&) override {}
    void setObserver(std::weak_ptr<AdonitPenKitObserver>) override {}
    // 0 lies below the first code in the plug-in's model table, so modelForCode() answers with its
    // undefined model.
    int modelCode() override { return 0; }
    std::optional<std::string> serialNumber() override { return std::nullopt; }
    std::optional<std::string> hardwareVersion() override { return std::nullopt; }
    std::optional<std::string> firmwareVersion() override { return std::nullopt; }
    unsigned long batteryLevel() override { return 0; }
    int rawPressure() override { return 0; }
    std::optional<AdonitTouchReading> touchReading(const ui::Touch&, const ui::View*, AdonitLineSmoothing) override
    {
        return std::nullopt;
    }
    int touchIdentification(const ui::Touch&) override { return 0; }
    // This and the other calls with an error pointer report failure by their result alone and
    // leave the error unset, so the plug-in's logError() writes nothing for them.
    bool setLEDColor(const cg::Color&, double, ns::ErrorPtr*) override { return false; }
    cg::Color identityColor(ns::ErrorPtr*) override { return {0, 0, 0, 0}; }
    bool setIdentityColor(const cg::Color&, ns::ErrorPtr*) override { return false; }
    bool isFactoryClean(ns::ErrorPtr*) override { return false; }
    bool resetToFactory(ns::ErrorPtr*) override { return false; }
    std::optional<ns::Data> preferenceData(ns::ErrorPtr*) override { return std::nullopt; }
    bool setPreferenceData(const ns::Data&, ns::ErrorPtr*) override { return false; }
    std::optional<std::string> friendlyName(ns::ErrorPtr*) override { return std::nullopt; }
    bool setFriendlyName(const std::string&, ns::ErrorPtr*) override { return false; }
    std::optional<std::string> ownerLink(ns::ErrorPtr*) override { return std::nullopt; }
    bool setOwnerLink(const std::string&, ns::ErrorPtr*) override { return false; }
    std::optional<std::string> currentClipboardAddress(ns::ErrorPtr*) override { return std::nullopt; }
    bool pushClipboardAddress(const std::string&, ns::ErrorPtr*) override { return false; }
    unsigned long clipboardAddressCount() override { return 0; }
    void enumerateClipboardAddresses(const ClipboardAddressBlock&) override {}
};

} // namespace

std::shared_ptr<AdonitPenKit> AdonitPenKit::unavailable()
{
    return std::make_shared<UnavailableAdonitPenKit>();
}
