/*
 * Declares the project form as one controller that is its own delegate for text editing, pickers,
 * cover zoom and popovers, so each of those reports back through an override here. Build steps
 * read the project specs and fill the view members, and later callbacks work on those same
 * members. A creative field or licence choice comes back through its own callback, after the
 * method that opened the picker has returned. The host is held weakly, so any path that reaches it
 * has to cope with it being gone.
 */
#pragma once

#include "platform/foundation/text/CharacterSet.h"
#include "platform/foundation/objects/Connection.h"
#include "platform/foundation/objects/Error.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/system/Accounts.h"
#include "publish/VoruzaPublishScreens.h"
#include "publish/kit/GXViewController.h"
#include "publish/project/VoruzaPublishLicenseViewController.h"
#include "publish/project/VoruzaPublishProjectCreativeFieldViewController.h"
#include "publish/viewers/zoom/GXZoomableImageView.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {
// Forward declarations are enough for these types because the header uses them just through
// references and shared_ptr. Code that calls their members or creates the objects needs the full
// definitions.
struct Notification;
}
namespace ui {
class Button;
class ImageView;
class Label;
class ScrollView;
class Switch;
} // namespace ui
class GXBarButtonItem;
class GXTextView;
class VoruzaPublishProjectDelegate;
class VoruzaPublishProjectSpecs;
class VoruzaPublishSharingToggles;

// The longest texts, in UTF-16 units, and the characters no title or description may hold.
inline constexpr std::size_t kVoruzaPublishProjectTitleMaxCharacters = 55;
// The limits count UTF-16 units while texts are passed as std::string, whose size() counts bytes,
// so the two must not be compared directly. An emoji outside the basic plane takes two units: 27
// of them use 54 of a title's 55, leaving no room for another.
inline constexpr std::size_t kVoruzaPublishProjectDescriptionMaxCharacters = 65535;
inline constexpr std::size_t kVoruzaPublishProjectTagsMaxCharacters = 100000;
// The array holds the two characters and a terminating zero, so sizeof gives 3. Code that builds a
// set from it should read up to the terminator, or the zero character becomes forbidden too.
inline constexpr const char kVoruzaPublishProjectInvalidTitleCharacters[] = "<>";
inline constexpr const char kVoruzaPublishProjectInvalidDescriptionCharacters[] = "<>";
// The form's own errors: one code, the message as the description.
inline constexpr const char VoruzaPublishProjectValidationErrorDomain[] = "VoruzaPublishProjectValidationErrorDomain";
// A code has meaning just within its domain, so compare both before treating an error as the
// form's own. As every refusal shares this code, the description is what tells them apart.
inline constexpr long VoruzaPublishProjectValidationErrorCodeInvalid = 422;

// The project editor's last screen: the cover's zoomable thumbnail, the title, a description, the creative
// fields and the licence (each a line that opens its picker), comma-separated tags, the adult-content switch and
// the sharing row. It checks the text as it is typed, keeps the shared project specs up to date whenever it
// leaves the screen, and on Publish validates, closes the publishing screens and hands the project to the
// facade's publish.
class VoruzaPublishProjectInfoViewController : public GXViewController,
                                               public VoruzaPublishDismissable,
                                               public ui::TextFieldDelegate,
                                               public GXZoomableImageViewDelegate,
                                               public VoruzaPublishProjectCreativeFieldViewControllerDelegate,
                                               public VoruzaPublishLicenseViewControllerDelegate,
                                               public ui::PopoverPresentationControllerDelegate {
public:
    // The constructor is protected, so outside code gets its instances here, already owned by a
    // shared_ptr.
    static std::shared_ptr<VoruzaPublishProjectInfoViewController> create();
    ~VoruzaPublishProjectInfoViewController() override;
    // The screen is registered under its class name, so changing this string affects lookups by
    // that name as well.
    const char* className() const override { return "VoruzaPublishProjectInfoViewController"; }

    // Returns null once the host has been destroyed. Keep the returned pointer in a local while
    // using it, so that the host cannot go away between two calls.
    std::shared_ptr<VoruzaPublishProjectDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaPublishProjectDelegate> delegate) { delegate_ = std::move(delegate); }
    // The reference is to the member itself. Test it before calling, since an empty std::function
    // throws, and copy it first if the call could replace the block or release the controller.
    const std::function<void()>& dismissBlock() const { return dismissBlock_; }
    void setDismissBlock(std::function<void()> block) override { dismissBlock_ = std::move(block); }

    void viewDidLoad() override;
    // Can run several times for one viewDidLoad, for instance on return from a picker, so one-time
    // setup does not belong here.
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // Layout passes repeat, so positions have to be worked out afresh from the current size and
    // not added to the previous ones.
    void viewWillLayoutSubviews() override;
    bool prefersStatusBarHidden() const override { return shouldHideStatusBar_; }

    void goClose() override;
    void goPublish();
    void goChooseCreativeFields();
    void goChooseLicense();
    void toggleTwitterSharing(ui::Button& button);
    void toggleFacebookSharing(ui::Button& button);
    using AccountChoice = std::function<void(const ui::AccountPtr& account)>;
    // The choice arrives through the completion and not as a return value. The account list is
    // borrowed by reference, so anything that outlives this call needs its own copy.
    void askUserToChooseFromMultipleAccounts(const std::vector<ui::AccountPtr>& accounts,
                                             const std::string& accountTypeIdentifier, AccountChoice completion);
    // One handler serves both directions, and the notification is its sole argument for telling
    // showing from hiding.
    void keyboardWillShowOrHide(const ns::Notification& notification);

    // YES when title, description, creative fields and tags are acceptable; submitting trims the texts, and a
    // refusal alerts and focuses the field.
    [[nodiscard]] bool validateProjectIsSubmitting(bool submitting);
    // The text is passed apart from the field so that an edit can be judged before the field
    // contains it. If the title is "Cats" and "<" is typed at the end, the field still holds
    // "Cats" while the text to check is "Cats<", which has a forbidden character.
    [[nodiscard]] bool validateField(const ui::TextField* field, const std::string& text, bool submitting,
                                     ns::ErrorPtr* error) const;
    void updatePublishButtonEnabled();
    // No member caches the specs, so typed text lives in the views until it is stored.
    void storeProjectSpecs();

    // Title, creative fields, tags, licence and adult content are all ui::TextField, so the
    // reference passed in is what identifies the row concerned.
    bool textFieldShouldChangeCharactersInRange(ui::TextField& field, cg::TextRange range,
                                                const std::string& replacement) override;
    bool textFieldShouldBeginEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    bool textViewShouldChangeTextInRange(ui::TextView& view, cg::TextRange range,
                                         const std::string& replacement) override;
    void textViewDidChange(ui::TextView& view) override;
    void creativeFieldsChosen(const VoruzaPublishCreativeFieldRows& fields) override;
    void licenseChosen(const std::string& code) override;
    void zoomableImageViewWillBeginZooming(GXImageView& view) override;
    void zoomableImageViewWillHideZoomedImage(GXImageView& view) override;
    // Both the rectangle and the view are in-out arguments: writing to them moves the popover's
    // anchor, which matters when a rotation has shifted the control it points to.
    void popoverPresentationControllerWillRepositionPopoverToRect(ui::PopoverPresentationController& popover,
                                                                  ui::Rect& rect,
                                                                  std::shared_ptr<ui::View>& view) override;

    // These accessors return references to the members, so copy the pointer to keep a view beyond
    // the controller's life. Before viewDidLoad has built the views, the pointers can be null.
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<ui::View>& backgroundView1() const { return backgroundView1_; }
    const std::shared_ptr<ui::View>& backgroundView2() const { return backgroundView2_; }
    const std::shared_ptr<ui::View>& backgroundView3() const { return backgroundView3_; }
    const std::shared_ptr<GXImageView>& coverImageView() const { return coverImageView_; }
    const std::shared_ptr<ui::TextField>& titleField() const { return titleField_; }
    const std::shared_ptr<GXTextView>& descriptionView() const { return descriptionView_; }
    const std::shared_ptr<ui::ImageView>& fieldsIcon() const { return fieldsIcon_; }
    const std::shared_ptr<ui::TextField>& creativeField() const { return creativeField_; }
    const std::shared_ptr<ui::ImageView>& creativeFieldsArrow() const { return creativeFieldsArrow_; }
    const std::shared_ptr<ui::ImageView>& tagsIcon() const { return tagsIcon_; }
    const std::shared_ptr<ui::TextField>& tagsField() const { return tagsField_; }
    const std::shared_ptr<ui::ImageView>& licenseIcon() const { return licenseIcon_; }
    const std::shared_ptr<ui::TextField>& licenseField() const { return licenseField_; }
    const std::shared_ptr<ui::ImageView>& licenseArrow() const { return licenseArrow_; }
    const std::shared_ptr<ui::ImageView>& matureIcon() const { return matureIcon_; }
    const std::shared_ptr<ui::TextField>& matureContentField() const { return matureContentField_; }
    const std::shared_ptr<ui::Switch>& matureContentSwitch() const { return matureContentSwitch_; }
    const std::shared_ptr<ui::Label>& shareLabel() const { return shareLabel_; }
    const std::shared_ptr<ui::Button>& twitterButton() const { return twitterButton_; }
    const std::shared_ptr<ui::Button>& facebookButton() const { return facebookButton_; }
    const std::vector<std::shared_ptr<ui::View>>& divs() const { return divs_; }
    const std::shared_ptr<GXBarButtonItem>& publishItem() const { return publishItem_; }

protected:
    friend class ui::ViewController;
    VoruzaPublishProjectInfoViewController();

private:
    std::shared_ptr<VoruzaPublishProjectInfoViewController> self();
    // The steps of viewDidLoad, in the order it takes them.
    void buildNavigationItems(const VoruzaPublishProjectSpecs& specs,
                              const std::shared_ptr<VoruzaPublishProjectInfoViewController>& me,
                              const std::weak_ptr<VoruzaPublishProjectInfoViewController>& weak);
    // Takes neither specs nor the controller pointer, unlike the three card builders after it,
    // which receive the values to show.
    void buildCards();
    void buildProjectCard(const VoruzaPublishProjectSpecs& specs,
                          const std::shared_ptr<VoruzaPublishProjectInfoViewController>& me);
    void buildDetailsCard(const VoruzaPublishProjectSpecs& specs,
                          const std::shared_ptr<VoruzaPublishProjectInfoViewController>& me);
    void buildSharingCard(const VoruzaPublishProjectSpecs& specs,
                          const std::shared_ptr<VoruzaPublishProjectInfoViewController>& me);
    // Takes a weak pointer because the controller keeps the connections: a stored callback with a
    // strong one could keep the controller alive for good. Callbacks must lock it and stop on
    // null, which is also the result once destruction has begun.
    void observeKeyboardAndFields(const std::weak_ptr<VoruzaPublishProjectInfoViewController>& weak);
    void presentValidationAlert(const ns::ErrorPtr& error);

    std::weak_ptr<VoruzaPublishProjectDelegate> delegate_;
    std::function<void()> dismissBlock_;
    bool shouldHideStatusBar_ = false;
    ns::CharacterSet invalidTitleCharacterSet_;
    ns::CharacterSet invalidDescriptionCharacterSet_;
    // Unlike the title and description sets, this one has no matching character constant above.
    ns::CharacterSet invalidTagsCharacterSet_;
    ns::Connection textFieldChangeObserver_;
    ns::Connection keyboardShowObserver_;
    ns::Connection keyboardHideObserver_;
    // The sharing row's toggles and chooser, shared with the work-in-progress form.
    std::shared_ptr<VoruzaPublishSharingToggles> sharing_;

    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::View> backgroundView1_, backgroundView2_, backgroundView3_;
    // An empty optional means no cover image is held, so check it before reading; arrowImage_ has
    // no such empty state.
    std::optional<cg::Image> coverImage_;
    std::shared_ptr<GXImageView> coverImageView_;
    std::shared_ptr<ui::TextField> titleField_;
    std::shared_ptr<GXTextView> descriptionView_;
    std::shared_ptr<ui::ImageView> fieldsIcon_;
    std::shared_ptr<ui::TextField> creativeField_;
    std::shared_ptr<ui::ImageView> creativeFieldsArrow_;
    cg::Image arrowImage_;
    std::shared_ptr<ui::ImageView> tagsIcon_;
    std::shared_ptr<ui::TextField> tagsField_;
    std::shared_ptr<ui::ImageView> licenseIcon_;
    std::shared_ptr<ui::TextField> licenseField_;
    std::shared_ptr<ui::ImageView> licenseArrow_;
    std::shared_ptr<ui::ImageView> matureIcon_;
    std::shared_ptr<ui::TextField> matureContentField_;
    std::shared_ptr<ui::Switch> matureContentSwitch_;
    std::shared_ptr<ui::Label> shareLabel_;
    std::shared_ptr<ui::Button> twitterButton_, facebookButton_;
    std::vector<std::shared_ptr<ui::View>> divs_;
    std::shared_ptr<GXBarButtonItem> publishItem_;
};

// Registers the form under its class name in the kit's screen registry, made for the host's project delegate.
void VoruzaPublishRegisterProjectInfoScreen();
