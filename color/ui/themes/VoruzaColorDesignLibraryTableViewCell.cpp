/*
 * Builds three kinds of table row in code and fills them with localized text: a design library
 * with its name and counts, a row for creating a library, and a notice about moved themes. Each
 * prototype creates the subviews, pins them with constraints and calls awakeFromNib last. The
 * library row is then filled through setLibrary or setIsTintaraBackend, which share the same
 * labels, so the later call decides what is shown. Delete taps and name edits are passed to the
 * row's delegate, and a finished edit is also written to the shared design library and announced
 * by notification.
 */
#include "color/ui/themes/VoruzaColorDesignLibraryTableViewCell.h"

#include "color/model/VoruzaColorAppModel.h"
#include "color/service/VoruzaColorDesignLibrary.h"
#include "color/ui/VoruzaColorConstants.h"
#include "color/ui/VoruzaColorSceneLayout.h"
#include "color/ui/VoruzaColorViewConstants.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/controls/ImageNamed.h"

namespace {

using A = ui::LayoutAttribute;
using voruzacolor::pin;
using voruzacolor::pinSize;

// Leading offsets of the 30 point wide delete button. At 10 it covers 10 to 40 and the text starts
// at 45; at -40 it ends at -10, outside the row, and the text starts at -5. Changing one constant
// therefore moves the text as well.
constexpr double kDeleteShown = 10;
constexpr double kDeleteHidden = -40;

std::shared_ptr<VoruzaColorUXConfiguration> colors()
{
    return VoruzaColorConstants::sharedConstants()->uxColors();
}

std::string text(const std::string& key)
{
    return VoruzaColorAppModel::localizedString(key);
}

// Images are looked up in the framework's bundle, so they are found whichever app hosts the rows.
cg::Image bundleImage(const std::string& name)
{
    return ui::imageNamed(name, VoruzaColorAppModel::getFrameworkBundle());
}

std::shared_ptr<ui::Button> textButton()
{
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->titleLabel()->setFont(VoruzaColorViewConstants::uiRegularFontWithSize(15));
    return button;
}

} // namespace

std::shared_ptr<VoruzaColorDesignLibraryTableViewCell> VoruzaColorDesignLibraryTableViewCell::prototype()
{
    auto cell = make<VoruzaColorDesignLibraryTableViewCell>();
    cell->setUpCell(ui::TableViewCellStyle::Default, kReuseIdentifier);
    const auto content = cell->contentView();

    // Left to right: the delete button (off the edge until edit mode), the name and counts, the badge in
    // front of the name when shared, the status image at the right.
    cell->deleteButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    cell->deleteButton->setImage(bundleImage("library_delete"), ui::ControlStateNormal);
    cell->deleteButton->setHidden(true);
    content->addSubview(cell->deleteButton);
    pinSize(cell->deleteButton, A::Width, 30);
    pinSize(cell->deleteButton, A::Height, 30);
    pin(cell->deleteButton, A::CenterY, content, A::CenterY);
    // The constraint is kept because showing and hiding the button works by changing its constant.
    cell->deleteButtonXpositionConstraint = pin(cell->deleteButton, A::Leading, content, A::Leading, kDeleteHidden);

    cell->statusImage = ui::ImageView::create();
    content->addSubview(cell->statusImage);
    pinSize(cell->statusImage, A::Width, 21);
    pinSize(cell->statusImage, A::Height, 18);
    pin(cell->statusImage, A::CenterY, content, A::CenterY);
    pin(cell->statusImage, A::Trailing, content, A::Trailing, -15);

    cell->textView = ui::View::create();
    content->addSubview(cell->textView);
    // The text fills what the button and status image leave. In a 320 wide row the image starts at
    // 284, so the text ends at 274.
    pin(cell->textView, A::Leading, cell->deleteButton, A::Trailing, 5);
    pin(cell->textView, A::Trailing, cell->statusImage, A::Leading, -10);
    // With 8 points above and below, the 24 point name and the 16 point count line need a row at
    // least 56 high to avoid overlapping.
    pin(cell->textView, A::Top, content, A::Top, 8);
    pin(cell->textView, A::Bottom, content, A::Bottom, -8);

    cell->collaborationImage = ui::ImageView::create();
    cell->collaborationImage->setHidden(true);
    cell->textView->addSubview(cell->collaborationImage);
    pinSize(cell->collaborationImage, A::Width, 22);
    pinSize(cell->collaborationImage, A::Height, 22);
    pin(cell->collaborationImage, A::Leading, cell->textView, A::Leading);
    pin(cell->collaborationImage, A::Top, cell->textView, A::Top);

    cell->libraryRenameField = ui::TextField::create();
    cell->libraryRenameField->setFont(VoruzaColorViewConstants::uiRegularFontWithSize(16));
    cell->libraryRenameField->setReturnKeyType(ui::ReturnKeyType::Done);
    cell->textView->addSubview(cell->libraryRenameField);
    // Kept so that setLibrary can move the name aside for the badge and back again.
    cell->libraryNameLeftConstraint = pin(cell->libraryRenameField, A::Leading, cell->textView, A::Leading);
    pin(cell->libraryRenameField, A::Trailing, cell->textView, A::Trailing);
    pin(cell->libraryRenameField, A::Top, cell->textView, A::Top);
    pinSize(cell->libraryRenameField, A::Height, 24);

    cell->shapeCountLabel = ui::Label::create();
    cell->shapeCountLabel->setFont(VoruzaColorViewConstants::uiLightFontWithSize(12));
    cell->textView->addSubview(cell->shapeCountLabel);
    pin(cell->shapeCountLabel, A::Leading, cell->textView, A::Leading);
    pin(cell->shapeCountLabel, A::Trailing, cell->textView, A::Trailing);
    pin(cell->shapeCountLabel, A::Bottom, cell->textView, A::Bottom);
    pinSize(cell->shapeCountLabel, A::Height, 16);

    // The cell owns the button and the button owns this handler. A strong pointer in the handler
    // would close the circle and the cell would never be freed.
    std::weak_ptr<VoruzaColorDesignLibraryTableViewCell> weak = cell;
    cell->deleteButton->addTarget(ns::Selector(cell.get(), "handleDeleteClick:",
                                               [weak] {
                                                   if (auto self = weak.lock()) {
                                                       self->handleDeleteClick();
                                                   }
                                               }),
                                  ui::ControlEventTouchUpInside);
    // The cell is its own field's delegate, so the textField methods below receive the start, the
    // end and the return key of a rename.
    cell->libraryRenameField->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(cell));
    cell->awakeFromNib();
    return cell;
}

void VoruzaColorDesignLibraryTableViewCell::awakeFromNib()
{
    ui::TableViewCell::awakeFromNib();
    // The built-in label would lie over the custom name and count views.
    textLabel()->setHidden(true);
}

// Shows a library's name, counts and sharing badge. A null library gives an empty name, zero
// counts and no badge. The backend flag is left as it was, so a cell that served as the backend
// row also needs setIsTintaraBackend(false) before deletable looks at its library.
void VoruzaColorDesignLibraryTableViewCell::setLibrary(const std::shared_ptr<VoruzaLibraryComposite>& library)
{
    library_ = library;
    const auto palette = colors();
    libraryRenameField->setText(library ? library->name().value_or("") : "");
    libraryRenameField->setTextColor(palette->darkNeutralTone);
    libraryRenameField->setTintColor(palette->accentColor);
    // Undoes the lock that setIsTintaraBackend puts on the field, in case the cell showed that row
    // before.
    libraryRenameField->setUserInteractionEnabled(true);
    auto bridge = VoruzaColorDesignLibrary::sharedInstance();
    const unsigned long themes =
        library ? bridge->countAssetsinLibrary(library, VoruzaColorDesignLibrary::kThemeAssetType) : 0;
    const unsigned long swatches =
        library ? bridge->countAssetsinLibrary(library, VoruzaColorDesignLibrary::kSwatchAssetType) : 0;
    // The singular is for exactly 1, so zero takes the plural: 1 theme and 0 swatches use
    // IDS_THEME and IDS_SWATCHES.
    const std::string themeWord = text(themes == 1 ? "IDS_THEME" : "IDS_THEMES");
    const std::string swatchWord = text(swatches == 1 ? "IDS_SWATCH" : "IDS_SWATCHES");
    shapeCountLabel->setTextColor(palette->mediumNeutralTone);
    shapeCountLabel->setText(
        ns::formatLocalized(text("THEME_AND_SWATCH_COUNT_FORMAT"), "%ld %@, %ld %@",
                            {static_cast<long>(themes), themeWord, static_cast<long>(swatches), swatchWord}));
    if (library && library->collaboration() != 0) {
        // The badge is 22 wide, so an offset of 29 leaves a gap of 7 before the name.
        voruzacolor::setConstant(libraryNameLeftConstraint, 29);
        collaborationImage->setImage(bundleImage("badge-collaborated-library"));
        collaborationImage->setRenderingMode(ui::ImageRenderingMode::AlwaysTemplate);
        collaborationImage->setTintColor(palette->accentColor);
        collaborationImage->setHidden(false);
    } else {
        // A reused cell may have shown a shared library before; without this reset the name would
        // stay indented with no badge beside it.
        voruzacolor::setConstant(libraryNameLeftConstraint, 0);
        collaborationImage->setHidden(true);
    }
}

// Turns the row into the fixed "my themes" entry. Passing false only records the flag and leaves
// the contents to setLibrary; passing true must come after any setLibrary call, as it replaces the
// name and counts.
void VoruzaColorDesignLibraryTableViewCell::setIsTintaraBackend(bool tintara)
{
    isTintaraBackend_ = tintara;
    if (!tintara) {
        return;
    }
    // With no library held, the end of an edit cannot rename one that this cell showed earlier.
    library_ = nullptr;
    const auto collection = VoruzaColorAppModel::sharedModel().myThemeCollection();
    const long count = collection ? static_cast<long>(collection->collection()->count()) : 0;
    const std::string word = text(count == 1 ? "IDS_THEME" : "THEMES");
    shapeCountLabel->setTextColor(colors()->mediumNeutralTone);
    shapeCountLabel->setText(ns::formatLocalized(text("THEME_COUNT_FORMAT"), "%ld %@", {count, word}));
    libraryRenameField->setText(text("MY_THEMES"));
    libraryRenameField->setUserInteractionEnabled(false);
}

void VoruzaColorDesignLibraryTableViewCell::setEditEnabled(bool enabled)
{
    // Separate from the user interaction switch used above; the field accepts typing only while
    // both are on, so enabling it here does not open the backend row's name to editing.
    libraryRenameField->setEnabled(enabled);
}

void VoruzaColorDesignLibraryTableViewCell::didTransitionToState(unsigned long state)
{
    ui::TableViewCell::didTransitionToState(state);
    // The state is compared as a whole, not bit by bit. A combined state, such as the edit control
    // together with a delete confirmation, matches neither branch and leaves the field as it was.
    if (state == ui::TableViewCellStateShowingEditControlMask) {
        libraryRenameField->setEnabled(true);
    } else if (state == ui::TableViewCellStateDefaultMask) {
        libraryRenameField->setEnabled(false);
    }
}

void VoruzaColorDesignLibraryTableViewCell::setDeleteEnabled(bool enabled, bool animate)
{
    if (enabled) {
        showDeleteMode(animate);
    } else {
        hideDeleteMode(animate);
    }
}

bool VoruzaColorDesignLibraryTableViewCell::deletable() const
{
    if (isTintaraBackend_) {
        return false;
    }
    auto current = VoruzaColorDesignLibrary::sharedInstance()->currentLibrary();
    // Refuses only the current library, matched by id and not by pointer. If this row has no
    // library, or there is no current one, the answer is true.
    return !(library_ && current && current->libraryId() == library_->libraryId());
}

void VoruzaColorDesignLibraryTableViewCell::showDeleteMode(bool animated)
{
    // A row that may not be deleted still shows its button, dimmed to half. The tap is refused
    // later, in handleDeleteClick.
    const double alpha = deletable() ? 1.0 : 0.5;
    deleteButton->setHidden(false);
    // Starting from zero makes the button fade in while it slides; hideDeleteMode does not touch
    // the alpha, so it has to be set here each time.
    deleteButton->setAlpha(0);
    std::weak_ptr<VoruzaColorDesignLibraryTableViewCell> weak =
        std::static_pointer_cast<VoruzaColorDesignLibraryTableViewCell>(shared_from_this());
    ui::View::animateWithDuration(animated ? 0.4 : 0, [weak, alpha] {
        if (auto self = weak.lock()) {
            self->deleteButton->setAlpha(alpha);
            self->deleteButtonXpositionConstraint->setConstant(kDeleteShown);
            // Changing the constant only marks the layout as out of date. Laying out inside the
            // animation block is what turns the change into movement; otherwise the button would
            // jump on a later pass.
            self->layoutIfNeeded();
        }
    });
}

void VoruzaColorDesignLibraryTableViewCell::hideDeleteMode(bool animated)
{
    // Finishes any pending layout first, so the animation below contains the slide and nothing
    // else.
    layoutIfNeeded();
    std::weak_ptr<VoruzaColorDesignLibraryTableViewCell> weak =
        std::static_pointer_cast<VoruzaColorDesignLibraryTableViewCell>(shared_from_this());
    ui::View::animateWithDuration(
        animated ? 0.4 : 0,
        [weak] {
            if (auto self = weak.lock()) {
                self->deleteButtonXpositionConstraint->setConstant(kDeleteHidden);
                self->layoutIfNeeded();
            }
        },
        [weak](bool) {
            // The button is hidden in the completion step, once the slide is over. Hiding it
            // earlier would make it vanish before it had moved.
            if (auto self = weak.lock()) {
                self->deleteButton->setHidden(true);
            }
        });
}

void VoruzaColorDesignLibraryTableViewCell::handleDeleteClick()
{
    // The dimmed button still receives taps, so this check is what keeps the current library and
    // the backend row from reaching the delegate.
    if (!deletable()) {
        return;
    }
    if (auto d = delegate()) {
        d->handleDeleteClick(*this);
    }
}

void VoruzaColorDesignLibraryTableViewCell::textFieldDidBeginEditing(ui::TextField&)
{
    if (auto d = delegate()) {
        d->handleTextEditBegin(*this);
    }
}

void VoruzaColorDesignLibraryTableViewCell::textFieldDidEndEditing(ui::TextField& field)
{
    if (library_) {
        auto name =
            VoruzaColorDesignLibrary::sharedInstance()->setNameForLibraryGuid(library_->libraryId(), field.text());
        // The field shows the name that the design library returns, which may differ from what was
        // typed; if none comes back, it is emptied.
        field.setText(name.value_or(""));
    }
    // Posted at the end of every edit, even when the text is unchanged or the row holds no
    // library, so observers should not take it as proof of a new name.
    ns::NotificationCenter::defaultCenter().postNotificationName(kVoruzaColorLibraryNameChangeNotification);
}

bool VoruzaColorDesignLibraryTableViewCell::textFieldShouldReturn(ui::TextField& field)
{
    (void)field.resignFirstResponder();
    // Giving up first responder ends the edit, so textFieldDidEndEditing has normally stored the
    // name before the delegate hears of the commit.
    if (auto d = delegate()) {
        d->handleTextEditCommit(*this);
    }
    // The return key has been dealt with here, so the field is told not to apply its default
    // action.
    return false;
}

std::shared_ptr<VoruzaColorDesignLibraryCreateTableViewCell> VoruzaColorDesignLibraryCreateTableViewCell::prototype()
{
    auto cell = make<VoruzaColorDesignLibraryCreateTableViewCell>();
    cell->setUpCell(ui::TableViewCellStyle::Default, kReuseIdentifier);
    const auto content = cell->contentView();
    // Made first because the create button's right edge is pinned to it. In a 320 wide row this
    // button covers 226 to 310 and the create button 10 to 222.
    cell->learnMoreButton = textButton();
    // Replaces the size 15 font from textButton with 13, to suit the narrow 84 point width.
    cell->learnMoreButton->titleLabel()->setFont(VoruzaColorViewConstants::uiRegularFontWithSize(13));
    content->addSubview(cell->learnMoreButton);
    pin(cell->learnMoreButton, A::Trailing, content, A::Trailing, -10);
    pin(cell->learnMoreButton, A::CenterY, content, A::CenterY);
    pinSize(cell->learnMoreButton, A::Height, 40);
    pinSize(cell->learnMoreButton, A::Width, 84);
    cell->createNewButton = textButton();
    cell->createNewButton->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Left);
    cell->createNewButton->setTitleEdgeInsets({0, 8, 0, 0});
    content->addSubview(cell->createNewButton);
    pin(cell->createNewButton, A::Leading, content, A::Leading, 10);
    pin(cell->createNewButton, A::Trailing, cell->learnMoreButton, A::Leading, -4);
    pin(cell->createNewButton, A::CenterY, content, A::CenterY);
    pinSize(cell->createNewButton, A::Height, 40);
    // Has to come after both buttons exist: awakeFromNib skips a null button, which would then
    // keep no title or colours.
    cell->awakeFromNib();
    return cell;
}

void VoruzaColorDesignLibraryCreateTableViewCell::awakeFromNib()
{
    ui::TableViewCell::awakeFromNib();
    const auto palette = colors();
    if (createNewButton) {
        // Template rendering makes the icon take the tint, so it is drawn in the dark neutral tone
        // while the title keeps the accent colour.
        createNewButton->setImage(bundleImage("new_library"), ui::ControlStateNormal,
                                  ui::ImageRenderingMode::AlwaysTemplate);
        createNewButton->setTintColor(palette->darkNeutralTone);
        createNewButton->setTitleColor(palette->accentColor, ui::ControlStateNormal);
        createNewButton->setTitle(text("MENU_ITEM_MYLIBRARY_CREATE_NEW"), ui::ControlStateNormal);
    }
    if (learnMoreButton) {
        learnMoreButton->setTitleColor(palette->accentColor, ui::ControlStateNormal);
        learnMoreButton->setTitle(text("MENU_ITEM_MYLIBRARY_LEARN_MORE"), ui::ControlStateNormal);
    }
}

std::shared_ptr<VoruzaColorThemesMovedTableViewCell> VoruzaColorThemesMovedTableViewCell::prototype()
{
    auto cell = make<VoruzaColorThemesMovedTableViewCell>();
    cell->setUpCell(ui::TableViewCellStyle::Default, kReuseIdentifier);
    const auto content = cell->contentView();
    cell->themesMovedLabel = ui::Label::create();
    // Zero means no limit on lines, so the message wraps within its width. Its top and bottom are
    // pinned 6 points from the row's edges, so a longer translation needs a taller row.
    cell->themesMovedLabel->setNumberOfLines(0);
    cell->themesMovedLabel->setFont(VoruzaColorViewConstants::uiLightFontWithSize(12));
    content->addSubview(cell->themesMovedLabel);
    pin(cell->themesMovedLabel, A::Leading, content, A::Leading, 15);
    pin(cell->themesMovedLabel, A::Top, content, A::Top, 6);
    pin(cell->themesMovedLabel, A::Bottom, content, A::Bottom, -6);
    cell->learnMoreButton = textButton();
    content->addSubview(cell->learnMoreButton);
    pin(cell->learnMoreButton, A::Trailing, content, A::Trailing, -10);
    pin(cell->learnMoreButton, A::CenterY, content, A::CenterY);
    pinSize(cell->learnMoreButton, A::Height, 40);
    pinSize(cell->learnMoreButton, A::Width, 100);
    // Pinned last, since the button has to exist first. In a 320 wide row the button starts at
    // 210, so the label runs from 15 to 202 and has 187 points to wrap in.
    pin(cell->themesMovedLabel, A::Trailing, cell->learnMoreButton, A::Leading, -8);
    cell->awakeFromNib();
    return cell;
}

void VoruzaColorThemesMovedTableViewCell::awakeFromNib()
{
    ui::TableViewCell::awakeFromNib();
    const auto palette = colors();
    // The null checks let this run on a cell whose subviews have not been built; it then sets
    // nothing, which is why prototype calls it at the end.
    if (themesMovedLabel) {
        themesMovedLabel->setTextColor(palette->mediumNeutralTone);
        themesMovedLabel->setText(text("THEMES_MOVED_MESSAGE"));
    }
    if (learnMoreButton) {
        learnMoreButton->setTitleColor(palette->accentColor, ui::ControlStateNormal);
        learnMoreButton->setTitle(text("MENU_ITEM_MYLIBRARY_LEARN_MORE"), ui::ControlStateNormal);
    }
}
