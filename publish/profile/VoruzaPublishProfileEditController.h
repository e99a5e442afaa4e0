/*
 * Declares a profile form that is also the delegate of the screens it opens: the camera, the asset
 * picker, the crop screen, the avatar view and the location list report back through the overrides
 * grouped below. A new avatar can come in from the camera or the asset picker, and the crop screen
 * returns a cg::Image of its own. Typed text passes through the text field callback, while the
 * location arrives by separate callbacks. The flags for loading, loaded and a changed avatar start
 * false and live as long as the object.
 */
#pragma once

#include "platform/foundation/text/CharacterSet.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/system/AssetPickerController.h"
#include "model/publish/VoruzaPublishNetworkResponse.h"
#include "publish/VoruzaPublish.h"
#include "publish/VoruzaPublishCropViewController.h"
#include "publish/VoruzaPublishScreens.h"
#include "publish/kit/GXViewController.h"
#include "publish/kit/images/GXAvatarView.h"
#include "publish/profile/GXLocationDelegate.h"
#include "publish/profile/pickers/GXCameraController.h"

#include <functional>
#include <memory>
#include <vector>

namespace ui {
// Named without their headers, since shared_ptr members and references do not need the complete
// type. A source file that calls into a Button, ImageView or ScrollView has to include its header
// itself.
class Button;
class ImageView;
class ScrollView;
} // namespace ui
class GXLocationController;

// The profile editor: the signed-in person's name, occupation, company, location, website and avatar over
// the shared profile specs. It tops the specs up from the network (the host's values win), lets the person
// change them, and Save closes it and hands the specs to the facade. Save waits for the profile to load: after
// a failed fetch only Cancel works, so empty fields never reach the network. Main thread.
class VoruzaPublishProfileEditController : public GXViewController,
                                           public VoruzaPublishDismissable,
                                           public GXCameraControllerDelegate,
                                           public VoruzaPublishCropDelegate,
                                           public GXAvatarViewDelegate,
                                           public GXLocationDelegate,
                                           public ui::PopoverPresentationControllerDelegate,
                                           public ui::TextFieldDelegate,
                                           public ui::AssetPickerControllerDelegate {
public:
    static constexpr double kPadContainerWidth = 525;
    static constexpr double kAvatarSize = 276;
    static constexpr std::size_t kNameMaxLength = 40;
    static constexpr std::size_t kLongFieldMaxLength = 255;

    // The delegate field is a weak pointer, so whoever passes a delegate must keep it alive
    // elsewhere.
    static std::shared_ptr<VoruzaPublishProfileEditController>
    createWithDelegate(const std::shared_ptr<VoruzaPublishProfileDelegate>& delegate = nullptr);
    ~VoruzaPublishProfileEditController() override;
    const char* className() const override { return "VoruzaPublishProfileEditController"; }

    // The reference shows whatever block is set at the moment, and it ends with the controller;
    // copy the function to keep it longer.
    const std::function<void()>& dismissBlock() const { return dismissBlock_; }
    // The new block replaces the earlier one, and an empty function clears it.
    void setDismissBlock(std::function<void()> block) override { dismissBlock_ = std::move(block); }
    // Null when no delegate was given or when it has since been destroyed, so test the result
    // before use.
    std::shared_ptr<VoruzaPublishProfileDelegate> delegate() const { return delegate_.lock(); }

    // The view getters hand out the members themselves. They have no initial value here, so before
    // the views are built a caller gets a null pointer, and divs() gives an empty vector.
    const std::shared_ptr<ui::View>& fieldContainer() const { return fieldContainer_; }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::vector<std::shared_ptr<ui::View>>& divs() const { return divs_; }
    const std::shared_ptr<GXAvatarView>& avatar() const { return avatar_; }
    const std::shared_ptr<ui::ImageView>& avatarEditIcon() const { return avatarEditIcon_; }
    const std::shared_ptr<ui::TextField>& firstName() const { return firstName_; }
    const std::shared_ptr<ui::TextField>& lastName() const { return lastName_; }
    const std::shared_ptr<ui::TextField>& occupation() const { return occupation_; }
    const std::shared_ptr<ui::TextField>& company() const { return company_; }
    const std::shared_ptr<ui::TextField>& website() const { return website_; }
    const std::shared_ptr<ui::Button>& location() const { return location_; }
    bool avatarChanged() const { return avatarChanged_; }
    bool isLoading() const { return loading_; }
    // The profile arrived and the fields show it: only then does Save write anything.
    bool hasLoaded() const { return loaded_; }
    const std::shared_ptr<GXLocationController>& locationController() const { return locationController_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;
    void setupNavigationBar();

    void load();
    void reload() { load(); }
    void fetchWithCompletion(VoruzaPublishCompletion completion);
    void didLoad();

    void goSave();
    void goClose() override;
    [[nodiscard]] bool validateProfile();
    [[nodiscard]] bool validateOptionalField(ui::TextField& field, const std::string& text);
    // The address with its scheme and host in lower case, the rest as typed.
    [[nodiscard]] static std::string websiteWithLowerCaseSchemeAndHost(const std::string& address);

    void goChooseLocation();
    void updateLocationText();
    void updateLocationBackground();
    // Name and code are separate optionals: either may be missing, and a missing one differs from
    // an empty string.
    void didSelectCountry(const std::optional<std::string>& country, const std::optional<std::string>& code) override;
    void didSelectState(const std::optional<std::string>& state, const std::optional<std::string>& code) override;
    void didSelectCity(const std::optional<std::string>& city) override;

    void didTapAvatarView(GXAvatarView& view) override;
    void showCamera();
    void showCameraAccessChecked();
    void showImagePicker(bool animated);
    void changeAvatarImage(const cg::Image& image);

    // Called from the camera's deliverPhoto. The camera goes on to clear its own photo state after
    // this returns, so the reference must stay valid until then.
    void cameraPickerController(GXCameraController& camera, const cg::Image& didFinishPickingImage) override;
    // Comes from the close button in the camera's navigation bar. The camera does not leave the
    // screen on that path, so this side has to see to it.
    void cameraPickerControllerDidCancel(GXCameraController& camera) override;
    // The camera calls this after ruling out restricted and denied library access. An undecided
    // status still gets here, so permission is not yet certain.
    void cameraPickerControllerShouldShowSavedPhotos(GXCameraController& camera) override;
    void assetPickerControllerDidFinishPickingMediaWithInfo(ui::AssetPickerController& picker,
                                                            const std::vector<ui::ImagePickerMediaInfo>& info) override;
    void assetPickerControllerDidCancel(ui::AssetPickerController& picker) override;
    void cropViewController(VoruzaPublishCropViewController& crop, const cg::Image& didCropImage) override;
    // Both rect and view may be rewritten by the callee, and the popover then moves to the new
    // anchor.
    void popoverPresentationControllerWillRepositionPopoverToRect(ui::PopoverPresentationController& popover,
                                                                  ui::Rect& rect,
                                                                  std::shared_ptr<ui::View>& view) override;

    // Asked before the text changes; false refuses the edit. A length limit has to be measured on
    // the result: with 40 characters, replacing 3 by 3 still gives 40, while inserting 1 gives 41.
    bool textFieldShouldChangeCharactersInRange(ui::TextField& field, cg::TextRange range,
                                                const std::string& replacement) override;
    void keyboardWillShowOrHide(const ns::Notification& notice);
    ui::Rect rectForOverlayView() override;

protected:
    // Lets the base class reach the protected constructor. Other code cannot build one directly,
    // outside a shared_ptr, where shared_from_this would fail.
    friend class ui::ViewController;
    VoruzaPublishProfileEditController() = default;

private:
    std::shared_ptr<VoruzaPublishProfileEditController> self();
    std::shared_ptr<ui::TextField> makeField(const char* placeholderKey, const char* english);
    std::shared_ptr<ui::View> makeDivider();
    void presentAlert(const char* titleKey, const char* titleEnglish, const char* messageKey,
                      const char* messageEnglish);
    void pushCrop(ui::NavigationController& over, const cg::Image& image);
    [[nodiscard]] ui::Rect avatarFrameInView();

    std::function<void()> dismissBlock_;
    // Weak, so that a delegate which owns this screen does not form a cycle with it that would
    // keep both alive.
    std::weak_ptr<VoruzaPublishProfileDelegate> delegate_;
    std::shared_ptr<ui::View> fieldContainer_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::vector<std::shared_ptr<ui::View>> divs_;
    std::shared_ptr<GXAvatarView> avatar_;
    std::shared_ptr<ui::ImageView> avatarEditIcon_;
    std::shared_ptr<ui::TextField> firstName_, lastName_, occupation_, company_, website_;
    // A button, not a text field: the location comes in through the didSelect callbacks, so the
    // text field checks never see it.
    std::shared_ptr<ui::Button> location_;
    bool avatarChanged_ = false;
    // Two flags, because not loading does not mean ready: before the first load both are false.
    bool loading_ = false;
    bool loaded_ = false;
    // "<" and ">", refused in the four text rows above the location.
    ns::CharacterSet invalidFirstNameCharacterSet_ = ns::CharacterSet::characterSetWithCharactersInString("<>");
    // Copied from the first set, which must stay declared above: members are initialized in
    // declaration order, and copying a set not yet built is undefined behaviour. A change to the
    // first set's characters changes the other three as well.
    ns::CharacterSet invalidLastNameCharacterSet_ = invalidFirstNameCharacterSet_;
    ns::CharacterSet invalidOccupationCharacterSet_ = invalidFirstNameCharacterSet_;
    ns::CharacterSet invalidCompanyCharacterSet_ = invalidFirstNameCharacterSet_;
    std::shared_ptr<GXLocationController> locationController_;
    std::vector<ns::Connection> keyboardNotices_;
};

// Registers the editor under its class name with the facade's registry of screens.
void VoruzaPublishRegisterProfileEditScreen();
