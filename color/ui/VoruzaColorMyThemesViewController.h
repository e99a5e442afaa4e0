/*
 * Declares a table-backed screen that is its own data source, table delegate and receiver for both
 * kinds of row cell and for the library list, so taps, row queries and library changes all arrive
 * at one object. Choices leave through a separate delegate interface, which is held weakly and
 * looked up on each use. Between calls the controller keeps the theme in play, the shrunk theme,
 * the swatch marked for deletion and the menu state, which the row callbacks, menu actions and
 * appearance callbacks share.
 */
#pragma once

#include "color/model/VoruzaColorThemeModel.h"
#include "color/ui/themes/VoruzaColorDesignLibraryViewController.h"
#include "color/ui/themes/VoruzaColorSwatchTableCell.h"
#include "color/ui/themes/VoruzaColorThemeTableCell.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/LayoutConstraint.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/kernel/ViewController.h"

#include <cstdint>
#include <memory>
#include <string>

// Used here only through shared_ptr in a signature, so a declaration is enough and including this
// header does not pull in the full colour class.
class VoruzaColor;
class VoruzaColorAppModel;

// What the my-themes list tells the panel's root.
class VoruzaColorMyThemesDelegate {
public:
    // The virtual destructor lets an implementer be destroyed correctly through a pointer to this
    // interface.
    virtual ~VoruzaColorMyThemesDelegate() = default;
    virtual void editMyTheme(const VoruzaColorThemeModelPtr& theme) = 0;
    // The title its library menu shows now.
    virtual void libraryChanged(const std::string& title) = 0;
    // Has the same signature as the function of this name in VoruzaColorDesignerDelegate, as does
    // colorChosen(). A class that implements both interfaces therefore answers both with one
    // override and cannot tell from the call which side reported.
    virtual void designerColorSet(const std::shared_ptr<VoruzaColor>& color) = 0;
    // Pure virtual like the other calls here: there are no optional members and no "implements"
    // query, so an implementer has to supply every one, even if the body is empty.
    virtual void setColorTheme(const VoruzaColorThemeModelPtr& theme) = 0;
    virtual void setColorSwatch(const std::shared_ptr<VoruzaColorSwatch>& swatch) = 0;
    virtual void colorChosen() = 0;
};

// The my-themes tab: the themes and swatches of the current design library, five swatches to a row. A tap
// picks a colour, a swipe uncovers a theme's edit and delete buttons, a long press offers a swatch's delete,
// and the change-library button lays the library list over the table.
class VoruzaColorMyThemesViewController : public ui::ViewController,
                                          public ui::TableViewDataSource,
                                          public ui::TableViewDelegate,
                                          public VoruzaColorThemeTableCellDelegate,
                                          public VoruzaColorSwatchTableCellDelegate,
                                          public VoruzaColorDesignLibraryControllerDelegate {
public:
    static constexpr const char* kStoryboardID = "myThemes";
    static std::shared_ptr<VoruzaColorMyThemesViewController> create();
    ~VoruzaColorMyThemesViewController() override;
    const char* className() const override { return "VoruzaColorMyThemesViewController"; }

    // Locks the weak reference, so the result is null when no delegate was set or when it has been
    // destroyed. Test it on each use; the returned pointer keeps the delegate alive only as long
    // as the caller holds it.
    std::shared_ptr<VoruzaColorMyThemesDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaColorMyThemesDelegate> delegate) { delegate_ = std::move(delegate); }
    std::uint64_t colorPickerOptions() const { return colorPickerOptions_; }
    // Only stores the bits. Nothing is reloaded or redrawn by this call, and the same holds for
    // setHarmonyOptions().
    void setColorPickerOptions(std::uint64_t options) { colorPickerOptions_ = options; }
    std::uint64_t harmonyOptions() const { return harmonyOptions_; }
    void setHarmonyOptions(std::uint64_t options) { harmonyOptions_ = options; }

    // Outlets.
    std::shared_ptr<ui::TableView> themeTable;
    // Like the other outlets, null until assigned, so code that can run before the view is loaded
    // has to test it first.
    std::shared_ptr<ui::View> emptyLibraryView;
    std::shared_ptr<ui::Label> noThemesLabel, emptyLibTextView;
    std::shared_ptr<ui::Button> changeLibraryButtonView, internetConnectionBanner;
    ui::LayoutConstraintPtr tableHeightConstraint;

    // State.
    const VoruzaColorThemeModelPtr& theme() const { return theme_; }
    // Returns a reference to the member, not a copy of the pointer. A caller that needs this same
    // theme after the controller's state changes has to copy the shared_ptr.
    const VoruzaColorThemeModelPtr& shrinkedTheme() const { return shrinkedTheme_; }
    // Kept apart from shrinkedTheme(), so a non-null theme there does not by itself answer this
    // question.
    bool isShrinkingTheme() const { return isShrinkingTheme_; }
    bool isDeleteMenuVisible() const { return isMenuShown_; }
    const std::shared_ptr<VoruzaColorDesignLibraryViewController>& designLibraryController() const
    {
        return designLibraryController_;
    }
    bool canBecomeFirstResponder() const override { return true; }

    void reloadData();
    void changeLibraryButtonClicked();
    void showDesignLibraryMenu();
    void hideDesignLibraryMenu();
    void hideDesignLibraryView();
    void updateEmptyMessage();
    void showEmptyMessage();
    void hideEmptyMessage();
    void setLibraryTitle(const std::string& title, bool showDropdownImage);
    void showInternetConnectionBanner();
    void hideInternetConnectionBanner();
    void wentOnline();
    void wentOffline();
    void deleteAction();
    void deleteSwatchTitleClicked();
    void didHideDeleteMenu();

    // VoruzaColorDesignLibraryControllerDelegate
    void handleLibraryChangeApp() override;
    void handleLibraryChangeUser() override;
    void handleLibraryNameChange() override;
    void handleLibrarySelected(const std::shared_ptr<VoruzaLibraryComposite>& library,
                               bool orTintaraBackendSelected) override;

    // Rows.
    void cellSelected(bool selected, VoruzaColorThemeTableCell& withCell) override;
    void editButtonClickedForCell(VoruzaColorThemeTableCell& cell) override;
    void deleteButtonClickedForCell(VoruzaColorThemeTableCell& cell) override;
    void swatchTappedForCell(VoruzaColorThemeTableCell& cell, long andSelectedIndex) override;
    void bcViewTapped() override;
    void colorSwatchTappedForCell(VoruzaColorSwatchTableCell& cell, long andSelectedIndex) override;
    // Told apart from the theme version by the cell type. It also needs an index, because one
    // swatch row holds up to five swatches and the cell alone does not say which one is meant.
    void deleteButtonClickedForCell(VoruzaColorSwatchTableCell& cell, long andSelectedIndex) override;
    using VoruzaColorSwatchTableCellDelegate::cellSelected;
    using VoruzaColorSwatchTableCellDelegate::editButtonClickedForCell;

    // Table.
    long numberOfSectionsInTableView(ui::TableView&) override;
    // Counts rows, not swatches: at five to a row, 12 swatches need three rows, the last holding
    // two. Theme rows and swatch rows therefore relate differently to their models.
    long tableViewNumberOfRowsInSection(ui::TableView&, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ns::IndexPath& path) override;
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
    // The constructor is protected, so outside code goes through create(); the friendship lets the
    // base class construct the object. Shared ownership from the start is what shared_from_this()
    // relies on.
    friend class ui::ViewController;
    VoruzaColorMyThemesViewController() = default;

private:
    std::shared_ptr<VoruzaColorMyThemesViewController> self();
    std::size_t swatchCount() const;
    // Unsigned, unlike the long row and section numbers. Subtracting from a count of 0 wraps to a
    // huge value, and comparing it with a negative long converts that long to a huge value too.
    unsigned long contentCount() const;
    VoruzaColorThemeModelPtr themeAtRow(long row) const;
    std::shared_ptr<VoruzaColorThemeTableCell> visibleCellOfTheme(const VoruzaColorThemeModelPtr& theme) const;
    void hideMenu();
    // Takes a key for the title, not finished text, and names its action by selector. The
    // rectangle is relative to the given cell, so the two have to belong together.
    void showMenu(const std::string& titleKey, ns::Selector action, const ui::Rect& rectInCell, ui::View& cell);
    void addAppearanceObservers();
    std::string text(const std::string& key) const;

    // Weak, so this screen does not keep its delegate alive and no ownership cycle arises if the
    // delegate owns the screen.
    std::weak_ptr<VoruzaColorMyThemesDelegate> delegate_;
    std::uint64_t colorPickerOptions_ = 0;
    std::uint64_t harmonyOptions_ = 0;
    VoruzaColorThemeModelPtr theme_;
    VoruzaColorThemeModelPtr shrinkedTheme_;
    VoruzaColorThemeModelPtr infoDialogTheme_;
    std::shared_ptr<ui::View> shrinkedSwatch_;
    bool isShrinkingTheme_ = false;
    // A strong reference: the library list lives at least as long as this pointer is set.
    std::shared_ptr<VoruzaColorDesignLibraryViewController> designLibraryController_;
    bool isMenuShown_ = false;
    // Belongs with the index below: together they name one swatch. Holding the cell strongly keeps
    // it valid while a delete is pending.
    std::shared_ptr<VoruzaColorSwatchTableCell> tappedSwatchToDelete_;
    // Starts at -1, which is no valid position, since 0 would already mean the first swatch.
    long indexOfSwatchToDelete_ = -1;
    // The observers held while the screen is on screen, by this token.
    int appearanceToken_ = 0;
};
