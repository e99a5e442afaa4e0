/*
 * Declares the backup row and the states it can show. The constructor is protected and leaves the
 * view pointers null, so a cell comes from initWithFrame, which creates the views; the setters
 * rely on that and update the views at once.
 */
#pragma once

#include "platform/ui/lists/CollectionView.h"
#include "sharedui/base/OGQSettingsConstants.h"

#include <memory>
#include <optional>

class OGQActivityIndicatorView;
namespace ui {
class ImageView;
class Label;
} // namespace ui

// setBackupState takes a plain long, so the compiler does not hold callers to these three values.
enum OGQBackupState : long { OGQBackupStateComplete = 0, OGQBackupStateInProgress = 1, OGQBackupStatePending = 2 };

// The account menu's backup row: a spinner while uploads wait, a check mark once nothing does. The menu decides
// the state; any state but 1 and 2 reads as complete.
class OGQSettingsMenuBackupProgressCell : public ui::CollectionViewCell, public OGQSettingsMenuCellProtocol {
public:
    static std::shared_ptr<OGQSettingsMenuBackupProgressCell> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "OGQSettingsMenuBackupProgressCell"; }
    static std::string identifier() { return "SettingsMenuBackupProgressIdentifier"; }

    const std::optional<ui::Color>& accentColor() const { return accentColor_; }
    // An empty colour is passed on to both marks as well.
    void setAccentColor(std::optional<ui::Color> color);
    long backupState() const { return backupState_; }
    // Updates the spinner, the check mark and the text together; setting the same state again
    // repeats all three.
    void setBackupState(long state);
    bool dividerIgnoresInset() const { return dividerIgnoresInset_; }
    void setDividerIgnoresInset(bool ignores);
    void updateDivider();

    const std::shared_ptr<OGQActivityIndicatorView>& activityIndicatorView() const { return activityIndicatorView_; }
    const std::shared_ptr<ui::ImageView>& completedImage() const { return completedImage_; }
    const std::shared_ptr<ui::Label>& cellLabel() const { return cellLabel_; }
    const std::shared_ptr<ui::View>& bottomDivider() const { return bottomDivider_; }

protected:
    // ui::View may use the protected constructor, which make needs.
    friend class ui::View;
    OGQSettingsMenuBackupProgressCell() = default;

private:
    void createLabelAndDivider();
    void createActivityAndCompletedImage();

    // Empty until a colour is set; setAccentColor compares against it to skip repeats.
    std::optional<ui::Color> accentColor_;
    long backupState_ = OGQBackupStateComplete;
    bool dividerIgnoresInset_ = false;
    // The cell shares these four views with its content view, so the pointers stay valid for the
    // cell's whole life.
    std::shared_ptr<OGQActivityIndicatorView> activityIndicatorView_;
    std::shared_ptr<ui::ImageView> completedImage_;
    std::shared_ptr<ui::Label> cellLabel_;
    std::shared_ptr<ui::View> bottomDivider_;
};
