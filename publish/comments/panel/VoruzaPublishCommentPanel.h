#pragma once

#include "publish/comments/VoruzaPublishCommentPanelInternalDelegate.h"
#include "publish/comments/VoruzaPublishUnreadCommentsDelegate.h"
#include "publish/comments/panel/VoruzaPublishCommentPanelDelegates.h"
#include "ui/assets/VoruzaCommonPopoverController.h"

#include "platform/foundation/objects/Connection.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class Timer;
}
namespace ui {
class Button;
class GestureRecognizer;
class NavigationBar;
} // namespace ui
class VoruzaPublishCommentPanelTitle;

// What the panel's rows are.
enum class VoruzaPublishCommentPanelCellType : unsigned long {
    Thumbnails = 0,
    Description = 1,
    Respond = 2,
    Comment = 3
};

// The panel's views: the title with its counts, the rows (the revision strip and the description for a work in
// progress, the respond row, the comments), and the bar with the field and Post that rides on the keyboard. Rows
// are revealed once their content is known; the source is asked for fresh comments every 15 seconds, paused for 30
// after each mark-read. Main thread.
class VoruzaPublishCommentPanelInternal : public ui::ViewController,
                                          public ui::CollectionViewDataSource,
                                          public ui::CollectionViewDelegateFlowLayout,
                                          public ui::TextFieldDelegate {
public:
    static constexpr double kRefreshInterval = 15;
    static constexpr double kMarkedReadPause = 30;
    // Bits of `showContent`.
    enum ShownContent : unsigned long { ShowThumbnails = 1, ShowDescription = 2, ShowRespond = 4, ShowComments = 8 };

    static std::shared_ptr<VoruzaPublishCommentPanelInternal>
    initWithCommentPanelDelegate(const std::shared_ptr<VoruzaPublishCommentPanelInternalDelegate>& source,
                                 const std::shared_ptr<VoruzaPublishUnreadCommentsInternalDelegate>& tracker);
    ~VoruzaPublishCommentPanelInternal() override;
    const char* className() const override { return "VoruzaPublishCommentPanelInternal"; }
    [[nodiscard]] static ui::Size panelSize();

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    long numberOfSectionsInCollectionView(ui::CollectionView&) override;
    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                                 const ns::IndexPath&) override;
    std::shared_ptr<ui::CollectionReusableView>
    collectionViewViewForSupplementaryElementOfKind(ui::CollectionView&, const std::string& kind,
                                                    const ns::IndexPath&) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ns::IndexPath&) override;
    std::optional<ui::Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                       const ns::IndexPath&) override;
    std::optional<ui::EdgeInsets>
    collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView&, ui::CollectionViewLayout&, long section) override;
    std::optional<ui::Size> collectionViewLayoutReferenceSizeForHeaderInSection(ui::CollectionView&,
                                                                                ui::CollectionViewLayout&,
                                                                                long section) override;

    bool textFieldShouldChangeCharactersInRange(ui::TextField&, cg::TextRange, const std::string&) override;
    bool textFieldShouldReturn(ui::TextField&) override;

    void postComment();
    void endCommentEditing();
    void dismissKeyboard(ui::GestureRecognizer& recognizer);
    void dismissPanel();
    void keyboardDidShow();
    // A comment the network did not take: back into the field, unless something new is being written there.
    void restoreComment(const std::string& text);

    [[nodiscard]] static bool isWhitespaceAndNewlinesString(const std::optional<std::string>& text);
    [[nodiscard]] VoruzaPublishCommentPanelCellType sectionToCommentPanelCellType(long section) const;
    [[nodiscard]] long sectionFromCommentPanelCellType(VoruzaPublishCommentPanelCellType type) const;
    [[nodiscard]] bool isWipCommentPanel() const;

    // The views, for hosts' tests and the front.
    const std::shared_ptr<VoruzaPublishCommentPanelTitle>& commentPanelTitle() const { return title_; }
    const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
    const std::shared_ptr<ui::NavigationBar>& inputBar() const { return inputBar_; }
    const std::shared_ptr<ui::TextField>& dummyTextField() const { return dummyTextField_; }
    const std::shared_ptr<ui::Button>& postButton() const { return postButton_; }
    const std::shared_ptr<ui::TextField>& commentField() const { return commentField_; }
    unsigned long showContent() const { return showContent_; }
    bool isRefreshing() const { return updateCommentTimer_ != nullptr; }
    // What the front does for a tap on the panel's background.
    void setDismissAction(std::function<void()> action) { dismissAction_ = std::move(action); }

protected:
    friend class ui::View;
    VoruzaPublishCommentPanelInternal() = default;

private:
    void addObservers();
    void removeObservers();
    void dataStateChanged();
    void commentDataStateChanged();
    void showCommentCells();
    void showRespondSection();
    void showThumbnailSection();
    void showDescriptionSection();
    void showSection(VoruzaPublishCommentPanelCellType type);
    void startUpdateCommentTimer();
    void stopUpdateCommentTimer();
    void resetUpdateCommentTimer();
    void handleCommentTimer();
    void createCommentHeaderView(const ui::Size& size);
    void createCommentPanelCollectionView(const ui::Size& size);
    void createInputBar(const ui::Rect& appFrame);
    void createCommentField(ui::View& bar);
    void createPostButton(ui::View& bar);
    void scrollToStartOfComments();
    void updatePostButton();
    [[nodiscard]] double descriptionHeight() const;

    std::weak_ptr<VoruzaPublishCommentPanelInternalDelegate> commentPanelDelegate_;
    std::weak_ptr<VoruzaPublishUnreadCommentsInternalDelegate> unreadCommentsDelegate_;
    std::shared_ptr<VoruzaPublishCommentPanelTitle> title_;
    std::shared_ptr<ui::CollectionView> collectionView_;
    std::shared_ptr<ui::NavigationBar> inputBar_;
    std::shared_ptr<ui::TextField> dummyTextField_;
    std::shared_ptr<ui::Button> postButton_;
    std::shared_ptr<ui::TextField> commentField_;
    std::shared_ptr<ns::Timer> updateCommentTimer_;
    unsigned long showContent_ = 0;
    std::function<void()> dismissAction_;
    // End with the panel, while the source and the tracker still exist.
    std::vector<ns::Connection> observers_;
};

// The comment panel a host opens on one of its projects or works in progress: a popover over the host's view that
// lists the comments, posts the user's, and marks them read as it closes. A panel serves one showing. Main thread.
class VoruzaPublishCommentPanel : public VoruzaCommonPopoverControllerDelegate,
                                  public std::enable_shared_from_this<VoruzaPublishCommentPanel> {
public:
    static std::shared_ptr<VoruzaPublishCommentPanel>
    initWithProjectId(const ns::Value& projectId, const std::shared_ptr<VoruzaPublishCommentPanelDelegate>& host);
    static std::shared_ptr<VoruzaPublishCommentPanel>
    initWithWorkInProgressId(const ns::Value& workInProgressId,
                             const std::shared_ptr<VoruzaPublishCommentPanelDelegate>& host);
    ~VoruzaPublishCommentPanel() override;

    // All bits of `permittedArrowDirections` set: a sheet 50 points shorter, pinned to a phone's bottom edge.
    void presentPanel(const ui::Rect& rect, const std::shared_ptr<ui::View>& inView,
                      unsigned long permittedArrowDirections, bool animated);
    // The host hears it closed, as for a dismissal by the user.
    void dismissPanelAnimated(bool animated);

    const std::optional<ui::Color>& accentColor() const { return accentColor_; }
    // Also the source's.
    void setAccentColor(std::optional<ui::Color> color);
    const PopoverBackgroundViewClass& popoverBackgroundViewClass() const { return popoverBackgroundViewClass_; }
    void setPopoverBackgroundViewClass(PopoverBackgroundViewClass viewClass)
    {
        popoverBackgroundViewClass_ = std::move(viewClass);
    }

    void popoverControllerDidDismissPopover(VoruzaCommonPopoverController&) override;
    void popoverControllerWillRepositionPopoverToRect(VoruzaCommonPopoverController&, ui::Rect& rect,
                                                      std::shared_ptr<ui::View>& view) override;
    // From the source: a comment it did not post.
    void commentNotPublished(const std::string& text);

    const std::shared_ptr<VoruzaCommonPopoverController>& commentPopover() const { return commentPopover_; }
    const std::shared_ptr<VoruzaPublishCommentPanelInternal>& commentPanel() const { return commentPanel_; }
    const std::shared_ptr<VoruzaPublishCommentPanelInternalDelegate>& commentPanelDelegate() const
    {
        return commentPanelDelegate_;
    }
    const std::shared_ptr<VoruzaPublishUnreadCommentsInternalDelegate>& unreadCommentsDelegate() const
    {
        return unreadCommentsDelegate_;
    }
    const std::shared_ptr<VoruzaPublishCommentPanelDelegate>& externalCommentPanelDelegate() const
    {
        return externalCommentPanelDelegate_;
    }

    VoruzaPublishCommentPanel() = default;

private:
    void made();
    void closed();

    std::optional<ui::Color> accentColor_;
    PopoverBackgroundViewClass popoverBackgroundViewClass_;
    std::shared_ptr<VoruzaCommonPopoverController> commentPopover_;
    // Declared after the tracker and the source, so it goes first and ends its observations while both exist.
    std::shared_ptr<VoruzaPublishUnreadCommentsInternalDelegate> unreadCommentsDelegate_;
    std::shared_ptr<VoruzaPublishCommentPanelInternalDelegate> commentPanelDelegate_;
    std::shared_ptr<VoruzaPublishCommentPanelInternal> commentPanel_;
    std::shared_ptr<VoruzaPublishCommentPanelDelegate> externalCommentPanelDelegate_;
};
