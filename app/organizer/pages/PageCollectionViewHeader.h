/*
 * Declares a recyclable view that ties one project to the controls acting on it, and the small
 * interface through which it reaches the page list. Events come in as parameterless control
 * actions, as delegate callbacks from the text field, alerts, action sheet and publishing
 * component, and as model changes passed by key path to modelChanged. The project is held strongly
 * but the page list weakly, so the list can go away first. Connections sit in two lists because
 * those for the model and those for the shown project begin and end at different times.
 */
#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/ui/containers/ActionSheet.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/controls/TextField.h"
#include "publish/VoruzaPublish.h"
#include "publish/comments/VoruzaPublishCommentPanelButton.h"

#include <vector>
#include <functional>
#include <memory>
#include <string>

class MYRActivityIndicatorView;
class TWKProjectAsset;

namespace ui {
class Button;
class Label;
class TapGestureRecognizer;
} // namespace ui

// What the header asks of its page list.
class PageCollectionViewDelegate {
public:
    virtual ~PageCollectionViewDelegate() = default;
    // The header has no selection field of its own, so the count has to be asked for again
    // whenever it matters.
    virtual long numberOfSelectedPages() = 0;
    virtual void duplicateSelectedPagesInCollection() = 0;
    virtual void deleteSelectedPagesInCollection() = 0;
    virtual void addNewPageToCollection() = 0;
};

// The strip above a project's pages: its name (renamed in place) and page count, the edit, remove, add,
// share and duplicate buttons, the published project's comment badge and a spinner while the project is
// being published. It follows the application mode, the focused project, the project list's scrolling and
// the published id; it also keeps the process-wide timer that refreshes the works in progress' comment
// state. Main thread.
class PageCollectionViewHeader : public ui::CollectionReusableView,
                                 public VoruzaPublishProjectViewDelegate,
                                 public VoruzaPublishUnreadCommentsDelegate,
                                 public ui::TextFieldDelegate,
                                 public ui::AlertViewDelegate,
                                 public ui::ActionSheetDelegate {
public:
    static std::shared_ptr<PageCollectionViewHeader> initWithFrame(const ui::Rect& frame);
    ~PageCollectionViewHeader() override;
    const char* className() const override { return "PageCollectionViewHeader"; }

    // Returns a reference to the field itself, which follows a later setProject; copy the pointer
    // first if the old project must outlive such a call.
    const std::shared_ptr<TWKProjectAsset>& project() const { return project_; }
    void setProject(const std::shared_ptr<TWKProjectAsset>& project);
    // Yields null once the page list has been destroyed or when none was set, so the result needs
    // a check before each use. While the caller holds it, the list stays alive.
    std::shared_ptr<PageCollectionViewDelegate> pageCollectionViewDelegate() const { return delegate_.lock(); }
    void setPageCollectionViewDelegate(std::weak_ptr<PageCollectionViewDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }
    // A recycled header can show one project after another, so whatever belongs to the old project
    // must not survive into the next use.
    void prepareForReuse() override;

    void updateDocumentCountLabel();
    void updateProjectName();
    void updateViewVisibilityAndInteractionWithAnimation(bool animated);
    void updateComments();
    // Static, like the query below, because the timer belongs to the process: no header instance
    // is needed to stop it, and stopping it affects every header at once.
    static void stopWipsUnreadTimer();
    static bool wipsUnreadTimerRuns();

    // The controls' actions.
    void handleTapGesture();
    void editProjectNameButtonUp();
    void clearTextButtonUp();
    void editProjectButtonUp();
    void addPageButtonUp();
    void duplicatePageButtonUp();
    void removeButtonUp();
    void shareProjectButtonUp();
    void commentProjectButtonUp();
    // Trims spaces and tabs; a name with nothing left is not stored and the stored one comes back.
    void commitProjectRenameWithNewName(const std::string& name);

    // The range and the replacement describe an edit that is still to be made; the result says
    // whether it may go ahead.
    bool textFieldShouldChangeCharactersInRange(ui::TextField& field, cg::TextRange range,
                                                const std::string& replacement) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;
    // The class holds three alert views but has this one callback for them, so the alert argument
    // is what tells which was dismissed. The index alone is ambiguous, as button 1 can exist in
    // each of them.
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, long index) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, long index) override;

    void componentDidClose() override;
    void projectCommentPostSucceeded(const ns::Value& projectId) override;
    // Answers for the openAppURL override below; the two have to be kept or removed together.
    bool implementsOpenAppURL() const override { return true; }
    // Either address may be absent, so each optional has to be tested before it is read.
    void openAppURL(const std::optional<ns::URL>& appURL, const std::optional<ns::URL>& webURL) override;
    void projectLoadDidFail(const ns::ErrorPtr& error) override;
    void publishedAssetDeleted(const ns::Value& contentId) override;
    void publishedAssetUnpublished(const ns::Value& contentId) override;

    // These accessors hand out constant references to the pointers: a caller can't replace a
    // control, but can still change the control it points to.
    const std::shared_ptr<ui::Label>& projectNameLabel() const { return projectNameLabel_; }
    const std::shared_ptr<ui::Label>& pageCountLabel() const { return pageCountLabel_; }
    const std::shared_ptr<ui::Button>& editProjectNameButton() const { return editProjectNameButton_; }
    const std::shared_ptr<ui::TextField>& projectNameTextField() const { return projectNameTextField_; }
    const std::shared_ptr<ui::View>& underline() const { return underline_; }
    const std::shared_ptr<ui::Button>& clearTextButton() const { return clearTextButton_; }
    const std::shared_ptr<ui::Button>& editProjectButton() const { return editProjectButton_; }
    const std::shared_ptr<ui::Button>& removeButton() const { return removeButton_; }
    const std::shared_ptr<ui::Button>& addPageButton() const { return addPageButton_; }
    const std::shared_ptr<ui::Button>& shareProjectButton() const { return shareProjectButton_; }
    const std::shared_ptr<ui::Button>& duplicatePageButton() const { return duplicatePageButton_; }
    const std::shared_ptr<VoruzaPublishCommentPanelButton>& commentButton() const { return commentButton_; }
    const std::shared_ptr<MYRActivityIndicatorView>& activityIndicatorView() const { return activityIndicatorView_; }
    const std::shared_ptr<ui::ActionSheet>& deleteSheet() const { return deleteSheet_; }
    const std::shared_ptr<ui::AlertView>& removePageConfirmation() const { return removePageConfirmation_; }
    const std::shared_ptr<ui::AlertView>& removeProjectConfirmation() const { return removeProjectConfirmation_; }
    const std::shared_ptr<ui::AlertView>& overwriteProjectAlertView() const { return overwriteProjectAlertView_; }

protected:
    friend class ui::View;
    // Protected, with ui::View as a friend, so outside code can't construct a bare header and has
    // to go through initWithFrame. An object needs a shared_ptr owner before shared_from_this can
    // work on it.
    PageCollectionViewHeader() = default;

private:
    void build(const ui::Rect& frame);
    // The action is a pointer to a member function without parameters or result, the shape shared
    // by the ButtonUp methods above. A handler with any other signature won't compile here.
    std::shared_ptr<ui::Button> createButtonWithImageName(const std::string& name, const ui::Rect& frame,
                                                          const std::string& accessibilityLabel,
                                                          void (PageCollectionViewHeader::*action)());
    void addModelObservers();
    void removeModelObservers();
    void observeProject();
    void forgetProject();
    // One handler receives the key path as text, so a newly observed path also needs its own case
    // in here to have an effect.
    void modelChanged(const std::string& keyPath);
    bool isFocused() const;
    void updateVisibilityOfView(const std::shared_ptr<ui::View>& view, bool show, bool animate);
    void updateProjectNameAndPageCountLabelFrames();
    void beginCommentTracking();
    void endCommentTracking();
    void updateWipsUnreadTimer();
    void showProgressIndicator();
    void hideProgressIndicator();
    void dismissDialogsAsCancelled();
    void publish();

    std::shared_ptr<TWKProjectAsset> project_;
    std::weak_ptr<PageCollectionViewDelegate> delegate_;
    std::shared_ptr<ui::Label> projectNameLabel_;
    std::shared_ptr<ui::Label> pageCountLabel_;
    std::shared_ptr<ui::Button> editProjectNameButton_;
    std::shared_ptr<ui::TextField> projectNameTextField_;
    std::shared_ptr<ui::View> underline_;
    std::shared_ptr<ui::Button> clearTextButton_;
    std::shared_ptr<ui::Button> editProjectButton_;
    std::shared_ptr<ui::Button> removeButton_;
    std::shared_ptr<ui::Button> addPageButton_;
    std::shared_ptr<ui::Button> shareProjectButton_;
    std::shared_ptr<ui::Button> duplicatePageButton_;
    std::shared_ptr<VoruzaPublishCommentPanelButton> commentButton_;
    double commentButtonXpos_ = 0;
    std::shared_ptr<MYRActivityIndicatorView> activityIndicatorView_;
    std::shared_ptr<ui::ActionSheet> deleteSheet_;
    std::shared_ptr<ui::AlertView> removePageConfirmation_;
    std::shared_ptr<ui::AlertView> removeProjectConfirmation_;
    std::shared_ptr<ui::AlertView> overwriteProjectAlertView_;
    std::string onePellocString_;
    std::string multiplePellocsString_;
    cg::Image enterEditModeImage_;
    cg::Image exitEditModeImage_;
    // An empty std::function throws when called, so this has to be tested before it is run.
    std::function<void()> coachingCompletion_;
    // Members are destroyed in reverse order, so the two connection lists go first, while the
    // views above still exist. New view fields belong above them to keep that order.
    std::vector<ns::Connection> modelObservers_;
    std::vector<ns::Connection> projectObservers_; // while it shows a project
};
