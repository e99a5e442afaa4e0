#pragma once

#include "platform/ui/lists/CollectionView.h"
#include "publish/VoruzaPublish.h"
#include "sharedui/cloudpicker/OGQCloudPickerViewController.h"
#include "sharedui/base/OGQSettingsConstants.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class OGQFolivoUser;
class VoruzaCloud;
namespace ui {
class Label;
}

// A settings section's grey title bar between two dividers.
class OGQSettingsMenuHeader : public ui::CollectionReusableView, public OGQSettingsMenuCellProtocol {
public:
    static std::shared_ptr<OGQSettingsMenuHeader> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "OGQSettingsMenuHeader"; }
    static std::string identifier() { return "settingsHeaderIdentifier"; }

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    bool topDividerHidden() const { return topDividerHidden_; }
    void setTopDividerHidden(bool hidden);
    const std::optional<ui::Color>& accentColor() const { return accentColor_; }
    virtual void setAccentColor(std::optional<ui::Color> color) { accentColor_ = std::move(color); }
    void prepareForReuse() override;

    const std::shared_ptr<ui::Label>& label() const { return label_; }
    const std::shared_ptr<ui::View>& topDivider() const { return topDivider_; }

protected:
    friend class ui::View;
    OGQSettingsMenuHeader() = default;
    void setUpHeader(const ui::Rect& frame);
    // The action text at the header's right end, as wide as it reads; a tap on it runs the action.
    std::shared_ptr<ui::Label> makeActionLabel(const char* keyedText, std::function<void()> action);

private:
    std::string title_;
    bool topDividerHidden_ = false;
    std::optional<ui::Color> accentColor_;
    std::shared_ptr<ui::Label> label_;
    std::shared_ptr<ui::View> topDivider_;
};

class OGQSettingsMenuSyncLocationHeaderDelegate {
public:
    virtual ~OGQSettingsMenuSyncLocationHeaderDelegate() = default;
    virtual std::vector<std::shared_ptr<VoruzaCloud>> clouds() = 0;
    virtual void didSelectCloud(const std::shared_ptr<VoruzaCloud>& cloud) = 0;
};

// The storage section's header: "CHANGE LOCATION" opens the cloud picker while there is a choice of clouds.
class OGQSettingsMenuSyncLocationHeader : public OGQSettingsMenuHeader, public OGQCloudPickerDelegate {
public:
    static std::shared_ptr<OGQSettingsMenuSyncLocationHeader> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "OGQSettingsMenuSyncLocationHeader"; }
    static std::string identifier() { return "settingsSyncLocationHeaderIdentifier"; }

    void setAccentColor(std::optional<ui::Color> color) override;
    std::shared_ptr<OGQSettingsMenuSyncLocationHeaderDelegate> delegate() const { return delegate_.lock(); }
    // Reloads when there is a delegate.
    void setDelegate(std::weak_ptr<OGQSettingsMenuSyncLocationHeaderDelegate> delegate);
    // The action hides while the delegate lists exactly one cloud.
    void reloadAccountData();
    void didTapChange();

    void didSelectCloud(OGQCloudPickerViewController& picker, const std::shared_ptr<VoruzaCloud>& cloud) override;

    const std::shared_ptr<ui::Label>& changeLabel() const { return changeLabel_; }

protected:
    friend class ui::View;
    OGQSettingsMenuSyncLocationHeader() = default;

private:
    std::shared_ptr<ui::Label> changeLabel_;
    std::weak_ptr<OGQSettingsMenuSyncLocationHeaderDelegate> delegate_;
};

class OGQSettingsMenuFolivoHeaderDelegate {
public:
    virtual ~OGQSettingsMenuFolivoHeaderDelegate() = default;
    virtual void profileEditDidCompleteWithUser(const std::shared_ptr<OGQFolivoUser>& user) = 0;
};

// The profile section's header: "EDIT" opens the portfolio network's profile editor, one at a time.
class OGQSettingsMenuFolivoHeader : public OGQSettingsMenuHeader, public VoruzaPublishProfileDelegate {
public:
    static std::shared_ptr<OGQSettingsMenuFolivoHeader> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "OGQSettingsMenuFolivoHeader"; }
    static std::string identifier() { return "settingsFolivoHeaderIdentifier"; }

    // Colours the action only.
    void setAccentColor(std::optional<ui::Color> color) override;
    std::shared_ptr<OGQSettingsMenuFolivoHeaderDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<OGQSettingsMenuFolivoHeaderDelegate> delegate) { delegate_ = std::move(delegate); }
    // Ignored while an editor is up. When the kit returns without presenting one (it is offline), the next tap
    // asks again.
    void didTapEdit();
    bool isProfileEditorOpen() const { return isProfileEditorOpen_; }

    void profileEditDidClose() override;
    bool implementsProfileEditDidComplete() const override { return true; }
    void profileEditDidComplete(const std::shared_ptr<VoruzaPublishUser>& user) override;
    // Says "Cannot Edit Profile" with the error's description.
    void profileEditDidFail(const ns::ErrorPtr& error) override;

    const std::shared_ptr<ui::Label>& editLabel() const { return editLabel_; }

protected:
    friend class ui::View;
    OGQSettingsMenuFolivoHeader() = default;

private:
    bool isProfileEditorOpen_ = false;
    std::shared_ptr<ui::Label> editLabel_;
    std::weak_ptr<OGQSettingsMenuFolivoHeaderDelegate> delegate_;
};
