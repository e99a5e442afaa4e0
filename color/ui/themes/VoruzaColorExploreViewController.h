/*
 * Declares the controller of the explore list, which is at once the data source and delegate of
 * one two-section table and the delegate of the rows in it. Table queries, row taps and swipe
 * buttons therefore all arrive at this object and share its menu and shrink state. Results leave
 * through VoruzaColorExploreDelegate, which is held weakly. The network and refresh calls are
 * public, as are the outlets.
 */
#pragma once

#include "color/model/VoruzaColorThemeModel.h"
#include "color/ui/themes/VoruzaColorExploreThemeTableCell.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/kernel/ViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// A forward declaration is enough, since the class appears here only inside a shared_ptr
// parameter.
class VoruzaColor;

// What the explore list tells the panel's root.
class VoruzaColorExploreDelegate {
public:
    virtual ~VoruzaColorExploreDelegate() = default;
    // All four calls are pure virtual, so an implementer has to supply each of them, even those it
    // has no use for.
    virtual void editExploreTheme(const VoruzaColorThemeModelPtr& theme) = 0;
    virtual void setColorTheme(const VoruzaColorThemeModelPtr& theme) = 0;
    virtual void designerColorSet(const std::shared_ptr<VoruzaColor>& color) = 0;
    virtual void colorChosen() = 0;
};

// The explore tab: the host's themes, then the colour-theme service's most popular ones, fetched at every
// appearance and when the network returns. A tap picks a colour; a swipe uncovers a theme's edit and copy
// buttons; a copy goes into the current design library.
class VoruzaColorExploreViewController : public ui::ViewController,
                                         public ui::TableViewDataSource,
                                         public ui::TableViewDelegate,
                                         public VoruzaColorExploreThemeTableCellDelegate {
public:
    static constexpr const char* kStoryboardID = "exploreThemes";
    static constexpr double kCopiedLabelDelay = 0.8;
    // The constructor is protected, so outside code gets an instance here, already owned by a
    // shared_ptr.
    static std::shared_ptr<VoruzaColorExploreViewController> create();
    ~VoruzaColorExploreViewController() override;
    const char* className() const override { return "VoruzaColorExploreViewController"; }

    // Null when no delegate was set or when it has been destroyed, so test the result at each use.
    std::shared_ptr<VoruzaColorExploreDelegate> delegate() const { return delegate_.lock(); }
    // Does not keep the delegate alive; someone else has to own it.
    void setDelegate(std::weak_ptr<VoruzaColorExploreDelegate> delegate) { delegate_ = std::move(delegate); }
    std::uint64_t colorPickerOptions() const { return colorPickerOptions_; }
    void setColorPickerOptions(std::uint64_t options) { colorPickerOptions_ = options; }
    std::uint64_t harmonyOptions() const { return harmonyOptions_; }
    void setHarmonyOptions(std::uint64_t options) { harmonyOptions_ = options; }
    bool cloudFeaturesEnabled() const { return cloudFeatureEnabled_; }
    // Only stores the flag, which starts as false. Nothing is reloaded by this call.
    void setCloudFeaturesEnabled(bool enabled) { cloudFeatureEnabled_ = enabled; }

    // Outlets.
    std::shared_ptr<ui::TableView> themeTable;
    std::shared_ptr<ui::Button> internetConnectionBanner;
    std::shared_ptr<ui::View> communityThemeHeader, appThemeHeader;

    // State.
    const VoruzaColorThemeModelPtr& theme() const { return theme_; }
    // This is a reference to the member, not a snapshot. Copy the pointer before calling anything
    // that may reassign it.
    const VoruzaColorThemeModelPtr& shrinkedTheme() const { return shrinkedTheme_; }
    bool isShrinkingTheme() const { return isShrinkingTheme_; }
    bool isDeleteMenuVisible() const { return isMenuShown_; }

    void refreshThemes();
    void reloadData();
    void wentOnline();
    void wentOffline();
    void showInternetConnectionBanner();
    void hideInternetConnectionBanner();
    void copyAction();
    void showCopyThemeLabel(const std::string& destination);
    // Only clears the flag that isDeleteMenuVisible reads; neither the table nor a cell is
    // touched.
    void didHideDeleteMenu() { isMenuShown_ = false; }

    // Rows.
    void cellSelected(bool selected, VoruzaColorExploreThemeTableCell& withCell) override;
    void swatchTappedForCell(VoruzaColorExploreThemeTableCell& cell, long andSelectedIndex) override;
    void editButtonClickedForCell(VoruzaColorExploreThemeTableCell& cell) override;
    void copyButtonClickedForCell(VoruzaColorExploreThemeTableCell& cell) override;
    // A delete request from a row has no effect in this list.
    void deleteButtonClickedForCell(VoruzaColorExploreThemeTableCell&) override {}
    void bcViewTapped() override;

    // Table.
    long numberOfSectionsInTableView(ui::TableView&) override { return 2; }
    // The section is 0 or 1, because the section count is fixed at 2 whether or not either section
    // has themes.
    long tableViewNumberOfRowsInSection(ui::TableView&, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override;
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView&, long section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView&, long section) override;
    // Refuses the highlight for every row, whatever its path.
    bool tableViewShouldHighlightRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override { return false; }
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path) override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

protected:
    // Lets the base class reach the protected constructor below.
    friend class ui::ViewController;
    VoruzaColorExploreViewController() = default;

private:
    std::shared_ptr<VoruzaColorExploreViewController> self();
    // Points the model's display collection at the section's themes and answers them.
    VoruzaColorThemeSetPtr sectionThemes(long section) const;
    VoruzaColorThemeModelPtr themeOfCell(VoruzaColorExploreThemeTableCell& cell) const;
    std::string copyDestination() const;
    // Closes the open row; with a destination, its cell then says the theme was copied there.
    void closeOpenRowAfterCopy(const std::optional<std::string>& destination);
    void hideMenu();

    // Weak, so that a delegate which owns this controller does not form an ownership cycle with
    // it.
    std::weak_ptr<VoruzaColorExploreDelegate> delegate_;
    std::uint64_t colorPickerOptions_ = 0;
    std::uint64_t harmonyOptions_ = 0;
    bool cloudFeatureEnabled_ = false;
    VoruzaColorThemeModelPtr theme_;
    // The shrink state spans this theme, its view, its cell and the flag below; change them
    // together. The three pointers are owning, so what they point to stays alive until they are
    // reset.
    VoruzaColorThemeModelPtr shrinkedTheme_;
    std::shared_ptr<ui::View> shrinkedThemeView_;
    std::shared_ptr<VoruzaColorExploreThemeTableCell> shrinkedCell_;
    bool isShrinkingTheme_ = false;
    // Read through isDeleteMenuVisible and cleared by didHideDeleteMenu.
    bool isMenuShown_ = false;
    // The observers held while the screen is on screen, by this token.
    int appearanceToken_ = 0;
};
