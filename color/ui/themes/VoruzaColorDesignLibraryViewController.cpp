/*
 * Shows the design libraries as a table: a create row, one row per library, then a second section
 * holding the notice that themes have moved. refreshData copies the libraries from the shared
 * VoruzaColorDesignLibrary into libraries_, and the table callbacks build rows from that copy, so
 * it has to be refreshed before a reload. Row numbers run one ahead of libraries_ because of the
 * create row, and selectedRow_ counts the same way. Creating and deleting go through alerts that
 * call back later. A confirmed delete runs on through two timed steps, with touches ignored until
 * the last.
 */
#include "color/ui/themes/VoruzaColorDesignLibraryViewController.h"

#include "color/model/VoruzaColorAppModel.h"
#include "color/service/VoruzaColorDesignLibrary.h"
#include "color/ui/VoruzaColorConstants.h"
#include "color/ui/VoruzaColorDeferred.h"
#include "color/ui/VoruzaColorSceneLayout.h"
#include "color/ui/VoruzaColorViewConstants.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/kernel/Screen.h"

#include <algorithm>

namespace {

using A = ui::LayoutAttribute;
using voruzacolor::pin;
using voruzacolor::pinSize;

// Height of the rows in section 0, the create row included; the moved notice in section 1 uses the
// next value.
constexpr double kRowHeight = 60;
constexpr double kMovedRowHeight = 64;
// How far, in points, the table scrolls back once a name edit that pushed it up has ended.
constexpr double kRewind = 216;

std::shared_ptr<VoruzaColorDesignLibrary> bridge()
{
    return VoruzaColorDesignLibrary::sharedInstance();
}

} // namespace

// Keeps the application deaf to touches from the confirmed delete until the list's last deferred step,
// or until those steps are dropped because the list went away: whichever comes first ends it, once.
struct VoruzaColorDesignLibraryViewController::InteractionHold {
    // With no application made yet, app_ stays empty and the later release has nothing to end.
    InteractionHold()
    {
        if (auto app = ui::Application::sharedApplicationIfMade()) {
            app->beginIgnoringInteractionEvents();
            app_ = app;
        }
    }
    ~InteractionHold() { release(); }
    // Clearing app_ makes a second call do nothing, so the destructor may follow an explicit
    // release without ending the ignoring twice. Share the hold by pointer: a copy would carry its
    // own app_ and end it once more.
    void release()
    {
        if (auto app = app_.lock()) {
            app->endIgnoringInteractionEvents();
        }
        app_.reset();
    }
    // Weak, so a pending step does not keep the application alive.
    std::weak_ptr<ui::Application> app_;
};

// The controller must be owned by a shared_ptr, because loadView, viewDidLoad and the row and
// alert code call shared_from_this, which throws on an object without such an owner.
std::shared_ptr<VoruzaColorDesignLibraryViewController> VoruzaColorDesignLibraryViewController::create()
{
    return make<VoruzaColorDesignLibraryViewController>();
}

VoruzaColorDesignLibraryViewController::~VoruzaColorDesignLibraryViewController()
{
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    // Dropping the pending steps releases their hold on touches.
    ns::RunLoop::main().cancelPreviousPerformRequests(this);
    // An alert still on screen is closed as if cancelled, with its delegate cleared first so that
    // closing it calls nothing back.
    for (const auto& alert : {createLibraryAlert_, deleteLibraryAlert_}) {
        if (alert && alert->isVisible()) {
            alert->setDelegate(std::weak_ptr<ui::AlertViewDelegate>());
            alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
        }
    }
}

std::string VoruzaColorDesignLibraryViewController::text(const std::string& key) const
{
    return VoruzaColorAppModel::localizedString(key);
}

// Stacks the parts from the top: the message takes 6 to 42 points, the header strip 48 to 84, and
// the table fills what is left. Colours and most texts wait for viewDidLoad.
void VoruzaColorDesignLibraryViewController::loadView()
{
    auto view = ui::View::create(ui::Screen::mainScreen()->bounds());
    view->setBackgroundColor(ui::Color{1, 1, 1, 1});
    view->setAccessibilityLabel(std::string("designLibraryView"));
    setView(view);

    savedColorsLabel = ui::Label::create();
    savedColorsLabel->setNumberOfLines(2);
    savedColorsLabel->setFont(VoruzaColorViewConstants::uiLightFontWithSize(13));
    view->addSubview(savedColorsLabel);
    pin(savedColorsLabel, A::Leading, view, A::Leading, 15);
    pin(savedColorsLabel, A::Trailing, view, A::Trailing, -15);
    pin(savedColorsLabel, A::Top, view, A::Top, 6);
    pinSize(savedColorsLabel, A::Height, 36);

    designLibrariesHeaderView = ui::View::create();
    view->addSubview(designLibrariesHeaderView);
    pin(designLibrariesHeaderView, A::Leading, view, A::Leading);
    pin(designLibrariesHeaderView, A::Trailing, view, A::Trailing);
    pin(designLibrariesHeaderView, A::Top, savedColorsLabel, A::Bottom, 6);
    pinSize(designLibrariesHeaderView, A::Height, 36);
    designLibrariesLabel = ui::Label::create();
    designLibrariesLabel->setFont(VoruzaColorViewConstants::uiRegularFontWithSize(14));
    designLibrariesHeaderView->addSubview(designLibrariesLabel);
    pin(designLibrariesLabel, A::Leading, designLibrariesHeaderView, A::Leading, 15);
    pin(designLibrariesLabel, A::CenterY, designLibrariesHeaderView, A::CenterY);
    pinSize(designLibrariesLabel, A::Height, 20);
    editButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    editButton->titleLabel()->setFont(VoruzaColorViewConstants::uiRegularFontWithSize(14));
    designLibrariesHeaderView->addSubview(editButton);
    pin(editButton, A::Trailing, designLibrariesHeaderView, A::Trailing, -10);
    pin(editButton, A::CenterY, designLibrariesHeaderView, A::CenterY);
    pinSize(editButton, A::Width, 60);
    pinSize(editButton, A::Height, 30);
    // Ends the title 8 points before the button, so a long translation cannot run beneath it.
    pin(designLibrariesLabel, A::Trailing, editButton, A::Leading, -8);
    designLibrariesHeaderTopSeparator = ui::View::create();
    designLibrariesHeaderBottomSeparator = ui::View::create();
    // One device pixel in points: at a screen scale of 2 the separators are 0.5 points high.
    const double pixel = 1 / ui::Screen::mainScreen()->scale();
    for (const auto& line : {designLibrariesHeaderTopSeparator, designLibrariesHeaderBottomSeparator}) {
        designLibrariesHeaderView->addSubview(line);
        pin(line, A::Leading, designLibrariesHeaderView, A::Leading);
        pin(line, A::Trailing, designLibrariesHeaderView, A::Trailing);
        pinSize(line, A::Height, pixel);
    }
    pin(designLibrariesHeaderTopSeparator, A::Top, designLibrariesHeaderView, A::Top);
    pin(designLibrariesHeaderBottomSeparator, A::Bottom, designLibrariesHeaderView, A::Bottom);

    tableView = ui::TableView::create({});
    tableView->setAccessibilityLabel(std::string("designLibraryTable"));
    tableView->setSectionHeaderHeight(30);
    // Each identifier must be registered before the table asks for a row, since
    // tableViewCellForRowAtIndexPath dequeues by these names and casts the result straight to the
    // matching class.
    tableView->registerClass([] { return VoruzaColorDesignLibraryCreateTableViewCell::prototype(); },
                             VoruzaColorDesignLibraryCreateTableViewCell::kReuseIdentifier);
    tableView->registerClass([] { return VoruzaColorDesignLibraryTableViewCell::prototype(); },
                             VoruzaColorDesignLibraryTableViewCell::kReuseIdentifier);
    tableView->registerClass([] { return VoruzaColorThemesMovedTableViewCell::prototype(); },
                             VoruzaColorThemesMovedTableViewCell::kReuseIdentifier);
    view->addSubview(tableView);
    pin(tableView, A::Leading, view, A::Leading);
    pin(tableView, A::Trailing, view, A::Trailing);
    pin(tableView, A::Top, designLibrariesHeaderView, A::Bottom);
    pin(tableView, A::Bottom, view, A::Bottom);

    // The button's action holds the controller weakly. The controller keeps the button, so a
    // strong pointer here would have the two keep each other alive.
    auto weakSelf = std::weak_ptr<VoruzaColorDesignLibraryViewController>(
        std::static_pointer_cast<VoruzaColorDesignLibraryViewController>(shared_from_this()));
    editButton->addTarget(ns::Selector(this, "handleEditButtonClick:",
                                       [weakSelf] {
                                           if (auto self = weakSelf.lock()) {
                                               self->handleEditButtonClick();
                                           }
                                       }),
                          ui::ControlEventTouchUpInside);
}

void VoruzaColorDesignLibraryViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    auto self = std::static_pointer_cast<VoruzaColorDesignLibraryViewController>(shared_from_this());
    tableView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    const auto colors = VoruzaColorConstants::sharedConstants()->uxColors();
    savedColorsLabel->setTextColor(colors->mediumNeutralTone);
    savedColorsLabel->setText(text("MENU_ITEM_MYLIBRARY_MESSAGE"));
    designLibrariesLabel->setTextColor(colors->darkNeutralTone);
    designLibrariesLabel->setText(text("MENU_ITEM_MYLIBRARY_DESIGN_LIBRARIES_TITLE"));
    designLibrariesHeaderView->setBackgroundColor(colors->superLightNeutralTone);
    designLibrariesHeaderTopSeparator->setBackgroundColor(colors->lightNeutralTone);
    designLibrariesHeaderBottomSeparator->setBackgroundColor(colors->lightNeutralTone);
    tableView->setSeparatorColor(colors->superLightNeutralTone);
    editButton->setTitleColor(colors->accentColor, ui::ControlStateNormal);
    editButton->setTitle(text("MENU_ITEM_MYLIBRARY_EDIT"), ui::ControlStateNormal);
    // editVisible_ also decides what a tap on a library row does and which status image the row
    // shows, so the button and those rows change together.
    editButton->setHidden(!editVisible_);
    refreshData();
}

void VoruzaColorDesignLibraryViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    // Appearing again without a disappearance in between must not register a second observer, or
    // one change would reload the table twice.
    if (!observing_) {
        observing_ = true;
        std::weak_ptr<VoruzaColorDesignLibraryViewController> weak =
            std::static_pointer_cast<VoruzaColorDesignLibraryViewController>(shared_from_this());
        ns::NotificationCenter::defaultCenter().addObserver(this, VoruzaColorDesignLibraryChangedNotification, nullptr,
                                                            [weak](const ns::Notification&) {
                                                                if (auto self = weak.lock()) {
                                                                    self->handleDesignLibraryChanged();
                                                                }
                                                            });
    }
}

void VoruzaColorDesignLibraryViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    // Removes whatever this object has registered; clearing the flag then lets the next
    // viewWillAppear register again.
    ns::NotificationCenter::defaultCenter().removeObserver(this);
    observing_ = false;
}

// The copy is refreshed first because the reload takes its row count and contents from libraries_.
void VoruzaColorDesignLibraryViewController::handleDesignLibraryChanged()
{
    refreshData();
    tableView->reloadData();
}

// Rebuilds the sorted copy and finds the row of the current library by id, not by pointer. It does
// not touch the table; callers reload it when it is already showing rows.
void VoruzaColorDesignLibraryViewController::refreshData()
{
    libraries_ = bridge()->getLibraries();
    // The highest modified() value comes first, and libraries with equal values keep the order the
    // service gave them.
    std::stable_sort(libraries_.begin(), libraries_.end(),
                     [](const auto& a, const auto& b) { return a->modified() > b->modified(); });
    // Without a current library selectedRow_ keeps the value it had.
    auto current = bridge()->currentLibrary();
    if (!current) {
        return;
    }
    for (std::size_t i = 0; i < libraries_.size(); ++i) {
        if (libraries_[i]->libraryId() == current->libraryId()) {
            // The create row takes row 0, so the library at index 0 is row 1 and the one at index
            // 2 is row 3.
            selectedRow_ = static_cast<long>(i) + 1;
        }
    }
}

long VoruzaColorDesignLibraryViewController::tableViewNumberOfRowsInSection(ui::TableView&, long section)
{
    // Three libraries give four rows in section 0; section 1 has its one notice row.
    return section == 0 ? static_cast<long>(libraries_.size()) + 1 : 1;
}

std::optional<double>
VoruzaColorDesignLibraryViewController::tableViewHeightForRowAtIndexPath(ui::TableView&, const ns::IndexPath& path)
{
    return path.section == 0 ? kRowHeight : kMovedRowHeight;
}

std::optional<double> VoruzaColorDesignLibraryViewController::tableViewHeightForHeaderInSection(ui::TableView& table,
                                                                                                long section)
{
    // Section 0 shows no header. Section 1 uses the 30 points set on the table in loadView.
    return section == 0 ? 0.0 : table.sectionHeaderHeight();
}

std::shared_ptr<ui::View> VoruzaColorDesignLibraryViewController::tableViewViewForHeaderInSection(ui::TableView& table,
                                                                                                  long section)
{
    if (section == 0) {
        return ui::View::create();
    }
    header_ = VoruzaColorTableHeaderView::initWithFrame({0, 0, table.bounds().width(), table.sectionHeaderHeight()});
    header_->label->setText(text("MENU_ITEM_MYLIBRARY_HEADER_TITLE_COLOR"));
    return header_;
}

// Dequeued cells may have served another row, so each path below sets again whatever an earlier
// use could have left behind.
std::shared_ptr<ui::TableViewCell>
VoruzaColorDesignLibraryViewController::tableViewCellForRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path)
{
    auto self = std::static_pointer_cast<VoruzaColorDesignLibraryViewController>(shared_from_this());
    std::weak_ptr<VoruzaColorDesignLibraryViewController> weak = self;
    if (path.section == 1) {
        auto cell = std::static_pointer_cast<VoruzaColorThemesMovedTableViewCell>(
            table.dequeueReusableCellWithIdentifier(VoruzaColorThemesMovedTableViewCell::kReuseIdentifier, path));
        // A reused cell still carries the action from its last use. Without this removal the
        // actions would pile up and one tap would run the handler several times. The removal goes
        // by the owner and the selector name, so the name must match the one added below.
        cell->learnMoreButton->removeTarget(this, "LearnMoreClicked:", ui::ControlEventTouchUpInside);
        cell->learnMoreButton->addTarget(ns::Selector(this, "LearnMoreClicked:",
                                                      [weak] {
                                                          if (auto s = weak.lock()) {
                                                              s->LearnMoreClicked();
                                                          }
                                                      }),
                                         ui::ControlEventTouchUpInside);
        return cell;
    }
    if (path.row() == 0) {
        auto cell = std::static_pointer_cast<VoruzaColorDesignLibraryCreateTableViewCell>(
            table.dequeueReusableCellWithIdentifier(VoruzaColorDesignLibraryCreateTableViewCell::kReuseIdentifier,
                                                    path));
        // Removed before it is added again, as for the notice row; here a leftover action would
        // open a second prompt from one tap.
        cell->createNewButton->removeTarget(this, "handleCreateNewLibrary", ui::ControlEventTouchUpInside);
        cell->createNewButton->addTarget(ns::Selector(this, "handleCreateNewLibrary",
                                                      [weak] {
                                                          if (auto s = weak.lock()) {
                                                              s->handleCreateNewLibrary();
                                                          }
                                                      }),
                                         ui::ControlEventTouchUpInside);
        cell->learnMoreButton->removeTarget(this, "handleLearnMore:", ui::ControlEventTouchUpInside);
        cell->learnMoreButton->addTarget(ns::Selector(this, "handleLearnMore:",
                                                      [weak] {
                                                          if (auto s = weak.lock()) {
                                                              s->handleLearnMore();
                                                          }
                                                      }),
                                         ui::ControlEventTouchUpInside);
        return cell;
    }

    auto cell = std::static_pointer_cast<VoruzaColorDesignLibraryTableViewCell>(
        table.dequeueReusableCellWithIdentifier(VoruzaColorDesignLibraryTableViewCell::kReuseIdentifier, path));
    const long row = path.row();
    cell->textLabel()->setText(std::to_string(row));
    cell->setIsTintaraBackend(false);
    // The row is at least 1 here, since row 0 returned above, so the subtraction cannot wrap. The
    // bound check keeps a row beyond the copied list from reading past its end.
    if (static_cast<std::size_t>(row - 1) < libraries_.size()) {
        cell->setLibrary(libraries_[static_cast<std::size_t>(row - 1)]);
    }
    cell->setDelegate(std::static_pointer_cast<VoruzaColorDesignLibraryCellDelegate>(self));
    const bool tintara = VoruzaColorAppModel::sharedModel().tintaraThemesShown;
    // Picks one of three looks. With editVisible_ set and selectedRow_ at 2, row 2 gets the check
    // mark and rows 1 and 3 get no image; without editVisible_, rows 1 and 3 get the disclosure
    // image. While tintaraThemesShown is set no row is checked, whatever selectedRow_ says.
    if (!tintara && row == selectedRow_) {
        cell->statusImage->setImage(ui::imageNamed("list_checkmark", VoruzaColorAppModel::getFrameworkBundle()));
        cell->statusImage->setRenderingMode(ui::ImageRenderingMode::AlwaysTemplate);
        cell->statusImage->setTintColor(VoruzaColorConstants::sharedConstants()->uxColors()->darkNeutralTone);
        cell->statusImage->setHidden(false);
    } else if (editVisible_) {
        cell->statusImage->setHidden(true);
    } else {
        cell->statusImage->setImage(ui::imageNamed("LibDisclosure", VoruzaColorAppModel::getFrameworkBundle()));
        // Undoes the template mode that a reused cell may keep from having shown the check mark,
        // which would otherwise draw this image in the tint colour.
        cell->statusImage->setRenderingMode(ui::ImageRenderingMode::Automatic);
        cell->statusImage->setHidden(false);
    }
    cell->setEditEnabled(table.isEditing());
    // The delete button moves with animation only while the table is at rest. A cell built during
    // a scroll, or by the reload after a delete, takes its final position at once.
    const bool animate = !table.isDecelerating() && !table.isDragging() && !preventAnimation_;
    // The last library cannot be deleted: with one left, editing still allows a rename but offers
    // no delete.
    cell->setDeleteEnabled(libraries_.size() >= 2 && table.isEditing(), animate);
    cell->setBackgroundColor(ui::Color{1, 1, 1, 1});
    return cell;
}

// A tap has two meanings. With editVisible_ set it makes the library current; otherwise it only
// reports the choice to the delegate and leaves the current library alone.
void VoruzaColorDesignLibraryViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                              const ns::IndexPath& path)
{
    // Null for the create row and the notice row, whose cells are of other classes, so the checks
    // on cell below also filter those out.
    auto cell = std::dynamic_pointer_cast<VoruzaColorDesignLibraryTableViewCell>(table.cellForRowAtIndexPath(path));
    if (editVisible_) {
        if (path.section == 0 && path.row() >= 1 && cell) {
            // Cleared before the delegate hears of the change, because a row gets its check mark
            // only while this flag is off. selectedRow_ is not moved here; it follows at the next
            // refreshData.
            VoruzaColorAppModel::sharedModel().tintaraThemesShown = false;
            bridge()->setCurrentLibrary(cell->library());
            if (auto d = delegate()) {
                d->handleLibraryChangeUser();
            }
        }
        return;
    }
    if (auto d = delegate()) {
        if (path.section == 1) {
            // The notice row reports no library, with true as the second argument to tell it from
            // a library row.
            d->handleLibrarySelected(nullptr, true);
        } else if (path.row() >= 1 && cell) {
            d->handleLibrarySelected(cell->library(), false);
        }
    }
}

// The prompt can end in two ways: its OK button arrives in alertViewClickedButtonAtIndex, the
// return key in textFieldShouldReturn. Both lead to createLibraryNamed.
void VoruzaColorDesignLibraryViewController::handleCreateNewLibrary()
{
    auto self = std::static_pointer_cast<VoruzaColorDesignLibraryViewController>(shared_from_this());
    // Kept as a member so the callbacks can recognise this prompt by its address and the
    // destructor can close it.
    createLibraryAlert_ =
        ui::AlertView::create(text("CREATE_NEW_LIBRARY"), "", std::static_pointer_cast<ui::AlertViewDelegate>(self),
                              text("CANCEL"), {text("OK")});
    createLibraryAlert_->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
    auto field = createLibraryAlert_->textFieldAtIndex(0);
    field->setFrame({10, 10, 260, 31});
    field->setAutocapitalizationType(ui::TextAutocapitalizationType::Words);
    field->setFont(VoruzaColorViewConstants::uiLightFontWithSize(17));
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    // An empty view 10 points wide, always shown, which insets the typed text from the field's
    // left edge.
    field->setLeftView(ui::View::create({0, 0, 10, 10}));
    field->setLeftViewMode(ui::TextFieldViewMode::Always);
    field->setKeyboardType(ui::KeyboardType::Default);
    field->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self));
    createLibraryAlert_->show();
    (void)field->becomeFirstResponder();
}

// An empty name makes nothing, and neither the current library nor the delegate is touched if the
// service returns no library. On success the new library is made current first, so the delegate
// already finds it in place when called.
void VoruzaColorDesignLibraryViewController::createLibraryNamed(const std::string& name)
{
    if (name.empty()) {
        return;
    }
    if (auto library = bridge()->createLibraryWithName(name)) {
        bridge()->setCurrentLibrary(library);
        if (auto d = delegate()) {
            d->handleLibraryChangeUser();
        }
    }
}

bool VoruzaColorDesignLibraryViewController::textFieldShouldReturn(ui::TextField& field)
{
    (void)field.resignFirstResponder();
    handleCreateNewtextFieldFinish(field);
    // The return key has been dealt with above, so the field is told not to act on it further.
    return false;
}

void VoruzaColorDesignLibraryViewController::handleCreateNewtextFieldFinish(ui::TextField& field)
{
    // Copied before the prompt is closed and let go, because the field belongs to that alert.
    const std::string name = field.text();
    // A further return key in the same field can no longer reach this controller and create the
    // library again.
    field.setDelegate(std::weak_ptr<ui::TextFieldDelegate>());
    // The prompt closes with the library made, so its OK cannot make a second one.
    if (auto alert = createLibraryAlert_; alert && alert->textFieldAtIndex(0).get() == &field) {
        alert->setDelegate(std::weak_ptr<ui::AlertViewDelegate>());
        if (alert->isVisible()) {
            alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), true);
        }
        // With the pointer gone, the destructor has no prompt left to close and no later click can
        // match this one.
        createLibraryAlert_ = nullptr;
    }
    createLibraryNamed(name);
}

// Both alerts report here and are told apart by address. Cancelling changes nothing: the library
// id noted for a delete stays unused until the next delete tap overwrites it.
void VoruzaColorDesignLibraryViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, long index)
{
    if (index == alert.cancelButtonIndex()) {
        return;
    }
    if (createLibraryAlert_.get() == &alert) {
        auto field = alert.textFieldAtIndex(0);
        createLibraryNamed(field ? field->text() : std::string());
    } else if (deleteLibraryAlert_.get() == &alert) {
        confirmDelete();
    }
}

void VoruzaColorDesignLibraryViewController::handleDeleteClick(VoruzaColorDesignLibraryTableViewCell& cell)
{
    auto library = cell.library();
    auto path = tableView->indexPathForCell(cell);
    // A cell without a library, or one the table no longer places, has nothing that could be
    // deleted.
    if (!library || !path) {
        return;
    }
    cellForLibraryToDelete_ = std::static_pointer_cast<VoruzaColorDesignLibraryTableViewCell>(cell.shared_from_this());
    // The prompt is answered later, and the list may be sorted anew by then. The id still names
    // the right library, whereas the row below is trusted only if the list has not changed.
    libraryIdToDelete_ = library->libraryId();
    rowToDelete_ = path->row();
    // Records the ids in their displayed order, for confirmDelete to compare with the list at the
    // time of the answer.
    idsAtDeleteTap_.clear();
    for (const auto& l : libraries_) {
        idsAtDeleteTap_.push_back(l->libraryId());
    }
    auto self = std::static_pointer_cast<VoruzaColorDesignLibraryViewController>(shared_from_this());
    // The name joins the title as text, never as a format.
    deleteLibraryAlert_ = ui::AlertView::create(
        text("DELETE_LIBRARY_HEADER") + library->name().value_or(""), text("DELETE_LIBRARY_MESSAGE"),
        std::static_pointer_cast<ui::AlertViewDelegate>(self), text("CANCEL"), {text("OK")});
    deleteLibraryAlert_->show();
}

// Deletes in the service first, then brings the copied list, the selection, the delegate and the
// table into line, in that order. Each of these steps relies on the one before.
void VoruzaColorDesignLibraryViewController::confirmDelete()
{
    if (!libraryIdToDelete_) {
        return;
    }
    const std::string libraryId = *libraryIdToDelete_;
    // Taken and cleared before the delete, so a repeated confirmation finds no id and stops above.
    libraryIdToDelete_.reset();
    // A refused delete leaves the list as it was, and touches are not yet being ignored.
    if (!bridge()->deleteLibraryWithError(libraryId)) {
        return;
    }
    auto hold = std::make_shared<InteractionHold>();
    // The row at the tap is the deleted row only while the list is the one the user saw then.
    std::vector<std::string> ids;
    for (const auto& l : libraries_) {
        ids.push_back(l->libraryId());
    }
    // Order counts as well as content: the same libraries sorted differently also make the noted
    // row unusable.
    const bool unchanged = ids == idsAtDeleteTap_;
    auto found =
        std::find_if(libraries_.begin(), libraries_.end(), [&](const auto& l) { return l->libraryId() == libraryId; });
    // If the list changed, the row is looked up by id, or is -1 when a refresh has already dropped
    // the library. With -1 the selection below is left alone, since that refresh set it from the
    // shortened list.
    const long deletedRow =
        unchanged ? rowToDelete_ : (found == libraries_.end() ? -1 : found - libraries_.begin() + 1);
    if (found != libraries_.end()) {
        libraries_.erase(found);
    }
    // Keeps the selection on the same library when a row above it goes. With A, B, C and row 3
    // selected, deleting row 1 leaves B, C and row 2, still C. If row 1 is both selected and
    // deleted, it stays 1 and the next library moves into it.
    if (deletedRow > 0 && selectedRow_ >= deletedRow && selectedRow_ > 1) {
        --selectedRow_;
    }
    // Guards against no selection and against an emptied list, neither of which has a library to
    // make current.
    if (selectedRow_ > 0 && static_cast<std::size_t>(selectedRow_ - 1) < libraries_.size()) {
        bridge()->setCurrentLibrary(libraries_[static_cast<std::size_t>(selectedRow_ - 1)]);
    }
    if (auto d = delegate()) {
        d->handleLibraryChangeApp();
    }
    // Checks that the table still shows the rows from before the delete. With three libraries it
    // had four rows; libraries_ now holds two, and two plus two is four. A table view needs its
    // old count, less the deleted rows, to equal what the data source now reports, so any other
    // state takes the full reload.
    const bool rowsMatch = unchanged && tableView->numberOfRowsInSection(0) == static_cast<long>(libraries_.size()) + 2;
    if (rowsMatch) {
        // The closure holds the table itself and not the controller, so it does not depend on the
        // controller's lifetime.
        ui::View::animateWithDuration(0.4, [table = tableView, deletedRow] {
            table->beginUpdates();
            table->deleteRowsAtIndexPaths({ns::IndexPath::indexPathForRow(deletedRow, 0)},
                                          ui::TableViewRowAnimation::Fade);
            table->endUpdates();
        });
    } else {
        // The list moved under the prompt: show it as it now is.
        refreshData();
        tableView->reloadData();
    }
    // The update's 0.4 s, then 0.5 s, on the clock.
    auto self = std::static_pointer_cast<VoruzaColorDesignLibraryViewController>(shared_from_this());
    // The step carries the hold with it, so touches stay ignored after this method returns. If the
    // step is cancelled, the closure is destroyed and the hold ends with it.
    voruzacolor::performLater<VoruzaColorDesignLibraryViewController>(
        self, "finishDeleteRow", 0.4 + 0.5,
        [hold](VoruzaColorDesignLibraryViewController& list) { list.finishDeleteRow(hold); });
}

void VoruzaColorDesignLibraryViewController::finishDeleteRow(const std::shared_ptr<InteractionHold>& hold)
{
    // Set before the reload, and left on for 0.4 s more, so that cells built by the reload or
    // shortly after it place their delete buttons without sliding.
    preventAnimation_ = true;
    // The rows that remain need new numbers and a new check mark. Going from two libraries to one
    // also turns off the last delete button.
    tableView->reloadData();
    auto self = std::static_pointer_cast<VoruzaColorDesignLibraryViewController>(shared_from_this());
    voruzacolor::performLater<VoruzaColorDesignLibraryViewController>(
        self, "continueCellAnimation", 0.4,
        [hold](VoruzaColorDesignLibraryViewController& list) { list.continueCellAnimation(hold); });
}

void VoruzaColorDesignLibraryViewController::continueCellAnimation(const std::shared_ptr<InteractionHold>& hold)
{
    preventAnimation_ = false;
    // Gives touches back about 1.3 s after the confirmed delete, 0.9 s for the first step and 0.4
    // s for this one. The hold's destructor then finds nothing to end.
    hold->release();
}

void VoruzaColorDesignLibraryViewController::handleEditButtonClick()
{
    // The table's own editing flag is the state that gets toggled; the controller keeps no second
    // one to fall out of step.
    setEditMode(!tableView->isEditing());
}

void VoruzaColorDesignLibraryViewController::setEditMode(bool editing)
{
    // Must come before the reload at the end, because the rows read isEditing() to decide whether
    // names can be edited and delete buttons shown.
    tableView->setEditing(editing, true);
    editButton->setTitle(text(editing ? "MENU_ITEM_MYLIBRARY_DONE" : "MENU_ITEM_MYLIBRARY_EDIT"),
                         ui::ControlStateNormal);
    // Leaving edit mode may end a name edit without the return key, so the scroll is taken back
    // here too. Clearing the flag makes sure it happens once per push.
    if (!editing && needsRewind_) {
        needsRewind_ = false;
        const ui::Point offset = tableView->contentOffset();
        // Stops at the top: from an offset of 100, going back 216 would give -116, so 0 is used.
        tableView->setContentOffset({offset.x, std::max(0.0, offset.y - kRewind)}, true);
    }
    tableView->reloadData();
}

// Moves a row in the lower half of the view up to a third of its height. In a view 600 high at
// offset 0, a row at 420 is beyond 300, so the table scrolls to 420 - 200 = 220 and the row ends
// up 200 from the top.
void VoruzaColorDesignLibraryViewController::handleTextEditBegin(VoruzaColorDesignLibraryTableViewCell& cell)
{
    const ui::Point top = cell.convertPointToView({0, 0}, tableView.get());
    const double viewHeight = view()->bounds().height();
    const ui::Point offset = tableView->contentOffset();
    // The converted point counts from the start of the content, so the scroll offset is subtracted
    // to get the position on screen.
    if (top.y - offset.y > viewHeight / 2) {
        tableView->setContentOffset({offset.x, top.y - viewHeight / 3}, true);
        needsRewind_ = true;
    }
}

void VoruzaColorDesignLibraryViewController::handleTextEditCommit(VoruzaColorDesignLibraryTableViewCell& cell)
{
    auto path = tableView->indexPathForCell(cell);
    // Only a rename of the current library is passed on to the delegate. A cell the table cannot
    // place is not reported, but the scroll below is still taken back.
    if (path && path->section == 0 && path->row() == selectedRow_) {
        if (auto d = delegate()) {
            d->handleLibraryNameChange();
        }
    }
    if (needsRewind_) {
        needsRewind_ = false;
        const ui::Point offset = tableView->contentOffset();
        tableView->setContentOffset({offset.x, std::max(0.0, offset.y - kRewind)}, true);
    }
}

// The address comes from the localized texts, so it can differ by language. Without an application
// the tap does nothing.
void VoruzaColorDesignLibraryViewController::handleLearnMore()
{
    if (auto app = ui::Application::sharedApplicationIfMade()) {
        (void)app->openURL(text("MENU_ITEM_MYLIBRARY_LEARN_MORE_URL"));
    }
}

// Serves the button on the moved notice and opens a different address from the create row's
// button.
void VoruzaColorDesignLibraryViewController::LearnMoreClicked()
{
    if (auto app = ui::Application::sharedApplicationIfMade()) {
        (void)app->openURL(text("MENU_ITEM_MYLIBRARY_LIBRARY_MIGRATION_URL"));
    }
}
