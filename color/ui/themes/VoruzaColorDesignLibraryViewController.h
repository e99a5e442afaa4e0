/*
 * Declares a table screen that listens to its own parts: table, text field, prompts and rows all
 * report back to this one controller, which passes results on to a host it holds weakly. The table
 * methods and the row callbacks work on one shared list of libraries plus a selected row number,
 * so a change to the list has to be followed by fresh row numbers. Deleting takes several calls,
 * from the tap on a row through the prompt to the removal, and the members that describe the
 * pending delete carry it from one call to the next.
 */
#pragma once

#include "color/ui/themes/VoruzaColorDesignLibraryTableViewCell.h"
#include "color/ui/themes/VoruzaColorTableHeaderView.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/kernel/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A forward declaration is enough because this header only names the type inside shared pointers
// and references; code that calls its members needs the full definition.
class VoruzaLibraryComposite;

// What the library list tells its host. Declared optional, but sent to any host that is set.
class VoruzaColorDesignLibraryControllerDelegate {
public:
    // The empty default bodies let a host override just the events it cares about. Mark overrides
    // with override, since a method with a slightly different signature would compile and never be
    // called.
    virtual ~VoruzaColorDesignLibraryControllerDelegate() = default;
    virtual void handleLibraryChangeUser() {}
    virtual void handleLibraryChangeApp() {}
    virtual void handleLibraryNameChange() {}
    virtual void handleLibrarySelected(const std::shared_ptr<VoruzaLibraryComposite>& /*library*/,
                                       bool /*orTintaraBackendSelected*/)
    {
    }
};

// The user's design libraries, most recently modified first, the current one checked: a tap makes one
// current, the first row creates one, and in edit mode names are edited in place and other libraries
// deleted after a confirmation. Scene "DesignLibraryView" of the colour storyboard.
class VoruzaColorDesignLibraryViewController : public ui::ViewController,
                                               public ui::TableViewDataSource,
                                               public ui::TableViewDelegate,
                                               public ui::TextFieldDelegate,
                                               public ui::AlertViewDelegate,
                                               public VoruzaColorDesignLibraryCellDelegate {
public:
    static constexpr const char* kStoryboardID = "DesignLibraryView";
    static std::shared_ptr<VoruzaColorDesignLibraryViewController> create();
    ~VoruzaColorDesignLibraryViewController() override;
    const char* className() const override { return "VoruzaColorDesignLibraryViewController"; }

    // Null once the host is gone or if none was set, so test the result. Holding the returned
    // pointer keeps the host alive for the length of a call.
    std::shared_ptr<VoruzaColorDesignLibraryControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaColorDesignLibraryControllerDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }
    bool editVisible() const { return editVisible_; }
    // Stores the flag and nothing more: editButton is not touched here, so a change shows only
    // when other code next reads the flag.
    void setEditVisible(bool visible) { editVisible_ = visible; }

    // Outlets.
    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<ui::Label> savedColorsLabel, designLibrariesLabel;
    std::shared_ptr<ui::View> designLibrariesHeaderView, designLibrariesHeaderTopSeparator,
        designLibrariesHeaderBottomSeparator;
    std::shared_ptr<ui::Button> editButton;

    // A reference to the live list, not a snapshot. Copy it before doing anything that may refresh
    // the list, or iterators and element references can dangle.
    const std::vector<std::shared_ptr<VoruzaLibraryComposite>>& libraries() const { return libraries_; }
    long selectedRow() const { return selectedRow_; }
    bool preventAnimation() const { return preventAnimation_; }
    const std::shared_ptr<VoruzaColorTableHeaderView>& header() const { return header_; }
    // The prompts while shown.
    const std::shared_ptr<ui::AlertView>& createLibraryAlert() const { return createLibraryAlert_; }
    const std::shared_ptr<ui::AlertView>& deleteLibraryAlert() const { return deleteLibraryAlert_; }

    // Actions.
    void handleCreateNewLibrary();
    void handleEditButtonClick();
    void handleLearnMore();
    void LearnMoreClicked();
    void setEditMode(bool editing);
    void refreshData();
    void handleDesignLibraryChanged();
    void handleCreateNewtextFieldFinish(ui::TextField& field);

    // VoruzaColorDesignLibraryCellDelegate
    void handleTextEditBegin(VoruzaColorDesignLibraryTableViewCell& cell) override;
    void handleTextEditCommit(VoruzaColorDesignLibraryTableViewCell& cell) override;
    void handleDeleteClick(VoruzaColorDesignLibraryTableViewCell& cell) override;

    // Table.
    long numberOfSectionsInTableView(ui::TableView&) override { return 2; }
    // The section is 0 or 1 because the count above is fixed at two. Adding a section means
    // changing that count and the methods below that take a section or a path.
    long tableViewNumberOfRowsInSection(ui::TableView&, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ns::IndexPath& path) override;
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView& table, long section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& table, long section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path) override;
    // None for every row keeps the table's own delete and insert controls away in edit mode; a
    // delete starts from the row's button through handleDeleteClick.
    ui::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override
    {
        return ui::TableViewCellEditingStyle::None;
    }

    // The create prompt's field.
    bool textFieldShouldReturn(ui::TextField& field) override;
    // Both prompts answer here, so find out which alert is calling before reading the index.
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, long index) override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

protected:
    // The constructor is protected so that instances are made through create() and owned by a
    // shared pointer; the friend declaration lets the base class reach it.
    friend class ui::ViewController;
    VoruzaColorDesignLibraryViewController() = default;

private:
    // Defined outside the header. The delete steps pass it by shared pointer, so it lives until
    // the last step or callback that keeps a copy lets go.
    struct InteractionHold;
    void createLibraryNamed(const std::string& name);
    void confirmDelete();
    void finishDeleteRow(const std::shared_ptr<InteractionHold>& hold);
    void continueCellAnimation(const std::shared_ptr<InteractionHold>& hold);
    std::string text(const std::string& key) const;

    // Weak, so that a host that owns this controller is not kept alive by it in turn.
    std::weak_ptr<VoruzaColorDesignLibraryControllerDelegate> delegate_;
    bool editVisible_ = true;
    std::vector<std::shared_ptr<VoruzaLibraryComposite>> libraries_;
    long selectedRow_ = 0;
    // The delete being confirmed: the library's id and its row at the tap, with the list as it stood.
    std::weak_ptr<VoruzaColorDesignLibraryTableViewCell> cellForLibraryToDelete_;
    // Unset while no library is noted. An id survives reordering and a row number does not: if c
    // in [a, b, c] is modified and moves to the top, row 1 changes from b to a.
    std::optional<std::string> libraryIdToDelete_;
    long rowToDelete_ = 0;
    // Ids rather than library pointers, so the snapshot does not keep removed libraries alive.
    std::vector<std::string> idsAtDeleteTap_;
    std::shared_ptr<ui::AlertView> createLibraryAlert_, deleteLibraryAlert_;
    std::shared_ptr<VoruzaColorTableHeaderView> header_;
    bool needsRewind_ = false;
    bool preventAnimation_ = false;
    bool observing_ = false;
};
