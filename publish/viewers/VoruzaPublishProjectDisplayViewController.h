#pragma once

#include "platform/foundation/objects/Error.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/objects/Value.h"
#include "platform/ui/containers/PopoverController.h"
#include "platform/ui/kernel/GestureRecognizer.h"
#include "platform/ui/system/WebView.h"
#include "publish/VoruzaPublish.h"
#include "publish/VoruzaPublishComponent.h"
#include "platform/foundation/objects/Connection.h"
#include "platform/ui/controls/TextField.h"
#include "publish/kit/lists/GXNetworkTableController.h"
#include "publish/viewers/GXProjectCommentsTableItem.h"
#include "publish/viewers/GXViewerCommentBar.h"
#include "publish/viewers/header/VoruzaPublishProjectViewCustomizationDelegate.h"
#include "publish/viewers/zoom/GXZoomableImageView.h"

#include <map>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class Timer;
}
namespace ui {
class ActivityViewController;
class ScrollView;
class View;
} // namespace ui
class GXButton;
class GXTextField;
class GXTiledImageView;
class VoruzaPublishProject;
class VoruzaPublishProjectDisplayViewDefaultDelegate;

// The comment bar's height, reserved below the content by the insets.
inline constexpr double kVoruzaPublishProjectViewAddCommentFormHeight = kGXViewerCommentBarHeight;
// The error of a fetched project that is not published (in VoruzaPublishErrorDomain).
inline constexpr long VoruzaPublishErrorCodeProjectUnpublished = 4;

// What a viewer asks of the footer view its customization delegate gives.
class VoruzaPublishProjectDisplayFooterViewProtocol {
public:
    virtual ~VoruzaPublishProjectDisplayFooterViewProtocol() = default;
    virtual void setCommentHMargin(double margin) = 0;
    virtual void setCommentCount(long count) = 0;
};

// The footer's actions.
class VoruzaPublishProjectDisplayFooterViewDelegate {
public:
    virtual ~VoruzaPublishProjectDisplayFooterViewDelegate() = default;
    virtual void goViewProjectInfo(const std::shared_ptr<ui::View>& sender) = 0;
    virtual void goShareProject(const std::shared_ptr<ui::View>& sender) = 0;
};

// One published project of the portfolio network, opened by its id: fetched under a spinner header, its layout
// as the table's header with the comments as rows, the failures the host must hear of, a recorded view, and the
// info, share and add-to-collection actions (popovers on a pad). The facade presents it as a component; a host
// may push it, and then it loads from viewDidLoad. Main thread.
class VoruzaPublishProjectDisplayViewController : public GXNetworkTableController,
                                                  public VoruzaPublishComponent,
                                                  public VoruzaPublishProjectDisplayFooterViewDelegate,
                                                  public ui::PopoverControllerDelegate,
                                                  public ui::WebViewDelegate,
                                                  public GXImageViewDelegate,
                                                  public GXZoomableImageViewDataSource,
                                                  public ui::GestureRecognizerDelegate,
                                                  public GXProjectCommentsCellDelegate,
                                                  public ui::TextFieldDelegate {
public:
    static constexpr double kLandscapeComponentWidth = 825;
    static constexpr ui::Size kPopoverSize{320, 480};

    static std::shared_ptr<VoruzaPublishProjectDisplayViewController> createWithProjectId(const ns::Value& projectId);
    // Only the project's id is kept: the project is fetched anew.
    static std::shared_ptr<VoruzaPublishProjectDisplayViewController>
    createWithProject(const std::shared_ptr<VoruzaPublishProject>& project);
    // The facade's maker: the id and the host's delegate of the arguments.
    static void registerMaker();
    ~VoruzaPublishProjectDisplayViewController() override;
    const char* className() const override { return "VoruzaPublishProjectDisplayViewController"; }

    // Delegates (weak); the default delegate until set.
    std::shared_ptr<VoruzaPublishProjectViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaPublishProjectViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<VoruzaPublishProjectViewCustomizationDelegate> customizationDelegate() const
    {
        return customizationDelegate_.lock();
    }
    void setCustomizationDelegate(std::weak_ptr<VoruzaPublishProjectViewCustomizationDelegate> delegate)
    {
        customizationDelegate_ = std::move(delegate);
    }
    const std::shared_ptr<VoruzaPublishProjectDisplayViewDefaultDelegate>& defaultDelegate() const
    {
        return defaultDelegate_;
    }

    const ns::Value& projectId() const { return projectId_; }
    void setProjectId(ns::Value id) { projectId_ = std::move(id); }
    const std::shared_ptr<VoruzaPublishProject>& project() const { return project_; }
    void setProject(std::shared_ptr<VoruzaPublishProject> project) { project_ = std::move(project); }
    const std::shared_ptr<ui::View>& projectView() const { return projectView_; }
    const std::shared_ptr<ui::View>& projectHeaderView() const { return projectHeaderView_; }
    const std::shared_ptr<ui::View>& projectFooterView() const { return projectFooterView_; }
    double projectWidth() const { return projectWidth_; }
    bool isShuffleMode() const { return shuffleMode_; }
    void setIsShuffleMode(bool shuffle) { shuffleMode_ = shuffle; }
    bool needsReloadOnAppear() const { return needsReloadOnAppear_; }
    void setNeedsReloadOnAppear(bool reload) { needsReloadOnAppear_ = reload; }
    bool viewDidAppearHasBeenCalled() const { return viewDidAppearHasBeenCalled_; }
    bool isAppreciated() const { return appreciated_; }
    void setAppreciated(bool appreciated) { appreciated_ = appreciated; }
    bool projectNeedsRedisplay() const { return projectNeedsRedisplay_; }
    bool isLoginForMatureContent() const { return loginForMatureContent_; }
    bool isSetupDelayed() const { return setupDelayed_; }
    bool isProjectLayoutDelayed() const { return projectLayoutDelayed_; }
    bool isTalentSearch() const { return talentSearch_; }
    void setIsTalentSearch(bool talent) { talentSearch_ = talent; }
    bool keyboardUp() const { return keyboardUp_; }
    double keyboardHeight() const { return keyboardHeight_; }
    bool commentFormNeedsLayout() const { return commentFormNeedsLayout_; }

    // The comment list: pages of 12, newest first, owners marked; the whole thread while a comment is to be
    // scrolled to, which stays set after the jump.
    const ns::Value& jumpToCommentOnLoadId() const { return jumpToCommentOnLoadId_; }
    void setJumpToCommentOnLoadId(ns::Value id) { jumpToCommentOnLoadId_ = std::move(id); }
    bool isScrolling() const { return scrolling_; }
    // Scrolls, animated, until the row sits above the comment bar and the tab area; nothing for none.
    void jumpToCommentAtIndexPath(const std::optional<ns::IndexPath>& path);
    long tableViewNumberOfRowsInSection(ui::TableView& table, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path) override;
    // Authors delete their own comments, owners every comment; nobody signed out.
    bool tableViewCanEditRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path) override;
    ui::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(ui::TableView& table,
                                                                         const ns::IndexPath& path) override;
    // The row goes at once; the host hears of the deletion once the server accepted it, and a refused one comes
    // back at its place with the server's reason.
    void tableViewCommitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style,
                                     const ns::IndexPath& path) override;
    bool implementsCommitEditingStyle() const override { return true; }
    // The table's scrolling: paging, the comment bar, `scrolling`, and the customization delegate hears it all.
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewWillEndDragging(ui::ScrollView& scrollView, ui::Point velocity, ui::Point* target) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;
    void scrollViewWillBeginDecelerating(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) override;
    // The comment rows' taps: links and profiles go to the host.
    bool implementsOpenWebURL() const override { return true; }
    void openWebURL(const std::string& url) override;
    void didTapAvatarView(GXAvatarView& view) override;

    // The comment bar: in the project view after the content until the content's end shows, then pinned to the
    // bottom above the tab area or the keyboard.
    const std::shared_ptr<ui::View>& addCommentFormView() const { return addCommentFormView_; }
    const std::shared_ptr<ui::View>& addCommentFormViewHairline() const { return addCommentFormViewHairline_; }
    const std::shared_ptr<GXTextField>& commentTextField() const { return commentTextField_; }
    const std::shared_ptr<GXButton>& commentPostButton() const { return commentPostButton_; }
    const std::shared_ptr<ui::View>& commentSeparatorView() const { return commentSeparatorView_; }
    bool isCommentBarLockedToBottom() const { return commentBarLockedToBottom_; }
    bool isCommentBarAlwaysLockedToBottom() const { return commentBarAlwaysLockedToBottom_; }
    [[nodiscard]] bool shouldAllowCommenting() const;
    void createAddCommentForm();
    void layoutAddCommentFormView();
    [[nodiscard]] bool shouldCommentBarLockWithProjectHeight(double height);
    void updateCommentBarForScrollPosition();
    void updateLockedCommentBarPosition();
    void lockCommentInputToBottom();
    void unlockCommentInputFromBottom();
    void showCommentBarAfterAppearance();
    void keyboardWillShowOrHide(const ns::Notification& notice);
    void dismissKeyboard(ui::GestureRecognizer& recognizer);
    void postComment();
    bool textFieldShouldBeginEditing(ui::TextField& field) override;
    bool textFieldShouldChangeCharactersInRange(ui::TextField& field, cg::TextRange range,
                                                const std::string& replacement) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    // The popover of the secondary screens on a pad, while there is one.
    const std::shared_ptr<ui::PopoverController>& popoverController() const { return popover_; }
    // The share sheet made last, while it is kept.
    std::shared_ptr<ui::ActivityViewController> shareSheet() const { return shareSheet_.lock(); }

    // The component.
    ui::Size componentSizeInContainerView(ui::View& container) override;
    void startLoading() override;
    std::shared_ptr<VoruzaPublishComponentDelegate> componentDelegate() const override { return delegate(); }

    void loadProject();
    void reload() override;
    void load() override;
    void superReload();
    void loadingDidFinish();
    void startSetupDelay();
    void endSetupDelay();
    void startProjectLayoutDelay();
    void endProjectLayoutDelay();
    // Lays the project out as the table's header, module by module (nothing while the layout is held, and
    // the adult-content gate instead while the project is gated).
    void rebuildProjectView();
    void buildProjectHeaderView();
    void processProjectBackgroundColor();
    void processProjectModuleCSS();
    void processProjectModuleTopMargin();
    void processProjectBackgroundImage();
    void buildNextModule();
    // YES when the build goes on from the module's web view.
    [[nodiscard]] bool buildImageModule(const ns::Value& module);
    [[nodiscard]] bool buildTextModule(const ns::Value& module);
    [[nodiscard]] bool buildEmbedModule(const ns::Value& module);
    // Places the badge, the footer and the comment bar under the modules and shows the project.
    void finishBuildingProjectView();
    void textModuleLongPress(ui::GestureRecognizer& recognizer);
    // Module links go to the host, with no application address.
    void openWebURL(const ns::URL& url);
    // The image addresses of the modules, in the order their views were made.
    [[nodiscard]] std::vector<std::string> projectImageURLs() const;

    // The layout as it stands.
    const std::shared_ptr<ui::View>& tempProjectView() const { return tempProjectView_; }
    const std::shared_ptr<ui::View>& tempProjectBackgroundView() const { return tempProjectBackgroundView_; }
    double projectScaleFactor() const { return projectScaleFactor_; }
    double projectHMargin() const { return projectHMargin_; }
    double commentHMargin() const { return commentHMargin_; }
    double moduleTop() const { return moduleTop_; }
    long moduleIndex() const { return moduleIndex_; }
    double moduleBottomMargin() const { return moduleBottomMargin_; }
    const std::string& moduleCSS() const { return moduleCSS_; }
    const std::shared_ptr<GXImageView>& backgroundImageView() const { return backgroundImageView_; }
    const std::shared_ptr<GXTiledImageView>& tiledBackgroundImageView() const { return tiledBackgroundImageView_; }
    bool backgroundRepeat() const { return backgroundRepeat_; }
    const std::string& backgroundPosition() const { return backgroundPosition_; }
    const std::vector<std::shared_ptr<GXZoomableImageView>>& projectImagesArray() const { return projectImagesArray_; }
    bool canFinishBuildingProjectView() const { return canFinishBuildingProjectView_; }
    // The module web views of the current build.
    [[nodiscard]] std::vector<std::shared_ptr<ui::WebView>> moduleWebViews() const;
    // Images open full screen only with a zoom delegate; the application sets none.
    std::shared_ptr<GXZoomableImageViewDelegate> zoomDelegate() const { return zoomDelegate_.lock(); }
    void setZoomDelegate(std::weak_ptr<GXZoomableImageViewDelegate> delegate) { zoomDelegate_ = std::move(delegate); }

    // Appreciation.
    const std::shared_ptr<GXButton>& appreciateButton() const { return appreciateButton_; }
    void createAppreciateButton();
    void updateAppreciateButton();
    void appreciateProject();
    // The adult-content gate: one alert that says why and offers the way out.
    void showMatureContentAlertWithAccess(long access);
    bool matureContentAlertDidShow() const { return matureContentAlertDidShow_; }
    void closeOrGoBack();
    void goViewProjectInfo(const std::shared_ptr<ui::View>& sender) override;
    void goShareProject(const std::shared_ptr<ui::View>& sender) override;
    void goAddToCollection(const std::shared_ptr<ui::View>& sender);
    void showPopoverWithController(const std::shared_ptr<ui::ViewController>& controller,
                                   const std::shared_ptr<ui::View>& presenter);
    void didLoginForMatureContent();
    void hideKeyboardIfPresent();
    void removeWebviewAndAnimationDelegates();
    void updateElementColors();
    void updateInsets();
    void updateTableFooterView();
    void addTransitionalHeaderView();
    // The spinner header while the project is on its way.
    bool showsTransitionalHeader() const;
    // The comments: the list is built on this page fetch.
    void fetchWithCompletion(VoruzaPublishCompletion completion) override;

    // View life.
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation orientation) override;

    // The base's state hooks, replaced.
    void showLoading(bool show) override;
    void showEmpty(bool show) override;
    void showError(bool show, const ns::ErrorPtr& error) override;
    std::shared_ptr<ui::View> footerView() override;
    void setViewHidden(bool hidden) override;
    void setScrollingEnabled(bool enabled) override;
    ui::Rect rectForOverlayView() override;
    void didLoad() override;

    // The module web views'.
    bool webViewShouldStartLoadWithRequest(ui::WebView& view, const ns::URLRequest& request,
                                           ui::WebViewNavigationType type) override;
    void webViewDidFinishLoad(ui::WebView& view) override;
    void webViewDidFailLoadWithError(ui::WebView& view, const ns::ErrorPtr& error) override;
    // The module images' and the background's.
    void imageView(GXImageView& view, const cg::Image& image) override;
    bool imageViewShouldDim(GXImageView& view) override;
    std::optional<std::vector<std::string>> imageUrls() override;
    std::optional<long> numberOfImagesInZoomableImageView(GXZoomableImageView& view) override;
    std::optional<long> indexForCurrentImageInZoomableImageView(GXZoomableImageView& view) override;
    // The long press on module links.
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer&,
                                                                             ui::GestureRecognizer&) override;
    bool gestureRecognizerShouldBeRequiredToFailByGestureRecognizer(ui::GestureRecognizer& recognizer,
                                                                    ui::GestureRecognizer& other) override;

    // The popover's.
    void popoverControllerDidDismissPopover(ui::PopoverController&) override;
    void popoverControllerWillRepositionPopoverToRect(ui::PopoverController&, ui::Rect& rect,
                                                      std::shared_ptr<ui::View>& view) override;

protected:
    friend class ui::ViewController;
    VoruzaPublishProjectDisplayViewController();

private:
    [[nodiscard]] double margin() const;
    [[nodiscard]] bool commentingAllowed() const { return shouldAllowCommenting(); }
    [[nodiscard]] bool commentsShown() const;
    [[nodiscard]] GXViewerCommentBarState commentBarState();
    void commentDeleteFailed(const std::shared_ptr<GXProjectCommentsTableItem>& item, long row,
                             const std::shared_ptr<VoruzaPublishNetworkResponse>& response);
    [[nodiscard]] std::weak_ptr<VoruzaPublishProjectDisplayViewController> weakSelf();
    void projectDidLoad(const std::shared_ptr<VoruzaPublishNetworkResponse>& response);
    void projectDidFailToLoad(const std::shared_ptr<VoruzaPublishNetworkResponse>& response);
    void reportUnpublished();
    // A module web view whose page gave no height (failed, silent or answered nothing) takes none.
    void moduleWebViewMeasured(ui::WebView& view, double height);
    void moduleWebViewTimedOut(const std::weak_ptr<ui::WebView>& view, long build);
    [[nodiscard]] std::shared_ptr<ui::WebView> makeModuleWebView(ui::Rect frame, bool text);
    [[nodiscard]] double headerHeight() const;
    void raiseMatureContentAlert(long access);
    void presentFromTopMost(const std::shared_ptr<ui::ViewController>& controller);
    void presentInNewPopover(const std::shared_ptr<ui::ViewController>& content, std::optional<ui::Size> size,
                             const std::shared_ptr<ui::View>& sender, unsigned long directions);
    void squareCornersFrom(const std::shared_ptr<ui::View>& view);
    [[nodiscard]] bool popoverVisible() const;
    [[nodiscard]] ui::Rect senderRect(const std::shared_ptr<ui::View>& sender);

    std::weak_ptr<VoruzaPublishProjectViewDelegate> delegate_;
    std::weak_ptr<VoruzaPublishProjectViewCustomizationDelegate> customizationDelegate_;
    std::shared_ptr<VoruzaPublishProjectDisplayViewDefaultDelegate> defaultDelegate_;
    ns::Value projectId_;
    std::shared_ptr<VoruzaPublishProject> project_;
    std::shared_ptr<ui::View> projectView_;
    std::shared_ptr<ui::View> projectHeaderView_;
    std::shared_ptr<ui::View> projectFooterView_;
    std::shared_ptr<ui::View> transitionalHeader_;
    double projectWidth_ = 0;
    bool shuffleMode_ = false;
    bool needsReloadOnAppear_ = false;
    bool viewDidAppearHasBeenCalled_ = false;
    bool appreciated_ = false;
    bool projectNeedsRedisplay_ = false;
    bool loginForMatureContent_ = false;
    bool setupDelayed_ = false;
    bool projectLayoutDelayed_ = false;
    bool keyboardUp_ = false;
    double keyboardHeight_ = 0;
    bool commentFormNeedsLayout_ = true;
    ns::Value jumpToCommentOnLoadId_;
    bool scrolling_ = false;
    std::shared_ptr<ui::View> addCommentFormView_;
    std::shared_ptr<ui::View> addCommentFormViewHairline_;
    std::shared_ptr<GXTextField> commentTextField_;
    std::shared_ptr<GXButton> commentPostButton_;
    std::shared_ptr<ui::View> commentSeparatorView_;
    bool commentBarLockedToBottom_ = false;
    bool commentBarAlwaysLockedToBottom_ = false;
    std::vector<ns::Connection> keyboardNotices_;
    bool talentSearch_ = false;
    // The module web views, so their delegates can be cleared before a rebuild and at teardown.
    std::vector<std::weak_ptr<ui::WebView>> webViews_;
    // Where each module web view of the current build stands: waiting for its first load, or measuring it.
    enum class ModulePage { Loading, Measuring, Measured };
    std::map<const ui::WebView*, ModulePage> modulePages_;
    // Ends the wait for the module page on its way.
    std::shared_ptr<ns::Timer> pageTimeout_;
    // Counts builds, so a late answer of an earlier one changes nothing.
    long build_ = 0;
    std::shared_ptr<ui::View> tempProjectView_;
    std::shared_ptr<ui::View> tempProjectBackgroundView_;
    double projectScaleFactor_ = 0;
    double projectHMargin_ = 0;
    double commentHMargin_ = 0;
    double moduleTop_ = 0;
    long moduleIndex_ = 0;
    double moduleBottomMargin_ = 0;
    std::string moduleCSS_;
    std::shared_ptr<GXImageView> backgroundImageView_;
    std::shared_ptr<GXTiledImageView> tiledBackgroundImageView_;
    bool backgroundRepeat_ = false;
    std::string backgroundPosition_;
    // Module images by address, kept across builds so a rotation downloads nothing again.
    std::map<std::string, std::shared_ptr<GXZoomableImageView>> projectImagesDict_;
    std::vector<std::shared_ptr<GXZoomableImageView>> projectImagesArray_;
    bool canFinishBuildingProjectView_ = false;
    std::weak_ptr<GXZoomableImageViewDelegate> zoomDelegate_;
    std::shared_ptr<GXButton> appreciateButton_;
    bool matureContentAlertDidShow_ = false;
    std::shared_ptr<ui::PopoverController> popover_;
    std::weak_ptr<ui::View> popoverPresenter_;
    std::weak_ptr<ui::ActivityViewController> shareSheet_;
};
