#pragma once

#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/kernel/View.h"
#include "sharedui/menus/OGQMainMenuCollection.h"
#include "sharedui/settings/OGQSettingsMenuView.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class OGQSettingsData;
class OGQSettingsDelegate;
class OGQSettingsMenuCollectionProtocol;
namespace ui {
class Button;
}

// The settings' menu types; 20 and above are the host's own menus.
enum OGQSettingsMenuType : long {
    OGQSettingsMenuTypeMain = 0,
    OGQSettingsMenuTypeAccount = 1,
    OGQSettingsMenuTypeAbout = 2,
    OGQSettingsMenuTypeNone = 3,
    OGQSettingsMenuTypeFirstCustom = 20,
};

// What the panel shows: nothing, the main menu alone, the main menu with a submenu, or (on a pad) a new
// submenu sliding into the submenu column.
enum OGQSettingsPanelMode : std::int32_t {
    OGQSettingsPanelModeClosed = 0,
    OGQSettingsPanelModePrimary = 1,
    OGQSettingsPanelModeSecondary = 2,
    OGQSettingsPanelModeTransition = 3,
};

// The whole settings interface: the main menu with the follow-us footer and at most one submenu. On a pad two
// 332-point columns stand side by side over a dimmed screen whose tap asks the host to close the settings; on a
// phone the submenu slides in over the whole width and pushes the main menu out to the left. The caller wraps
// showOpenMode and showCloseMode in its own animation.
class OGQSettingsPanel : public ui::View, public OGQSettingsMenuSubpanelDelegate, public OGQSettingsMenuViewDelegate {
public:
    static constexpr double kAnimationDuration = 0.3;
    static constexpr double kFollowButtonSpacing = 15;

    static std::shared_ptr<OGQSettingsPanel> initWithFrame(const ui::Rect& frame,
                                                           std::weak_ptr<OGQSettingsDelegate> settingsDelegate,
                                                           std::weak_ptr<OGQSettingsData> settingsData);
    const char* className() const override { return "OGQSettingsPanel"; }
    // 77 on a short phone, else 112.
    static double socialFooterHeight();

    void showOpenMode();
    void showCloseMode();
    // Other values do nothing.
    void showMode(std::int32_t mode);
    std::shared_ptr<OGQSettingsMenuCollectionProtocol> menuCollectionForMenuType(long type);
    void registerCustomCellClass(ui::CollectionView::CellMaker maker, const std::string& identifier);
    void reloadAccountData();
    void reloadMainMenuCollection();
    void reloadAccountMenuCollection();
    void reloadMainMenuListing();
    void openFolivo();
    void openTwitter();
    void openFacebook();
    void backgroundUp();

    bool openSecondarySubmenuOfType(long type, bool withAnimation) override;
    long currentSecondarySubmenuType() const override { return currentSecondaryMenuType_; }
    void backButtonTappedInView(OGQSettingsMenuView& view) override;

    double panelWidth() const { return panelWidth_; }
    // Null on a phone.
    const std::shared_ptr<ui::View>& backgroundTapCatcher() const { return backgroundTapCatcher_; }
    const std::shared_ptr<ui::View>& primaryViewContainer() const { return primaryViewContainer_; }
    const std::shared_ptr<OGQSettingsMenuView>& primaryView() const { return primaryView_; }
    const std::shared_ptr<OGQSettingsMenuView>& secondaryView() const { return secondaryView_; }
    // Null on a phone.
    const std::shared_ptr<OGQSettingsMenuView>& transitioningView() const { return transitioningView_; }
    const std::shared_ptr<ui::View>& socialFooter() const { return socialFooter_; }
    // The follow buttons present, in the order portfolio network, Twitter, Facebook.
    const std::vector<std::shared_ptr<ui::Button>>& followButtons() const { return followButtons_; }

protected:
    friend class ui::View;
    OGQSettingsPanel() = default;

private:
    void createBackgroundTapCatcher(const ui::Rect& frame);
    void createSettingsMenuCollectionViews(const ui::Rect& frame, double xOffset);
    void createPrimaryViewContainer(const ui::Rect& frame);
    void createSocialFooter(double width, double height, double footerHeight);
    std::shared_ptr<OGQSettingsMenuView> makeMenuView(const ui::Rect& frame);
    void labelSubmenuViews();
    void open(const std::string& url) const;

    std::weak_ptr<OGQSettingsDelegate> settingsDelegate_;
    std::weak_ptr<OGQSettingsData> settingsData_;
    std::shared_ptr<ui::View> backgroundTapCatcher_;
    std::map<long, std::shared_ptr<OGQSettingsMenuCollectionProtocol>> menus_;
    std::shared_ptr<ui::View> primaryViewContainer_;
    std::shared_ptr<OGQSettingsMenuView> primaryView_;
    std::shared_ptr<OGQSettingsMenuView> secondaryView_;
    std::shared_ptr<OGQSettingsMenuView> transitioningView_;
    std::shared_ptr<ui::View> socialFooter_;
    std::vector<std::shared_ptr<ui::Button>> followButtons_;
    ui::AffineTransform offscreenPosition_;
    ui::AffineTransform secondaryPosition_;
    long currentSecondaryMenuType_ = OGQSettingsMenuTypeNone;
    double panelWidth_ = 0;
};
