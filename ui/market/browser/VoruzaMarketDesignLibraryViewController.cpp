/*
 * Lists the design libraries in a table whose last row takes the name of a new one. Loading the
 * view starts a sync; until the libraries are loaded the table has no rows, and after that
 * reloadLibraries sorts them and rebuilds a name lookup that must match the row order. A tap and a
 * selection made in code both end in tableViewDidSelectRowAtIndexPath, which reports to the
 * delegate. A typed name travels from the field through its cell to the picker, and
 * createCompositeForName either selects the library that already has that name or creates one.
 */
#include "ui/market/browser/VoruzaMarketDesignLibraryViewController.h"

#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaMarketDesignLibrary.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/text/StringEncoding.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/TableView.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/market/browser/VoruzaUXMarketAssetBrowserImpl.h"

#include <algorithm>
#include <tuple>

namespace {

using Picker = VoruzaMarketDesignLibraryViewController;
using ExistingCell = VoruzaMarketDesignLibraryExistingCell;
using NewCell = VoruzaMarketDesignLibraryNewCell;

const cg::Color kPickerText{63 / 255.0, 76 / 255.0, 86 / 255.0, 1};
const cg::Color kPickerSeparator{0xd7 / 255.0, 0xdd / 255.0, 0xe0 / 255.0, 1};
// The margin at either side of a row; kPickerMark below is the side of the square that holds a
// checkmark or plus.
constexpr double kPickerInset = 15;
constexpr double kPickerMark = 18;

cg::Font pickerFont(double size)
{
    return cg::Font::fontWithName("VoruzaClean-Light", size).value_or(cg::Font::systemFont(size));
}

// An image that cannot be found becomes an empty one, so the row still lays out, without its mark.
cg::Image pickerImage(const char* name)
{
    return VoruzaUXMarketAssetBrowserImpl::imageNamed(name).value_or(cg::Image());
}

std::shared_ptr<ui::ImageView> pickerMark(const char* name)
{
    auto view = ui::ImageView::create();
    view->setImage(pickerImage(name));
    view->setContentMode(ui::ViewContentMode::Center);
    return view;
}

// Every separator of the row shows, also where the table would hide the last one.
void showPickerSeparators(ui::TableViewCell& cell)
{
    auto holder = cell.contentView() ? cell.contentView()->superview() : nullptr;
    if (!holder)
        return;
    // Separators are recognised by the end of their class name, as in "RowSeparatorView", where
    // the last 13 of 16 characters match. The length test comes first because a shorter name would
    // make size() - 13 wrap around.
    for (const auto& view : holder->subviews()) {
        const std::string name = view->className();
        if (name.size() >= 13 && name.compare(name.size() - 13, 13, "SeparatorView") == 0)
            view->setHidden(false);
    }
}

} // namespace

// The existing library's row.

std::shared_ptr<ExistingCell> VoruzaMarketDesignLibraryExistingCell::create()
{
    auto cell = make<ExistingCell>();
    cell->setUpCell(ui::TableViewCellStyle::Default, kReuseIdentifier);
    cell->libLabel = ui::Label::create();
    cell->contentView()->addSubview(cell->libLabel);
    cell->checkbox = pickerMark("design-library-checkmark");
    cell->checkbox->setHidden(true);
    cell->contentView()->addSubview(cell->checkbox);
    return cell;
}

// In a row 250 by 44 the label runs from 15 to 202 and the checkmark from 217 to 235, 13 from the
// top. That leaves one inset between them and one at the right edge.
void VoruzaMarketDesignLibraryExistingCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    const ui::Rect bounds = contentView()->bounds();
    libLabel->setFrame(
        {kPickerInset, 0, std::max(0.0, bounds.size.width - 3 * kPickerInset - kPickerMark), bounds.size.height});
    checkbox->setFrame({bounds.size.width - kPickerInset - kPickerMark, (bounds.size.height - kPickerMark) / 2,
                        kPickerMark, kPickerMark});
    // Comes after the base class has laid out the row, so that the separators' visibility set here
    // is the one that lasts.
    showPickerSeparators(*this);
}

// The checkmark follows the cell's selection state, so it needs no update from the picker.
void VoruzaMarketDesignLibraryExistingCell::setSelected(bool selected, bool animated)
{
    ui::TableViewCell::setSelected(selected, animated);
    checkbox->setHidden(!selected);
}

// The new library's row.

std::shared_ptr<NewCell> VoruzaMarketDesignLibraryNewCell::create()
{
    auto cell = make<NewCell>();
    cell->setUpCell(ui::TableViewCellStyle::Default, kReuseIdentifier);
    auto& content = *cell->contentView();
    cell->plus = pickerMark("design-library-plus");
    content.addSubview(cell->plus);
    cell->libLabel = ui::Label::create();
    content.addSubview(cell->libLabel);
    cell->libTextField = ui::TextField::create();
    cell->libTextField->setReturnKeyType(ui::ReturnKeyType::Done);
    // The row starts as a plus sign and a label; setSelected swaps these for the field.
    cell->libTextField->setHidden(true);
    // Blank margins keep the typed name off the field's edges.
    for (bool left : {true, false}) {
        auto margin = ui::View::create({0, 0, 12, 10});
        if (left) {
            cell->libTextField->setLeftView(margin);
            cell->libTextField->setLeftViewMode(ui::TextFieldViewMode::Always);
        } else {
            cell->libTextField->setRightView(margin);
            cell->libTextField->setRightViewMode(ui::TextFieldViewMode::Always);
        }
    }
    content.addSubview(cell->libTextField);
    cell->checkbox = pickerMark("design-library-checkmark");
    cell->checkbox->setHidden(true);
    content.addSubview(cell->checkbox);
    // Changes and the end of editing reach the picker through the cell's delegate, while the start
    // of editing and the return key reach it through the field's own delegate. Both have to be set
    // on the cell.
    cell->libTextField->addAction(ui::ControlEventEditingChanged, cell, &NewCell::libTextFieldDidChange);
    cell->libTextField->addAction(ui::ControlEventEditingDidEnd, cell, &NewCell::libTextFieldDidEnd);
    return cell;
}

// In a row 250 wide the label starts at 15 + 18 + 8 = 41 and is 194 wide. The field takes the
// label's place from 4 to 206, clear of the checkmark at 217. Both are laid out whichever one is
// visible.
void VoruzaMarketDesignLibraryNewCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    const ui::Rect bounds = contentView()->bounds();
    plus->setFrame({kPickerInset, (bounds.size.height - kPickerMark) / 2, kPickerMark, kPickerMark});
    const double textLeft = kPickerInset + kPickerMark + 8;
    libLabel->setFrame({textLeft, 0, std::max(0.0, bounds.size.width - textLeft - kPickerInset), bounds.size.height});
    libTextField->setFrame(
        {4, 4, std::max(0.0, bounds.size.width - 2 * kPickerInset - kPickerMark), bounds.size.height - 8});
    checkbox->setFrame({bounds.size.width - kPickerInset - kPickerMark, (bounds.size.height - kPickerMark) / 2,
                        kPickerMark, kPickerMark});
    showPickerSeparators(*this);
}

// Selecting the row turns it into an empty field with the keyboard up; deselecting brings back the
// plus and label. The text is cleared on selection and not on deselection, so whoever handles the
// end of editing can still read the typed name.
void VoruzaMarketDesignLibraryNewCell::setSelected(bool selected, bool animated)
{
    ui::TableViewCell::setSelected(selected, animated);
    checkbox->setHidden(!selected);
    libTextField->setHidden(!selected);
    plus->setHidden(selected);
    libLabel->setHidden(selected);
    if (selected) {
        libTextField->setText("");
        (void)libTextField->becomeFirstResponder(); // a field off screen cannot take the keys; typing waits
        // Reports the emptied field by hand, so that the first-use dialog turns its Continue
        // button off before the user types.
        libTextFieldDidChange();
    } else {
        (void)libTextField->resignFirstResponder(); // a field that was not editing has nothing to give up
    }
}

// This is the field's delegate, separate from the cell's delegate_ used by the two methods below.
// The picker passes itself for both.
void VoruzaMarketDesignLibraryNewCell::setLibTextFieldDelegate(const std::shared_ptr<ui::TextFieldDelegate>& delegate)
{
    textFieldDelegate_ = delegate;
    libTextField->setDelegate(delegate);
}

void VoruzaMarketDesignLibraryNewCell::libTextFieldDidChange()
{
    if (auto delegate = delegate_.lock())
        delegate->textFieldDidChange(*libTextField);
}

void VoruzaMarketDesignLibraryNewCell::libTextFieldDidEnd()
{
    if (auto delegate = delegate_.lock())
        delegate->textFieldDidEnd(*libTextField);
}

// The picker.

std::shared_ptr<Picker> VoruzaMarketDesignLibraryViewController::create()
{
    return make<Picker>();
}

std::shared_ptr<VoruzaMarketDesignLibraryTableView> VoruzaMarketDesignLibraryTableView::create(const ui::Rect& frame)
{
    auto table = make<VoruzaMarketDesignLibraryTableView>();
    table->setUpTable(frame, ui::TableViewStyle::Plain);
    return table;
}

// While scrolling is suppressed the new offset is dropped, not kept for later. Both overloads need
// the check, or an animated scroll would still get through.
void VoruzaMarketDesignLibraryTableView::setContentOffset(ui::Point offset)
{
    if (!suppressAutoScroll_)
        ui::TableView::setContentOffset(offset);
}

void VoruzaMarketDesignLibraryTableView::setContentOffset(ui::Point offset, bool animated)
{
    if (!suppressAutoScroll_)
        ui::TableView::setContentOffset(offset, animated);
}

// Installs the table subclass that can hold back scrolling; libraryTable() finds it again by a
// cast. The screen's bounds are a starting size, as the embedding controller sets the frame when
// it lays out.
void VoruzaMarketDesignLibraryViewController::loadView()
{
    adoptTableView(VoruzaMarketDesignLibraryTableView::create(ui::Screen::mainScreen()->bounds()));
}

std::shared_ptr<VoruzaMarketDesignLibraryTableView> VoruzaMarketDesignLibraryViewController::libraryTable()
{
    return std::dynamic_pointer_cast<VoruzaMarketDesignLibraryTableView>(tableView());
}

// On a pad the table's scrolling is held back from the moment the keyboard is about to show until
// it is about to hide. On other devices no observers are added.
void VoruzaMarketDesignLibraryViewController::registerForKeyboardNotifications()
{
    // Old observers go first, so registering again does not leave two for one notification.
    keyboardNotices_.clear();
    if (ns::Device::userInterfaceIdiom() != ns::Device::Idiom::Pad)
        return;
    std::weak_ptr<Picker> weak = self();
    auto observe = [&](const char* name, bool suppress) {
        keyboardNotices_.push_back(ns::NotificationCenter::defaultCenter().addObserver(
            name, nullptr, [weak, suppress](const ns::Notification&) {
                if (auto me = weak.lock())
                    if (auto table = me->libraryTable())
                        table->setSuppressAutoScroll(suppress);
            }));
    };
    observe(ui::KeyboardWillShowNotification, true);
    observe(ui::KeyboardWillHideNotification, false);
}

void VoruzaMarketDesignLibraryViewController::unregisterForKeyboardNotifications()
{
    keyboardNotices_.clear();
}

std::shared_ptr<Picker> VoruzaMarketDesignLibraryViewController::self()
{
    return std::static_pointer_cast<Picker>(shared_from_this());
}

void VoruzaMarketDesignLibraryViewController::viewDidLoad()
{
    ui::TableViewController::viewDidLoad();
    endedWithKeyboard_ = false;
    view()->layer()->setCornerRadius(5);
    auto table = tableView();
    table->setSeparatorColor(kPickerSeparator);
    // An empty footer keeps a plain table from drawing separator lines for rows that do not exist.
    table->setTableFooterView(ui::View::create());
    // The static casts in tableViewCellForRowAtIndexPath rely on each identifier being tied to its
    // own cell class here.
    table->registerClass([] { return ExistingCell::create(); }, ExistingCell::kReuseIdentifier);
    table->registerClass([] { return NewCell::create(); }, NewCell::kReuseIdentifier);
    libraryNameTable_.clear();
    VoruzaMarketDesignLibrary::sharedDesignLibrary()->sync();
}

void VoruzaMarketDesignLibraryViewController::viewWillAppear(bool animated)
{
    ui::TableViewController::viewWillAppear(animated);
    reloadLibraries(nullptr);
    std::weak_ptr<Picker> weak = self();
    // Observing starts before the loaded state is read below. A sync that ended earlier is seen in
    // that state, and one that ends later arrives as a notification.
    syncNotice_ = ns::NotificationCenter::defaultCenter().addObserver(VoruzaMarketDesignLibrarySyncFinishedNotification,
                                                                      nullptr, [weak](const ns::Notification&) {
                                                                          if (auto me = weak.lock())
                                                                              me->syncFinished();
                                                                      });
    librariesLoaded_ = VoruzaMarketDesignLibrary::sharedDesignLibrary()->librariesLoaded();
    registerForKeyboardNotifications();
    // The rows are counted again now that the loaded state is known.
    tableView()->reloadData();
}

void VoruzaMarketDesignLibraryViewController::viewWillDisappear(bool animated)
{
    ui::TableViewController::viewWillDisappear(animated);
    unregisterForKeyboardNotifications();
    syncNotice_ = {};
}

// The first finished sync fills the table. Later ones are ignored while the picker counts as
// loaded, so they do not reload the rows under the user's selection.
void VoruzaMarketDesignLibraryViewController::syncFinished()
{
    if (librariesLoaded_)
        return;
    // Set before the reload, since the row count stays zero without it and the delegate could not
    // select row 0 in the callback.
    librariesLoaded_ = true;
    std::weak_ptr<Picker> weak = self();
    reloadLibraries([weak] {
        if (auto me = weak.lock())
            if (auto delegate = me->delegate())
                delegate->librariesDidFinishLoading();
    });
}

// The completion runs before this returns, after the table has been reloaded, so it may select
// rows. An empty function is allowed.
void VoruzaMarketDesignLibraryViewController::reloadLibraries(const std::function<void()>& completion)
{
    libraries_ = VoruzaMarketDesignLibrary::sharedDesignLibrary()->libraries();
    // Oldest first; libraries made at the same time by name, then id, so that the first row (the one chosen for the
    // user) does not follow the order in which their syncs happened to finish.
    const auto key = [](const auto& library) {
        return std::make_tuple(library->created(), library->name().value_or(""), library->libraryId());
    };
    std::sort(libraries_.begin(), libraries_.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    libraryNameTable_.clear();
    // Maps each lowercased name to its row, which is why it is filled after the sort. When two
    // names differ only in case, the later row wins: "Chairs" in row 0 and "chairs" in row 2 leave
    // 2. Libraries without a name share the empty key, which createCompositeForName does not look
    // up.
    for (std::size_t i = 0; i < libraries_.size(); ++i)
        libraryNameTable_[ns::lowercaseString(libraries_[i]->name().value_or(""))] = i;
    tableView()->reloadData();
    if (completion)
        completion();
}

// One row per library plus the one for a new library, and at least two: no libraries give the
// default library's row and the new one, one library also gives 2, and four give 5.
long VoruzaMarketDesignLibraryViewController::tableViewNumberOfRowsInSection(ui::TableView&, long)
{
    if (!librariesLoaded_)
        return 0;
    return std::max<long>(long(libraries_.size()) + 1, 2);
}

std::shared_ptr<ui::TableViewCell>
VoruzaMarketDesignLibraryViewController::tableViewCellForRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path)
{
    const long rows = tableViewNumberOfRowsInSection(table, 0);
    const auto font = pickerFont(double(fontSize_));
    // The last row is the new library's, whatever the count. The rows before it match positions in
    // libraries_, except when that is empty and row 0 stands for the default library.
    if (path.row() == rows - 1) {
        auto cell =
            std::static_pointer_cast<NewCell>(table.dequeueReusableCellWithIdentifier(NewCell::kReuseIdentifier, path));
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        // The picker listens in both roles: as the field's delegate for the start of editing and
        // the return key, and as the cell's delegate for changes and the end of editing.
        cell->setLibTextFieldDelegate(self());
        cell->setDelegate(self());
        cell->libTextField->setFont(font);
        cell->libTextField->setTextColor(kPickerText);
        cell->libLabel->setFont(font);
        cell->libLabel->setTextColor(kPickerText);
        cell->libLabel->setText(VoruzaUXMarketAssetBrowserImpl::localizedString("MARKET_ASSET_DESIGN_LIB_CREATE_LIB"));
        cell->libTextField->setPlaceholder(
            VoruzaUXMarketAssetBrowserImpl::localizedString("MARKET_ASSET_DESIGN_LIB_CREATE_LIB_DEFAULT_TEXT"));
        return cell;
    }
    auto cell = std::static_pointer_cast<ExistingCell>(
        table.dequeueReusableCellWithIdentifier(ExistingCell::kReuseIdentifier, path));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->libLabel->setFont(font);
    cell->libLabel->setTextColor(kPickerText);
    const auto row = std::size_t(path.row());
    // The empty case is tested first because row 0 then has no entry in libraries_ to read.
    cell->libLabel->setText(libraries_.empty() ? std::string(kDefaultLibraryName)
                                               : libraries_[row]->name().value_or(""));
    return cell;
}

// An inset as wide as the cell leaves the line no room. It need not be undone for other rows,
// because the last row has a cell class of its own and its cell is not reused elsewhere.
void VoruzaMarketDesignLibraryViewController::tableViewWillDisplayCell(ui::TableView& table, ui::TableViewCell& cell,
                                                                       const ns::IndexPath& path)
{
    // No line under the last row.
    if (path.row() >= tableViewNumberOfRowsInSection(table, 0) - 1)
        cell.setSeparatorInset({0, cell.bounds().size.width, 0, 0});
}

void VoruzaMarketDesignLibraryViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&,
                                                                               const ns::IndexPath& path)
{
    // Any new selection drops an earlier choice of the default row, so createChosenDefaultLibrary
    // does nothing once the user has moved to the new library's row.
    defaultLibraryChosen_ = false;
    // This row has no library behind it. Depending on defaultLibrary_ it is created at once and
    // reported like any other, or only marked as chosen until createChosenDefaultLibrary is
    // called.
    if (libraries_.empty() && path.row() == 0) {
        if (defaultLibrary_ == VoruzaMarketDefaultLibrary::MadeWhenChosen) {
            createCompositeForName(kDefaultLibraryName);
            return;
        }
        defaultLibraryChosen_ = true;
        if (auto delegate = this->delegate())
            delegate->defaultLibraryChosen();
        return;
    }
    if (path.row() >= 0 && std::size_t(path.row()) < libraries_.size())
        notifyOfComposite(libraries_[std::size_t(path.row())]);
    // The new library's row opens its field (the cell's selection) and reports nothing yet.
}

// Selects a row as if the user had tapped it, reports included. The row must exist, so call this
// after the libraries have loaded.
void VoruzaMarketDesignLibraryViewController::selectItem(long row, bool animated, ui::TableViewScrollPosition position)
{
    auto table = tableView();
    // For the first row the table is moved to its very top directly, and the selection that
    // follows is told not to scroll.
    if (row == 0 && position == ui::TableViewScrollPosition::Top) {
        table->setContentOffset({0, 0});
        position = ui::TableViewScrollPosition::None;
    }
    const auto path = ns::IndexPath::indexPathForRow(row, 0);
    table->selectRowAtIndexPath(path, animated, position);
    // Selecting in code tells the table's delegate nothing.
    tableViewDidSelectRowAtIndexPath(*table, path);
}

// Reports the library for a name to the delegate before returning, whether it was found or
// created. An empty name does nothing.
void VoruzaMarketDesignLibraryViewController::createCompositeForName(const std::string& name)
{
    if (name.empty())
        return;
    // Names are compared without regard to case, so typing "my chairs" when "My Chairs" exists
    // selects that row, and selectItem does the reporting.
    if (auto it = libraryNameTable_.find(ns::lowercaseString(name)); it != libraryNameTable_.end()) {
        selectItem(long(it->second), true, ui::TableViewScrollPosition::Middle);
        return;
    }
    ns::ErrorPtr error;
    auto library = VoruzaMarketDesignLibrary::sharedDesignLibrary()->createLibraryWithName(name, &error);
    // A refused name reports nothing: the picker stays as it was, and the user is told why.
    if (error) {
        showRefusal(error);
        return;
    }
    // Reached only when the name was not refused. After a refusal the default row stays chosen, so
    // pressing Continue again makes another attempt.
    defaultLibraryChosen_ = false;
    if (library)
        notifyOfComposite(library);
}

// Asks for the library that tableViewDidSelectRowAtIndexPath only marked as chosen. It does
// nothing when another row was selected since, or when the list has gained libraries in the
// meantime.
void VoruzaMarketDesignLibraryViewController::createChosenDefaultLibrary()
{
    if (defaultLibraryChosen_ && libraries_.empty())
        createCompositeForName(kDefaultLibraryName);
}

// Needs an error that is not null, as its description becomes the message. Without a framework
// bundle the title and button show their keys.
void VoruzaMarketDesignLibraryViewController::showRefusal(const ns::ErrorPtr& error)
{
    auto bundle = VoruzaUXAssetBrowserImpl::frameworkBundle();
    auto text = [&bundle](const char* key) { return bundle ? bundle->localizedString(key) : std::string(key); };
    auto alert = ui::AlertController::create(text("IDS_CAPTION_ERROR"), error->localizedDescription(),
                                             ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::create(text("IDS_CAPTION_OK"), ui::AlertActionStyle::Cancel));
    presentViewController(alert, true);
}

void VoruzaMarketDesignLibraryViewController::notifyOfComposite(const std::shared_ptr<VoruzaLibraryComposite>& library)
{
    if (auto delegate = this->delegate())
        delegate->compositeSelected(library);
}

// Dragging the list while a field is held gives up the new library's row. Deselecting it, without
// animation, hides the field and brings back the plus and label.
void VoruzaMarketDesignLibraryViewController::scrollViewWillBeginDragging(ui::ScrollView&)
{
    if (!textField_)
        return;
    auto table = tableView();
    table->deselectRowAtIndexPath(ns::IndexPath::indexPathForRow(tableViewNumberOfRowsInSection(*table, 0) - 1, 0),
                                  false);
    // Moving the pointer out leaves textField_ empty, so a further drag returns at the top until
    // editing begins again.
    auto field = std::move(textField_);
    (void)field->resignFirstResponder(); // the end of editing reports on its own
}

// Kept from here until a drag or the return key lets go of it; scrollViewWillBeginDragging uses it
// to tell whether there is an edit to give up.
void VoruzaMarketDesignLibraryViewController::textFieldDidBeginEditing(ui::TextField& field)
{
    textField_ = std::static_pointer_cast<ui::TextField>(field.shared_from_this());
}

bool VoruzaMarketDesignLibraryViewController::textFieldShouldReturn(ui::TextField& field)
{
    // Set before the field resigns, because textFieldDidEnd reads it to tell the return key from
    // other ways of ending the edit.
    endedWithKeyboard_ = true;
    textField_.reset();
    return field.resignFirstResponder();
}

void VoruzaMarketDesignLibraryViewController::textFieldDidChange(ui::TextField& field)
{
    if (auto delegate = this->delegate())
        delegate->newLibraryTextFieldDidChange(field);
}

void VoruzaMarketDesignLibraryViewController::textFieldDidEnd(ui::TextField& field)
{
    // On the return key the library is created or found before the delegate hears that editing
    // ended. The first-use dialog continues from that second call and by then has received the
    // library through compositeSelected. After a Continue tap the dialog asks for the creation
    // itself.
    if (endedWithKeyboard_ && !field.text().empty())
        createCompositeForName(field.text());
    if (auto delegate = this->delegate())
        delegate->newLibraryTextFieldDidEnd(field, endedWithKeyboard_);
}
