#pragma once

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/LayoutConstraint.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/controls/TextField.h"

#include <memory>
#include <string>

class VoruzaLibraryComposite;
class VoruzaColorDesignLibraryTableViewCell;

inline constexpr const char kVoruzaColorLibraryNameChangeNotification[] = "LibraryNameChange";

// What a library row tells the list.
class VoruzaColorDesignLibraryCellDelegate {
public:
    virtual ~VoruzaColorDesignLibraryCellDelegate() = default;
    virtual void handleTextEditBegin(VoruzaColorDesignLibraryTableViewCell& cell) = 0;
    // The return key ended a name edit, after the rename.
    virtual void handleTextEditCommit(VoruzaColorDesignLibraryTableViewCell& cell) = 0;
    virtual void handleDeleteClick(VoruzaColorDesignLibraryTableViewCell& cell) = 0;
};

// One design library in the list: its name, editable in place, its theme and swatch counts, the shared
// badge, a status image the list sets and a delete button that slides in while editing.
class VoruzaColorDesignLibraryTableViewCell : public ui::TableViewCell, public ui::TextFieldDelegate {
public:
    static constexpr const char* kReuseIdentifier = "DesignLibraryDisplayCell";
    static std::shared_ptr<VoruzaColorDesignLibraryTableViewCell> prototype();
    const char* className() const override { return "VoruzaColorDesignLibraryTableViewCell"; }
    void awakeFromNib() override;

    const std::shared_ptr<VoruzaLibraryComposite>& library() const { return library_; }
    void setLibrary(const std::shared_ptr<VoruzaLibraryComposite>& library);
    bool isTintaraBackend() const { return isTintaraBackend_; }
    void setIsTintaraBackend(bool tintara);
    std::shared_ptr<VoruzaColorDesignLibraryCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaColorDesignLibraryCellDelegate> delegate) { delegate_ = std::move(delegate); }

    // Outlets.
    std::shared_ptr<ui::TextField> libraryRenameField;
    std::shared_ptr<ui::Label> shapeCountLabel;
    std::shared_ptr<ui::Button> deleteButton;
    std::shared_ptr<ui::ImageView> statusImage;
    std::shared_ptr<ui::View> textView;
    std::shared_ptr<ui::ImageView> collaborationImage;
    ui::LayoutConstraintPtr libraryNameLeftConstraint, deleteButtonXpositionConstraint;

    void setEditEnabled(bool enabled);
    void setDeleteEnabled(bool enabled, bool animate);
    void showDeleteMode(bool animated);
    void hideDeleteMode(bool animated);
    void handleDeleteClick();

    // ui::TextFieldDelegate
    void textFieldDidBeginEditing(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    void didTransitionToState(unsigned long state) override;

protected:
    friend class ui::View;
    VoruzaColorDesignLibraryTableViewCell() = default;

private:
    // The current library's row and the colour service's row keep their delete button dimmed and deaf.
    bool deletable() const;

    std::shared_ptr<VoruzaLibraryComposite> library_;
    std::weak_ptr<VoruzaColorDesignLibraryCellDelegate> delegate_;
    bool isTintaraBackend_ = false;
};

// The list's first row: create a library, or learn more. The list wires the buttons.
class VoruzaColorDesignLibraryCreateTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "DesignLibraryCreateCell";
    static std::shared_ptr<VoruzaColorDesignLibraryCreateTableViewCell> prototype();
    const char* className() const override { return "VoruzaColorDesignLibraryCreateTableViewCell"; }
    void awakeFromNib() override;
    std::shared_ptr<ui::Button> createNewButton, learnMoreButton;

protected:
    friend class ui::View;
    VoruzaColorDesignLibraryCreateTableViewCell() = default;
};

// The list's last row: themes now live in design libraries, with a learn-more button the list wires.
class VoruzaColorThemesMovedTableViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "ThemesMovedLibraryMessage";
    static std::shared_ptr<VoruzaColorThemesMovedTableViewCell> prototype();
    const char* className() const override { return "VoruzaColorThemesMovedTableViewCell"; }
    void awakeFromNib() override;
    std::shared_ptr<ui::Label> themesMovedLabel;
    std::shared_ptr<ui::Button> learnMoreButton;

protected:
    friend class ui::View;
    VoruzaColorThemesMovedTableViewCell() = default;
};
