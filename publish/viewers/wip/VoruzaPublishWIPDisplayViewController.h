/*
 * Declares a table controller that itself answers for the comment rows, the comment field, the
 * popover, the footer and the image pager, so their events meet in one object's state. The
 * factories take ids; the work itself is fetched or handed in through setWIP(), and the create and
 * layout methods turn it into the views of the table header. Hosts steer the result through two
 * weakly held delegates, beside a default delegate that the viewer owns. The flags and revision
 * numbers carry state from one callback to the next, so a change to one of them affects callbacks
 * that run much later.
 */
#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Value.h"
#include "platform/ui/containers/PopoverController.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/kernel/GestureRecognizer.h"
#include "publish/VoruzaPublish.h"
#include "publish/VoruzaPublishComponent.h"
#include "publish/kit/lists/GXNetworkTableController.h"
#include "publish/viewers/GXProjectCommentsTableItem.h"
#include "publish/viewers/GXViewerCommentBar.h"
#include "publish/viewers/VoruzaPublishWIPDisplayFooterView.h"
#include "publish/viewers/VoruzaPublishWIPViewCustomizationDelegate.h"
#include "publish/viewers/zoom/GXZoomableImageView.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
// Forward declarations are enough here because the header names these types only through pointers
// and references. Code that calls into them has to include their own headers.
class ActivityViewController;
class Label;
class ScrollView;
class View;
} // namespace ui
class GXButton;
class GXTextField;
class GXWIPScrollView;
// Declared rather than included, since the default delegate's source includes this header in turn.
// A shared_ptr member accepts the incomplete type because its deleter is fixed where the object is
// made.
class VoruzaPublishWIPDisplayViewDefaultDelegate;

// The work-in-progress comment bar's height, reserved below the details by the insets.
inline constexpr double kVoruzaPublishWIPViewAddCommentFormHeight = kGXViewerCommentBarHeight;

// One work in progress of the portfolio network, opened by its id (and the revision to show first): fetched under
// a spinner header, then a strip of its revisions (newest first, the neighbours peeking at the sides) above the
// current revision's description, date and footer, with that revision's comments, oldest first, as the table's
// rows. A settled swipe of the strip makes another revision current and fetches its thread. The facade presents
// it as a component; a host may push it, and then it loads from viewDidLoad. Main thread.
class VoruzaPublishWIPDisplayViewController : public GXNetworkTableController,
                                              public VoruzaPublishComponent,
                                              public VoruzaPublishWIPDisplayFooterViewDelegate,
                                              public ui::PopoverControllerDelegate,
                                              public GXZoomableImageViewDataSource,
                                              public GXProjectCommentsCellDelegate,
                                              public ui::TextFieldDelegate {
public:
    static constexpr double kLandscapeComponentWidth = 700;
    static constexpr ui::Size kInfoPopoverSize{320, 380};
    static constexpr double kRevisionFadeDuration = 0.15;

    // The constructor is protected, so outside code gets its viewer from these factories, already
    // owned by a shared_ptr. weakSelf() can hand out weak references only while such an owner
    // exists.
    static std::shared_ptr<VoruzaPublishWIPDisplayViewController> createWithWorkInProgressId(const ns::Value& wipId);
    static std::shared_ptr<VoruzaPublishWIPDisplayViewController>
    createWithWorkInProgressId(const ns::Value& wipId, const ns::Value& revisionId);
    // Only the work's id is kept: the work is fetched anew.
    static std::shared_ptr<VoruzaPublishWIPDisplayViewController>
    createWithWorkInProgress(const std::shared_ptr<VoruzaPublishWorkInProgress>& wip);
    // The facade's maker: the ids and the host's delegate of the arguments.
    static void registerMaker();
    ~VoruzaPublishWIPDisplayViewController() override;
    const char* className() const override { return "VoruzaPublishWIPDisplayViewController"; }

    // Delegates (weak); the default delegate until set.
    std::shared_ptr<VoruzaPublishWIPViewDelegate> delegate() const { return delegate_.lock(); }
    // The caller must keep the delegate alive, as nothing here owns it. Once a host's delegate is
    // destroyed, delegate() returns null and does not fall back to the default delegate.
    void setDelegate(std::weak_ptr<VoruzaPublishWIPViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<VoruzaPublishWIPViewCustomizationDelegate> customizationDelegate() const
    {
        return customizationDelegate_.lock();
    }
    // Kept weakly like the other delegate, so customizationDelegate() has to be tested for null at
    // each use. The two are set apart: a host can replace the looks and sizes without taking over
    // the events, or the reverse.
    void setCustomizationDelegate(std::weak_ptr<VoruzaPublishWIPViewCustomizationDelegate> delegate)
    {
        customizationDelegate_ = std::move(delegate);
    }
    const std::shared_ptr<VoruzaPublishWIPDisplayViewDefaultDelegate>& defaultDelegate() const
    {
        return defaultDelegate_;
    }

    // These three return references into the viewer, not copies. Copy the value before calling
    // anything that may replace it; a reference from wip(), for example, shows the new work as
    // soon as setWIP() runs.
    const ns::Value& wipId() const { return wipId_; }
    const ns::Value& revisionId() const { return revisionId_; }
    const std::shared_ptr<VoruzaPublishWorkInProgress>& wip() const { return wip_; }
    // A host may set the work before startLoading; it is then shown without a fetch.
    void setWIP(std::shared_ptr<VoruzaPublishWorkInProgress> wip) { wip_ = std::move(wip); }
    // Both revision numbers are unsigned, so subtracting one from 0 wraps to a huge value. Compare
    // with 0 before stepping to the previous revision.
    unsigned long lastRevisionNumberViewed() const { return lastRevisionNumberViewed_; }
    unsigned long lastRevisionNumberBeforeScroll() const { return lastRevisionNumberBeforeScroll_; }
    const ns::Value& jumpToCommentOnLoadId() const { return jumpToCommentOnLoadId_; }
    bool matureContentAlertDidShow() const { return matureContentAlertDidShow_; }
    bool viewDidAppearHasBeenCalled() const { return viewDidAppearHasBeenCalled_; }
    bool isSetup() const { return setup_; }
    bool isWipReloading() const { return wipReloading_; }
    bool isNextLoadFromRevisionChange() const { return nextLoadFromRevisionChange_; }
    bool isCommentBarLockedToBottom() const { return commentBarLockedToBottom_; }
    bool isCommentBarAlwaysLockedToBottom() const { return commentBarAlwaysLockedToBottom_; }
    bool isKeyboardUp() const { return keyboardUp_; }
    double keyboardHeight() const { return keyboardHeight_; }
    bool commentFormNeedsLayout() const { return commentFormNeedsLayout_; }
    // Stored only: the work is always fetched with the talent index off.
    bool isTalentSearch() const { return talentSearch_; }
    void setIsTalentSearch(bool talent) { talentSearch_ = talent; }
    // Images open full screen only with a zoom delegate.
    std::shared_ptr<GXZoomableImageViewDelegate> zoomDelegate() const { return zoomDelegate_.lock(); }
    // Held weakly, so zoomDelegate() can turn null during the viewer's life, and full-screen
    // opening ends with it.
    void setZoomDelegate(std::weak_ptr<GXZoomableImageViewDelegate> delegate) { zoomDelegate_ = std::move(delegate); }

    // The component.
    ui::Size componentSizeInContainerView(ui::View& container) override;
    void startLoading() override;
    // One setDelegate() call serves both roles: the component machinery receives the same object
    // as the viewer, converted to its base interface, or null when that object is gone.
    std::shared_ptr<VoruzaPublishComponentDelegate> componentDelegate() const override { return delegate(); }

    // Concerns the work itself. The comment thread has its own request, fetchWithCompletion(),
    // because it changes with the revision while the work stays the same.
    void loadWIP();
    void reloadWIP();
    void closeOrGoBack();
    // The revision at the current index; none past the revisions (or the cache).
    [[nodiscard]] ns::Value currentRevisionId() const;
    // Returned by value, like the id above, so the result stays valid for the caller after another
    // revision has become current.
    [[nodiscard]] cg::Image currentRevisionImage() const;
    void updateTitle();
    void updateDescriptionAndDate();
    void revisionDidChange();
    void scrollToRevision(unsigned long index, bool animated);

    // The table header's views.
    const std::shared_ptr<ui::View>& tableHeaderView() const { return tableHeaderView_; }
    // The view pointers start null and are filled when the header is built, so code that may run
    // earlier has to test them. The default delegate does this with wipHeaderView() on each table
    // scroll.
    const std::shared_ptr<ui::View>& tableHeaderBgView() const { return tableHeaderBgView_; }
    const std::shared_ptr<ui::View>& revisionsScrollViewBgView() const { return revisionsScrollViewBgView_; }
    const std::shared_ptr<GXWIPScrollView>& revisionsScrollView() const { return revisionsScrollView_; }
    // The outer, pinned strip. The default delegate rewrites this view's vertical position while
    // the table scrolls, so a layout that sets its frame has to allow for the current offset.
    const std::shared_ptr<ui::View>& wipHeaderView() const { return wipHeaderView_; }
    // The header placed inside the strip, which a customization delegate may supply. Its concrete
    // type is therefore not fixed: the default delegate casts it dynamically before passing on a
    // follow press.
    const std::shared_ptr<ui::View>& wipHeaderViewContent() const { return wipHeaderViewContent_; }
    const std::shared_ptr<ui::View>& detailsWrapperView() const { return detailsWrapperView_; }
    const std::shared_ptr<ui::Label>& descriptionHeaderLabel() const { return descriptionHeaderLabel_; }
    const std::shared_ptr<ui::Label>& descriptionLabel() const { return descriptionLabel_; }
    const std::shared_ptr<ui::Label>& dateLabel() const { return dateLabel_; }
    const std::shared_ptr<ui::View>& detailsSeparatorView() const { return detailsSeparatorView_; }
    const std::shared_ptr<ui::View>& wipFooterView() const { return wipFooterView_; }
    const std::shared_ptr<ui::View>& addCommentFormView() const { return addCommentFormView_; }
    const std::shared_ptr<GXTextField>& commentTextField() const { return commentTextField_; }
    const std::shared_ptr<GXButton>& commentPostButton() const { return commentPostButton_; }
    const std::vector<std::shared_ptr<GXZoomableImageView>>& revisionImages() const { return revisionImages_; }
    const std::vector<std::shared_ptr<GXZoomableImageView>>& wipImagesArray() const { return wipImagesArray_; }
    // The sizes the layout uses, read anew from the customization delegate.
    [[nodiscard]] ui::Size revisionImageSize() const;
    [[nodiscard]] double revisionImageSpacing() const;
    // The popover of the info and share screens on a pad, while there is one.
    const std::shared_ptr<ui::PopoverController>& popoverController() const { return popover_; }

    // The comment list and bar.
    [[nodiscard]] bool shouldAllowCommenting() const;
    // The base's hook for filling the table, which here means the current revision's comments. The
    // completion tells the base how the request ended, so each path through the method has to
    // reach it.
    void fetchWithCompletion(VoruzaPublishCompletion completion) override;
    void jumpToCommentAtIndexPath(const std::optional<ns::IndexPath>& path);
    long tableViewNumberOfRowsInSection(ui::TableView& table, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path) override;
    // Swipe to delete: one's own comments, and every comment for the work's owners.
    bool tableViewCanEditRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path) override;
    ui::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(ui::TableView& table,
                                                                         const ns::IndexPath& path) override;
    void tableViewCommitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style,
                                     const ns::IndexPath& path) override;
    // Announces that tableViewCommitEditingStyle() is handled here. Optional callbacks come with
    // such a flag, so the caller can ask before it calls; the default delegate tests
    // implementsOpenAppURL() in the same way.
    bool implementsCommitEditingStyle() const override { return true; }
    // The screen has two scrollers, the table and the revision strip, and the argument is what
    // tells them apart. Work meant for one must not run for the other's offsets.
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    // The target is a pointer because the resting point may be rewritten before the strip or table
    // slows down, which is how a swipe can be made to stop exactly on a revision.
    void scrollViewWillEndDragging(ui::ScrollView& scrollView, ui::Point velocity, ui::Point* target) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    void updateCommentBarForScrollPosition();
    void updateLockedCommentBarPosition();
    void lockCommentInputToBottom();
    void unlockCommentInputFromBottom();
    void showCommentBarAfterAppearance();
    // A single handler for both directions, so the notice has to tell showing from hiding. The
    // outcome is kept in keyboardUp_ and keyboardHeight_ for later layouts.
    void keyboardWillShowOrHide(const ns::Notification& notice);
    void dismissKeyboard(ui::GestureRecognizer& recognizer);
    void hideKeyboardIfPresent();
    void postComment();
    bool textFieldShouldBeginEditing(ui::TextField& field) override;
    bool textFieldShouldChangeCharactersInRange(ui::TextField& field, cg::TextRange range,
                                                const std::string& replacement) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    // Comment rows' taps: links and profiles go to the host.
    bool implementsOpenWebURL() const override { return true; }
    void openWebURL(const std::string& url) override;
    void didTapAvatarView(GXAvatarView& view) override;

    // The adult-content gate.
    void showMatureContentAlertWithAccess(long access);

    // Colours, insets and the table's footer.
    void updateElementColors();
    void updateInsets();
    void updateTableFooterView();

    // Info and share.
    void goViewWIPInfo(const std::shared_ptr<ui::View>& sender) override;
    void goShareWIP(const std::shared_ptr<ui::View>& sender) override;
    void popoverControllerDidDismissPopover(ui::PopoverController&) override;

    // The revision images' full-screen pager.
    std::optional<std::vector<std::string>> imageUrls() override;
    std::optional<long> numberOfImagesInZoomableImageView(GXZoomableImageView& view) override;
    std::optional<long> indexForCurrentImageInZoomableImageView(GXZoomableImageView& view) override;

    // View life.
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillLayoutSubviews() override;
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation orientation) override;

    // The base's state hooks, replaced.
    void didLoad() override;
    std::shared_ptr<ui::View> footerView() override;
    void setViewHidden(bool hidden) override;
    void setScrollingEnabled(bool enabled) override;
    ui::Rect rectForOverlayView() override;
    void showLoading(bool show) override;

protected:
    // Gives the kernel's view controller code access to the protected constructor, while other
    // code still has to go through the factories.
    friend class ui::ViewController;
    VoruzaPublishWIPDisplayViewController() = default;

private:
    // For callbacks that may outlive the screen, such as network answers. Capturing the weak
    // pointer does not keep a closed viewer alive; the callback locks it first and stops if the
    // result is null.
    [[nodiscard]] std::weak_ptr<VoruzaPublishWIPDisplayViewController> weakSelf();
    [[nodiscard]] double margin() const;
    [[nodiscard]] GXViewerCommentBarState commentBarState();
    void wipDidLoad(const std::shared_ptr<VoruzaPublishNetworkResponse>& response);
    void calculateStartingRevisionIndex();
    void setUpWIP();
    void addTransitionalHeaderView();
    void createHeaderSkeleton();
    void createWIPHeaderView();
    void createRevisionsScrollViewContent();
    void createDetailsArea();
    void createAddCommentForm();
    void layoutPass();
    void layoutWIPHeaderView();
    void layoutRevisionsScrollViewContent();
    void layoutDetailsWrapperView();
    void layoutWIPFooterView();
    void layoutAddCommentForm();
    void layoutTableHeader();
    // The revision travels with the row because another one may have become current while the
    // request ran. Row 2 of the old thread and row 2 of the new one are different comments.
    void commentDeleteFailed(const std::shared_ptr<GXProjectCommentsTableItem>& item, long row,
                             const ns::Value& revision, const std::shared_ptr<VoruzaPublishNetworkResponse>& response);
    void presentFromTopMost(const std::shared_ptr<ui::ViewController>& controller);
    // The size is optional, so a caller can present content without fixing its measurements; the
    // sender gives the popover its anchor.
    void presentInPopover(const std::shared_ptr<ui::ViewController>& content, std::optional<ui::Size> size,
                          const std::shared_ptr<ui::View>& sender);
    [[nodiscard]] bool popoverVisible() const;

    std::weak_ptr<VoruzaPublishWIPViewDelegate> delegate_;
    std::weak_ptr<VoruzaPublishWIPViewCustomizationDelegate> customizationDelegate_;
    // The strong reference that keeps the default delegate alive, since both delegate fields above
    // are weak. It makes no ownership cycle, because the default delegate has to lock its own link
    // back to the viewer.
    std::shared_ptr<VoruzaPublishWIPDisplayViewDefaultDelegate> defaultDelegate_;
    ns::Value wipId_;
    ns::Value revisionId_;
    // Null until a fetch succeeds or a host sets the work, so anything that can run during loading
    // has to allow for that.
    std::shared_ptr<VoruzaPublishWorkInProgress> wip_;
    unsigned long lastRevisionNumberViewed_ = 0;
    unsigned long lastRevisionNumberBeforeScroll_ = 0;
    ns::Value jumpToCommentOnLoadId_;
    std::weak_ptr<GXZoomableImageViewDelegate> zoomDelegate_;
    bool matureContentAlertDidShow_ = false;
    bool viewDidAppearHasBeenCalled_ = false;
    bool setup_ = false;
    bool wipReloading_ = false;
    // Set ahead of a load and read when that load is handled, so it must be cleared again or a
    // later, ordinary load would be taken for a revision change.
    bool nextLoadFromRevisionChange_ = false;
    bool commentBarLockedToBottom_ = false;
    bool commentBarAlwaysLockedToBottom_ = false;
    bool keyboardUp_ = false;
    double keyboardHeight_ = 0;
    // The one flag that starts true: the comment form has never been laid out at first, so the
    // first pass that checks it finds work to do.
    bool commentFormNeedsLayout_ = true;
    bool talentSearch_ = false;
    // Keeps the keyboard subscriptions together with the viewer, so that they can be dropped as a
    // group.
    std::vector<ns::Connection> keyboardNotices_;

    std::shared_ptr<ui::View> transitionalHeader_;
    std::shared_ptr<ui::View> tableHeaderView_;
    std::shared_ptr<ui::View> tableHeaderBgView_;
    std::shared_ptr<ui::View> revisionsScrollViewBgView_;
    std::shared_ptr<GXWIPScrollView> revisionsScrollView_;
    std::shared_ptr<ui::View> wipHeaderView_;
    std::shared_ptr<ui::View> wipHeaderViewContent_;
    std::shared_ptr<ui::View> detailsWrapperView_;
    std::shared_ptr<ui::Label> descriptionHeaderLabel_;
    std::shared_ptr<ui::Label> descriptionLabel_;
    std::shared_ptr<ui::Label> dateLabel_;
    std::shared_ptr<ui::View> detailsSeparatorView_;
    std::shared_ptr<ui::View> wipFooterView_;
    std::shared_ptr<ui::View> addCommentFormView_;
    std::shared_ptr<ui::View> addCommentFormViewHairline_;
    std::shared_ptr<ui::View> addCommentFormInsetView_;
    std::shared_ptr<GXTextField> commentTextField_;
    std::shared_ptr<GXButton> commentPostButton_;
    std::shared_ptr<ui::GestureRecognizer> dismissTap_;
    // Revision images by image path for the viewer's life, and in the order they were made.
    std::map<std::string, std::shared_ptr<GXZoomableImageView>> wipImagesDict_;
    // Needed beside the map because a map iterates by key. If the image at path "b" is made before
    // the one at "a", the map yields a, b while this vector keeps b, a. Both share ownership of
    // the same views.
    std::vector<std::shared_ptr<GXZoomableImageView>> wipImagesArray_;
    // This build's views, in revision order.
    std::vector<std::shared_ptr<GXZoomableImageView>> revisionImages_;

    // Separate from the default delegate's own popover, which is shown through another path;
    // closing one says nothing about the other.
    std::shared_ptr<ui::PopoverController> popover_;
    // The anchor of the popover on show, held weakly because a rebuilt header may discard that
    // view. Lock it and test it before positioning against it.
    std::weak_ptr<ui::View> presentingView_;
};
