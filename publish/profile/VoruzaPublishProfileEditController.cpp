/*
 * Edits the profile held in the shared VoruzaPublishProfileSpecs: a picture, five text fields and
 * a location row. viewDidLoad builds the views and starts load(); the reply fills gaps in the
 * specs, and didLoad copies them to the views. Location choices go straight into the specs, while
 * typed text and a new picture wait in the views until goSave validates and writes them. Pictures
 * travel from camera or album through the crop screen to changeAvatarImage. The flags loading_,
 * loaded_ and avatarChanged_ hold back layout, saving and overwriting of a chosen picture.
 */
#include "publish/profile/VoruzaPublishProfileEditController.h"

#include "platform/ca/Layer.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/text/RegularExpression.h"
#include "platform/foundation/text/StringEncoding.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/system/AssetsLibrary.h"
#include "platform/ui/system/ImagePickerController.h"
#include "publish/VoruzaPublishSpecs.h"
#include "publish/VoruzaPublishTitleView.h"
#include "publish/base/content/GXLocationUtilities.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/kit/GXNavigationController.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXAlertUtilities.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/kit/images/GXImageUtilities.h"
#include "publish/kit/lists/GXButton.h"
#include "publish/profile/GXLocationController.h"
#include "publish/profile/pickers/GXAlbumPickerController.h"

#include <algorithm>
#include <cmath>

namespace {

std::string profileEditorText(const char* key, const char* english)
{
    return GXLocalizedStringFromBundle(key, english, GXKitBundle::bundle());
}

// Falls back to the system font of the same size when the named font cannot be found.
cg::Font profileEditorFont(double size)
{
    return cg::Font::fontWithName("VoruzaClean-Light", size).value_or(cg::Font::systemFont(size));
}

// One device pixel in points: 0.5 at scale 2. The lower bound of 1 keeps a scale of 0 from
// dividing by zero.
double profileEditorPixel()
{
    return 1 / std::max(1.0, ui::Screen::mainScreen()->scale());
}

// Restricted access alone rules the camera out. Denied or undecided access still counts as usable,
// because showCamera asks for access and explains a refusal.
bool profileEditorCameraUsable()
{
    return ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerControllerSourceType::Camera) &&
           ui::ImagePickerController::cameraDevice()->authorizationStatusForVideo() !=
               ui::AuthorizationStatus::Restricted;
}

// Denied access passes here too; showImagePicker answers it with its own alert.
bool profileEditorSavedPhotosUsable()
{
    return ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerControllerSourceType::SavedPhotosAlbum) &&
           ui::AssetsLibrary::authorizationStatus() != ui::AuthorizationStatus::Restricted;
}

// The field's text with the UTF-16 range replaced.
std::string profileEditorReplaced(const std::string& text, cg::TextRange range, const std::string& replacement)
{
    // Both ends are clamped to the text, so a range past the end cannot ask for a bad substring.
    // For "abcd" with range {1, 2} and "X", start is 1 and end 3, which gives "a" + "X" + "d".
    const std::size_t length = ns::utf16Length(text);
    const std::size_t start = std::min<std::size_t>(range.location, length);
    const std::size_t end = std::min<std::size_t>(start + range.length, length);
    return ns::utf16Substring(text, {0, start}) + replacement + ns::utf16Substring(text, {end, length - end});
}

} // namespace

std::shared_ptr<VoruzaPublishProfileEditController>
VoruzaPublishProfileEditController::createWithDelegate(const std::shared_ptr<VoruzaPublishProfileDelegate>& delegate)
{
    auto editor = make<VoruzaPublishProfileEditController>();
    editor->delegate_ = delegate;
    editor->setTitle(profileEditorText("IDS_FOLIVOSDK_EDIT_PROFILE_NAVIGATION_TITLE", "Edit Profile"));
    return editor;
}

VoruzaPublishProfileEditController::~VoruzaPublishProfileEditController() = default;

// Needs a shared owner, as shared_from_this does, so it must not be called from the constructor or
// the destructor.
std::shared_ptr<VoruzaPublishProfileEditController> VoruzaPublishProfileEditController::self()
{
    return std::static_pointer_cast<VoruzaPublishProfileEditController>(shared_from_this());
}

void VoruzaPublishRegisterProfileEditScreen()
{
    VoruzaPublishScreens::registerMaker(
        VoruzaPublishProfileEditControllerClass, [](const VoruzaPublishScreenArguments& arguments) {
            // The cast yields null for a delegate of another type, and the editor is then made
            // without one; goSave tests for that.
            return VoruzaPublishProfileEditController::createWithDelegate(
                std::dynamic_pointer_cast<VoruzaPublishProfileDelegate>(arguments.delegate));
        });
}

// Set-up.

std::shared_ptr<ui::TextField> VoruzaPublishProfileEditController::makeField(const char* placeholderKey,
                                                                             const char* english)
{
    auto field = ui::TextField::create();
    field->setPlaceholder(profileEditorText(placeholderKey, english));
    field->setFont(profileEditorFont(17));
    field->setTextColor(FolivoColor::sdkTextColor());
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    // Sends each edit through textFieldShouldChangeCharactersInRange, which tells the fields apart
    // by their pointers.
    field->setDelegate(self());
    // The container must exist by now, so viewDidLoad creates it before the first field.
    fieldContainer_->addSubview(field);
    return field;
}

std::shared_ptr<ui::View> VoruzaPublishProfileEditController::makeDivider()
{
    auto div = ui::View::create();
    div->setBackgroundColor(FolivoColor::sdkHairlineColor());
    fieldContainer_->addSubview(div);
    // The order of creation is the index: viewWillLayoutSubviews places divs_[0] to divs_[4] by
    // position, so adding or dropping a divider in viewDidLoad means changing the layout as well.
    divs_.push_back(div);
    return div;
}

void VoruzaPublishProfileEditController::viewDidLoad()
{
    GXViewController::viewDidLoad();
    auto me = self();
    view()->setBackgroundColor(FolivoColor::sdkBackgroundColor());
    overlayView()->setBackgroundColor(FolivoColor::sdkBackgroundColor());
    setupNavigationBar();

    scrollView_ = ui::ScrollView::create(view()->bounds());
    scrollView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    scrollView_->setBackgroundColor(FolivoColor::sdkBackgroundColor());
    // Index 0 puts the scroll view behind the other subviews, so it does not cover them.
    view()->insertSubview(scrollView_, 0);
    fieldContainer_ = ui::View::create();
    fieldContainer_->setBackgroundColor(FolivoColor::sdkContentBackgroundColor());
    if (isPad()) {
        fieldContainer_->layer()->setCornerRadius(3);
        fieldContainer_->setClipsToBounds(true);
    }
    scrollView_->addSubview(fieldContainer_);

    avatar_ = GXAvatarView::create({15, 15, 75, 75});
    avatar_->layer()->setBorderWidth(profileEditorPixel());
    avatar_->layer()->setBorderColor(FolivoColor::sdkHairlineColor());
    avatar_->setLoadingColor(FolivoColor::folivoImagePlaceholderColor());
    avatar_->setClipsToBounds(true);
    avatar_->setDelegate(me);
    avatarEditIcon_ = ui::ImageView::create(ui::imageNamed("icon_avatar_edit", GXKitBundle::bundle()));
    avatarEditIcon_->setContentMode(ui::ViewContentMode::Center);
    cg::Color badge = FolivoColor::sdkHairlineColor();
    badge.alpha = 0.85;
    avatarEditIcon_->setBackgroundColor(badge);
    avatarEditIcon_->layer()->setCornerRadius(2);
    // The badge lies on top of the avatar; with interaction off, a tap on it reaches the avatar
    // and so didTapAvatarView.
    avatarEditIcon_->setUserInteractionEnabled(false);
    avatar_->addSubview(avatarEditIcon_);
    fieldContainer_->addSubview(avatar_);

    firstName_ = makeField("IDS_FOLIVOSDK_EDIT_PROFILE_FIRST_NAME_PLACEHOLDER", "First Name");
    firstName_->setAutocorrectionType(ui::TextAutocorrectionType::No);
    makeDivider();
    lastName_ = makeField("IDS_FOLIVOSDK_EDIT_PROFILE_LAST_NAME_PLACEHOLDER", "Last Name");
    lastName_->setAutocorrectionType(ui::TextAutocorrectionType::No);
    makeDivider();
    occupation_ = makeField("IDS_FOLIVOSDK_EDIT_PROFILE_OCCUPATION_PLACEHOLDER", "Occupation");
    makeDivider();
    company_ = makeField("IDS_FOLIVOSDK_EDIT_PROFILE_COMPANY_PLACEHOLDER", "Company");
    makeDivider();

    location_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    location_->titleLabel()->setFont(profileEditorFont(17));
    location_->setTitleColor(FolivoColor::sdkTextColor(), ui::ControlStateNormal);
    location_->setImage(ui::imageNamed("icon_cell_arrow", GXKitBundle::bundle()), ui::ControlStateNormal);
    location_->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Left);
    location_->setAdjustsImageWhenHighlighted(false);
    location_->addAction(ui::ControlEventTouchUpInside, me, &VoruzaPublishProfileEditController::goChooseLocation);
    // Listens to all touch events because the row's colour has to follow isHighlighted as a finger
    // goes down, slides off and lifts.
    location_->addAction(ui::ControlEventAllTouchEvents, me,
                         &VoruzaPublishProfileEditController::updateLocationBackground);
    fieldContainer_->addSubview(location_);
    makeDivider();

    website_ = makeField("IDS_FOLIVOSDK_EDIT_PROFILE_WEBSITE_PLACEHOLDER", "Website");
    website_->setAutocorrectionType(ui::TextAutocorrectionType::No);
    website_->setAutocapitalizationType(ui::TextAutocapitalizationType::None);
    website_->setKeyboardType(ui::KeyboardType::URL);
    // The specs may already hold a location from the host, which shows here before the network
    // answers.
    updateLocationText();
    updateLocationBackground();

    // Both notifications share one handler, which tells them apart by name. The weak pointer keeps
    // the observers from holding the editor.
    std::weak_ptr<VoruzaPublishProfileEditController> weak = me;
    for (const char* name : {ui::KeyboardWillShowNotification, ui::KeyboardWillHideNotification})
        keyboardNotices_.push_back(
            ns::NotificationCenter::defaultCenter().addObserver(name, nullptr, [weak](const ns::Notification& notice) {
                if (auto editor = weak.lock())
                    editor->keyboardWillShowOrHide(notice);
            }));
    // Comes last, because the reply leads to didLoad, which writes to the fields, the avatar and
    // the location row; all of them must exist by then.
    load();
}

void VoruzaPublishProfileEditController::viewWillAppear(bool animated)
{
    GXViewController::viewWillAppear(animated);
    // Coming back from the location lists sends no touch event to the row, so its colour is
    // brought up to date here.
    updateLocationBackground();
}

void VoruzaPublishProfileEditController::setupNavigationBar()
{
    auto me = self();
    auto cancel = GXButton::create();
    cancel->setTitle(profileEditorText("IDS_FOLIVOSDK_EDIT_PROFILE_CANCEL", "Cancel"), ui::ControlStateNormal);
    cancel->titleLabel()->setFont(profileEditorFont(17));
    cancel->setTitleColor(FolivoColor::sdkTextColor(), ui::ControlStateNormal);
    cancel->sizeToFit();
    cancel->addAction(ui::ControlEventTouchUpInside, me, &VoruzaPublishProfileEditController::goClose);
    navigationItem()->setLeftBarButtonItem(GXBarButtonItem::createWithCustomView(cancel));
    // The navigation item belongs to this controller, so a strong pointer in its action would let
    // the editor keep itself alive.
    std::weak_ptr<VoruzaPublishProfileEditController> weak = me;
    navigationItem()->setRightBarButtonItem(
        GXBarButtonItem::createWithTitle(profileEditorText("IDS_FOLIVOSDK_EDIT_PROFILE_SAVE", "Save"),
                                         ui::BarButtonItemStyle::Plain, ns::Selector(this, "goSave", [weak] {
                                             if (auto editor = weak.lock())
                                                 editor->goSave();
                                         })));
    navigationItem()->setTitleView(createPublishTitleView(title()));
}

void VoruzaPublishProfileEditController::viewWillLayoutSubviews()
{
    GXViewController::viewWillLayoutSubviews();
    // A layout pass can also come before viewDidLoad has made the container, when there is nothing
    // to place.
    if (loading_ || !fieldContainer_)
        return;
    const double W = view()->bounds().width();
    const bool pad = isPad();
    // Rows are measured against the container's width, which is fixed on a tablet and equals the
    // view's width elsewhere.
    const double cw = pad ? kPadContainerWidth : W;
    const double top = pad ? 60 : 22;
    const double px = profileEditorPixel();
    avatar_->setFrame({15, 15, 75, 75});
    // The badge starts at 75 - 18 = 57 and ends at 57 + 19 = 76, one point past the avatar's right
    // and bottom edges, where the avatar clips it.
    avatarEditIcon_->setFrame({avatar_->bounds().width() - 18, avatar_->bounds().height() - 18, 19, 19});
    // The two name rows stand beside the picture: nameX is 15 + 75 + 15 = 105, and a 320-point
    // container leaves 320 - 105 - 5 = 210 for the text.
    const double nameX = avatar_->frame().maxX() + 15;
    const double nameW = cw - nameX - 5;
    // Runs down the container and ends as its height: two rows of 44, four of 45 and five
    // dividers, which at scale 2 makes 88 + 180 + 2.5 = 270.5.
    double y = 0;
    firstName_->setFrame({nameX, y, nameW, 44});
    y += 44;
    divs_[0]->setFrame({nameX, y, nameW, px});
    y += px;
    lastName_->setFrame({nameX, y, nameW, 44});
    y += 44;
    divs_[1]->setFrame({nameX, y, nameW, px});
    y += px;
    occupation_->setFrame({15, y, cw - 20, 45});
    y += 45;
    divs_[2]->setFrame({15, y, cw - 15, px});
    y += px;
    company_->setFrame({15, y, cw - 20, 45});
    y += 45;
    divs_[3]->setFrame({15, y, cw - 15, px});
    y += px;
    location_->setFrame({0, y, cw, 45});
    // The arrow leads the content; its inset carries it to the row's end and the title follows 7 after it.
    location_->setTitleEdgeInsets({0, 7, 0, -7});
    // At a width of 320 the insets are 298 and -298. The opposite signs move the arrow without
    // narrowing the space it is drawn in.
    location_->setImageEdgeInsets({0, cw - 22, 0, 22 - cw});
    y += 45;
    divs_[4]->setFrame({15, y, cw - 15, px});
    y += px;
    website_->setFrame({15, y, cw - 20, 45});
    y += 45;
    // Rounded down to a whole point, so an odd remainder does not put the container's edges on
    // half points.
    fieldContainer_->setFrame({pad ? std::floor((W - cw) / 2) : 0, top, cw, y});
    // The top margin is added again below the container, so the form scrolls with equal space at
    // both ends.
    scrollView_->setContentSize({W, fieldContainer_->frame().maxY() + top});
}

ui::Rect VoruzaPublishProfileEditController::rectForOverlayView()
{
    return view()->bounds();
}

// Loading.

void VoruzaPublishProfileEditController::load()
{
    // Flag and loading view are set before the request, so a reply that comes at once still has
    // the last word on both.
    loading_ = true;
    showLoading(true);
    std::weak_ptr<VoruzaPublishProfileEditController> weak = self();
    fetchWithCompletion([weak](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
        auto editor = weak.lock();
        if (!editor)
            return;
        editor->loading_ = false;
        editor->showLoading(false);
        const bool answered = response && response->result;
        // No reply at all and a reply without a result both count as failure; only the second can
        // bring an error to show.
        editor->showError(!answered, response ? response->error : nullptr);
    });
}

void VoruzaPublishProfileEditController::fetchWithCompletion(VoruzaPublishCompletion completion)
{
    std::weak_ptr<VoruzaPublishProfileEditController> weak = self();
    VoruzaPublishUser::meWithCompletion(
        [weak, completion](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            auto editor = weak.lock();
            if (!editor)
                return;
            // Has to run before didLoad: load() clears loading_ in this completion, and the layout
            // that didLoad asks for would be skipped while the flag is set.
            if (completion)
                completion(response);
            // Without a user the specs stay as they are and didLoad does not run, so this reply
            // does not open the way for goSave.
            auto user = response && response->result ? response->result.modelAs<VoruzaPublishUser>() : nullptr;
            if (!user)
                return;
            auto specs = VoruzaPublishProfileSpecs::sharedSpecs();
            // Taken from the reply in any case, unlike the values below.
            specs->setUniqueID(user->uniqueID);
            // Picture and address count as one value: a host that gave either of them does not get
            // the stored address as well.
            if (!specs->avatar() && !specs->avatarURL())
                specs->setAvatarURL(user->avatarURL);
            // The host's values win; only what it left out comes from the network.
            if (!specs->firstName())
                specs->setFirstName(user->firstName);
            // The test is for unset, not for empty: a host that passed "" keeps its blank field.
            if (!specs->lastName())
                specs->setLastName(user->lastName);
            if (!specs->occupation())
                specs->setOccupation(user->occupation);
            if (!specs->company())
                specs->setCompany(user->company);
            if (!specs->country())
                specs->setCountry(user->country);
            if (!specs->state())
                specs->setState(user->state);
            if (!specs->city())
                specs->setCity(user->city);
            if (!specs->website())
                specs->setWebsite(user->website);
            editor->didLoad();
        });
}

void VoruzaPublishProfileEditController::didLoad()
{
    auto specs = VoruzaPublishProfileSpecs::sharedSpecs();
    // A picture the person chose while the profile was on its way stays: the stored one would replace it on the
    // screen and in what Save stores.
    if (!avatarChanged_) {
        // A picture in the specs goes before an address, which would first have to be loaded.
        if (specs->avatar())
            avatar_->setImage(*specs->avatar());
        else if (specs->avatarURL())
            avatar_->avatar()->setUrlPath(specs->avatarURL()->absoluteString());
    }
    firstName_->setText(specs->firstName().value_or(""));
    lastName_->setText(specs->lastName().value_or(""));
    occupation_->setText(specs->occupation().value_or(""));
    company_->setText(specs->company().value_or(""));
    website_->setText(specs->website().value_or(""));
    updateLocationText();
    // Set after the fields are filled, since goSave takes this flag as proof that they hold the
    // profile.
    loaded_ = true;
    view()->setNeedsLayout();
}

// Location.

void VoruzaPublishProfileEditController::updateLocationText()
{
    auto specs = VoruzaPublishProfileSpecs::sharedSpecs();
    std::string text = GXLocationUtilities::stringWithCountry(specs->country(), specs->state(), specs->city());
    // The location row is a button and has no placeholder like the fields, so a plain word stands
    // in when there is no place to show.
    if (text.empty())
        text = profileEditorText("IDS_FOLIVOSDK_EDIT_PROFILE_LOCATION_BUTTON_TITLE", "Location");
    location_->setTitle(text, ui::ControlStateNormal);
}

void VoruzaPublishProfileEditController::updateLocationBackground()
{
    location_->setBackgroundColor(location_->isHighlighted() ? FolivoColor::folivoContentHighlightedBackgroundColor()
                                                             : FolivoColor::sdkContentBackgroundColor());
}

void VoruzaPublishProfileEditController::goChooseLocation()
{
    // Made on the first tap and kept, so the delegate is set once.
    if (!locationController_) {
        locationController_ = GXLocationController::create();
        locationController_->setDelegate(self());
    }
    auto specs = VoruzaPublishProfileSpecs::sharedSpecs();
    // Passed on every opening, since the kept controller would otherwise start from what it held
    // last time.
    locationController_->setCountry(specs->country());
    locationController_->setState(specs->state());
    locationController_->setCity(specs->city());
    if (auto* navigation = navigationController())
        navigation->pushViewController(locationController_, true);
}

void VoruzaPublishProfileEditController::didSelectCountry(const std::optional<std::string>&,
                                                          const std::optional<std::string>&)
{
    // The names travel, never the codes.
    auto specs = VoruzaPublishProfileSpecs::sharedSpecs();
    // Read from the controller, not from the arguments, so the controller must hold its new choice
    // before it calls here.
    specs->setCountry(locationController_ ? locationController_->country() : std::nullopt);
    // State and city belonged to the earlier country. With the city cleared, validateProfile
    // refuses to save until one is chosen.
    specs->setState(std::nullopt);
    specs->setCity(std::nullopt);
    updateLocationText();
}

void VoruzaPublishProfileEditController::didSelectState(const std::optional<std::string>&,
                                                        const std::optional<std::string>&)
{
    auto specs = VoruzaPublishProfileSpecs::sharedSpecs();
    specs->setState(locationController_ ? locationController_->state() : std::nullopt);
    // The city goes with the state it was chosen under and must be picked again before saving; the
    // state itself is not required by validateProfile.
    specs->setCity(std::nullopt);
    updateLocationText();
}

void VoruzaPublishProfileEditController::didSelectCity(const std::optional<std::string>&)
{
    // The innermost level, so there is nothing below it to clear.
    VoruzaPublishProfileSpecs::sharedSpecs()->setCity(locationController_ ? locationController_->city() : std::nullopt);
    updateLocationText();
}

// Typing.

bool VoruzaPublishProfileEditController::textFieldShouldChangeCharactersInRange(ui::TextField& field,
                                                                                cg::TextRange range,
                                                                                const std::string& replacement)
{
    // The whole text is judged as it would stand after the edit, so a paste is taken or refused as
    // one piece. Lengths are in UTF-16 units: an emoji outside the basic plane counts as 2.
    const std::string proposed = profileEditorReplaced(field.text(), range, replacement);
    const std::size_t length = ns::utf16Length(proposed);
    if (&field == firstName_.get())
        return !invalidFirstNameCharacterSet_.intersectsString(proposed) && length <= kNameMaxLength;
    if (&field == lastName_.get())
        return !invalidLastNameCharacterSet_.intersectsString(proposed) && length <= kNameMaxLength;
    if (&field == company_.get())
        return !invalidCompanyCharacterSet_.intersectsString(proposed) && length <= kNameMaxLength;
    if (&field == occupation_.get())
        return !invalidOccupationCharacterSet_.intersectsString(proposed) && length <= kLongFieldMaxLength;
    // Length is the only limit while typing; the scheme is checked on saving, as a half-typed
    // address could not pass yet.
    if (&field == website_.get())
        return length <= kLongFieldMaxLength;
    return true;
}

// Validation, Save and Cancel.

void VoruzaPublishProfileEditController::presentAlert(const char* titleKey, const char* titleEnglish,
                                                      const char* messageKey, const char* messageEnglish)
{
    presentViewController(GXAlertUtilities::okButtonAlertControllerWithTitle(
                              profileEditorText(titleKey, titleEnglish), profileEditorText(messageKey, messageEnglish),
                              ui::AlertControllerStyle::Alert),
                          true);
}

bool VoruzaPublishProfileEditController::validateOptionalField(ui::TextField&, const std::string& text)
{
    // An empty address passes, which is what makes the field optional.
    if (text.empty())
        return true;
    static const auto scheme = ns::RegularExpression::create("^https?:\\/\\/", ns::RegularExpression::CaseInsensitive);
    return scheme && scheme->numberOfMatchesInString(text) == 1;
}

bool VoruzaPublishProfileEditController::validateProfile()
{
    // Country and city are read from the specs, where the location callbacks put them, but the
    // website from its field, because goSave writes it to the specs after this check. The first
    // failure returns, so one alert shows at a time.
    auto specs = VoruzaPublishProfileSpecs::sharedSpecs();
    const char* title = "IDS_FOLIVOSDK_EDIT_PROFILE_VALIDATE_FAILED_PROMPT_TITLE";
    if (!specs->country() || specs->country()->empty()) {
        presentAlert(title, "Cannot Save Profile", "IDS_FOLIVOSDK_EDIT_PROFILE_VALIDATE_COUNTRY_FAILED_PROMPT_MESSAGE",
                     "Please choose your country.");
        return false;
    }
    if (!specs->city() || specs->city()->empty()) {
        presentAlert(title, "Cannot Save Profile", "IDS_FOLIVOSDK_EDIT_PROFILE_VALIDATE_CITY_FAILED_PROMPT_MESSAGE",
                     "Please choose your city.");
        return false;
    }
    if (!validateOptionalField(*website_, website_->text())) {
        presentAlert(title, "Cannot Save Profile", "IDS_FOLIVOSDK_EDIT_PROFILE_VALIDATE_WEBSITE_FAILED_PROMPT_MESSAGE",
                     "Website addresses must begin with http:// or https://.");
        (void)website_->becomeFirstResponder(); // a field on screen takes the focus
        return false;
    }
    return true;
}

std::string VoruzaPublishProfileEditController::websiteWithLowerCaseSchemeAndHost(const std::string& address)
{
    const std::size_t schemeEnd = address.find("://");
    // With no "://" there is no way to tell where a host would start, so the text is returned
    // unchanged; this also covers an empty address.
    if (schemeEnd == std::string::npos)
        return address;
    const std::size_t authority = schemeEnd + 3;
    // With no "/", "?" or "#" the search gives npos, the largest size, and the minimum makes the
    // host run to the end of the text.
    const std::size_t hostEnd = std::min(address.find_first_of("/?#", authority), address.size());
    // A user name before "@" keeps its case; the host and port after it do not.
    const std::size_t at = address.rfind('@', hostEnd == 0 ? 0 : hostEnd - 1);
    // The search for "@" went backwards from the host's end, so one in the path is not taken for a
    // user name; the bound excludes one before the authority.
    const std::size_t hostStart = at != std::string::npos && at >= authority ? at + 1 : authority;
    return ns::lowercaseString(address.substr(0, authority)) + address.substr(authority, hostStart - authority) +
           ns::lowercaseString(address.substr(hostStart, hostEnd - hostStart)) + address.substr(hostEnd);
}

void VoruzaPublishProfileEditController::goSave()
{
    // Before the profile arrived the fields are empty: saving them would wipe the person's profile.
    if (!loaded_)
        return;
    // Runs before anything is written, so a refused save leaves the specs as they were and the
    // editor open.
    if (!validateProfile())
        return;
    auto specs = VoruzaPublishProfileSpecs::sharedSpecs();
    // Without a new picture the specs keep the picture or address they had, rather than taking
    // whatever the avatar view shows at the moment.
    if (avatarChanged_)
        specs->setAvatar(avatar_->image());
    specs->setFirstName(firstName_->text());
    specs->setLastName(lastName_->text());
    specs->setOccupation(occupation_->text());
    specs->setCompany(company_->text());
    specs->setWebsite(websiteWithLowerCaseSchemeAndHost(website_->text()));
    auto host = delegate();
    // Called after the specs are written, so a host that reads them here finds the new values.
    if (host)
        host->profileEditWillClose();
    (void)view()->endEditing(true); // forced, so no field refuses
    // Editor and host are both held weakly across the animation, so the dismissal does not prolong
    // the life of either.
    std::weak_ptr<VoruzaPublishProfileEditController> weak = self();
    std::weak_ptr<VoruzaPublishProfileDelegate> weakHost = host;
    dismissViewControllerAnimated(true, [weak, weakHost] {
        // If the editor is gone by now, neither the hand-over nor profileEditDidClose takes place.
        if (!weak.lock())
            return;
        auto host = weakHost.lock();
        // Starts once the dismissal has finished and before the host hears that the editor closed;
        // a null host is passed on as it is.
        VoruzaPublish::sharedInstance().editProfileWithDelegate(host);
        if (host)
            host->profileEditDidClose();
    });
}

void VoruzaPublishProfileEditController::goClose()
{
    (void)view()->endEditing(true); // forced, so no field refuses
    // Typed text and a new picture go with the editor, since only goSave copies them to the specs.
    // The block may be unset.
    if (dismissBlock_)
        dismissBlock_();
}

// Keyboard.

void VoruzaPublishProfileEditController::keyboardWillShowOrHide(const ns::Notification& notice)
{
    // The notice may come without details, and the views may not exist yet.
    if (!notice.userInfo || !scrollView_ || !fieldContainer_)
        return;
    const bool show = notice.name == ui::KeyboardWillShowNotification;
    const ui::Rect end = ui::keyboardFrame(*notice.userInfo, ui::KeyboardFrameEndUserInfoKey);
    const double keyboard = end.height();
    const double viewHeight = view()->bounds().height();
    // When keyboard and form fit into the view together, nothing moves. With the form ending at
    // 292.5 and a keyboard of 216, a view 736 high is left alone, while one 480 high goes on.
    if (keyboard + fieldContainer_->frame().maxY() < viewHeight)
        return;
    double overlap = keyboard;
    if (isPad()) {
        // A tablet may show the editor in a view that ends above the screen's bottom, so the
        // keyboard covers less than its height. A null target converts to window coordinates.
        const ui::Point corner = view()->convertPointToView({0, viewHeight}, nullptr);
        const double screenHeight = ui::Screen::mainScreen()->bounds().height();
        overlap = keyboard - corner.y;
        // With a screen of 1024, the view's bottom at 900 and a keyboard of 400, the first
        // difference is -500, so the overlap becomes 400 - (1024 - 900) = 276.
        if (overlap < 0)
            overlap = keyboard - (screenHeight - corner.y);
    }
    const double duration = notice.userInfo->objectForKey(ui::KeyboardAnimationDurationUserInfoKey).doubleValue();
    const long curve = long(notice.userInfo->objectForKey(ui::KeyboardAnimationCurveUserInfoKey).integerValue());
    std::weak_ptr<ui::ScrollView> weakScroll = scrollView_;
    // Duration and curve come from the notice so that the form moves with the keyboard. Shifting
    // the curve by 16 puts it in the option bits meant for it, and starting from the current state
    // lets a hide take over a running show.
    ui::View::animateWithDuration(
        duration, 0, ui::ViewAnimationOptionBeginFromCurrentState | (static_cast<unsigned long>(curve) << 16),
        [weakScroll, show, overlap] {
            auto scroll = weakScroll.lock();
            if (!scroll)
                return;
            ui::EdgeInsets inset = scroll->contentInset();
            ui::Point offset = scroll->contentOffset();
            if (show) {
                inset.bottom = overlap;
                // The lowest scroll position that still ends at the content's bottom. For content
                // of 314.5, an overlap of 216 and a height of 480 it is 50.5, so an offset of 0
                // moves to 50.5 and not to 216.
                const double highest = scroll->contentSize().height + inset.bottom - scroll->bounds().height();
                offset.y = std::max(-inset.top, std::min(offset.y + overlap, highest));
            } else {
                inset.bottom = 0;
                // Takes the overlap back but stops at the top: 50.5 - 216 would be negative, so
                // with no top inset the offset returns to 0.
                offset.y = std::max(-inset.top, offset.y - overlap);
            }
            scroll->setContentInset(inset);
            scroll->setContentOffset(offset);
            ui::EdgeInsets indicators = scroll->scrollIndicatorInsets();
            // The scroll bar gets the same bottom inset, so that it ends above the keyboard.
            indicators.bottom = inset.bottom;
            scroll->setScrollIndicatorInsets(indicators);
        },
        nullptr);
}

// The picture.

ui::Rect VoruzaPublishProfileEditController::avatarFrameInView()
{
    // The avatar's frame is relative to the field container, which is set in from the view and
    // scrolls, so it must be converted before it can anchor a popover in the view.
    return avatar_->superview() ? avatar_->superview()->convertRectToView(avatar_->frame(), view().get())
                                : avatar_->frame();
}

void VoruzaPublishProfileEditController::didTapAvatarView(GXAvatarView&)
{
    const bool camera = profileEditorCameraUsable();
    const bool photos = profileEditorSavedPhotosUsable();
    // The choice is offered only when both sources can be used; a single one opens directly, and
    // with neither an alert explains why nothing opens.
    if (camera && photos) {
        auto sheet = ui::AlertController::create(std::string(), std::string(), ui::AlertControllerStyle::ActionSheet);
        // Null where the sheet is not shown as a popover. Where it is, the popover needs its
        // source before it is presented.
        if (auto* popover = sheet->popoverPresentationController()) {
            popover->setSourceView(view());
            popover->setSourceRect(avatarFrameInView());
            // Makes the editor answer popoverPresentationControllerWillRepositionPopoverToRect
            // when the popover has to move.
            popover->setDelegate(self());
        }
        std::weak_ptr<VoruzaPublishProfileEditController> weak = self();
        sheet->addAction(ui::AlertAction::create(
            profileEditorText("IDS_FOLIVOSDK_EDIT_PROFILE_AVATAR_ACTION_TAKE_PICTURE", "Take Picture"),
            ui::AlertActionStyle::Default, [weak](ui::AlertAction&) {
                if (auto editor = weak.lock())
                    editor->showCamera();
            }));
        sheet->addAction(ui::AlertAction::create(
            profileEditorText("IDS_FOLIVOSDK_EDIT_PROFILE_AVATAR_ACTION_CHOOSE_PICTURE", "Choose Picture"),
            ui::AlertActionStyle::Default, [weak](ui::AlertAction&) {
                if (auto editor = weak.lock())
                    editor->showImagePicker(true);
            }));
        sheet->addAction(
            ui::AlertAction::create(profileEditorText("IDS_FOLIVOSDK_EDIT_PROFILE_AVATAR_ACTION_CANCEL", "Cancel"),
                                    ui::AlertActionStyle::Cancel, nullptr));
        presentViewController(sheet, true);
        return;
    }
    if (camera) {
        showCamera();
        return;
    }
    if (photos) {
        showImagePicker(true);
        return;
    }
    presentAlert("IDS_FOLIVOSDK_CAMERA_ACCESS_FAILED_PROMPT_TITLE", "Error",
                 "IDS_FOLIVOSDK_CAMERA_AND_PHOTOS_ACCESS_FAILED_PROMPT_MESSAGE",
                 "Access to the camera and the photo library is turned off. Please check your privacy settings.");
}

void VoruzaPublishProfileEditController::popoverPresentationControllerWillRepositionPopoverToRect(
    ui::PopoverPresentationController&, ui::Rect& rect, std::shared_ptr<ui::View>& in)
{
    // Both parameters are answers to the caller. The place is worked out afresh, since a rotation
    // centres the container anew and the old rectangle would point beside the avatar.
    rect = avatarFrameInView();
    in = view();
}

void VoruzaPublishProfileEditController::showCamera()
{
    if (!profileEditorCameraUsable())
        return;
    // The answer keeps the editor until it comes; it may come on the camera's queue.
    auto me = self();
    GXCameraController::requestCameraAccessWithCompletion([me](bool granted, long) {
        // Views may only be touched on the main queue, so both the camera screen and the alert
        // wait for it.
        ns::dispatch::async(ns::dispatch::mainQueue(), [me, granted] {
            if (granted)
                me->showCameraAccessChecked();
            else
                me->presentAlert("IDS_FOLIVOSDK_CAMERA_ACCESS_FAILED_PROMPT_TITLE", "Error",
                                 "IDS_FOLIVOSDK_CAMERA_ACCESS_FAILED_PROMPT_MESSAGE",
                                 "Access to the camera is currently disabled. Please check your privacy settings and "
                                 "try again.");
        });
    });
}

void VoruzaPublishProfileEditController::showCameraAccessChecked()
{
    auto camera = GXCameraController::create();
    camera->setDelegate(self());
    // The avatar is square, so the camera is fixed to a ratio of 1 and its ratio control hidden,
    // matching what pushCrop sets for the crop screen.
    camera->setAspectRatio(1);
    camera->setShowsAspectRatio(false);
    camera->setCaptureSessionPreset(VoruzaPublishProfileSpecs::sharedSpecs()->cameraCaptureSessionPreset());
    camera->setPreferredCaptureDevicePosition(2);
    // The wrapping navigation controller is needed later: cameraPickerController pushes the crop
    // screen onto it.
    auto holder = GXNavigationController::createWithRootViewController(camera);
    // This style exists from 8.0 on and leaves the editor's view in place underneath.
    if (ns::Device::isOperatingSystemAtLeastVersion("8.0"))
        holder->setModalPresentationStyle(ui::ModalPresentationStyle::OverFullScreen);
    presentViewController(holder, true);
}

void VoruzaPublishProfileEditController::showImagePicker(bool animated)
{
    if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerControllerSourceType::PhotoLibrary))
        return;
    const ui::AuthorizationStatus status = ui::AssetsLibrary::authorizationStatus();
    if (status == ui::AuthorizationStatus::Restricted)
        return;
    // Denied access gets an alert because the check in didTapAvatarView lets it through. Undecided
    // access goes on to the picker.
    if (status == ui::AuthorizationStatus::Denied) {
        presentAlert("IDS_FOLIVOSDK_PHOTOS_ACCESS_FAILED_PROMPT_TITLE", "No Access to Your Photos",
                     "IDS_FOLIVOSDK_PHOTOS_ACCESS_FAILED_PROMPT_MESSAGE",
                     "Access to your photos is turned off in the privacy settings.");
        return;
    }
    auto albums = GXAlbumPickerController::create();
    albums->setSingleSelection(true);
    auto picker = ui::AssetPickerController::create(albums);
    // The picker takes the album list when it is created, so the link back can only be made
    // afterwards.
    albums->setParent(picker);
    picker->setPickerDelegate(self());
    if (ns::Device::isOperatingSystemAtLeastVersion("8.0"))
        picker->setModalPresentationStyle(ui::ModalPresentationStyle::OverFullScreen);
    presentViewController(picker, animated);
}

void VoruzaPublishProfileEditController::pushCrop(ui::NavigationController& over, const cg::Image& image)
{
    auto crop = VoruzaPublishCropViewController::createWithImage(image);
    // The editor hears of the result in cropViewController, whichever navigation controller the
    // crop screen was pushed onto.
    crop->setDelegate(self());
    crop->setAspectRatio(VoruzaPublishCropAspectSquare);
    crop->setShowsAspectRatio(false);
    over.pushViewController(crop, false);
}

void VoruzaPublishProfileEditController::cameraPickerController(GXCameraController& camera, const cg::Image& image)
{
    if (auto* navigation = camera.navigationController())
        pushCrop(*navigation, image);
}

void VoruzaPublishProfileEditController::cameraPickerControllerDidCancel(GXCameraController&)
{
    // Called on the editor, which presented the camera, so the whole stack above it closes.
    dismissViewControllerAnimated(true);
}

void VoruzaPublishProfileEditController::cameraPickerControllerShouldShowSavedPhotos(GXCameraController&)
{
    std::weak_ptr<VoruzaPublishProfileEditController> weak = self();
    // The picker waits for the completion because the editor cannot present it while the camera is
    // still up. Neither step is animated, so the album simply takes the camera's place.
    dismissViewControllerAnimated(false, [weak] {
        if (auto editor = weak.lock())
            editor->showImagePicker(false);
    });
}

void VoruzaPublishProfileEditController::assetPickerControllerDidFinishPickingMediaWithInfo(
    ui::AssetPickerController& picker, const std::vector<ui::ImagePickerMediaInfo>& info)
{
    // An empty pick or a picture without a bitmap leaves nothing to crop, so the picker closes and
    // the avatar stays as it is.
    if (info.empty() || info.front().originalImage.isNull()) {
        dismissViewControllerAnimated(true);
        return;
    }
    // The bitmap as it stands, upright at scale 1.
    pushCrop(picker, GXImageUtilities::fixOrientation(info.front().originalImage));
}

void VoruzaPublishProfileEditController::assetPickerControllerDidCancel(ui::AssetPickerController&)
{
    dismissViewControllerAnimated(true);
}

void VoruzaPublishProfileEditController::cropViewController(VoruzaPublishCropViewController&, const cg::Image& image)
{
    std::weak_ptr<VoruzaPublishProfileEditController> weak = self();
    // Copied because the block runs after the dismissal, when the referenced image may no longer
    // exist.
    const cg::Image cropped = image;
    // Closes the crop screen together with the camera or album beneath it, and changes the avatar
    // once the editor is in view again.
    dismissViewControllerAnimated(true, [weak, cropped] {
        if (auto editor = weak.lock())
            editor->changeAvatarImage(cropped);
    });
}

void VoruzaPublishProfileEditController::changeAvatarImage(const cg::Image& image)
{
    // The stored avatar still on its way, or its next try, would put itself or its loading picture over the
    // chosen one, and Save stores what the avatar shows.
    avatar_->cancelCurrentImageLoad();
    // The crop screen is set to a square ratio, so scaling to a square of kAvatarSize does not
    // distort the picture.
    avatar_->setImage(GXImageUtilities::resizeImage(image, cg::Size{kAvatarSize, kAvatarSize}));
    // From here on didLoad leaves the avatar alone and goSave writes it to the specs.
    avatarChanged_ = true;
}
