#pragma once

#include "platform/foundation/text/CharacterSet.h"
#include "platform/foundation/objects/Connection.h"
#include "platform/foundation/objects/Error.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/system/Accounts.h"
#include "publish/VoruzaPublishExistingWIPsViewController.h"
#include "publish/VoruzaPublishScreens.h"
#include "publish/kit/GXViewController.h"
#include "publish/viewers/zoom/GXZoomableImageView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {
struct Notification;
}
namespace ui {
class Button;
class ImageView;
class Label;
class ScrollView;
class Switch;
} // namespace ui
class GXTextView;
class VoruzaPublish;
class VoruzaPublishSharingToggles;
class VoruzaPublishWIPDelegate;
class VoruzaPublishWIPSpecs;
class VoruzaPublishWorkInProgress;

// The longest title, in UTF-16 units, and the characters no title or description may hold.
inline constexpr std::size_t kVoruzaPublishWIPTitleMaxCharacters = 55;
inline constexpr std::size_t kVoruzaPublishWIPDescriptionMaxCharacters = 1024;
inline constexpr std::size_t kVoruzaPublishWIPTagsMaxCharacters = 100000;
inline constexpr const char kVoruzaPublishWIPInvalidTitleCharacters[] = "<>";
inline constexpr const char kVoruzaPublishWIPInvalidDescriptionCharacters[] = "<>";
// The form's own errors: one code, the message as the description.
inline constexpr const char VoruzaPublishWIPValidationErrorDomain[] = "VoruzaPublishWIPValidationErrorDomain";
inline constexpr long VoruzaPublishWIPValidationErrorCodeInvalid = 422;

// The margins of the publishing forms.
inline constexpr double kVoruzaPublishInfoHMargin = 15;
inline constexpr double kVoruzaPublishInfoVMargin = 6;
inline constexpr double kVoruzaPublishInfoSectionVMargin = 17;
inline constexpr double kVoruzaPublishInfoFieldsTagsExtraMargin = 4;
inline constexpr double kVoruzaPublishInfoFieldsIconsHMargin = 5;

// The form of one page image to publish as a work in progress: a zoomable thumbnail, the title, a description,
// comma-separated tags, the adult-content switch and the sharing row. It proposes the user's latest work in
// progress (or the one the specs name) as the work a new revision extends, checks the text as it is typed, and
// on Publish writes the shared specs, closes the publishing screens and hands the upload to the facade.
class VoruzaPublishWIPViewController : public GXViewController,
                                       public VoruzaPublishDismissable,
                                       public ui::TextFieldDelegate,
                                       public GXImageViewDelegate,
                                       public GXZoomableImageViewDelegate,
                                       public VoruzaPublishExistingWIPsViewControllerDelegate,
                                       public ui::PopoverPresentationControllerDelegate {
public:
    static std::shared_ptr<VoruzaPublishWIPViewController> create();
    ~VoruzaPublishWIPViewController() override;
    const char* className() const override { return "VoruzaPublishWIPViewController"; }

    std::shared_ptr<VoruzaPublishWIPDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaPublishWIPDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::function<void()>& dismissBlock() const { return dismissBlock_; }
    void setDismissBlock(std::function<void()> block) override { dismissBlock_ = std::move(block); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillLayoutSubviews() override;
    bool prefersStatusBarHidden() const override { return shouldHideStatusBar_; }

    void setupNavigationBar();
    void goClose() override;
    void goPublish();
    void doPublish();
    // Pushes the picker of the user's works in progress, the proposed one checked.
    void goChooseExistingWIP();
    // The sharing buttons: off, or on with the remembered account, the only one or the one the user picks.
    void toggleTwitterSharing(ui::Button& button);
    void toggleFacebookSharing(ui::Button& button);
    using AccountChoice = std::function<void(const ui::AccountPtr& account)>;
    // The chooser among several accounts of the type: "@" and each user name, and Cancel (no account).
    void askUserToChooseFromMultipleAccounts(const std::vector<ui::AccountPtr>& accounts,
                                             const std::string& accountTypeIdentifier, AccountChoice completion);
    void wipChosen(const std::shared_ptr<VoruzaPublishWorkInProgress>& wip) override;
    void wipWithTitle(const std::string& title) override;
    void popoverPresentationControllerWillRepositionPopoverToRect(ui::PopoverPresentationController& popover,
                                                                  ui::Rect& rect,
                                                                  std::shared_ptr<ui::View>& view) override;
    void keyboardWillShowOrHide(const ns::Notification& notification);

    void loadLatestWip();
    void loadSpecificWip();
    void didLoadLatestWIP();
    void failedToLoadSpecificWIP();

    // YES when the title and the tags are acceptable; submitting trims them, and a refusal alerts and focuses.
    [[nodiscard]] bool validateWIPIsSubmitting(bool submitting);
    [[nodiscard]] bool validateField(const ui::TextField& field, const std::string& text, bool submitting,
                                     ns::ErrorPtr* error) const;
    void updatePublishButtonEnabled();
    void storeWIPSpecs();
    // The distinct non-empty tags of the field, trimmed.
    [[nodiscard]] std::vector<std::string> tagsArray() const;
    [[nodiscard]] std::string descriptionText() const;

    bool textFieldShouldChangeCharactersInRange(ui::TextField& field, cg::TextRange range,
                                                const std::string& replacement) override;
    bool textFieldShouldBeginEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    bool textViewShouldChangeTextInRange(ui::TextView& view, cg::TextRange range,
                                         const std::string& replacement) override;
    void textViewDidChange(ui::TextView& view) override;
    void imageView(GXImageView& view, const cg::Image& image) override;
    void zoomableImageViewWillBeginZooming(GXImageView& view) override;
    void zoomableImageViewDidEndZooming(GXImageView& view) override;
    void zoomableImageViewWillHideZoomedImage(GXImageView& view) override;
    std::optional<ui::Rect> zoomableImageViewPresentationStartingFrame(GXImageView& view) override;
    std::optional<ui::Rect> zoomableImageViewDismissalEndingFrame(GXImageView& view) override;

    bool isLatestWIPLoaded() const { return latestWIPLoaded_; }
    bool isTagsFieldUpdated() const { return tagsFieldUpdated_; }

    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<ui::View>& backgroundView1() const { return backgroundView1_; }
    const std::shared_ptr<ui::View>& backgroundView2() const { return backgroundView2_; }
    const std::shared_ptr<ui::View>& firstRowBackgroundView() const { return firstRowBackgroundView_; }
    const std::shared_ptr<GXImageView>& wipImageView() const { return wipImageView_; }
    const std::shared_ptr<ui::TextField>& titleField() const { return titleField_; }
    const std::shared_ptr<ui::ImageView>& existingWipArrow() const { return existingWipArrow_; }
    const std::shared_ptr<GXTextView>& descriptionView() const { return descriptionView_; }
    const std::shared_ptr<ui::ImageView>& tagsIcon() const { return tagsIcon_; }
    const std::shared_ptr<ui::TextField>& tagsField() const { return tagsField_; }
    const std::shared_ptr<ui::ImageView>& matureIcon() const { return matureIcon_; }
    const std::shared_ptr<ui::TextField>& matureContentField() const { return matureContentField_; }
    const std::shared_ptr<ui::Switch>& matureContentSwitch() const { return matureContentSwitch_; }
    const std::shared_ptr<ui::Label>& shareLabel() const { return shareLabel_; }
    const std::shared_ptr<ui::Button>& twitterButton() const { return twitterButton_; }
    const std::shared_ptr<ui::Button>& facebookButton() const { return facebookButton_; }
    const std::vector<std::shared_ptr<ui::View>>& divs() const { return divs_; }

protected:
    friend class ui::ViewController;
    VoruzaPublishWIPViewController();

private:
    std::shared_ptr<VoruzaPublishWIPViewController> self();
    // The steps of viewDidLoad, in the order it takes them.
    void buildCards(VoruzaPublish& kit, bool pad);
    void buildTitleRow(const VoruzaPublishWIPSpecs& specs, const std::shared_ptr<VoruzaPublishWIPViewController>& me,
                       const std::weak_ptr<VoruzaPublishWIPViewController>& weak);
    void buildDescription(const VoruzaPublishWIPSpecs& specs,
                          const std::shared_ptr<VoruzaPublishWIPViewController>& me);
    void buildTags(const VoruzaPublishWIPSpecs& specs, const std::shared_ptr<VoruzaPublishWIPViewController>& me);
    void buildAdultContent(const VoruzaPublishWIPSpecs& specs,
                           const std::shared_ptr<VoruzaPublishWIPViewController>& me);
    void buildSharingRow(const VoruzaPublishWIPSpecs& specs, const std::shared_ptr<VoruzaPublishWIPViewController>& me,
                         VoruzaPublish& kit);
    void observeKeyboardAndFields(const std::weak_ptr<VoruzaPublishWIPViewController>& weak);
    void fillFromWorkInProgress(const VoruzaPublishWorkInProgress& wip);
    void layoutTitleField();
    void focusFirstEmptyField();
    void presentValidationAlert(const ns::ErrorPtr& error);

    std::weak_ptr<VoruzaPublishWIPDelegate> delegate_;
    std::function<void()> dismissBlock_;
    // What presented the publishing screens, kept as Publish dismisses them for the upload that follows.
    std::weak_ptr<ui::ViewController> presenterAtPublish_;
    // The cards' width of the latest layout.
    double contentWidth_ = 0;
    bool latestWIPLoaded_ = false;
    bool tagsFieldUpdated_ = false;
    bool shouldHideStatusBar_ = false;
    ns::CharacterSet invalidTitleCharacterSet_;
    ns::CharacterSet invalidDescriptionCharacterSet_;
    ns::CharacterSet invalidTagsCharacterSet_;
    ns::Connection textFieldChangeObserver_;
    ns::Connection keyboardShowObserver_;
    ns::Connection keyboardHideObserver_;

    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::View> backgroundView1_, backgroundView2_, firstRowBackgroundView_;
    std::shared_ptr<GXImageView> wipImageView_;
    std::shared_ptr<ui::TextField> titleField_;
    std::shared_ptr<ui::ImageView> existingWipArrow_;
    std::shared_ptr<GXTextView> descriptionView_;
    std::shared_ptr<ui::ImageView> tagsIcon_;
    std::shared_ptr<ui::TextField> tagsField_;
    std::shared_ptr<ui::ImageView> matureIcon_;
    std::shared_ptr<ui::TextField> matureContentField_;
    std::shared_ptr<ui::Switch> matureContentSwitch_;
    std::shared_ptr<ui::Label> shareLabel_;
    std::shared_ptr<ui::Button> twitterButton_, facebookButton_;
    std::vector<std::shared_ptr<ui::View>> divs_;
    // The sharing row's toggles and chooser, shared with the project form.
    std::shared_ptr<VoruzaPublishSharingToggles> sharing_;
};
