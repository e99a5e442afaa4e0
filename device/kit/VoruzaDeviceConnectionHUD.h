#pragma once

#include <memory>
#include <string>

// The kit's small connected / disconnected display. Labels set on the appearance proxy are carried by
// every display made afterwards.
class VoruzaDeviceConnectionHUD {
public:
    class Appearance {
    public:
        const std::string& connectedLabel() const { return connected_; }
        void setConnectedLabel(std::string label) { connected_ = std::move(label); }
        const std::string& disconnectedLabel() const { return disconnected_; }
        void setDisconnectedLabel(std::string label) { disconnected_ = std::move(label); }

    private:
        std::string connected_;
        std::string disconnected_;
    };

    static Appearance& appearance();
    static std::shared_ptr<VoruzaDeviceConnectionHUD> create();

    const std::string& connectedLabel() const { return connected_; }
    const std::string& disconnectedLabel() const { return disconnected_; }

private:
    std::string connected_;
    std::string disconnected_;
};
