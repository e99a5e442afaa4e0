/*
 * Shows the bar above a project's pages and turns its taps into delegate calls, notifications and
 * a two-step delete. Creation builds the labels, field and buttons first and subscribes to
 * browser-wide scroll and edit notifications last, so a handler finds the views in place. Two
 * shared values, the edit mode and the scrolling flag, drive the look: a change to either ends in
 * one refresh that works out what is shown and enabled. Texts come from the project, and setting
 * one lays the title row out again. A rename runs when the text field stops editing, whichever way
 * that came about.
 */
#include "sharedui/content/pages/OGQContentPageCollectionHeader.h"

#include "imagepanel/MYRUIButtonHelpers.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/text/NumberFormatter.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "publish/comments/VoruzaPublishCommentPanelButton.h"
#include "sharedui/base/OGQActivityIndicatorView.h"
#include "sharedui/base/OGQResources.h"
#include "sharedui/base/OGQUIImageHelpers.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQViewConstants.h"
#include "sharedui/content/OGQContentNotifications.h"
#include "sharedui/content/OGQContentProjectData.h"
#include "sharedui/content/OGQContentViewConstants.h"
#include "sharedui/content/pages/OGQPageCountText.h"
#include "sharedui/content/pages/OGQUITextFieldHelpers.h"
#include "sharedui/content/pages/OGQPinnedHeader.h"
#include "sharedui/content/pages/OGQViewFade.h"

#include <algorithm>
#include <cmath>

namespace {

// Upper limit for the name's width; the layout narrows it further when the buttons leave less
// room.
constexpr double kTitleWidth = 260;
constexpr double kButtonY = 19;

// The localised format filled by the checked formatter, or the key's own default when a translation does not
// fit the arguments.
std::string localizedFormat(const char* key, std::initializer_list<ns::FormatArg> args)
{
    // Keys carry their default after the first equals sign: "$$$/.../Title=Delete Project" gives
    // the fallback "Delete Project". A key without one serves as its own fallback. The fallback is
    // a view into the key's characters, so the key must outlive the call.
    const std::string_view literal(key);
    const auto equals = literal.find('=');
    const std::string_view fallback = equals == std::string_view::npos ? literal : literal.substr(equals + 1);
    return ns::formatLocalized(OGQLocalizeZString(key), fallback, args);
}

// Loads from the shared resource bundle as a template, so the picture takes the button's tint and
// follows the accent colour.
cg::Image templateImage(const std::string& name)
{
    return OGQUIImageHelpers::templateImageNamed(name, OGQResources::ogqBundleName());
}

} // namespace

ui::Rect OGQContentPageCollectionHeader::underlineFrame()
{
    // A starting position only: the first layout replaces it with one derived from the room left
    // for the name.
    return {26, 45, 276, OGQViewConstants::dividerSize()};
}

double OGQContentPageCollectionHeader::underlineHeight()
{
    return OGQViewConstants::dividerSize();
}

// Construction takes two steps because build calls shared_from_this, which works only once a
// shared_ptr owns the object. The frame is set before build, which reads the height back from the
// bounds.
std::shared_ptr<OGQContentPageCollectionHeader> OGQContentPageCollectionHeader::initWithFrame(const ui::Rect& frame)
{
    auto header = make<OGQContentPageCollectionHeader>();
    header->setFrame(frame);
    header->build(frame);
    return header;
}

OGQContentPageCollectionHeader::~OGQContentPageCollectionHeader()
{
    // Observers go first, so no notification is delivered into the teardown that follows. The
    // button is tested because it stays null until build has made it.
    observers_.clear();
    if (commentButton_) {
        commentButton_->endTrackingUnreadComments();
        commentButton_->setContentId(ns::Value());
        commentButton_->setHidden(true);
    }
}

// Must run on a header already owned by a shared_ptr, as the action is registered with a shared
// pointer to it. The tint is the accent colour at this moment; setAccentColor has to revisit the
// buttons later.
std::shared_ptr<ui::Button>
OGQContentPageCollectionHeader::createButtonWithImageName(const std::string& name, const ui::Rect& frame,
                                                          const std::string& accessibilityLabel,
                                                          void (OGQContentPageCollectionHeader::*action)())
{
    auto self = std::static_pointer_cast<OGQContentPageCollectionHeader>(shared_from_this());
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(frame);
    button->setImage(templateImage(name), ui::ControlStateNormal);
    button->addAction(ui::ControlEventTouchUpInside, self, action);
    button->setTintAdjustmentMode(ui::ViewTintAdjustmentMode::Normal);
    button->setTintColor(accentColor_);
    button->setAccessibilityLabel(accessibilityLabel);
    // The touch target becomes 46 by 46 while the frames handed in by buildActionButtons are 40 by
    // 40.
    MYRUIButtonHelpers::growToHitSize(*button, buttonHitSize());
    addSubview(button);
    return button;
}

// Runs once per header, since a second run would add another set of subviews and observers. The
// refresh near the end touches the name views, the action buttons and both edit images, so it has
// to come after them.
void OGQContentPageCollectionHeader::build(const ui::Rect& frame)
{
    auto self = std::static_pointer_cast<OGQContentPageCollectionHeader>(shared_from_this());
    setBackgroundColor(ui::Color{1, 1, 1, 1});
    const double w = frame.width();
    const double h = bounds().height();

    buildNameViews(self, h);
    buildActionButtons(self, w);

    // Taps on the strip itself stop here rather than reaching the pages below.
    auto tap = ui::TapGestureRecognizer::create();
    tap->addTarget(this, "handleTapGesture:", [](ui::GestureRecognizer&) {});
    addGestureRecognizer(tap);

    enterEditModeImage_ = templateImage("contentBrowser_editProject.png");
    exitEditModeImage_ = templateImage("contentBrowser_exitEditMode.png");
    updateViewVisibilityAndInteractionWithAnimation(false);

    observeProjectNotifications(self);
}

// The project's name and page count, the button that starts its editing and the field, underline and clear
// button that editing shows.
void OGQContentPageCollectionHeader::buildNameViews(const std::shared_ptr<OGQContentPageCollectionHeader>& self,
                                                    double h)
{
    projectNameLabel_ = ui::Label::create({30, 0, kTitleWidth, h});
    projectNameLabel_->setFont(OGQViewConstants::uiLightFontWithSize(28));
    projectNameLabel_->setTextColor(accentColor_.value_or(ui::Color{0, 0, 0, 1}));
    addSubview(projectNameLabel_);

    // Both label frames are provisional. The gap of 20 after the name is kept by the later layout,
    // which starts the count right after the fitted name instead of after the full title width.
    pageCountLabel_ = ui::Label::create({projectNameLabel_->frame().maxX() + 20, 6, kTitleWidth, h});
    pageCountLabel_->setFont(OGQViewConstants::uiLightFontWithSize(15));
    pageCountLabel_->setTextColor(OGQUIColorWithHex(0x979B9E, 1));
    addSubview(pageCountLabel_);

    // Has no image or title of its own: it lies over the name label and makes the name tappable.
    // The refresh hides it outside edit mode, so a tap on the name does nothing then.
    editProjectNameButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    editProjectNameButton_->setFrame(projectNameLabel_->frame());
    editProjectNameButton_->addAction(ui::ControlEventTouchUpInside, self,
                                      &OGQContentPageCollectionHeader::editProjectNameButtonUp);
    editProjectNameButton_->setAccessibilityLabel("EditProjectNameButton");
    addSubview(editProjectNameButton_);

    // Takes the label's place and font, so the name stays put when editing swaps one for the
    // other.
    projectNameTextField_ = ui::TextField::create({30, 0, kTitleWidth, h});
    projectNameTextField_->setHidden(true);
    // This is the link that brings typed characters, the return key and the end of editing back to
    // the textField methods below.
    projectNameTextField_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self));
    projectNameTextField_->setFont(projectNameLabel_->font());
    projectNameTextField_->setTextColor(accentColor_.value_or(ui::Color{0, 0, 0, 1}));
    projectNameTextField_->setReturnKeyType(ui::ReturnKeyType::Done);
    addSubview(projectNameTextField_);

    underline_ = ui::View::create(underlineFrame());
    underline_->setBackgroundColor(OGQViewConstants::dividerColor());
    underline_->setHidden(true);
    addSubview(underline_);

    clearTextButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    clearTextButton_->setFrame({clearButtonPos().x, clearButtonPos().y, buttonSize().width, buttonSize().height});
    clearTextButton_->setImage(OGQResources::imageNamed("contentBrowser_clearText.png"), ui::ControlStateNormal);
    clearTextButton_->addAction(ui::ControlEventTouchUpInside, self,
                                &OGQContentPageCollectionHeader::clearTextButtonUp);
    clearTextButton_->setHidden(true);
    clearTextButton_->setAccessibilityLabel("clearTextButton");
    addSubview(clearTextButton_);
}

// The strip's buttons from the right: edit, remove, add page, share or duplicate in one place, and comments.
void OGQContentPageCollectionHeader::buildActionButtons(const std::shared_ptr<OGQContentPageCollectionHeader>& self,
                                                        double w)
{
    // Positions count back from the right edge. In a strip 768 wide, edit starts at 717, remove at
    // 669, add at 621, and share and duplicate both at 574. The last two can share a place because
    // the refresh shows one only outside editing and the other only within it.
    const auto at = [&](double x) { return ui::Rect{x, kButtonY, buttonSize().width, buttonSize().height}; };
    editProjectButton_ = createButtonWithImageName("contentBrowser_editProject.png", at(w - 51), "EditProjectButton",
                                                   &OGQContentPageCollectionHeader::editProjectButtonUp);
    removeButton_ = createButtonWithImageName("contentBrowser_remove.png", at(w - 99), "RemoveButton",
                                              &OGQContentPageCollectionHeader::removeButtonUp);
    addPageButton_ = createButtonWithImageName("contentBrowser_addPage.png", at(w - 147), "AddPageButton",
                                               &OGQContentPageCollectionHeader::addPageButtonUp);
    shareProjectButton_ =
        createButtonWithImageName("contentBrowser_shareProject.png", at(w - 194), "ShareProjectButton",
                                  &OGQContentPageCollectionHeader::shareProjectButtonUp);
    duplicatePageButton_ =
        createButtonWithImageName("contentBrowser_duplicatePage.png", at(w - 194), "DuplicatePageButton",
                                  &OGQContentPageCollectionHeader::duplicatePageButtonUp);

    commentButtonXpos_ = w - 247;
    // Created with an empty project id and placed at the far left of the group, 247 from the right
    // edge; at a width of 768 that is 521. It does not go through createButtonWithImageName, so
    // its tint and action are set here.
    commentButton_ = VoruzaPublishCommentPanelButton::initWithOriginProjectId(
        {commentButtonXpos_, kButtonY}, ns::Value(),
        std::static_pointer_cast<VoruzaPublishUnreadCommentsDelegate>(self));
    commentButton_->setAnimateLeft(true);
    commentButton_->setTintColor(accentColor_);
    commentButton_->setTintAdjustmentMode(ui::ViewTintAdjustmentMode::Normal);
    commentButton_->addAction(ui::ControlEventTouchUpInside, self,
                              &OGQContentPageCollectionHeader::commentProjectButtonUp);
    addSubview(commentButton_);
}

// The strip hides while the projects scroll and follows their editing.
void OGQContentPageCollectionHeader::observeProjectNotifications(
    const std::shared_ptr<OGQContentPageCollectionHeader>& self)
{
    // The header owns the connections and they own the closures, so a strong pointer in here would
    // form a cycle and the destructor would never run. A failed lock means the header is going
    // away and the notification is dropped.
    std::weak_ptr<OGQContentPageCollectionHeader> weak = self;
    auto& centre = ns::NotificationCenter::defaultCenter();
    const auto on = [&](const char* name, void (*handle)(OGQContentPageCollectionHeader&)) {
        // The null sender subscribes to posts from any object, including this header's own. That
        // is how editProjectButtonUp changes the mode, and why each live header follows the same
        // switch.
        observers_.push_back(centre.addObserver(name, nullptr, [weak, handle](const ns::Notification&) {
            if (auto header = weak.lock())
                handle(*header);
        }));
    };
    on(kOGQProjectScrollingBeganNotification, [](OGQContentPageCollectionHeader& header) {
        header.areProjectsScrolling_ = true;
        header.updateViewVisibilityAndInteractionWithAnimation(true);
    });
    on(kOGQProjectScrollingEndedNotification, [](OGQContentPageCollectionHeader& header) {
        header.areProjectsScrolling_ = false;
        header.updateViewVisibilityAndInteractionWithAnimation(true);
    });
    on(kOGQProjectEditingBeganNotification,
       [](OGQContentPageCollectionHeader& header) { header.setEditMode(OGQPageHeaderEditMode::Editing); });
    on(kOGQProjectEditingEndedNotification,
       [](OGQContentPageCollectionHeader& header) { header.setEditMode(OGQPageHeaderEditMode::NotEditing); });
}

// The mode is stored before the refresh because the refresh may end text editing, and the rename
// that follows reads the mode to decide whether to return to Editing.
void OGQContentPageCollectionHeader::setEditMode(OGQPageHeaderEditMode mode)
{
    editMode_ = mode;
    updateViewVisibilityAndInteractionWithAnimation(false);
}

void OGQContentPageCollectionHeader::setProjectData(std::shared_ptr<OGQContentProjectData> project)
{
    projectData_ = std::move(project);
    // Null only lets go of the project: the texts, frames and mode stay as they are until another
    // project arrives. prepareForReuse relies on this path.
    if (!projectData_)
        return;
    // Each of these two steps ends in a layout. The second one sees both new texts, so its frames
    // are the ones that last.
    updatePageCountLabel();
    updateProjectName();
    updateViewVisibilityAndInteractionWithAnimation(false);
}

// Needs a built header, as the views are used without a check. With no colour the name is drawn
// black, while the buttons are given the empty value as their tint.
void OGQContentPageCollectionHeader::setAccentColor(std::optional<ui::Color> color)
{
    accentColor_ = color;
    const ui::Color text = color.value_or(ui::Color{0, 0, 0, 1});
    projectNameLabel_->setTextColor(text);
    projectNameTextField_->setTextColor(text);
    for (const auto& button :
         {editProjectButton_, removeButton_, addPageButton_, shareProjectButton_, duplicatePageButton_})
        button->setTintColor(color);
    commentButton_->setTintColor(color);
}

ui::Rect OGQContentPageCollectionHeader::editProjectButtonFrame() const
{
    return editProjectButton_->frame();
}

void OGQContentPageCollectionHeader::prepareForReuse()
{
    ui::CollectionReusableView::prepareForReuse();
    setProjectData(nullptr);
}

void OGQContentPageCollectionHeader::updatePageCountLabel()
{
    const std::uint64_t count = projectData_ ? projectData_->numberOfPages() : 0;
    pageCountLabel_->setText(OGQGroupedPageCountText(count));
    updateProjectNameAndPageCountLabelFrames();
}

void OGQContentPageCollectionHeader::updateProjectName()
{
    // A missing project and a project without a name both show as empty text.
    const std::string name = projectData_ ? projectData_->name().value_or("") : std::string();
    projectNameLabel_->setText(name);
    projectNameTextField_->setText(name);
    updateProjectNameAndPageCountLabelFrames();
}

void OGQContentPageCollectionHeader::updateProjectNameAndPageCountLabelFrames()
{
    const double h = bounds().height();
    // sizeToFit is called to measure only; the frames it leaves behind are overwritten below.
    projectNameLabel_->sizeToFit();
    pageCountLabel_->sizeToFit();
    // Rounding up keeps the last letter from being cut. The pass through float first drops tiny
    // excesses, so 120.0000000001 gives 120 and not 121.
    const double nameW = std::ceil(float(projectNameLabel_->frame().width()));
    const double countW = std::ceil(float(pageCountLabel_->frame().width()));
    // The title row ends at the leftmost button in use: the comment button if it shows, otherwise
    // the share button.
    const ui::View& anchor = commentButton_->isHidden() ? *shareProjectButton_ : *commentButton_;
    // The 70 taken off covers the left margin of 30, the gap of 20 before the count and 20 spare
    // before the anchor. With the anchor at 300 and a count 80 wide, 150 remain: a name of 200 is
    // cut to 150, and the count runs from 200 to 280. With the anchor at 574 the 424 left are
    // capped at 260.
    const double maxW = std::min(anchor.frame().minX() - 40 - countW - 30, kTitleWidth);
    const double w = std::min(maxW, nameW);
    projectNameLabel_->setFrame({30, 0, w, h});
    // The field gets the full room rather than the fitted width, so a short name can grow while it
    // is typed.
    projectNameTextField_->setFrame({30, 0, maxW, h});
    editProjectNameButton_->setFrame({30, 0, w, h});
    pageCountLabel_->setFrame({30 + w + 20, 6, countW, h - 6});
    // The vertical middle of the name is the reference for the line, 20 below it, and the clear
    // button, 9 below it. Half a button width past the line's end puts the button's left edge
    // exactly there.
    const double c = projectNameLabel_->frame().minY() + projectNameLabel_->frame().height() / 2;
    underline_->setFrame({22, c + 20, maxW + 12, underlineHeight()});
    clearTextButton_->setCenter({underline_->frame().maxX() + buttonSize().width / 2, c + 9});
}

// The one place that turns mode and scrolling flag into the look, so a new state belongs here and
// not in the handlers. Scrolling hides the action buttons but leaves the name row alone. Each run
// also stops the spinner, so progress shows at most until the next change of mode, scrolling or
// project.
void OGQContentPageCollectionHeader::updateViewVisibilityAndInteractionWithAnimation(bool animated)
{
    using Mode = OGQPageHeaderEditMode;
    const Mode m = editMode_;
    const bool editing = isEditing();
    const bool scrolling = areProjectsScrolling_;
    // Leaving name editing by another route, such as the edit button, must still end the field's
    // editing. That calls back into the rename, which leaves NotEditing alone and otherwise sets
    // Editing, so the mode copied above still holds for the rest of this run.
    if (m != Mode::NameEditing && projectNameTextField_->isFirstResponder())
        (void)projectNameTextField_->resignFirstResponder(); // ending the edit renames; nothing else to learn

    commentButton_->setEnabled(true);
    shareProjectButton_->setEnabled(true);
    editProjectButton_->setEnabled(true);
    // Not editing: add and remove work. Editing: only add does. Pages selected: remove and
    // duplicate work. Name editing: none of the three. Duplicate is therefore visible but disabled
    // in plain Editing.
    addPageButton_->setEnabled(m != Mode::PagesSelected && m != Mode::NameEditing);
    duplicatePageButton_->setEnabled(m == Mode::PagesSelected);
    removeButton_->setEnabled(m != Mode::Editing && m != Mode::NameEditing);
    editProjectButton_->setImage(editing ? exitEditModeImage_ : enterEditModeImage_, ui::ControlStateNormal);

    projectNameLabel_->setHidden(m == Mode::NameEditing);
    pageCountLabel_->setHidden(m == Mode::NameEditing);
    projectNameTextField_->setHidden(m != Mode::NameEditing);
    clearTextButton_->setHidden(m != Mode::NameEditing);
    underline_->setHidden(m != Mode::NameEditing);
    editProjectNameButton_->setHidden(!editing);

    OGQUpdateVisibilityOfView(commentButton_, false, animated);
    for (const auto& view : {editProjectButton_, addPageButton_, removeButton_})
        OGQUpdateVisibilityOfView(view, !scrolling, animated);
    OGQUpdateVisibilityOfView(shareProjectButton_, !scrolling && !editing, animated);
    OGQUpdateVisibilityOfView(duplicatePageButton_, !scrolling && editing, animated);
    OGQUpdateVisibilityOfView(activityIndicatorView_, false, animated);
    hideProgressIndicator();
}

void OGQContentPageCollectionHeader::showProgressIndicator()
{
    // The spinner is made on first use and kept. It takes the accent colour and the share button's
    // frame as they are at that moment.
    if (!activityIndicatorView_) {
        activityIndicatorView_ = OGQActivityIndicatorView::init();
        activityIndicatorView_->setAccentColor(accentColor_);
        activityIndicatorView_->setSpinnerSize({20, 20});
        OGQPlaceSpinnerOverButton(*activityIndicatorView_, shareProjectButton_->frame());
        addSubview(activityIndicatorView_);
    }
    activityIndicatorView_->startAnimating();
}

void OGQContentPageCollectionHeader::hideProgressIndicator()
{
    if (activityIndicatorView_)
        activityIndicatorView_->stopAnimating();
}

void OGQContentPageCollectionHeader::editProjectNameButtonUp()
{
    // Refuses a tap outside edit mode, and also a second one while the name is already being
    // edited.
    if (editMode_ != OGQPageHeaderEditMode::Editing && editMode_ != OGQPageHeaderEditMode::PagesSelected)
        return;
    if (!projectNameTextField_->isFirstResponder())
        (void)projectNameTextField_->becomeFirstResponder(); // a field that cannot take the keyboard stays shown
    setEditMode(OGQPageHeaderEditMode::NameEditing);
}

void OGQContentPageCollectionHeader::clearTextButtonUp()
{
    if (projectNameTextField_->isHidden())
        return;
    // Only the field is emptied. The project keeps its name until editing ends, and then the empty
    // text goes to the delegate like any other.
    projectNameTextField_->setText("");
    projectNameTextField_->setTextAlignment(cg::TextAlignment::Left);
    clearTextButton_->setHidden(true);
}

void OGQContentPageCollectionHeader::editProjectButtonUp()
{
    // The mode is not touched here: this header's own observer sets it when the post comes back,
    // together with the other headers. Name editing counts as editing, so a tap then ends edit
    // mode entirely and commits the typed name on the way.
    ns::NotificationCenter::defaultCenter().postNotificationName(
        isEditing() ? kOGQProjectEditingEndedNotification : kOGQProjectEditingBeganNotification, this);
}

void OGQContentPageCollectionHeader::removeButtonUp()
{
    // First of the two questions before a project is removed. The sheet is kept in a member so
    // that its callbacks can tell it from another one.
    auto self = std::static_pointer_cast<OGQContentPageCollectionHeader>(shared_from_this());
    deleteSheet_ = ui::ActionSheet::create(
        "", std::static_pointer_cast<ui::ActionSheetDelegate>(self),
        OGQLocalizeZString("$$$/OGQContentPageCollectionHeader/Activity/OGQActivityCancelView/Cancel=Cancel"),
        OGQLocalizeZString("$$$/OGQContentPageCollectionHeader/RemoveProjectMessage/Title=Delete Project"), {});
    deleteSheet_->showFromRect(removeButton_->frame(), self, true);
}

void OGQContentPageCollectionHeader::addPageButtonUp()
{
    if (auto d = delegate())
        d->addPageButtonTapped();
}

void OGQContentPageCollectionHeader::shareProjectButtonUp()
{
    ns::logInfo("shareProjectButtonUp");
}

void OGQContentPageCollectionHeader::duplicatePageButtonUp()
{
    ns::logInfo("duplicatePageButtonUp");
}

void OGQContentPageCollectionHeader::commentProjectButtonUp()
{
    ns::logInfo("commentProjectButtonUp");
}

bool OGQContentPageCollectionHeader::textFieldShouldChangeCharactersInRange(ui::TextField& field, cg::TextRange range,
                                                                            const std::string& replacement)
{
    // The helper decides both whether the edit is allowed under the name limit and whether the
    // clear button goes. Starting from false, the button shows unless the helper asks otherwise.
    bool hide = false;
    const bool answer = OGQUITextFieldHelpers::textFieldShouldChangeCharactersInRange(
        field, range, replacement, double(OGQViewConstants::maxProjectNameLength()), cg::TextAlignment::Left, &hide);
    clearTextButton_->setHidden(hide);
    return answer;
}

bool OGQContentPageCollectionHeader::textFieldShouldReturn(ui::TextField& field)
{
    (void)field.resignFirstResponder(); // ending the edit is what renames
    return true;
}

void OGQContentPageCollectionHeader::textFieldDidEndEditing(ui::TextField& field)
{
    commitProjectRenameWithNewName(field.text());
}

// The delegate goes first and the name is then read back from the project, so label and field show
// what the project now holds, not what was typed. Without a delegate the old name returns.
void OGQContentPageCollectionHeader::commitProjectRenameWithNewName(const std::string& name)
{
    if (auto d = delegate())
        d->renameProject(name);
    updateProjectName();
    // After the return key the mode goes from NameEditing back to Editing. When edit mode itself
    // was ended it is already NotEditing, and setting Editing here would switch it on again.
    if (editMode_ != OGQPageHeaderEditMode::NotEditing)
        setEditMode(OGQPageHeaderEditMode::Editing);
}

void OGQContentPageCollectionHeader::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, long index)
{
    if (deleteSheet_.get() != &sheet)
        return;
    // Read before the reset, which may release the last reference to the sheet. The reset also
    // makes the later dismiss callback find no match.
    const bool destructive = index == sheet.destructiveButtonIndex();
    deleteSheet_.reset();
    if (!destructive)
        return;
    auto self = std::static_pointer_cast<OGQContentPageCollectionHeader>(shared_from_this());
    const std::string name = projectData_ ? projectData_->name().value_or("") : std::string();
    // One drawing takes the singular message; zero and larger counts take the plural. For a
    // project "Trip" with 5 pages the default text ends in 'the project "Trip", which includes 5
    // drawings?'.
    const long count = projectData_ ? long(projectData_->numberOfPages()) : 0;
    const std::string message =
        count == 1 ? localizedFormat("$$$/OGQContentPageCollectionHeader/RemoveProjectMessage/MessageIncludesPage=Are "
                                     "you sure you want to permanently delete the project \"%@\", which includes %d "
                                     "drawing?",
                                     {name, count})
                   : localizedFormat("$$$/OGQContentPageCollectionHeader/RemoveProjectMessage/MessageIncludesPages=Are "
                                     "you sure you want to permanently delete the project \"%@\", which includes %d "
                                     "drawings?",
                                     {name, count});
    // The order of the button titles matters: OK comes first because the dismiss handler takes
    // index 0 as consent. Swapping the two would make Cancel delete the project.
    removeProjectConfirmation_ = ui::AlertView::create(
        OGQLocalizeZString("$$$/OGQContentPageCollectionHeader/RemoveProjectMessage/Title=Delete Project"), message,
        std::static_pointer_cast<ui::AlertViewDelegate>(self), "",
        {OGQLocalizeZString("$$$/OGQContentPageCollectionHeader/ActionSheet/OK=OK"),
         OGQLocalizeZString("$$$/OGQContentPageCollectionHeader/ActionSheet/Cancel=Cancel")});
    removeProjectConfirmation_->show();
}

void OGQContentPageCollectionHeader::actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, long)
{
    if (deleteSheet_.get() == &sheet)
        deleteSheet_.reset();
}

void OGQContentPageCollectionHeader::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, long index)
{
    // An alert other than the one currently held is ignored, so a late callback cannot remove the
    // project.
    if (removeProjectConfirmation_.get() != &alert)
        return;
    removeProjectConfirmation_.reset();
    if (index == 0)
        if (auto d = delegate())
            d->removeProjectButtonTapped();
}
