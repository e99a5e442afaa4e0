#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/foundation/objects/Error.h"
#include "platform/ui/containers/TableViewController.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/TableViewCell.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "platform/foundation/objects/Error.h"

class VoruzaLibraryComposite;
namespace ui {
class ImageView;
class Label;
} // namespace ui

// Told which library the user chose or made; the rest is for the screens that embed the picker.
class VoruzaMarketDesignLibraryPickerDelegate {
public:
    virtual ~VoruzaMarketDesignLibraryPickerDelegate() = default;
    virtual void compositeSelected(const std::shared_ptr<VoruzaLibraryComposite>& library) = 0;
    virtual void librariesDidFinishLoading() {}
    virtual void newLibraryTextFieldDidChange(ui::TextField&) {}
    virtual void newLibraryTextFieldDidEnd(ui::TextField&, bool /*endedWithKeyboard*/) {}
    // The "My Library" row of a user without libraries was chosen where that library is made on request.
    virtual void defaultLibraryChosen() {}
};

// When the "My Library" row of a user without libraries makes that library: as it is chosen (the chooser, where
// a choice saves at once), or only when the screen asks (the first-use dialog, whose Cancel must make nothing).
enum class VoruzaMarketDefaultLibrary { MadeWhenChosen, MadeOnRequest };

class VoruzaMarketDesignLibraryNewCellDelegate {
public:
    virtual ~VoruzaMarketDesignLibraryNewCellDelegate() = default;
    virtual void textFieldDidChange(ui::TextField& field) = 0;
    virtual void textFieldDidEnd(ui::TextField& field) = 0;
};

// A row of an existing library: its name and a check mark while selected.
class VoruzaMarketDesignLibraryExistingCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "ExistingLibraryCell";
    static std::shared_ptr<VoruzaMarketDesignLibraryExistingCell> create();
    const char* className() const override { return "VoruzaMarketDesignLibraryExistingCell"; }
    void layoutSubviews() override;
    void setSelected(bool selected, bool animated) override;

    std::shared_ptr<ui::Label> libLabel;
    std::shared_ptr<ui::ImageView> checkbox;

protected:
    friend class ui::View;
    VoruzaMarketDesignLibraryExistingCell() = default;
};

// The last row: a plus and "new library" until selected, then a name field with the check mark.
class VoruzaMarketDesignLibraryNewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "NewLibraryCell";
    static std::shared_ptr<VoruzaMarketDesignLibraryNewCell> create();
    const char* className() const override { return "VoruzaMarketDesignLibraryNewCell"; }
    void layoutSubviews() override;
    void setSelected(bool selected, bool animated) override;

    // Also the field's delegate.
    void setLibTextFieldDelegate(const std::shared_ptr<ui::TextFieldDelegate>& delegate);
    void setDelegate(const std::shared_ptr<VoruzaMarketDesignLibraryNewCellDelegate>& delegate)
    {
        delegate_ = delegate;
    }
    void libTextFieldDidChange();
    void libTextFieldDidEnd();

    std::shared_ptr<ui::TextField> libTextField;
    std::shared_ptr<ui::Label> libLabel;
    std::shared_ptr<ui::ImageView> plus;
    std::shared_ptr<ui::ImageView> checkbox;

protected:
    friend class ui::View;
    VoruzaMarketDesignLibraryNewCell() = default;

private:
    std::weak_ptr<ui::TextFieldDelegate> textFieldDelegate_;
    std::weak_ptr<VoruzaMarketDesignLibraryNewCellDelegate> delegate_;
};

// The user's design libraries, oldest first, then a row that makes a new one. Nothing is listed until the
// libraries have loaded (a finished sync, or the facade loaded already when the picker appears).
// The picker's table: while suppressAutoScroll is on, its offset stays where it is, whoever sets it, so an edited
// field is not scrolled towards.
class VoruzaMarketDesignLibraryTableView : public ui::TableView {
public:
    static std::shared_ptr<VoruzaMarketDesignLibraryTableView> create(const ui::Rect& frame);
    const char* className() const override { return "VoruzaMarketDesignLibraryTableView"; }
    bool suppressAutoScroll() const { return suppressAutoScroll_; }
    void setSuppressAutoScroll(bool suppress) { suppressAutoScroll_ = suppress; }
    void setContentOffset(ui::Point offset) override;
    void setContentOffset(ui::Point offset, bool animated) override;

protected:
    friend class ui::View;
    VoruzaMarketDesignLibraryTableView() = default;

private:
    bool suppressAutoScroll_ = false;
};

class VoruzaMarketDesignLibraryViewController : public ui::TableViewController,
                                                public VoruzaMarketDesignLibraryNewCellDelegate,
                                                public ui::TextFieldDelegate {
public:
    static constexpr const char* kSceneIdentifier = "VoruzaMarketDesignLibraryViewController";
    static constexpr const char* kDefaultLibraryName = "My Library";
    static std::shared_ptr<VoruzaMarketDesignLibraryViewController> create();
    const char* className() const override { return "VoruzaMarketDesignLibraryViewController"; }

    std::shared_ptr<VoruzaMarketDesignLibraryPickerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaMarketDesignLibraryPickerDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }
    unsigned long fontSize() const { return fontSize_; }
    void setFontSize(unsigned long size) { fontSize_ = size; }
    const std::vector<std::shared_ptr<VoruzaLibraryComposite>>& libraries() const { return libraries_; }
    void setDefaultLibrary(VoruzaMarketDefaultLibrary mode) { defaultLibrary_ = mode; }
    // The "My Library" row is chosen and its library not made yet.
    bool defaultLibraryChosen() const { return defaultLibraryChosen_; }
    // Makes the chosen "My Library" and reports it; nothing when that row is not chosen.
    void createChosenDefaultLibrary();
    bool librariesLoaded() const { return librariesLoaded_; }
    bool endedWithKeyboard() const { return endedWithKeyboard_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void loadView() override;
    std::shared_ptr<VoruzaMarketDesignLibraryTableView> libraryTable();

    void reloadLibraries(const std::function<void()>& completion);
    // Selects the row as a tap would, including what the tap reports.
    void selectItem(long row, bool animated, ui::TableViewScrollPosition position);
    // An existing name, in any letter case, chooses that library; any other makes one.
    void createCompositeForName(const std::string& name);
    void notifyOfComposite(const std::shared_ptr<VoruzaLibraryComposite>& library);
    void syncFinished();

    long tableViewNumberOfRowsInSection(ui::TableView&, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ns::IndexPath& path) override;
    void tableViewWillDisplayCell(ui::TableView& table, ui::TableViewCell& cell, const ns::IndexPath& path) override;
    void scrollViewWillBeginDragging(ui::ScrollView&) override;

    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    void textFieldDidChange(ui::TextField& field) override;
    void textFieldDidEnd(ui::TextField& field) override;

protected:
    friend class ui::TableViewController;
    VoruzaMarketDesignLibraryViewController() : ui::TableViewController(ui::TableViewStyle::Plain) {}

private:
    std::shared_ptr<VoruzaMarketDesignLibraryViewController> self();
    // The facade's refusal of a name, said in an alert.
    void showRefusal(const ns::ErrorPtr& error);

    std::weak_ptr<VoruzaMarketDesignLibraryPickerDelegate> delegate_;
    unsigned long fontSize_ = 18;
    std::vector<std::shared_ptr<VoruzaLibraryComposite>> libraries_;
    std::map<std::string, std::size_t> libraryNameTable_;
    std::shared_ptr<ui::TextField> textField_;
    bool endedWithKeyboard_ = false;
    bool librariesLoaded_ = false;
    VoruzaMarketDefaultLibrary defaultLibrary_ = VoruzaMarketDefaultLibrary::MadeWhenChosen;
    bool defaultLibraryChosen_ = false;
    ns::Connection syncNotice_;
    std::vector<ns::Connection> keyboardNotices_; // tablet only, from appearing to disappearing
    void registerForKeyboardNotifications();
    void unregisterForKeyboardNotifications();
};
