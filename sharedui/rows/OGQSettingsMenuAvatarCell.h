#pragma once

#include "platform/graphics/AttributedString.h"
#include "sharedui/rows/OGQSettingsMenuDrillDownCell.h"

class OGQSettingsData;

namespace ui {
class Label;
}

// The account row of the main menu: the portfolio picture, then the user's name, e-mail address and, when
// there is a choice of clouds or the cloud is private, the cloud's name.
class OGQSettingsMenuAvatarCell : public OGQSettingsMenuDrillDownCell {
public:
    static std::shared_ptr<OGQSettingsMenuAvatarCell> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "OGQSettingsMenuAvatarCell"; }
    static std::string identifier() { return "SettingsMenuAvatarIdentifier"; }
    static double height();
    static cg::TextAttributes nameFontAttributes();
    static cg::TextAttributes infoFontAttributes();

    std::shared_ptr<OGQSettingsData> settingsData() const { return settingsData_.lock(); }
    // Reloads when there is data.
    void setSettingsData(std::weak_ptr<OGQSettingsData> data);
    void setLeftInset(double inset) override;
    void reloadAccountData();

    const std::shared_ptr<ui::ImageView>& avatarView() const { return avatarView_; }
    const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<ui::Label>& emailLabel() const { return emailLabel_; }
    const std::shared_ptr<ui::Label>& cloudLabel() const { return cloudLabel_; }

protected:
    friend class ui::View;
    OGQSettingsMenuAvatarCell() = default;

private:
    std::shared_ptr<ui::ImageView> avatarView_;
    std::shared_ptr<ui::Label> nameLabel_;
    std::shared_ptr<ui::Label> emailLabel_;
    std::shared_ptr<ui::Label> cloudLabel_;
    bool labelsCreated_ = false;
    std::weak_ptr<OGQSettingsData> settingsData_;
};
