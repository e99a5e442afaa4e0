/*
 * Builds one column of the settings, a header bar over a collection view, and fills it from
 * whichever menu collection it is given. The build step lays out the views once and registers the
 * makers of rows and section headers; setMenuCollection then binds rows, title and back button to
 * a menu, and can be called again to show another. The menu collection is data source and delegate
 * of the collection view, so the column keeps no row content itself. Back taps leave through a
 * weak delegate, and appear and disappear calls are passed on to the current collection.
 */
#include "sharedui/settings/OGQSettingsMenuView.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/Label.h"
#include "sharedui/settings/OGQSettingsData.h"
#include "sharedui/rows/OGQSettingsMenuAvatarCell.h"
#include "sharedui/rows/OGQSettingsMenuBackupProgressCell.h"
#include "sharedui/rows/OGQSettingsMenuCopyrightInfoCell.h"
#include "sharedui/rows/OGQSettingsMenuDescriptionCell.h"
#include "sharedui/rows/OGQSettingsMenuDrillDownCell.h"
#include "sharedui/rows/OGQSettingsMenuFolivoCell.h"
#include "sharedui/rows/OGQSettingsMenuHeader.h"
#include "sharedui/rows/OGQSettingsMenuLabelCellBase.h"
#include "sharedui/rows/OGQSettingsMenuQJStorageCell.h"
#include "sharedui/rows/OGQSettingsMenuSocialCell.h"
#include "sharedui/rows/OGQSettingsMenuSubmitReviewCell.h"
#include "sharedui/rows/OGQSettingsMenuSwitchCell.h"
#include "sharedui/rows/OGQSettingsMenuUsageLearnMoreCell.h"
#include "sharedui/base/OGQResources.h"
#include "sharedui/base/OGQSettingsConstants.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQViewConstants.h"

namespace {

constexpr double kStatusBarHeight = 20;
// Serves twice: as the back button's distance from the left edge and as the gap allowed for
// between its chevron and its title.
constexpr double kBackButtonInset = 15;
constexpr double kBackButtonFontSize = 17;
constexpr double kTitleFontSize = 17;

} // namespace

std::shared_ptr<OGQSettingsMenuView>
OGQSettingsMenuView::initWithFrame(const ui::Rect& frame, std::weak_ptr<OGQSettingsMenuViewDelegate> menuDelegate,
                                   std::weak_ptr<OGQSettingsData> settingsData)
{
    // Creation and building are separate steps because build calls shared_from_this, which needs a
    // shared_ptr that already owns the view.
    auto view = make<OGQSettingsMenuView>();
    view->setFrame(frame);
    view->menuDelegate_ = std::move(menuDelegate);
    // Has to be in place before build, which reads the button height and the accent colour from
    // it.
    view->settingsData_ = std::move(settingsData);
    view->setBackgroundColor(OGQSettingsConstants::backgroundColor());
    view->build(frame);
    return view;
}

// Lays the column out from top to bottom. With a button height of 44 in a frame 568 high, a
// phone's header spans 20 to 64 and the rows get the remaining 504; on a pad the header starts at
// 0 and the rows get 524.
void OGQSettingsMenuView::build(const ui::Rect& frame)
{
    const double width = frame.width();
    const bool pad = OGQUIDeviceCurrentDeviceIsPad();
    auto data = settingsData_.lock();
    // The data is held weakly and may be gone; the usual row height then stands in.
    const double buttonHeight = data ? data->buttonHeight() : OGQSettingsConstants::labelCellHeight();
    double headerY = 0;
    if (!pad) {
        // The strip takes the application frame's width, not the column's.
        statusBarStrip_ = ui::View::create({0, 0, OGQViewConstants::appFrame().width(), kStatusBarHeight});
        statusBarStrip_->setBackgroundColor(OGQViewConstants::headerFooterColor());
        addSubview(statusBarStrip_);
        headerY = kStatusBarHeight;
    }

    headerContainer_ = ui::View::create({0, headerY, width, buttonHeight});
    headerContainer_->setBackgroundColor(OGQViewConstants::headerFooterColor());
    addSubview(headerContainer_);

    title_ = ui::Label::create({0, 0, width, buttonHeight});
    title_->setFont(OGQViewConstants::uiNormalFontWithSize(kTitleFontSize));
    title_->setTextAlignment(cg::TextAlignment::Center);
    title_->setTextColor(OGQUIColorWithHex(0x3A3A3A, 1));
    headerContainer_->addSubview(title_);
    const double line = OGQViewConstants::dividerSize();
    // The line lies inside the title's bottom edge, so the header stays exactly one button height
    // tall and the rows can start right below it.
    auto titleDivider = ui::View::create({0, title_->frame().height() - line, width, line});
    titleDivider->setBackgroundColor(OGQViewConstants::dividerColor());
    headerContainer_->addSubview(titleDivider);

    auto layout = ui::CollectionViewFlowLayout::create();
    layout->setMinimumInteritemSpacing(0);
    layout->setMinimumLineSpacing(0);
    const double top = headerContainer_->frame().maxY();
    menuCollectionView_ = ui::CollectionView::create({0, top, width, frame.height() - top}, layout);
    menuCollectionView_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    // Off until viewWillAppear turns it on: the panel keeps several columns alive at once,
    // including ones out of sight.
    menuCollectionView_->setScrollsToTop(false);
    menuCollectionView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleHeight);
    // Comes after the collection view has its frame, whose width the makers use, and before a menu
    // collection is set, whose rows need the makers.
    registerCells();
    addSubview(menuCollectionView_);

    // Added after the rows so that it lies over them; it runs the full height, header included,
    // and stretches with the column.
    auto rightDivider = ui::View::create({width - line, 0, line, frame.height()});
    rightDivider->setBackgroundColor(OGQViewConstants::dividerColor());
    rightDivider->setAutoresizingMask(ui::ViewAutoresizingFlexibleHeight);
    addSubview(rightDivider);

    // The button gets neither frame nor title here, since both depend on the menu shown;
    // setMenuCollection supplies them.
    if (!pad) {
        backButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
        // The view owns the button and the button owns this action, so a strong pointer here would
        // keep the view alive for good.
        std::weak_ptr<OGQSettingsMenuView> weak = std::static_pointer_cast<OGQSettingsMenuView>(shared_from_this());
        backButton_->addTarget(ns::Selector(this, "backButtonTapped:",
                                            [weak] {
                                                if (auto self = weak.lock())
                                                    self->backButtonTapped();
                                            }),
                               ui::ControlEventTouchUpInside);
        const ui::Color accent = data ? data->accentColor() : ui::Color{0, 0, 0, 1};
        backButton_->setTitleColor(accent, ui::ControlStateNormal);
        backButton_->setTintColor(accent);
        backButton_->titleLabel()->setFont(OGQViewConstants::uiLightFontWithSize(kBackButtonFontSize));
        // From the left edge: centred, the image's right inset would push the chevron out of the bar.
        backButton_->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Left);
        headerContainer_->addSubview(backButton_);
    }
}

// Gives the collection view a maker for each built-in kind of row and section header, under the
// identifier the class itself reports. A menu collection using another row class needs it
// registered too, as the panel's registerCustomCellClass does for its columns.
void OGQSettingsMenuView::registerCells()
{
    // Rows are made at the column's width and the usual height of their kind; the layout then gives each its
    // frame and the rows follow by their autoresizing.
    const double width = menuCollectionView_->frame().width();
    const double row = OGQSettingsConstants::labelCellHeight();
    // The makers are kept and run after this method has returned, which is why they capture the
    // width and height by value.
    auto cell = [this](auto make, const std::string& identifier) {
        menuCollectionView_->registerClass(ui::CollectionView::CellMaker(make), identifier);
    };
    // The avatar, Folivo and storage rows bring a height of their own; the other kinds start at
    // the label row's height.
    cell(
        [width] {
            return OGQSettingsMenuAvatarCell::initWithFrame({0, 0, width, OGQSettingsMenuAvatarCell::height()});
        },
        OGQSettingsMenuAvatarCell::identifier());
    cell(
        [width, row] {
            return OGQSettingsMenuBackupProgressCell::initWithFrame({0, 0, width, row});
        },
        OGQSettingsMenuBackupProgressCell::identifier());
    cell(
        [width] {
            return OGQSettingsMenuFolivoCell::initWithFrame({0, 0, width, OGQSettingsMenuFolivoCell::height()});
        },
        OGQSettingsMenuFolivoCell::identifier());
    cell(
        [width] {
            return OGQSettingsMenuQJStorageCell::initWithFrame({0, 0, width, OGQSettingsMenuQJStorageCell::height()});
        },
        OGQSettingsMenuQJStorageCell::identifier());
    cell(
        [width, row] {
            return OGQSettingsMenuCopyrightInfoCell::initWithFrame({0, 0, width, row});
        },
        OGQSettingsMenuCopyrightInfoCell::identifier());
    cell(
        [width, row] {
            return OGQSettingsMenuDescriptionCell::initWithFrame({0, 0, width, row});
        },
        OGQSettingsMenuDescriptionCell::identifier());
    cell(
        [width, row] {
            return OGQSettingsMenuDrillDownCell::initWithFrame({0, 0, width, row});
        },
        OGQSettingsMenuDrillDownCell::identifier());
    cell(
        [width, row] {
            return OGQSettingsMenuLabelCellBase::initWithFrame({0, 0, width, row});
        },
        OGQSettingsMenuLabelCellBase::identifier());
    cell(
        [width, row] {
            return OGQSettingsMenuSocialCell::initWithFrame({0, 0, width, row});
        },
        OGQSettingsMenuSocialCell::identifier());
    cell(
        [width, row] {
            return OGQSettingsMenuSubmitReviewCell::initWithFrame({0, 0, width, row});
        },
        OGQSettingsMenuSubmitReviewCell::identifier());
    cell(
        [width, row] {
            return OGQSettingsMenuSwitchCell::initWithFrame({0, 0, width, row});
        },
        OGQSettingsMenuSwitchCell::identifier());
    cell(
        [width, row] {
            return OGQSettingsMenuUsageLearnMoreCell::initWithFrame({0, 0, width, row});
        },
        OGQSettingsMenuUsageLearnMoreCell::identifier());

    const ui::Rect header{0, 0, width, OGQSettingsConstants::headerHeight()};
    // Section headers are registered by element kind as well as identifier, so they go through a
    // separate call from the rows.
    auto supplementary = [this](auto make, const std::string& identifier) {
        menuCollectionView_->registerClassForSupplementaryViewOfKind(
            ui::CollectionView::SupplementaryMaker(make), ui::CollectionElementKindSectionHeader, identifier);
    };
    supplementary([header] { return OGQSettingsMenuFolivoHeader::initWithFrame(header); },
                  OGQSettingsMenuFolivoHeader::identifier());
    supplementary([header] { return OGQSettingsMenuHeader::initWithFrame(header); },
                  OGQSettingsMenuHeader::identifier());
    supplementary([header] { return OGQSettingsMenuSyncLocationHeader::initWithFrame(header); },
                  OGQSettingsMenuSyncLocationHeader::identifier());
}

void OGQSettingsMenuView::setMenuCollection(std::shared_ptr<OGQSettingsMenuCollectionProtocol> collection)
{
    // Detaching comes before attaching so that passing the collection already shown works: it
    // loses the view here and gets it back below. In the reverse order it would end up without
    // one.
    if (menuCollection_)
        menuCollection_->setCurrentlyAssociatedCollectionView({});
    menuCollection_ = std::move(collection);
    // Null stops after the detaching; the title, the back button and the collection view's source
    // and delegate are left as they were.
    if (!menuCollection_)
        return;
    menuCollection_->setCurrentlyAssociatedCollectionView(menuCollectionView_);
    menuCollectionView_->setDataSource(menuCollection_);
    menuCollectionView_->setDelegate(menuCollection_);
    // The reload follows the change of source and delegate, so that rows and sizes are asked of
    // the new menu.
    menuCollectionView_->reloadData();
    title_->setText(menuCollection_->menuTitle());
    // A pad's column has no back button, so the title was the last thing to update.
    if (!backButton_)
        return;
    // The same font draws the title and measures it below; with two different fonts the button's
    // width would not match its text.
    const cg::Font font = OGQViewConstants::uiLightFontWithSize(kBackButtonFontSize);
    backButton_->titleLabel()->setFont(font);
    const cg::Image image =
        OGQResources::imageNamed("settings_back.png").imageWithRenderingMode(cg::ImageRenderingMode::AlwaysTemplate);
    // The title names the place the button leads to: menu type 0 leads back to the projects, any
    // other type to the main settings menu.
    const std::string title = OGQLocalizeZString(
        menuCollection_->menuType() == 0 ? "$$$/OGQSettings/SettingsMenuView/MainMenuBackButtonLabel=Projects"
                                         : "$$$/OGQSettings/SettingsMenuView/SubmenuBackButtonLabel=Settings");
    const double imageWidth = image.size().width;
    const double titleWidth = OGQSizeForString(title, font).width;
    auto data = settingsData_.lock();
    const double height = data ? data->buttonHeight() : headerContainer_->frame().height();
    // The width is the sum of chevron, gap and title. With a chevron 13 wide and a title measuring
    // 60, the button is 13 + 15 + 60 = 88 wide and starts at x = 15.
    backButton_->setFrame({kBackButtonInset, 0, imageWidth + kBackButtonInset + titleWidth, height});
    backButton_->setImage(image, ui::ControlStateNormal, ui::ImageRenderingMode::AlwaysTemplate);
    backButton_->setImage(image, ui::ControlStateHighlighted, ui::ImageRenderingMode::AlwaysTemplate);
    // The right inset covers the gap and the title, so that the image keeps its own width: in the
    // example, 88 less 75 leaves 13.
    backButton_->setImageEdgeInsets({0, 0, 0, kBackButtonInset + titleWidth});
    backButton_->setTitleEdgeInsets({});
    backButton_->setTitle(title, ui::ControlStateNormal);
}

// Refreshes the rows alone; the title and back button change only through setMenuCollection.
void OGQSettingsMenuView::reloadData()
{
    menuCollectionView_->reloadData();
}

// The panel calls this for a column on show at each change of mode, so a collection may hear
// willAppear twice with no willDisappear between.
void OGQSettingsMenuView::viewWillAppear()
{
    menuCollectionView_->setScrollsToTop(true);
    if (menuCollection_)
        menuCollection_->willAppear();
}

void OGQSettingsMenuView::viewWillDisappear()
{
    menuCollectionView_->setScrollsToTop(false);
    // The check matters from the start: the panel's first showCloseMode reaches submenu columns
    // that have had no collection yet.
    if (menuCollection_)
        menuCollection_->willDisappear();
}

// Derives two labels from one: "OGQSettingsPanelMainMenu" gives "OGQSettingsPanelMainMenuTitle"
// and "OGQSettingsPanelMainMenuCollectionView". The parts then stay distinct between columns as
// long as the labels passed in differ.
void OGQSettingsMenuView::setAccessibilityLabel(const std::string& label)
{
    title_->ui::View::setAccessibilityLabel(label + "Title");
    menuCollectionView_->ui::View::setAccessibilityLabel(label + "CollectionView");
}

// Passes the view itself along, so that the delegate can tell from its menu collection which menu
// was left. Without a living delegate the tap does nothing.
void OGQSettingsMenuView::backButtonTapped()
{
    if (auto delegate = menuDelegate_.lock())
        delegate->backButtonTappedInView(*this);
}
