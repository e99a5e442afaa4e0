/*
 * Declares the header strip of a project's page collection, the delegate it reports to and the
 * modes it moves through. The strip is its own delegate for the text field, the sheet, the alert
 * and the comment button, so their callbacks land on the same object that holds the state.
 * Instances come from the static creator, which also builds the views; until then the view
 * pointers are null and the accessors must not be used. The project and delegate are set from
 * outside, while the edit mode can only be read there.
 */
#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/ui/containers/ActionSheet.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/CollectionView.h"
#include "publish/comments/VoruzaPublishUnreadCommentsDelegate.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The header uses these types only through pointers and references; code that calls into a
// returned object needs the full definition.
class OGQActivityIndicatorView;
class OGQContentProjectData;
class VoruzaPublishCommentPanelButton;
namespace ui {
class Button;
class Label;
} // namespace ui

// What the header passes to its page collection; all required.
class OGQOGQContentPageCollectionHeaderDelegate {
public:
    virtual ~OGQOGQContentPageCollectionHeaderDelegate() = default;
    virtual void addPageButtonTapped() = 0;
    // After the user confirmed twice.
    virtual void removeProjectButtonTapped() = 0;
    // The text field's text as typed, also when empty or unchanged.
    virtual void renameProject(const std::string& name) = 0;
};

// How far a header is into editing. Mode 2 is defined by its look; nothing in the library enters it.
enum class OGQPageHeaderEditMode : std::int32_t { NotEditing = 0, Editing = 1, PagesSelected = 2, NameEditing = 3 };

// The pinned strip above a project's pages on the pad: its title (renamed in place in edit mode) and page
// count, the edit, remove, add, share and duplicate buttons and a comment badge that never tracks. Edit mode is
// broadcast to the whole browser by notification. Main thread.
class OGQContentPageCollectionHeader : public ui::CollectionReusableView,
                                       public VoruzaPublishUnreadCommentsDelegate,
                                       public ui::TextFieldDelegate,
                                       public ui::AlertViewDelegate,
                                       public ui::ActionSheetDelegate {
public:
    // Lays the action buttons out from the right edge of this frame's width.
    static std::shared_ptr<OGQContentPageCollectionHeader> initWithFrame(const ui::Rect& frame);
    ~OGQContentPageCollectionHeader() override;
    const char* className() const override { return "OGQContentPageCollectionHeader"; }

    static ui::Rect underlineFrame();
    static double underlineHeight();
    // Starting place of the clear button, which the layout moves to the end of the underline.
    static ui::Point clearButtonPos() { return {276, 9}; }
    static ui::Size buttonSize() { return {40, 40}; }
    // Larger than the drawn size by 3 points on each side if spread evenly.
    static ui::Size buttonHitSize() { return {46, 46}; }

    // Null before the first project and after prepareForReuse.
    const std::shared_ptr<OGQContentProjectData>& projectData() const { return projectData_; }
    void setProjectData(std::shared_ptr<OGQContentProjectData> project);
    const std::optional<ui::Color>& accentColor() const { return accentColor_; }
    void setAccentColor(std::optional<ui::Color> color);
    std::shared_ptr<OGQOGQContentPageCollectionHeaderDelegate> delegate() const { return delegate_.lock(); }
    // Held weakly, so the caller must keep the delegate alive. Once it is gone, adding, renaming
    // and removing reach nobody and raise no error.
    void setDelegate(std::weak_ptr<OGQOGQContentPageCollectionHeaderDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }

    OGQPageHeaderEditMode editMode() const { return editMode_; }
    bool areProjectsScrolling() const { return areProjectsScrolling_; }
    // In the header's own coordinates, so convert it before using it in another view.
    ui::Rect editProjectButtonFrame() const;

    void showProgressIndicator();
    void hideProgressIndicator();
    void prepareForReuse() override;

    // The tap handlers are public and check their own preconditions where they have any, so
    // calling one directly acts like a tap, even while its button is hidden or disabled.
    void editProjectNameButtonUp();
    void clearTextButtonUp();
    void editProjectButtonUp();
    void removeButtonUp();
    void addPageButtonUp();
    void shareProjectButtonUp();
    void duplicatePageButtonUp();
    void commentProjectButtonUp();

    bool textFieldShouldChangeCharactersInRange(ui::TextField& field, cg::TextRange range,
                                                const std::string& replacement) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, long index) override;
    // A sheet cancelled by a tap outside chose no button: it is let go too.
    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, long index) override;
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, long index) override;

    // The references below stay valid as long as the header does: the views are made once during
    // creation and not replaced.
    ui::Label& projectNameLabel() const { return *projectNameLabel_; }
    ui::Label& pageCountLabel() const { return *pageCountLabel_; }
    ui::Button& editProjectNameButton() const { return *editProjectNameButton_; }
    ui::TextField& projectNameTextField() const { return *projectNameTextField_; }
    ui::View& underline() const { return *underline_; }
    ui::Button& clearTextButton() const { return *clearTextButton_; }
    ui::Button& editProjectButton() const { return *editProjectButton_; }
    ui::Button& removeButton() const { return *removeButton_; }
    ui::Button& addPageButton() const { return *addPageButton_; }
    ui::Button& shareProjectButton() const { return *shareProjectButton_; }
    ui::Button& duplicatePageButton() const { return *duplicatePageButton_; }
    VoruzaPublishCommentPanelButton& commentButton() const { return *commentButton_; }
    double commentButtonXpos() const { return commentButtonXpos_; }
    const cg::Image& enterEditModeImage() const { return enterEditModeImage_; }
    const cg::Image& exitEditModeImage() const { return exitEditModeImage_; }
    // Null unless the delete sheet is open; the confirmation below works the same way, and the
    // sheet is let go before the confirmation appears.
    const std::shared_ptr<ui::ActionSheet>& deleteSheet() const { return deleteSheet_; }
    const std::shared_ptr<ui::AlertView>& removeProjectConfirmation() const { return removeProjectConfirmation_; }

protected:
    friend class ui::View;
    // Leaves the views null, which is why it is not public.
    OGQContentPageCollectionHeader() = default;

private:
    // Expects the frame to be set already and the object to be owned by a shared_ptr.
    void build(const ui::Rect& frame);
    // The steps of build, in the order it takes them.
    void buildNameViews(const std::shared_ptr<OGQContentPageCollectionHeader>& self, double h);
    void buildActionButtons(const std::shared_ptr<OGQContentPageCollectionHeader>& self, double w);
    void observeProjectNotifications(const std::shared_ptr<OGQContentPageCollectionHeader>& self);
    std::shared_ptr<ui::Button> createButtonWithImageName(const std::string& name, const ui::Rect& frame,
                                                          const std::string& accessibilityLabel,
                                                          void (OGQContentPageCollectionHeader::*action)());
    void updatePageCountLabel();
    void updateProjectName();
    // Needs the share and comment buttons as well as the name views, because it measures the room
    // up to them.
    void updateProjectNameAndPageCountLabelFrames();
    void updateViewVisibilityAndInteractionWithAnimation(bool animated);
    void commitProjectRenameWithNewName(const std::string& name);
    void setEditMode(OGQPageHeaderEditMode mode);
    // True for three of the four modes, selecting pages and typing the name included.
    bool isEditing() const { return editMode_ != OGQPageHeaderEditMode::NotEditing; }

    // Written only by setEditMode, so that a refresh follows each change.
    OGQPageHeaderEditMode editMode_ = OGQPageHeaderEditMode::NotEditing;
    // Set by the scrolling notifications, which refresh the views themselves.
    bool areProjectsScrolling_ = false;
    std::shared_ptr<ui::Label> projectNameLabel_;
    std::shared_ptr<ui::Label> pageCountLabel_;
    std::shared_ptr<ui::Button> editProjectNameButton_;
    std::shared_ptr<ui::TextField> projectNameTextField_;
    std::shared_ptr<ui::View> underline_;
    std::shared_ptr<ui::Button> clearTextButton_;
    // Loaded once and swapped on the edit button by the refresh.
    cg::Image enterEditModeImage_;
    cg::Image exitEditModeImage_;
    std::shared_ptr<ui::Button> editProjectButton_;
    std::shared_ptr<ui::Button> removeButton_;
    std::shared_ptr<ui::Button> addPageButton_;
    std::shared_ptr<ui::Button> shareProjectButton_;
    std::shared_ptr<ui::Button> duplicatePageButton_;
    double commentButtonXpos_ = 0;
    std::shared_ptr<VoruzaPublishCommentPanelButton> commentButton_;
    // Null until progress is first shown, then kept for reuse.
    std::shared_ptr<OGQActivityIndicatorView> activityIndicatorView_;
    std::shared_ptr<ui::ActionSheet> deleteSheet_;
    std::shared_ptr<ui::AlertView> removeProjectConfirmation_;
    std::shared_ptr<OGQContentProjectData> projectData_;
    // Empty means no accent: black text and no tint on the buttons.
    std::optional<ui::Color> accentColor_;
    std::weak_ptr<OGQOGQContentPageCollectionHeaderDelegate> delegate_;
    // Cleared first in the destructor; each connection's closure holds the header weakly.
    std::vector<ns::Connection> observers_;
};
