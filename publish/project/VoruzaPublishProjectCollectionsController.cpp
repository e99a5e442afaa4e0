/*
 * Shows the user's collections as a list with check marks telling which of them hold the given
 * project, and saves the changes when the screen goes away. Two requests run independently: one
 * for the ids of the collections that hold the project, one for the pages of the list. Taps only
 * record differences from the first answer in selectedIds_ and deselectedIds_; goSave later sends
 * one request per difference, and each success updates projectCollectionIds_. collections_ and
 * items() are parallel lists, so a row number has to mean the same collection in both.
 */
#include "publish/project/VoruzaPublishProjectCollectionsController.h"

#include "model/auth/base/VoruzaAuthUserProfile.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/TableView.h"
#include "publish/VoruzaPublish.h"
#include "publish/base/content/VoruzaPublishCollection.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXAlertUtilities.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/kit/lists/GXSelectableCells.h"
#include "publish/kit/lists/GXSelectableItems.h"

namespace {

constexpr const char kCollectionsCellIdentifier[] = "GXCollectionProjectTableItemCell";

std::string collectionsText(const char* key, const char* english)
{
    return GXLocalizedStringFromBundle(key, english, VoruzaPublish::bundle());
}

bool collectionsOnPad()
{
    return ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad;
}

// Null responses, results without models and models of another type are dropped, so the result may
// be shorter than the reply and is empty on failure.
std::vector<std::shared_ptr<VoruzaPublishCollection>>
collectionsOfResponse(const std::shared_ptr<VoruzaPublishNetworkResponse>& response)
{
    std::vector<std::shared_ptr<VoruzaPublishCollection>> out;
    if (const auto* models = response ? response->result.models() : nullptr)
        for (const auto& model : *models)
            if (auto collection = std::dynamic_pointer_cast<VoruzaPublishCollection>(model))
                out.push_back(collection);
    return out;
}

} // namespace

std::shared_ptr<VoruzaPublishProjectCollectionsController>
VoruzaPublishProjectCollectionsController::createWithProject(std::shared_ptr<VoruzaPublishProject> project,
                                                             bool isShuffleMode)
{
    auto screen = make<VoruzaPublishProjectCollectionsController>();
    screen->setTitle(collectionsText("IDS_FOLIVOSDK_PROJECT_COLLECTIONS_TITLE", "Collections"));
    screen->shuffleMode_ = isShuffleMode;
    screen->setInfiniteScrollEnabled(true);
    screen->project_ = std::move(project);
    // Comes last because it reads project_ and takes shared_from_this(), which works only once a
    // shared pointer owns the screen.
    screen->startMembershipFetch();
    return screen;
}

// An unset projectCollectionIds_ means not known yet, an empty one that the project is in none; a
// failed request leaves it as it was.
void VoruzaPublishProjectCollectionsController::startMembershipFetch()
{
    if (!project_)
        return;
    // Held weakly so that a slow answer does not keep a closed screen alive.
    std::weak_ptr<VoruzaPublishProjectCollectionsController> weak =
        std::static_pointer_cast<VoruzaPublishProjectCollectionsController>(shared_from_this());
    VoruzaPublishProject::userCollectionsContainingProjectWithId(
        project_->projectId, [weak](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            auto self = weak.lock();
            if (!self)
                return;
            if (!response || !response->result.models()) {
                if (auto d = self->delegate())
                    d->collectionsContainingProjectLoadDidFail(response ? response->error : nullptr);
                return;
            }
            const auto held = collectionsOfResponse(response);
            std::set<std::string> ids;
            for (const auto& collection : held)
                if (collection->collectionId)
                    ids.insert(*collection->collectionId);
            self->projectCollectionIds_ = std::move(ids);
            // The rows may have been drawn before this answer came and are redrawn to pick up
            // their marks. With no rows yet, the page answer does it.
            if (!self->items().empty() && self->tableView())
                self->tableView()->reloadData();
            if (auto d = self->delegate())
                d->collectionsContainingProjectLoadDidComplete(held);
        });
}

// Pending changes win over what the server said. With the project in 3 and 5, 8 selected and 5
// deselected, 3 and 8 are marked and 5 is not. Membership not yet known counts as not in the
// collection.
bool VoruzaPublishProjectCollectionsController::isMarked(
    const std::string& collectionId, const std::set<std::string>& selectedIds,
    const std::set<std::string>& deselectedIds, const std::optional<std::set<std::string>>& projectCollectionIds)
{
    if (deselectedIds.count(collectionId))
        return false;
    if (selectedIds.count(collectionId))
        return true;
    return projectCollectionIds && projectCollectionIds->count(collectionId);
}

bool VoruzaPublishProjectCollectionsController::isMarkedAtIndexPath(const ns::IndexPath& path) const
{
    const auto id = collectionIdAt(path);
    return id && isMarked(*id, selectedIds_, deselectedIds_, projectCollectionIds_);
}

// None for a row out of range, an empty slot or a collection without an id; such a row is not
// marked and a tap on it records nothing.
std::optional<std::string> VoruzaPublishProjectCollectionsController::collectionIdAt(const ns::IndexPath& path) const
{
    if (path.row() < 0 || std::size_t(path.row()) >= collections_.size() || !collections_[std::size_t(path.row())])
        return std::nullopt;
    return collections_[std::size_t(path.row())]->collectionId;
}

// Ids may be text or numbers; both become text, so the number 42 and the string 42 give the same
// result. No project or a null id gives an empty string.
std::string VoruzaPublishProjectCollectionsController::projectIdText() const
{
    if (!project_ || project_->projectId.isNull())
        return {};
    const auto& id = project_->projectId;
    return id.isString() ? id.stringOr() : std::to_string(id.integerValue());
}

// View set-up.

void VoruzaPublishProjectCollectionsController::loadView()
{
    GXNetworkTableController::loadView();
    // A pad loads on appearance, in its popover; a phone as soon as the view is there.
    setAutoloading(!collectionsOnPad());
}

void VoruzaPublishProjectCollectionsController::viewDidLoad()
{
    GXNetworkTableController::viewDidLoad();
    setShouldReplaceFooterView(true);
    view()->setBackgroundColor(FolivoColor::folivoBackgroundColor());
    auto& table = tableView();
    table->setBackgroundColor(FolivoColor::folivoBackgroundColor());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    table->setSeparatorColor(FolivoColor::folivoLightHairlineColor());
    table->setSeparatorInset({});
    table->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    table->setAllowsMultipleSelection(true);

    const double width = table->bounds().width();
    auto header = ui::View::create({0, 0, width, kHeaderHeight});
    header->setBackgroundColor(ui::Color{0, 0, 0, 0});
    header->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    // A missing screen or a scale of 0 is treated as scale 1, which avoids dividing by zero; at
    // scale 3 the line is a third of a point high.
    const double scale = ui::Screen::mainScreen() ? ui::Screen::mainScreen()->scale() : 1;
    const double hairline = 1 / (scale > 0 ? scale : 1);
    auto line = ui::View::create({0, kHeaderHeight - hairline, width, hairline});
    line->setBackgroundColor(FolivoColor::folivoLightHairlineColor());
    line->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin);
    header->addSubview(line);
    table->setTableHeaderView(header);
    showTableChrome(!collections_.empty());
}

void VoruzaPublishProjectCollectionsController::viewDidAppear(bool animated)
{
    GXNetworkTableController::viewDidAppear(animated);
    // With rows and membership both at hand, only the marks are refreshed. Otherwise a pad, which
    // does not autoload, starts loading here.
    if (!items().empty() && projectCollectionIds_) {
        tableView()->reloadData();
    } else if (!isAutoloading()) {
        load();
    }
}

// The save point: taps are not sent as they happen, so a mark set and taken back costs no request.
// The sets stay filled until answers arrive, and what failed is sent again at the next
// disappearance.
void VoruzaPublishProjectCollectionsController::viewWillDisappear(bool animated)
{
    GXNetworkTableController::viewWillDisappear(animated);
    if (!selectedIds_.empty() || !deselectedIds_.empty())
        goSave();
}

// Hides or shows header and footer together, so an empty list does not show a stray line or the
// create button beside its hint.
void VoruzaPublishProjectCollectionsController::showTableChrome(bool show)
{
    auto& table = tableView();
    if (!table)
        return;
    if (auto header = table->tableHeaderView())
        header->setHidden(!show);
    if (auto footer = table->tableFooterView())
        footer->setHidden(!show);
}

// Pages.

void VoruzaPublishProjectCollectionsController::fetchWithCompletion(VoruzaPublishCompletion completion)
{
    auto auth = VoruzaUXAuthManager::sharedManager();
    auto profile = auth ? auth->userProfile() : nullptr;
    // Read now, because the page number may have moved on by the time the answer comes.
    const unsigned long asked = page();
    // A first page starts the list again: the answer of a page asked before it belongs to the old list, and its
    // rows would land among the new ones.
    if (asked == 1)
        ++listGeneration_;
    // Say page 2 is asked at generation 4 and a refresh then raises it to 5: the late answer still
    // carries 4 and is dropped.
    const std::uint64_t generation = listGeneration_;
    std::weak_ptr<VoruzaPublishProjectCollectionsController> weak =
        std::static_pointer_cast<VoruzaPublishProjectCollectionsController>(shared_from_this());
    VoruzaPublishUser::collectionsForUserWithIdentifier(
        ns::Value(profile ? profile->voruzaID : std::string()),
        ns::Dictionary::create(
            {{"page", ns::Value(std::int64_t(asked))}, {"per_page", ns::Value(std::int64_t(kPageSize))}}),
        [weak, completion, asked, generation](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            // A screen that is gone still lets completion run below, but an answer for an old list
            // returns before it, so that caller hears nothing.
            auto self = weak.lock();
            if (self && generation != self->listGeneration_)
                return;
            if (completion)
                completion(response);
            if (!self)
                return;
            if (!response || !response->result.models()) {
                self->didFailToLoadWithResponse(response);
                if (auto d = self->delegate())
                    d->collectionsLoadDidFail(response ? response->error : nullptr);
                return;
            }
            const auto page = collectionsOfResponse(response);
            if (asked == 1) {
                // The rows and the collections are emptied together, so a row and its collection keep one place.
                self->collections_.clear();
                self->items().clear();
            }
            // A short page is taken as the last. When the total is an exact multiple of kPageSize,
            // one more request is needed, and its empty page sets the flag.
            if (page.size() < kPageSize)
                self->setHitLastPage(true);
            for (const auto& collection : page) {
                // Both lists grow by one in the same step, even for a collection without a title
                // or id, which keeps row n and collection n together.
                self->collections_.push_back(collection);
                self->items().push_back(
                    GXCheckSelectableItem::itemWithText(collection->collectionTitle.value_or(std::string()), false));
            }
            // If membership is still unknown, this reload is left to startMembershipFetch's
            // answer, so whichever of the two comes second redraws the rows with their marks.
            if (self->projectCollectionIds_ && self->tableView())
                self->tableView()->reloadData();
            self->didLoad();
            self->showTableChrome(!self->collections_.empty());
            if (auto d = self->delegate())
                d->collectionsLoadDidComplete(self->collections_);
        });
}

std::shared_ptr<GXContentHintViewConfiguration> VoruzaPublishProjectCollectionsController::hintConfigurationForEmpty()
{
    auto configuration = std::make_shared<GXContentHintViewConfiguration>();
    auto bundle = VoruzaPublish::bundle();
    if (auto path = bundle ? bundle->pathForResource("empty_icon_collections", "png") : std::nullopt)
        configuration->image = ui::imageWithContentsOfFile(*path);
    configuration->title =
        collectionsText("IDS_FOLIVOSDK_PROJECT_COLLECTIONS_EMPTY_STATE_PROMPT_TITLE", "You don’t have any collections");
    configuration->body = collectionsText("IDS_FOLIVOSDK_PROJECT_COLLECTIONS_EMPTY_STATE_PROMPT_MESSAGE",
                                          "With collections, you can\ngroup together different projects\nunder a "
                                          "common theme, or just\ncollect your favorites.");
    // Elsewhere than the network's own application nothing here creates a collection: the hint has no link.
    if (VoruzaPublish::sharedInstance().isFolivoApp()) {
        configuration->linkText = collectionsText(
            "IDS_FOLIVOSDK_PROJECT_COLLECTIONS_EMPTY_STATE_PROMPT_MESSAGE_LINKED_TEXT", "Create a new collection");
        configuration->linkURL = kNewCollectionURL;
    }
    return configuration;
}

std::shared_ptr<ui::View> VoruzaPublishProjectCollectionsController::footerView()
{
    const double width = tableView() ? tableView()->bounds().width() : view()->bounds().width();
    // On a phone outside shuffle mode the footer is taller by the tab view's height, which leaves
    // that much empty space under the button.
    const double height = kFooterHeight + (!collectionsOnPad() && !shuffleMode_ ? tabViewHeight() : 0);
    auto footer = ui::View::create({0, 0, width, height});
    footer->setBackgroundColor(ui::Color{0, 0, 0, 0});
    footer->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // Margins of 11 on both sides: a width of 320 gives a button 298 wide.
    button->setFrame({11, 8, width - 22, 44});
    button->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    button->layer()->setCornerRadius(3);
    button->setClipsToBounds(true);
    button->setBackgroundColor(FolivoColor::folivoBlueColor());
    button->setTitle(collectionsText("IDS_FOLIVOSDK_PROJECT_COLLECTIONS_CREATE_NEW_COLLECTION_BUTTON_TITLE",
                                     "Create a new collection"),
                     ui::ControlStateNormal);
    button->setTitleColor(ui::Color{1, 1, 1, 1}, ui::ControlStateNormal);
    button->titleLabel()->setFont(cg::Font::systemFont(15));
    button->addAction(ui::ControlEventTouchUpInside,
                      std::static_pointer_cast<VoruzaPublishProjectCollectionsController>(shared_from_this()),
                      &VoruzaPublishProjectCollectionsController::goAddCollection);
    footer->addSubview(button);
    // Built hidden when there are no collections, to agree with showTableChrome, which can only
    // hide a footer that already exists.
    footer->setHidden(collections_.empty());
    return footer;
}

bool VoruzaPublishProjectCollectionsController::textViewShouldInteractWithURL(ui::TextView& view,
                                                                              const std::string& url,
                                                                              cg::TextRange range)
{
    // The link in the empty hint is an internal marker: it opens the prompt, and false keeps the
    // text view from following it.
    if (url == kNewCollectionURL) {
        goAddCollection();
        return false;
    }
    return GXNetworkTableController::textViewShouldInteractWithURL(view, url, range);
}

// Rows and taps.

std::shared_ptr<ui::TableViewCell>
VoruzaPublishProjectCollectionsController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                          const ns::IndexPath& path)
{
    auto cell = std::dynamic_pointer_cast<GXCheckSelectableCell>(
        table.dequeueReusableCellWithIdentifier(kCollectionsCellIdentifier));
    if (!cell) {
        cell = GXCheckSelectableCell::create(kCollectionsCellIdentifier);
        cell->setBackgroundColor(FolivoColor::folivoContentBackgroundColor());
    }
    cell->setObject(objectAtIndexPath(path));
    return cell;
}

// Brings the table's selection and the cell's look into line with the pending sets. The table has
// to agree because its selection decides whether the next tap is reported as select or deselect. A
// null cell, as for a row out of sight, leaves only the table's selection changed.
void VoruzaPublishProjectCollectionsController::applyMark(ui::TableView& table, const ns::IndexPath& path,
                                                          ui::TableViewCell* cell)
{
    const bool marked = isMarkedAtIndexPath(path);
    if (marked)
        table.selectRowAtIndexPath(path, false, ui::TableViewScrollPosition::None);
    else
        table.deselectRowAtIndexPath(path, false);
    if (auto* check = dynamic_cast<GXCheckSelectableCell*>(cell))
        check->setSelected(marked);
    else if (cell)
        cell->setSelected(marked, false);
}

// Marks are set here and not when the cell is built, so a reused cell loses its last row's mark
// each time it comes into view.
void VoruzaPublishProjectCollectionsController::tableViewWillDisplayCell(ui::TableView& table, ui::TableViewCell& cell,
                                                                         const ns::IndexPath& path)
{
    applyMark(table, path, &cell);
}

// Select and deselect both toggle: the direction comes from the pending sets, not from what the
// table believes.
void VoruzaPublishProjectCollectionsController::tableViewDidSelectRowAtIndexPath(ui::TableView&,
                                                                                 const ns::IndexPath& path)
{
    toggleCheckedForIndexPath(path);
}

void VoruzaPublishProjectCollectionsController::tableViewDidDeselectRowAtIndexPath(ui::TableView&,
                                                                                   const ns::IndexPath& path)
{
    toggleCheckedForIndexPath(path);
}

// A tap first takes back a pending change, and only when there is none records a new one, so a
// toggle never puts an id in both sets. For a collection that holds the project, the first tap
// puts its id in deselectedIds_; the second takes it out again and nothing is left to save.
void VoruzaPublishProjectCollectionsController::toggleCheckedForIndexPath(const ns::IndexPath& path)
{
    const auto id = collectionIdAt(path);
    if (!id)
        return;
    // erase returns how many ids it removed, so these two branches do their work in the condition
    // and need no body.
    if (deselectedIds_.erase(*id)) {
    } else if (selectedIds_.erase(*id)) {
    } else if (projectCollectionIds_ && projectCollectionIds_->count(*id)) {
        deselectedIds_.insert(*id);
    } else {
        selectedIds_.insert(*id);
    }
    // The shared pointer from cellForRowAtIndexPath lives until the end of this statement, so the
    // raw pointer is good for the whole call.
    if (auto& table = tableView())
        applyMark(*table, path, table->cellForRowAtIndexPath(path).get());
}

// Saving.

void VoruzaPublishProjectCollectionsController::goSave()
{
    if (!project_ || project_->projectId.isNull())
        return;
    // Counts the answers still to succeed, and is set before the first request because an answer
    // may come at once. A failure does not lower it, so it reaches 0 only when all changes went
    // through: of 3 requests with 1 failing it stops at 1, and the failed id stays pending.
    remaining_ = selectedIds_.size() + deselectedIds_.size();
    const std::string projectId = projectIdText();
    std::weak_ptr<VoruzaPublishProjectCollectionsController> weak =
        std::static_pointer_cast<VoruzaPublishProjectCollectionsController>(shared_from_this());
    // Copies: an answer may come at once (signed out) and change the sets under the loop.
    const std::set<std::string> additions = selectedIds_, removals = deselectedIds_;
    for (const auto& id : additions)
        VoruzaPublishCollection::addProjectToCollectionWithId(
            id, ns::Dictionary::create({{"projects", project_->projectId}}),
            [weak, id](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
                if (auto self = weak.lock())
                    self->addDidAnswer(id, response);
            });
    // Removal takes the project id as text, where adding sends it in its original type.
    for (const auto& id : removals)
        VoruzaPublishCollection::removeProjectFromCollectionWithId(
            id, projectId, [weak, id](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
                if (auto self = weak.lock())
                    self->removeDidAnswer(id, response);
            });
}

// Handles one add. A failure returns early with the id still in selectedIds_, so the row stays
// marked and the next save tries again.
void VoruzaPublishProjectCollectionsController::addDidAnswer(
    const std::string& collectionId, const std::shared_ptr<VoruzaPublishNetworkResponse>& response)
{
    const std::string projectId = projectIdText();
    // Done when a result came, whatever the reply's own flag said.
    if (!response || !response->result) {
        if (auto d = delegate())
            d->addToCollectionDidFail(response ? response->error : nullptr, collectionId, projectId);
        return;
    }
    // Each change leaves its pending set as its own request succeeds: one failure keeps only itself pending.
    selectedIds_.erase(collectionId);
    // The membership answer may not have come yet; the set is then started here so that the mark
    // outlives the id's removal from selectedIds_.
    if (!projectCollectionIds_)
        projectCollectionIds_.emplace();
    projectCollectionIds_->insert(collectionId);
    // The test for above 0 comes first so that the count cannot drop below it. The delegate is
    // told afterwards and so sees the finished state.
    if (remaining_ > 0 && --remaining_ == 0)
        didFinishSaving();
    if (auto d = delegate())
        d->addToCollectionDidComplete(collectionId, projectId);
}

// The mirror of addDidAnswer: a failure keeps the id in deselectedIds_, so the row stays unmarked
// and the removal is sent again at the next save.
void VoruzaPublishProjectCollectionsController::removeDidAnswer(
    const std::string& collectionId, const std::shared_ptr<VoruzaPublishNetworkResponse>& response)
{
    const std::string projectId = projectIdText();
    if (!response || !response->result) {
        if (auto d = delegate())
            d->removeFromCollectionDidFail(response ? response->error : nullptr, collectionId, projectId);
        return;
    }
    deselectedIds_.erase(collectionId);
    if (projectCollectionIds_)
        projectCollectionIds_->erase(collectionId);
    if (remaining_ > 0 && --remaining_ == 0)
        didFinishSaving();
    if (auto d = delegate())
        d->removeFromCollectionDidComplete(collectionId, projectId);
}

void VoruzaPublishProjectCollectionsController::didFinishSaving()
{
    selectedIds_.clear();
    deselectedIds_.clear();
}

// Creating.

void VoruzaPublishProjectCollectionsController::goAddCollection()
{
    auto alert = ui::AlertController::create(
        collectionsText("IDS_FOLIVOSDK_PROJECT_COLLECTIONS_CREATE_NEW_COLLECTION_PROMPT_TITLE",
                        "Create a new collection"),
        collectionsText("IDS_FOLIVOSDK_PROJECT_COLLECTIONS_CREATE_NEW_COLLECTION_PROMPT_MESSAGE", "Enter a title"),
        ui::AlertControllerStyle::Alert);
    // Cleared so that a title typed in an earlier prompt is not used again; confirming without
    // typing then leaves it unset and fails the check in addCollectionWithName.
    typedName_.reset();
    std::weak_ptr<VoruzaPublishProjectCollectionsController> weak =
        std::static_pointer_cast<VoruzaPublishProjectCollectionsController>(shared_from_this());
    GXAlertUtilities::addTextDidChangeCompletion(
        [weak](ui::TextField& field) {
            if (auto self = weak.lock())
                self->typedName_ = field.text();
        },
        *alert);
    // The confirm action holds the screen while the prompt exists.
    auto self = std::static_pointer_cast<VoruzaPublishProjectCollectionsController>(shared_from_this());
    alert->addAction(ui::AlertAction::create(
        collectionsText("IDS_FOLIVOSDK_PROJECT_COLLECTIONS_CREATE_NEW_COLLECTION_PROMPT_CONFIRM", "OK"),
        ui::AlertActionStyle::Default, [self](ui::AlertAction&) {
            // The request's callback holds the screen weakly, unlike the action itself, so a slow
            // answer does not keep it alive.
            std::weak_ptr<VoruzaPublishProjectCollectionsController> screen = self;
            self->addCollectionWithName(
                self->typedName_, [screen](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
                    auto shown = screen.lock();
                    // Success and a missing response show nothing here; only an error does.
                    if (!shown || !response || !response->error)
                        return;
                    auto failed = GXAlertUtilities::okButtonAlertControllerWithTitle(
                        collectionsText("IDS_FOLIVOSDK_PROJECT_COLLECTIONS_CREATE_NEW_COLLECTION_FAILED_PROMPT_TITLE",
                                        "Error"),
                        response->firstErrorMessage().stringOr(), ui::AlertControllerStyle::Alert);
                    shown->presentViewController(failed, true);
                });
        }));
    alert->addAction(ui::AlertAction::create(
        collectionsText("IDS_FOLIVOSDK_PROJECT_COLLECTIONS_CREATE_NEW_COLLECTION_PROMPT_CANCEL", "Cancel"),
        ui::AlertActionStyle::Cancel));
    presentViewController(alert, true);
}

// Creates a collection from a title. onComplete is not called when the title is missing or empty,
// nor when the screen is gone before the answer.
void VoruzaPublishProjectCollectionsController::addCollectionWithName(const std::optional<std::string>& name,
                                                                      VoruzaPublishCompletion onComplete)
{
    // Not trimmed: a name of spaces is the person's to give.
    if (!name || name->empty()) {
        ui::AlertView::create(
            collectionsText("IDS_FOLIVOSDK_PROJECT_COLLECTIONS_VALIDATE_NEW_COLLECTION_FAILED_PROMPT_TITLE", "Error"),
            collectionsText("IDS_FOLIVOSDK_PROJECT_COLLECTIONS_VALIDATE_NEW_COLLECTION_FAILED_PROMPT_MESSAGE",
                            "You must enter a title for the new collection."),
            {}, collectionsText("IDS_FOLIVOSDK_PROJECT_COLLECTIONS_VALIDATE_NEW_COLLECTION_FAILED_PROMPT_CANCEL", "OK"),
            {})
            ->show();
        return;
    }
    std::weak_ptr<VoruzaPublishProjectCollectionsController> weak =
        std::static_pointer_cast<VoruzaPublishProjectCollectionsController>(shared_from_this());
    VoruzaPublishCollection::collectionWithParams(
        ns::Dictionary::create({{"title", ns::Value(*name)}}),
        [weak, onComplete](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            auto self = weak.lock();
            if (!self)
                return;
            // The delegate hears the outcome before onComplete runs, so its handling comes ahead
            // of the error prompt.
            if (response && response->error) {
                if (auto d = self->delegate())
                    d->createCollectionDidFail(response->error);
            } else {
                auto collection = response ? response->result.modelAs<VoruzaPublishCollection>() : nullptr;
                // The project goes into the new collection when the screen goes away.
                if (collection && collection->collectionId)
                    self->selectedIds_.insert(*collection->collectionId);
                // Comes after the id is in selectedIds_, so that when the new collection's row is
                // displayed it already shows a mark.
                self->load();
                if (auto d = self->delegate())
                    d->createCollectionDidComplete(collection);
            }
            if (onComplete)
                onComplete(response);
        });
}
