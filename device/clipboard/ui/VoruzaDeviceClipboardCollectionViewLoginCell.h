#pragma once

#include "device/clipboard/ui/VoruzaDeviceClipboardCollectionViewCell.h"

#include <memory>
#include <vector>

// The older stand-alone card that asks to link the pen: the cloud, the pen, a dotted arrow, a text and the
// link button; narrower than 512 points, only the button. The browser registers it but shows the message
// card's first face instead.
class VoruzaDeviceClipboardCollectionViewLoginCell : public VoruzaDeviceClipboardCollectionViewCell {
public:
    static std::shared_ptr<VoruzaDeviceClipboardCollectionViewLoginCell> initWithFrame(const ui::Rect& frame);
    static std::shared_ptr<VoruzaDeviceClipboardCollectionViewLoginCell> create() { return initWithFrame({}); }
    const char* className() const override { return "VoruzaDeviceClipboardCollectionViewLoginCell"; }

    void layoutSubviews() override;
    // The label shows the text centred in the medium font, lines 4 apart, and is sized to fit it.
    static void setText(const std::string& text, ui::Label& forLabel);
    void linkToQJ();
    void updateAccentColor();

    const std::shared_ptr<ui::Button>& loginButton() const { return loginButton_; }
    const std::shared_ptr<ui::Label>& connectMessage() const { return connectMessage_; }
    const std::shared_ptr<ui::ImageView>& connectCloud() const { return connectCloud_; }
    const std::shared_ptr<ui::ImageView>& connectPen() const { return connectPen_; }
    const std::vector<std::shared_ptr<ui::ImageView>>& arrow() const { return arrow_; }

protected:
    friend class ui::View;
    VoruzaDeviceClipboardCollectionViewLoginCell() = default;

private:
    std::shared_ptr<ui::Button> loginButton_;
    std::shared_ptr<ui::Label> connectMessage_;
    std::shared_ptr<ui::ImageView> connectCloud_, connectPen_;
    std::vector<std::shared_ptr<ui::ImageView>> arrow_;
};
