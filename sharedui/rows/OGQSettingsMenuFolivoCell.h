/*
 * Declares a cell that draws one user's profile out of settings data it does not own. Callers get
 * a built cell from initWithFrame, hand it the data through setSettingsData, and call
 * reloadAccountData when the labels should be read from the user again.
 */
#pragma once

#include "platform/graphics/AttributedString.h"
#include "platform/ui/lists/CollectionView.h"
#include "sharedui/base/OGQSettingsConstants.h"

#include <memory>
#include <string>

// Used here only through smart pointers, which accept an incomplete type in these declarations.
class OGQSettingsData;
namespace ui {
class Label;
}

// The account menu's portfolio profile: the user's name, then occupation, company, location and website, each
// line only when it has text, stacked from the top.
class OGQSettingsMenuFolivoCell : public ui::CollectionViewCell, public OGQSettingsMenuCellProtocol {
public:
    static std::shared_ptr<OGQSettingsMenuFolivoCell> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "OGQSettingsMenuFolivoCell"; }
    static std::string identifier() { return "SettingsMenuFolivoIdentifier"; }
    // Fixed, however many of the lines have text.
    static double height() { return 127; }
    // As the account row's.
    static cg::TextAttributes nameFontAttributes();
    static cg::TextAttributes infoFontAttributes();

    // Null once the data has been destroyed or when none was set.
    std::shared_ptr<OGQSettingsData> settingsData() const { return settingsData_.lock(); }
    // Reloads when there is data.
    void setSettingsData(std::weak_ptr<OGQSettingsData> data);
    // Can be called without data or a user; the labels are then left blank.
    void reloadAccountData();

    const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<ui::Label>& jobLabel() const { return jobLabel_; }
    const std::shared_ptr<ui::Label>& companyLabel() const { return companyLabel_; }
    const std::shared_ptr<ui::Label>& locationLabel() const { return locationLabel_; }
    const std::shared_ptr<ui::Label>& websiteLabel() const { return websiteLabel_; }

protected:
    // Gives ui::View access to the protected constructor, which leaves the labels null;
    // initWithFrame fills them in.
    friend class ui::View;
    OGQSettingsMenuFolivoCell() = default;

private:
    // Must run before the first reload.
    void createUserInfoLabels(const ui::Rect& rect);

    // Weak, so a cell does not prolong the data's life.
    std::weak_ptr<OGQSettingsData> settingsData_;
    // The bottom edge of this label is where the first detail line starts.
    std::shared_ptr<ui::Label> nameLabel_;
    std::shared_ptr<ui::Label> jobLabel_;
    std::shared_ptr<ui::Label> companyLabel_;
    std::shared_ptr<ui::Label> locationLabel_;
    std::shared_ptr<ui::Label> websiteLabel_;
};
