#pragma once

#include "platform/ui/kernel/View.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Button;
class Label;
} // namespace ui

// A white card with rounded corners: an optional dark title bar, the popup's content and a row of buttons.
class VoruzaDevicePopupBaseView : public ui::View {
public:
    const char* className() const override { return "VoruzaDevicePopupBaseView"; }

    bool showsTitle() const { return showsTitle_; }
    const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
    // Left to right; tags count down to 0 at the last one.
    const std::vector<std::shared_ptr<ui::Button>>& buttons() const { return buttons_; }

    enum class Title { Hidden, Shown };
    // Once per card, from its initialiser: 48 points more with a title, 44 more with buttons.
    void addContentView(const std::shared_ptr<ui::View>& content, Title showTitle,
                        const std::optional<std::string>& title, const std::vector<std::string>& buttonTitles);

protected:
    friend class ui::View;
    VoruzaDevicePopupBaseView() = default;

private:
    bool showsTitle_ = false;
    std::shared_ptr<ui::View> contentView_;
    std::vector<std::shared_ptr<ui::Button>> buttons_;
};

// The card shown when the connected pen does not work with this device.
class VoruzaDevicePopupCouldNotConnectView : public VoruzaDevicePopupBaseView {
public:
    static std::shared_ptr<VoruzaDevicePopupCouldNotConnectView> create();
    const char* className() const override { return "VoruzaDevicePopupCouldNotConnectView"; }
    void layoutSubviews() override;
    std::shared_ptr<ui::Label> titleLabel, messageOneLabel;

protected:
    friend class ui::View;
    VoruzaDevicePopupCouldNotConnectView() = default;
};

// The card shown when a pen search has found nothing for a while.
class VoruzaDevicePopupTroubleshootView : public VoruzaDevicePopupBaseView {
public:
    static std::shared_ptr<VoruzaDevicePopupTroubleshootView> create();
    const char* className() const override { return "VoruzaDevicePopupTroubleshootView"; }
    void layoutSubviews() override;
    // Only logs: nothing on the card calls it.
    void supportedPensTouched();
    std::shared_ptr<ui::Label> titleLabel, messageOneLabel, messageTwoLabel;

protected:
    friend class ui::View;
    VoruzaDevicePopupTroubleshootView() = default;
};
