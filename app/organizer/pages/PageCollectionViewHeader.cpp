/*
 * Builds and drives the header above a project's pages: name, page count, rename field and a row
 * of action buttons. Observers on the shared Model and on the header's own project feed
 * modelChanged, which recomputes the affected labels, visibility or comment tracking from current
 * state. Button handlers check the app mode again, then pass the work to commands or the
 * collection delegate; destructive actions and overwriting a published project first go through a
 * dialog whose answer comes back to a delegate method. Several headers can exist at once, and the
 * one whose project is the model's project counts as focused and shows the controls.
 */
#include "app/organizer/pages/PageCollectionViewHeader.h"

#include "app/analytics/AnalyticService.h"
#include "app/core/base/RootViewHost.h"
#include "app/drawing/commands/AppModeCommands.h"
#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/Model.h"
#include "app/model/ViewConstants.h"
#include "app/organizer/coaching/CoachingProjectView.h"
#include "app/organizer/sharing/FolivoCommands.h"
#include "app/organizer/sharing/PublishProject.h"
#include "app/organizer/base/CoachingCommands.h"
#include "app/organizer/base/OrganizerViewDelegate.h"
#include "app/page/ProjectCommands.h"
#include "imagepanel/MYRActivityIndicatorView.h"
#include "imagepanel/MYRUIButtonHelpers.h"
#include "kit/Localization.h"
#include "kit/TWKErrorPresenter.h"
#include "kit/account/TWKAccountModel.h"
#include "kit/assets/TWKAssetKitInstallation.h"
#include "kit/assets/TWKProjectAsset.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/NumberFormatter.h"
#include "platform/foundation/text/StringEncoding.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "publish/people/VoruzaPublishNotification.h"
#include "sharedui/content/pages/OGQPinnedHeader.h"
#include "sharedui/content/pages/OGQViewFade.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>

namespace {

constexpr ui::Size kButtonSize{40, 40};
constexpr ui::Size kButtonHitSize{46, 46};
constexpr double kNameWidth = 260;
// Counted in UTF-16 units, the unit of the text field's ranges, not in bytes of the UTF-8 string.
constexpr std::size_t kMaximumNameLength = 200;
const char* const kPathDocumentsChanged = "documentsChangedCount";
const char* const kPathName = "name";
// Every path here needs a branch with the same spelling in modelChanged, which compares the
// strings and ignores one it does not know.
const char* const kPageCollectionViewHeaderModelPaths[] = {"instance.appMode", "instance.publishedAssetId",
                                                           "instance.publishProjectInProgress", "instance.project",
                                                           "instance.projectsScrolling"};

// One refresh of the works in progress' comment state for the whole process.
std::shared_ptr<ns::Timer>& wipsUnreadTimer()
{
    static std::shared_ptr<ns::Timer> timer;
    return timer;
}

// Without a model the header behaves as in Organizer mode, the mode in which no editing is under
// way.
AppMode pageCollectionViewHeaderAppMode()
{
    auto model = Model::instance();
    return model ? model->appMode() : AppMode::Organizer;
}

bool projectsScrolling()
{
    auto model = Model::instance();
    return model && model->projectsScrolling();
}

// A missing account counts as offline, as does a network state of 0.
bool hasNetwork()
{
    auto account = TWKAccountModel::instance();
    return account && account->networkState() != 0;
}

// The alert gets no delegate and is not kept in a member, so closing it triggers nothing in the
// header.
void showNoNetworkAlert(std::string_view title)
{
    ui::AlertView::create(twk::LocalizeZString(title), "", {}, TWKAlertPresenterStrings::alertPresenterOkButton(), {})
        ->show();
}

// The localised format, or the key's own default text when the localisation does not fit the arguments.
std::string localizedFormat(std::string_view key, std::initializer_list<ns::FormatArg> args)
{
    // The default text starts after the first equals sign: "$$$/A/Title=Delete %d" gives "Delete
    // %d". A key without the sign serves whole as its own fallback.
    const auto equals = key.find('=');
    const std::string_view fallback = equals == std::string_view::npos ? key : key.substr(equals + 1);
    return ns::formatLocalized(twk::LocalizeZString(key), fallback, args);
}

} // namespace

// Construction takes two steps because build calls shared_from_this, which works only once a
// shared pointer owns the header. It must therefore not move into the constructor.
std::shared_ptr<PageCollectionViewHeader> PageCollectionViewHeader::initWithFrame(const ui::Rect& frame)
{
    auto header = make<PageCollectionViewHeader>();
    header->setFrame(frame);
    header->build(frame);
    return header;
}

// The action is bound through a weak selector, so the button does not keep alive the header that
// owns it. It needs an owned header, as build does.
std::shared_ptr<ui::Button>
PageCollectionViewHeader::createButtonWithImageName(const std::string& name, const ui::Rect& frame,
                                                    const std::string& accessibilityLabel,
                                                    void (PageCollectionViewHeader::*action)())
{
    auto self = std::static_pointer_cast<PageCollectionViewHeader>(shared_from_this());
    auto button = MYRUIButtonHelpers::createButtonWithFrame(frame, kButtonHitSize, name, std::nullopt,
                                                            ns::Selector::weak(self, action), self,
                                                            MYRButtonImages::Tinted, std::nullopt);
    button->setTintColor(ViewConstants::accentColor());
    button->setAccessibilityLabel(accessibilityLabel);
    return button;
}

// Creates the subviews, then computes their state, then starts observing. That order matters: the
// visibility update dereferences the labels, the text field and the buttons without null checks,
// and a model change could call it as soon as the observers exist.
void PageCollectionViewHeader::build(const ui::Rect& frame)
{
    auto self = std::static_pointer_cast<PageCollectionViewHeader>(shared_from_this());
    setBackgroundColor(ui::Color{1, 1, 1, 1});
    const double w = frame.width();
    const double h = bounds().height();

    projectNameLabel_ = ui::Label::create();
    projectNameLabel_->setFrame({30, 0, kNameWidth, h});
    projectNameLabel_->setFont(ViewConstants::uiLightFontWithSize(28));
    projectNameLabel_->setTextColor(ViewConstants::accentColor());
    addSubview(projectNameLabel_);

    pageCountLabel_ = ui::Label::create();
    pageCountLabel_->setFrame({projectNameLabel_->frame().maxX() + 20, 6, kNameWidth, h});
    pageCountLabel_->setFont(ViewConstants::uiLightFontWithSize(15));
    pageCountLabel_->setTextColor(ui::Color{0x97 / 255.0, 0x9B / 255.0, 0x9E / 255.0, 1});
    addSubview(pageCountLabel_);

    editProjectNameButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    editProjectNameButton_->setFrame(projectNameLabel_->frame());
    editProjectNameButton_->addAction(ui::ControlEventTouchUpInside, self,
                                      &PageCollectionViewHeader::editProjectNameButtonUp);
    editProjectNameButton_->setAccessibilityLabel("EditProjectNameButton");
    addSubview(editProjectNameButton_);

    // Covers the same area as the label and starts hidden. Label and field trade places when the
    // mode enters or leaves NameEditing.
    projectNameTextField_ = ui::TextField::create({30, 0, kNameWidth, h});
    projectNameTextField_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self));
    projectNameTextField_->setHidden(true);
    projectNameTextField_->setFont(projectNameLabel_->font());
    projectNameTextField_->setTextColor(ViewConstants::accentColor());
    projectNameTextField_->setReturnKeyType(ui::ReturnKeyType::Done);
    addSubview(projectNameTextField_);

    underline_ = ui::View::create({26, 45, 276, ViewConstants::dividerSize()});
    underline_->setBackgroundColor(ViewConstants::dividerColor());
    underline_->setHidden(true);
    addSubview(underline_);

    clearTextButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    clearTextButton_->setFrame({276, 9, kButtonSize.width, kButtonSize.height});
    clearTextButton_->setImage(ui::imageNamed("organizer_clearText.png"), ui::ControlStateNormal);
    clearTextButton_->addAction(ui::ControlEventTouchUpInside, self, &PageCollectionViewHeader::clearTextButtonUp);
    clearTextButton_->setHidden(true);
    clearTextButton_->setAccessibilityLabel("clearTextButton");
    addSubview(clearTextButton_);

    // Positions run from the right edge inwards, 8 points apart, with x4 shifted right by 1. For a
    // width of 768 they are 717, 669, 621 and 574, and the comment button then lands at 521.
    const double x1 = w - 11 - kButtonSize.width;
    const double x2 = x1 - 8 - kButtonSize.width;
    const double x3 = x2 - 8 - kButtonSize.width;
    const double x4 = x3 - 8 - kButtonSize.width + 1;
    const auto at = [&](double x) { return ui::Rect{x, 19, kButtonSize.width, kButtonSize.height}; };
    editProjectButton_ = createButtonWithImageName("organizer_editProject.png", at(x1), "EditProjectButton",
                                                   &PageCollectionViewHeader::editProjectButtonUp);
    removeButton_ = createButtonWithImageName("organizer_remove.png", at(x2), "RemoveButton",
                                              &PageCollectionViewHeader::removeButtonUp);
    addPageButton_ = createButtonWithImageName("organizer_addPage.png", at(x3), "AddPageButton",
                                               &PageCollectionViewHeader::addPageButtonUp);
    shareProjectButton_ = createButtonWithImageName("organizer_shareProject.png", at(x4), "ShareProjectButton",
                                                    &PageCollectionViewHeader::shareProjectButtonUp);
    // Shares its slot with the share button. The two are never meant to show together, since one
    // needs an editing mode and the other needs none.
    duplicatePageButton_ = createButtonWithImageName("organizer_duplicatePage.png", at(x4), "DuplicatePageButton",
                                                     &PageCollectionViewHeader::duplicatePageButtonUp);

    commentButtonXpos_ = x4 - 8 - kButtonSize.width - 5;
    // Starts with a null content ID; beginCommentTracking supplies the real one once the focused
    // project is known to be published.
    commentButton_ = VoruzaPublishCommentPanelButton::initWithOriginProjectId(
        {commentButtonXpos_, 19}, ns::Value(), std::static_pointer_cast<VoruzaPublishUnreadCommentsDelegate>(self));
    commentButton_->setAnimateLeft(true);
    commentButton_->setTintColor(ViewConstants::accentColor());
    commentButton_->addAction(ui::ControlEventTouchUpInside, self, &PageCollectionViewHeader::commentProjectButtonUp);
    addSubview(commentButton_);

    auto tap = ui::TapGestureRecognizer::create();
    // A weak pointer, because the header owns the recogniser and a strong capture would form a
    // cycle that keeps both alive.
    std::weak_ptr<PageCollectionViewHeader> weak = self;
    tap->addTarget(this, "handleTapGesture:", [weak](ui::GestureRecognizer&) {
        if (auto header = weak.lock())
            header->handleTapGesture();
    });
    addGestureRecognizer(tap);

    onePellocString_ = twk::LocalizeZString("$$$/PageCollectionViewHeader/PageCountLabel/Page=%@ Pelloc");
    multiplePellocsString_ = twk::LocalizeZString("$$$/PageCollectionViewHeader/PageCountLabel/Pages=%@ Pellocs");
    enterEditModeImage_ =
        ui::imageNamed("organizer_editProject.png").imageWithRenderingMode(cg::ImageRenderingMode::AlwaysTemplate);
    exitEditModeImage_ =
        ui::imageNamed("organizer_exitEditMode.png").imageWithRenderingMode(cg::ImageRenderingMode::AlwaysTemplate);
    // Not animated, so a new header appears in its final state at once.
    updateViewVisibilityAndInteractionWithAnimation(false);
    updateWipsUnreadTimer();
    addModelObservers();
}

// The observers go first because their callbacks hold a plain this pointer and must not run on a
// header that is being torn down. The null check covers a header destroyed before build created
// its button.
PageCollectionViewHeader::~PageCollectionViewHeader()
{
    removeModelObservers();
    forgetProject();
    if (commentButton_)
        commentButton_->endTrackingUnreadComments();
    stopWipsUnreadTimer();
}

void PageCollectionViewHeader::addModelObservers()
{
    // Observes the class object with paths that begin at instance, whereas observeProject watches
    // the project itself with bare paths. That is why modelChanged handles both forms.
    auto model = ns::ClassObject::named("Model");
    for (const char* path : kPageCollectionViewHeaderModelPaths)
        modelObservers_.push_back(
            model->addObserver(path, [this](const std::string& keyPath, ns::Object&) { modelChanged(keyPath); }));
}

void PageCollectionViewHeader::removeModelObservers()
{
    modelObservers_.clear();
}

// Appends to projectObservers_ without clearing it, so forgetProject has to run first or a change
// would be reported twice.
void PageCollectionViewHeader::observeProject()
{
    if (!project_)
        return;
    for (const char* path : {kPathDocumentsChanged, kPathName})
        projectObservers_.push_back(
            project_->addObserver(path, [this](const std::string& keyPath, ns::Object&) { modelChanged(keyPath); }));
}

void PageCollectionViewHeader::forgetProject()
{
    projectObservers_.clear();
}

// The old project's observers are dropped before the pointer changes, and the new ones are added
// after the views are filled. Null stops there: the header no longer follows a project, but its
// labels keep their last text until the next project arrives.
void PageCollectionViewHeader::setProject(const std::shared_ptr<TWKProjectAsset>& project)
{
    forgetProject();
    project_ = project;
    if (!project_)
        return;
    updateDocumentCountLabel();
    updateProjectName();
    updateViewVisibilityAndInteractionWithAnimation(false);
    updateComments();
    observeProject();
}

// Releases the project, so a header waiting for reuse neither keeps it alive nor reacts to its
// changes, and isFocused returns false for it.
void PageCollectionViewHeader::prepareForReuse()
{
    ui::CollectionReusableView::prepareForReuse();
    setProject(nullptr);
}

// Compares the asset behind the model's handle by pointer. The check on project_ comes first so
// that an empty header does not count as focused when the model has no project either.
bool PageCollectionViewHeader::isFocused() const
{
    auto model = Model::instance();
    return project_ && model && TWKProjectAssetBehind(model->project()) == project_;
}

// Receives both project and model changes. The mode, published ID and publish progress matter to
// the focused header alone, so others skip them.
void PageCollectionViewHeader::modelChanged(const std::string& keyPath)
{
    if (keyPath == kPathDocumentsChanged) {
        updateDocumentCountLabel();
    } else if (keyPath == kPathName) {
        updateProjectName();
    } else if (keyPath == "instance.appMode") {
        if (isFocused()) {
            updateViewVisibilityAndInteractionWithAnimation(false);
            updateComments();
            updateWipsUnreadTimer();
        }
    } else if (keyPath == "instance.publishedAssetId") {
        if (isFocused()) {
            updateViewVisibilityAndInteractionWithAnimation(false);
            updateComments();
        }
    } else if (keyPath == "instance.publishProjectInProgress") {
        if (isFocused())
            updateViewVisibilityAndInteractionWithAnimation(false);
    } else if (keyPath == "instance.project") {
        // No focus check here, because the header that has just lost focus must hide its controls
        // while the new one shows its own. Both changes are animated.
        updateViewVisibilityAndInteractionWithAnimation(true);
        if (isFocused())
            updateWipsUnreadTimer();
    } else if (keyPath == "instance.projectsScrolling") {
        updateViewVisibilityAndInteractionWithAnimation(true);
        // Runs when scrolling starts, not when it ends, so a question about a project does not
        // stay open while the list moves.
        if (projectsScrolling())
            dismissDialogsAsCancelled();
    }
}

// Each member is emptied before its dialog is dismissed. A delegate call that results from the
// dismissal then finds no matching dialog and starts no action.
void PageCollectionViewHeader::dismissDialogsAsCancelled()
{
    if (auto sheet = std::move(deleteSheet_)) {
        deleteSheet_.reset();
        sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), true);
    }
    // The three alerts list their buttons as confirm, then cancel, so index 1 is the cancel button
    // in each of them. A new alert added here must keep that order.
    for (auto* alert : {&removePageConfirmation_, &removeProjectConfirmation_, &overwriteProjectAlertView_}) {
        if (auto shown = std::move(*alert)) {
            alert->reset();
            shown->dismissWithClickedButtonIndex(1, true);
        }
    }
}

void PageCollectionViewHeader::updateDocumentCountLabel()
{
    const std::int64_t count = project_ ? project_->documentCount() : 0;
    ns::NumberFormatter formatter;
    formatter.setNumberStyle(ns::NumberFormatter::Style::Decimal);
    const std::string number = formatter.stringFromNumber(double(count));
    // Only exactly 1 takes the singular; 0 uses the plural, as in "0 Pellocs". The fallback is
    // chosen by the same test so that both agree.
    const std::string& format = count == 1 ? onePellocString_ : multiplePellocsString_;
    const std::string fallback = count == 1 ? "%@ Pelloc" : "%@ Pellocs";
    pageCountLabel_->setText(ns::formatLocalized(format, fallback, {number}));
    updateProjectNameAndPageCountLabelFrames();
}

// Writes to the label and the rename field alike, so any unsaved text in the field is replaced by
// the project's name.
void PageCollectionViewHeader::updateProjectName()
{
    const std::string name = project_ ? project_->name() : std::string();
    projectNameLabel_->setText(name);
    projectNameTextField_->setText(name);
    updateProjectNameAndPageCountLabelFrames();
}

// Lays out name, count and rename controls in the space left of the buttons. It reads the natural
// label widths first, so sizeToFit must come before the frames are set.
void PageCollectionViewHeader::updateProjectNameAndPageCountLabelFrames()
{
    const double h = bounds().height();
    projectNameLabel_->sizeToFit();
    pageCountLabel_->sizeToFit();
    // Converting to float before rounding up drops tiny double errors: 84.00000001 becomes 84, not
    // 85.
    const double n = std::ceil(float(projectNameLabel_->frame().width()));
    const double c = std::ceil(float(pageCountLabel_->frame().width()));
    // The free space ends at the comment button when that is visible, otherwise at the share
    // button.
    const double r = commentButton_->isHidden() ? shareProjectButton_->frame().minX() : commentButton_->frame().minX();
    // The name gets at most 260 points. With the limit at x = 300 and a count 70 wide, f is 300 -
    // 40 - 70 - 30 = 160; a name filling it ends at 190, and the count runs from 210 to 280, 20
    // short of the buttons.
    const double f = std::min(kNameWidth, r - 40 - c - 30);
    const double w = std::min(f, n);
    projectNameLabel_->setFrame({30, 0, w, h});
    editProjectNameButton_->setFrame({30, 0, w, h});
    // The field takes the full available width f, not the fitted w, so there is room to type a
    // longer name than the current one.
    projectNameTextField_->setFrame({30, 0, f, h});
    pageCountLabel_->setFrame({30 + w + 20, 6, c, h - 6});
    const double centreY = projectNameLabel_->center().y;
    // Reaches from 22 to 34 + f, so it stands out 8 points to the left of the field and 4 to the
    // right. The clear button is centred half its width beyond that end.
    underline_->setFrame({22, centreY + 20, 30 + f - 22 + 4, ViewConstants::dividerSize()});
    clearTextButton_->setCenter({underline_->frame().maxX() + kButtonSize.width / 2, centreY + 9});
}

void PageCollectionViewHeader::updateVisibilityOfView(const std::shared_ptr<ui::View>& view, bool show, bool animate)
{
    OGQUpdateVisibilityOfView(view, show, animate);
}

// Recomputes every control from current state instead of tracking changes, so it can be called
// repeatedly and after any event. Enabled states depend on mode and project; visibility also
// depends on focus and scrolling.
void PageCollectionViewHeader::updateViewVisibilityAndInteractionWithAnimation(bool animated)
{
    auto model = Model::instance();
    const AppMode m = pageCollectionViewHeaderAppMode();
    const bool focused = isFocused();
    const bool s = projectsScrolling();
    // Without a model the format counts as compatible, which leaves the buttons that depend on it
    // enabled.
    const bool c = model ? model->projectHasCompatibleFormat() : true;
    auto focusedProject = model ? TWKProjectAssetBehind(model->project()) : nullptr;
    const bool l = focusedProject && focusedProject->localOnly();
    const bool a = model && !model->publishedAssetId().isNull();
    // True when the project being published is this header's own, whether or not another project
    // has focus.
    const bool p = model && project_ && TWKProjectAssetBehind(model->publishProjectInProgress()) == project_;
    // The three modes that count as editing: Project, PagesSelected and NameEditing. Organizer is
    // not among them.
    const bool e = m == AppMode::Project || m == AppMode::PagesSelected || m == AppMode::NameEditing;

    // Leaving NameEditing by any route, such as the exit button, gives up the keyboard here; the
    // end of editing then commits the typed name in textFieldDidEndEditing.
    if (m != AppMode::NameEditing && projectNameTextField_->isFirstResponder())
        projectNameTextField_->resignFirstResponder();

    commentButton_->setEnabled(c);
    shareProjectButton_->setEnabled(c);
    // Pages can be added from Organizer and Project mode, the same two modes addPageButtonUp
    // accepts, but not to a local-only or incompatible project.
    addPageButton_->setEnabled(m != AppMode::PagesSelected && m != AppMode::NameEditing && c && !l);
    duplicatePageButton_->setEnabled(m == AppMode::PagesSelected && c && !l);
    editProjectButton_->setEnabled(c && !l);
    // Disabled in Project mode, where no pages are selected, and during a rename. In the modes
    // left over it deletes the project (Organizer) or the selected pages (PagesSelected).
    removeButton_->setEnabled(m != AppMode::Project && m != AppMode::NameEditing);
    editProjectButton_->setImage(e ? exitEditModeImage_ : enterEditModeImage_, ui::ControlStateNormal);

    projectNameLabel_->setHidden(focused && m == AppMode::NameEditing);
    pageCountLabel_->setHidden(focused && m == AppMode::NameEditing);
    for (const auto& view :
         std::initializer_list<std::shared_ptr<ui::View>>{projectNameTextField_, clearTextButton_, underline_})
        view->setHidden(!focused || m != AppMode::NameEditing);
    // The invisible button over the name exists to start a rename, so it is withheld outside the
    // editing modes and for local-only projects.
    editProjectNameButton_->setHidden(!focused || l || !e);

    updateVisibilityOfView(commentButton_, focused && !s && !e && a, animated);
    for (const auto& view :
         std::initializer_list<std::shared_ptr<ui::View>>{editProjectButton_, addPageButton_, removeButton_})
        updateVisibilityOfView(view, focused && !s, animated);
    // While this project is being published, the spinner takes the share button's place: the two
    // conditions differ only in p, so at most one holds.
    updateVisibilityOfView(shareProjectButton_, focused && !s && !e && !p, animated);
    // Visible in all three editing modes, though enabled only in PagesSelected; in the others it
    // shows as unavailable.
    updateVisibilityOfView(duplicatePageButton_, focused && !s && e, animated);
    updateVisibilityOfView(activityIndicatorView_, focused && !s && !e && p, animated);
    if (focused && !s && !e && p)
        showProgressIndicator();
    else
        hideProgressIndicator();
}

// The spinner is created the first time it is needed and then kept. Until then the member is null,
// which hideProgressIndicator has to allow for.
void PageCollectionViewHeader::showProgressIndicator()
{
    if (!activityIndicatorView_) {
        activityIndicatorView_ = MYRActivityIndicatorView::init();
        activityIndicatorView_->setAccentColor(ViewConstants::accentColor());
        activityIndicatorView_->setSpinnerSize({20, 20});
        OGQPlaceSpinnerOverButton(*activityIndicatorView_, shareProjectButton_->frame());
        addSubview(activityIndicatorView_);
    }
    activityIndicatorView_->startAnimating();
}

void PageCollectionViewHeader::hideProgressIndicator()
{
    if (activityIndicatorView_)
        activityIndicatorView_->stopAnimating();
}

// Tracking needs focus, Organizer mode and a published project together. If one is missing,
// tracking ends, so a header that lost its published ID does not go on following it.
void PageCollectionViewHeader::updateComments()
{
    auto model = Model::instance();
    if (isFocused() && pageCollectionViewHeaderAppMode() == AppMode::Organizer && model &&
        !model->publishedAssetId().isNull())
        beginCommentTracking();
    else
        endCommentTracking();
}

// Dereferences the model unchecked; updateComments has already tested it and the published ID. The
// content ID is set before tracking begins, so tracking starts for the right project.
void PageCollectionViewHeader::beginCommentTracking()
{
    commentButton_->setContentId(Model::instance()->publishedAssetId());
    commentButton_->setHidden(false);
    commentButton_->beginTrackingUnreadComments();
}

// Undoes beginCommentTracking: tracking stops while the content ID is still set, and only then is
// the ID cleared.
void PageCollectionViewHeader::endCommentTracking()
{
    commentButton_->endTrackingUnreadComments();
    commentButton_->setContentId(ns::Value());
    commentButton_->setHidden(true);
}

void PageCollectionViewHeader::updateWipsUnreadTimer()
{
    auto model = Model::instance();
    if (model && model->project() && pageCollectionViewHeaderAppMode() == AppMode::Organizer) {
        auto& timer = wipsUnreadTimer();
        // Reuses a timer that another header may have started, so repeated calls do not add a
        // second one.
        if (!timer)
            timer = ns::Timer::scheduledTimer(std::chrono::seconds(15), true,
                                              [](ns::Timer&) { FolivoCommands::updateWipsUnreadState(); });
        // Refreshes at once, not just 15 seconds from now, even when the timer was already
        // running.
        timer->fire();
    } else {
        stopWipsUnreadTimer();
    }
}

void PageCollectionViewHeader::stopWipsUnreadTimer()
{
    // The shared slot is emptied before the timer is invalidated, so wipsUnreadTimerRuns reports
    // false from that point on.
    if (auto timer = std::move(wipsUnreadTimer())) {
        wipsUnreadTimer().reset();
        timer->invalidate();
    }
}

bool PageCollectionViewHeader::wipsUnreadTimerRuns()
{
    return wipsUnreadTimer() && wipsUnreadTimer()->isValid();
}

// A tap gives focus to another project, and only in Organizer mode. On the focused header it does
// nothing, so taps there cannot select the project again.
void PageCollectionViewHeader::handleTapGesture()
{
    if (isFocused() || pageCollectionViewHeaderAppMode() != AppMode::Organizer)
        return;
    if (auto root = RootViewHost::current())
        if (auto organizer = root->organizerViewDelegate())
            organizer->selectProject(TWKProjectAssetHandle(project_));
}

// Needs an editing mode, which rules out Organizer and a rename already in progress. The mode
// change is what makes the visibility update swap the labels for the field.
void PageCollectionViewHeader::editProjectNameButtonUp()
{
    const AppMode m = pageCollectionViewHeaderAppMode();
    if (m != AppMode::Project && m != AppMode::PagesSelected)
        return;
    if (!projectNameTextField_->isFirstResponder())
        (void)projectNameTextField_->becomeFirstResponder();
    AppModeCommands::setAppMode(AppMode::NameEditing);
}

// Does by hand what the change callback does for deletions typed by the user: it hides the button
// once the field is empty. It also restores left alignment, which a long name may have changed.
void PageCollectionViewHeader::clearTextButtonUp()
{
    if (projectNameTextField_->isHidden())
        return;
    projectNameTextField_->setText("");
    projectNameTextField_->setTextAlignment(cg::TextAlignment::Left);
    clearTextButton_->setHidden(true);
}

// Switches between Organizer and Project. Leaving an editing mode is possible at any time, but
// entering one waits until the project list has stopped scrolling.
void PageCollectionViewHeader::editProjectButtonUp()
{
    const AppMode m = pageCollectionViewHeaderAppMode();
    if (m == AppMode::Project || m == AppMode::PagesSelected || m == AppMode::NameEditing)
        AppModeCommands::setAppMode(AppMode::Organizer);
    else if (m == AppMode::Organizer && !projectsScrolling())
        AppModeCommands::setAppMode(AppMode::Project);
}

void PageCollectionViewHeader::addPageButtonUp()
{
    const AppMode m = pageCollectionViewHeaderAppMode();
    if ((m == AppMode::Organizer || m == AppMode::Project) && !projectsScrolling())
        if (auto d = pageCollectionViewDelegate())
            d->addNewPageToCollection();
}

void PageCollectionViewHeader::duplicatePageButtonUp()
{
    if (pageCollectionViewHeaderAppMode() == AppMode::PagesSelected)
        if (auto d = pageCollectionViewDelegate())
            d->duplicateSelectedPagesInCollection();
}

// Asks before deleting, and what it deletes depends on the mode: the selected pages in
// PagesSelected, the whole project in Organizer. The dialog is kept in a member so that the
// delegate methods can recognise it.
void PageCollectionViewHeader::removeButtonUp()
{
    auto self = std::static_pointer_cast<PageCollectionViewHeader>(shared_from_this());
    const AppMode m = pageCollectionViewHeaderAppMode();
    if (m == AppMode::PagesSelected) {
        auto d = pageCollectionViewDelegate();
        // Counted when the button is pressed, for the wording of the title. A missing delegate
        // gives 0 and thus the plural text.
        const long k = d ? d->numberOfSelectedPages() : 0;
        const std::string title =
            k == 1 ? localizedFormat("$$$/PageCollectionViewHeader/RemovePageConfirmation/Title=Permanently delete "
                                     "the %d selected pelloc?",
                                     {k})
                   : localizedFormat("$$$/PageCollectionViewHeader/RemovePagesConfirmation/Title=Permanently delete "
                                     "the %d selected pellocs?",
                                     {k});
        removePageConfirmation_ =
            ui::AlertView::create(title, "", std::static_pointer_cast<ui::AlertViewDelegate>(self), "",
                                  {TWKAlertPresenterStrings::alertPresenterOkButton(),
                                   TWKAlertPresenterStrings::alertPresenterCancelButton()});
        removePageConfirmation_->show();
    } else if (m == AppMode::Organizer && !projectsScrolling()) {
        // Deleting a project takes two confirmations: this sheet, then the alert created in
        // actionSheetClickedButtonAtIndex.
        deleteSheet_ = ui::ActionSheet::create(
            "", std::static_pointer_cast<ui::ActionSheetDelegate>(self),
            TWKAlertPresenterStrings::alertPresenterCancelButton(),
            twk::LocalizeZString("$$$/PageCollectionViewHeader/RemoveProjectMessage/Title=Delete Project"), {});
        deleteSheet_->showFromRect(removeButton_->frame(), self, true);
    }
}

void PageCollectionViewHeader::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, long index)
{
    if (deleteSheet_.get() != &sheet)
        return;
    // Read before the reset, because deleteSheet_ may be the last owner and the sheet reference
    // must not be used afterwards.
    const bool destructive = index == sheet.destructiveButtonIndex();
    deleteSheet_.reset();
    if (!destructive || !project_)
        return;
    auto self = std::static_pointer_cast<PageCollectionViewHeader>(shared_from_this());
    const long count = long(project_->documentCount());
    const std::string message =
        count == 1 ? localizedFormat("$$$/PageCollectionViewHeader/RemoveProjectMessage/MessageIncludesPage=Are you "
                                     "sure you want to permanently delete the project \"%@\", which includes %d "
                                     "pelloc?",
                                     {project_->name(), count})
                   : localizedFormat("$$$/PageCollectionViewHeader/RemoveProjectMessage/MessageIncludesPages=Are you "
                                     "sure you want to permanently delete the project \"%@\", which includes %d "
                                     "pellocs?",
                                     {project_->name(), count});
    removeProjectConfirmation_ = ui::AlertView::create(
        twk::LocalizeZString("$$$/PageCollectionViewHeader/RemoveProjectMessage/Title=Delete Project"), message,
        std::static_pointer_cast<ui::AlertViewDelegate>(self), "",
        {TWKAlertPresenterStrings::alertPresenterOkButton(), TWKAlertPresenterStrings::alertPresenterCancelButton()});
    removeProjectConfirmation_->show();
}

void PageCollectionViewHeader::alertViewDidDismissWithButtonIndex(ui::AlertView& alert, long index)
{
    // Matches by identity and releases the held alert before the action runs, so that action is
    // free to open a new dialog in the same member. An alert already released elsewhere matches
    // none of the three.
    const auto is = [&alert](std::shared_ptr<ui::AlertView>& held) {
        if (held.get() != &alert)
            return false;
        held.reset();
        return true;
    };
    if (is(removePageConfirmation_)) {
        // Index 0 is the confirming button in the lists passed at creation. Any other index leaves
        // everything as it is.
        if (index == 0)
            if (auto d = pageCollectionViewDelegate())
                d->deleteSelectedPagesInCollection();
    } else if (is(removeProjectConfirmation_)) {
        if (index == 0)
            ProjectCommands::remove();
    } else if (is(overwriteProjectAlertView_)) {
        if (index == 0)
            publish();
    }
}

// A completion that is already set takes precedence over the default. The default captures nothing
// and looks up the presenting controller when it runs, so it holds on to neither the header nor a
// controller that may have gone.
void PageCollectionViewHeader::publish()
{
    if (!coachingCompletion_) {
        coachingCompletion_ = [] {
            auto root = RootViewHost::current();
            FolivoCommands::publishProjectWithViewController(root ? root->presentingViewController() : nullptr);
        };
    }
    coachingCompletion_();
}

// Checks in order: mode and scrolling, network, coaching, then an existing publication. Once the
// coaching card has been seen, a published project asks before it is replaced, while an
// unpublished one goes straight to publish.
void PageCollectionViewHeader::shareProjectButtonUp()
{
    if (pageCollectionViewHeaderAppMode() != AppMode::Organizer || projectsScrolling())
        return;
    if (!hasNetwork()) {
        showNoNetworkAlert("$$$/PageCollectionViewHeader/ShareProjectButton/NoNetworkError/NoNetworkTitle=Publishing "
                           "a Project Requires an Active Network Connection");
        return;
    }
    auto model = Model::instance();
    auto state = model && model->appData() ? model->appData()->appState() : nullptr;
    // A missing model or app state counts as not having seen the card, so the coaching path is
    // taken.
    if (state && state->hasSeenProjectCoachingView()) {
        if (!model->publishedAssetId().isNull()) {
            auto self = std::static_pointer_cast<PageCollectionViewHeader>(shared_from_this());
            overwriteProjectAlertView_ = ui::AlertView::create(
                twk::LocalizeZString("$$$/PageCollectionViewHeader/OverwriteAlert/Title=Update this Project?"),
                twk::LocalizeZString("$$$/PageCollectionViewHeader/OverwriteAlert/Body=You’re about to replace the "
                                     "pellocs in your published Folivo project."),
                std::static_pointer_cast<ui::AlertViewDelegate>(self), "",
                {twk::LocalizeZString("$$$/PageCollectionViewHeader/OverwriteAlert/Page=Update"),
                 TWKAlertPresenterStrings::alertPresenterCancelButton()});
            overwriteProjectAlertView_->show();
        } else {
            publish();
        }
        return;
    }
    auto card = CoachingProjectView::coachingProjectView();
    std::weak_ptr<PageCollectionViewHeader> weak =
        std::static_pointer_cast<PageCollectionViewHeader>(shared_from_this());
    // Publishing needs the header to be alive still, but the card is marked as seen in either
    // case.
    card->setOnContinue([weak] {
        if (auto header = weak.lock())
            header->publish();
        CoachingCommands::markProjectCoachingViewAsSeen();
    });
    if (auto root = RootViewHost::current())
        root->showModalView(card, true, nullptr);
}

void PageCollectionViewHeader::commentProjectButtonUp()
{
    if (pageCollectionViewHeaderAppMode() != AppMode::Organizer || projectsScrolling())
        return;
    if (!hasNetwork()) {
        showNoNetworkAlert("$$$/PageCollectionViewHeader/CommentButton/NoNetworkError/NoNetworkTitle=Reviewing "
                           "Comments Requires an Active Network Connection");
        return;
    }
    auto root = RootViewHost::current();
    auto model = Model::instance();
    // The pointer is cast down to the header first and then up to the delegate interface, since
    // shared_from_this yields a base class pointer that does not lead there directly.
    VoruzaPublish::sharedInstance().showProjectWithId(
        model ? model->publishedAssetId() : ns::Value(), root ? root->presentingViewController() : nullptr,
        std::static_pointer_cast<VoruzaPublishProjectViewDelegate>(
            std::static_pointer_cast<PageCollectionViewHeader>(shared_from_this())));
}

bool PageCollectionViewHeader::textFieldShouldChangeCharactersInRange(ui::TextField& field, cg::TextRange range,
                                                                      const std::string& replacement)
{
    const std::string text = field.text();
    const std::size_t length = ns::utf16Length(text);
    // Deleting the one remaining character leaves nothing to clear, so the button goes; typing
    // brings it back.
    clearTextButton_->setHidden(length == 1 && replacement.empty() && range.length != 0);
    const bool composing = bool(field.markedTextRange());
    // While an input method is composing, the existing text counts as 0 and just the replacement
    // is measured against the limit.
    const std::size_t current = composing ? 0 : length;
    const std::size_t removed = std::min<std::size_t>(range.length, current);
    // With 198 units, replacing 3 by 5 gives 200 and is accepted; replacing 3 by 6 gives 201 and
    // is refused. Capping the removed part at the current length keeps the unsigned subtraction
    // from wrapping.
    const std::size_t newLength = current - removed + ns::utf16Length(replacement);
    const bool deletion = replacement.empty() && range.length != 0;
    // Deletions pass even when the result is still too long, so a name that already exceeds the
    // limit can be shortened step by step.
    if (newLength > kMaximumNameLength && !deletion) {
        if (!composing)
            field.setText(text);
        return false;
    }
    // The end of a long name stays in view.
    const std::size_t start = ns::utf8OffsetFromUTF16(text, std::min(range.location, length)).value_or(text.size());
    // The range is in UTF-16 units but the string is UTF-8. In "éa" the range at 1 with length 1
    // becomes bytes 2 to 3. An offset that cannot be converted falls back to the end of the text.
    const std::size_t end = ns::utf8OffsetFromUTF16(text, std::min(range.end(), length)).value_or(text.size());
    // The field has not applied the change yet, so the new text is put together here to measure
    // it. Taking the larger offset keeps text before the insertion point from being repeated.
    const std::string result = text.substr(0, start) + replacement + text.substr(std::max(start, end));
    cg::TextAttributes attributes;
    attributes.font = field.font();
    const double width = cg::AttributedString(result, attributes).boundingRectWithSize({kNameWidth, 1}, 0).size.width;
    field.setTextAlignment(width >= kNameWidth ? cg::TextAlignment::Right : cg::TextAlignment::Left);
    return true;
}

bool PageCollectionViewHeader::textFieldShouldReturn(ui::TextField& field)
{
    (void)field.resignFirstResponder();
    return true;
}

// Commits before the mode changes. If the mode is already Organizer, the edit ended because the
// user left editing, so the mode stays; otherwise it returns to PagesSelected or Project,
// depending on whether pages are selected.
void PageCollectionViewHeader::textFieldDidEndEditing(ui::TextField& field)
{
    commitProjectRenameWithNewName(field.text());
    if (pageCollectionViewHeaderAppMode() != AppMode::Organizer) {
        auto d = pageCollectionViewDelegate();
        AppModeCommands::setAppMode(d && d->numberOfSelectedPages() != 0 ? AppMode::PagesSelected : AppMode::Project);
    }
}

void PageCollectionViewHeader::commitProjectRenameWithNewName(const std::string& name)
{
    // Only spaces and tabs are trimmed: "  My book " has its first kept character at 2 and its
    // last at 8, giving the 7 characters "My book". A blank name becomes empty and is not
    // committed.
    const auto first = name.find_first_not_of(" \t");
    const std::string trimmed =
        first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of(" \t") - first + 1);
    auto model = Model::instance();
    if (!trimmed.empty() && model)
        (void)ProjectCommands::renameProject(TWKProjectAssetBehind(model->project()), trimmed);
    // Runs whether or not a rename took place, so after a blank entry the label and field show the
    // project's existing name again.
    updateProjectName();
}

// The response may arrive after the header is gone, so the callback holds it weakly. The analytics
// event is sent straight away and does not wait for the response.
void PageCollectionViewHeader::componentDidClose()
{
    std::weak_ptr<PageCollectionViewHeader> weak =
        std::static_pointer_cast<PageCollectionViewHeader>(shared_from_this());
    auto model = Model::instance();
    VoruzaPublishNotification::markCommentNotificationsReadForProjectWithId(
        model ? model->publishedAssetId() : ns::Value(), [weak](const std::shared_ptr<VoruzaPublishNetworkResponse>&) {
            if (auto header = weak.lock())
                header->updateComments();
        });
    AnalyticService::trackActionWithId("publishedCommentsRead",
                                       ns::Dictionary::create({{"publishType", "projectValue"}}));
}

void PageCollectionViewHeader::projectCommentPostSucceeded(const ns::Value&)
{
    AnalyticService::trackActionWithId("publishedComment", ns::Dictionary::create({{"publishType", "projectValue"}}));
}

void PageCollectionViewHeader::openAppURL(const std::optional<ns::URL>& appURL, const std::optional<ns::URL>& webURL)
{
    PublishProject::openLink(appURL, webURL);
}

void PageCollectionViewHeader::projectLoadDidFail(const ns::ErrorPtr&)
{
    VoruzaPublish::sharedInstance().dismissProjectViewerAnimated(true, nullptr);
}

// Like publishedAssetUnpublished, this leaves the header's own views alone. They follow through
// the instance.publishedAssetId observer when the model's ID changes.
void PageCollectionViewHeader::publishedAssetDeleted(const ns::Value&)
{
    FolivoCommands::clearPublishedAssetId();
}

void PageCollectionViewHeader::publishedAssetUnpublished(const ns::Value&)
{
    FolivoCommands::clearPublishedAssetId();
}
