/*
 * Builds the panel in which a ruler pack is chosen, fills its table and passes the choice on to
 * the ruler. The data source asks its pack manager for sections, rows and names, records the
 * chosen position in current_, and hands the pack to the ruler that the installed hub supplies.
 * The controller keeps two containers in one view: a main one with title bar and table, and a
 * settings one that stays hidden until first opened. Opening slides the settings over the main
 * container and adds the host's controller as a child; closing undoes both. The containers and the
 * table exist only after loadView, which create() triggers before it returns.
 */
#include "device/ruler/VoruzaDeviceStravenPackSwitcherViewController.h"

#include "device/kit/core/VoruzaDeviceBundleManager.h"
#include "device/kit/core/VoruzaDeviceFont.h"
#include "device/kit/core/VoruzaDeviceHub.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableViewCell.h"

#include <algorithm>
#include <string>

namespace {

constexpr const char* kCell = "Cell";
const ui::Color kText{0.2, 0.2, 0.2, 1};
const ui::Color kHairline{214 / 255.0, 214 / 255.0, 214 / 255.0, 1};
const ui::Color kBar{static_cast<float>(241 / 255.0), static_cast<float>(241 / 255.0), static_cast<float>(241 / 255.0),
                     1};

// When the light font can't be found by name, the system font of the same size takes its place, so
// labels still get a usable font.
cg::Font light(double size)
{
    return cg::Font::fontWithName(VoruzaDeviceFont::kLight, size).value_or(cg::Font::systemFont(size));
}

// The table's own separators are switched off in loadView, so the dividers between rows come from
// here, as do the edges of the bars.
std::shared_ptr<ui::View> hairline(const ui::Rect& frame)
{
    auto line = ui::View::create(frame);
    line->setBackgroundColor(kHairline);
    return line;
}

ui::Color accent()
{
    // The hub can be absent, and then a fixed blue stands in. The colour is read anew for each
    // cell, so a changed accent shows when cells are next built.
    auto* hub = VoruzaDeviceHub::installed();
    return hub ? hub->accentColor() : ui::Color{0, 0.48, 1, 1};
}

// The manager counts in unsigned numbers, the table in signed ones. Note the order:
// indexPathForRow takes the row first, while the manager's struct lists the section first, and a
// swap would still compile.
ns::IndexPath toTable(const VoruzaDeviceStravenPackManager::IndexPath& p)
{
    return ns::IndexPath::indexPathForRow(static_cast<long>(p.row), static_cast<long>(p.section));
}

} // namespace

VoruzaDeviceStravenPackSwitcherDataSource::VoruzaDeviceStravenPackSwitcherDataSource()
{
    // The pack has to be in the manager before the two lookups below, which find it by ID and turn
    // it into the row that starts out checked.
    manager_.addStravenPack(VoruzaDeviceStravenPackBasic::basicStravenPack());
    currentPack_ = manager_.getStravenPackByID(*ns::UUID::fromString(kVoruzaDeviceStravenPackBasicID));
    current_ = toTable(manager_.getIndexPathForPack(currentPack_));
}

// Last step of both public switch methods. They pass on whatever their lookup gave, so a null pack
// is expected here and ends in a warning that names the operation.
void VoruzaDeviceStravenPackSwitcherDataSource::switchTo(const std::shared_ptr<VoruzaDeviceStravenPack>& pack,
                                                         const std::optional<ns::UUID>& shapeID, Animated animated,
                                                         const char* operation)
{
    if (!pack) {
        ns::logWarning(std::string("No straven packs available in ") + operation);
        return;
    }
    // Without a hub, or with a hub that has no ruler, nothing is switched. The callers have set
    // current_ by then, so the list still marks the chosen pack.
    auto* hub = VoruzaDeviceHub::installed();
    if (auto straven = hub ? hub->straven() : nullptr)
        straven->switchToStravenPack(pack, shapeID, animated);
}

void VoruzaDeviceStravenPackSwitcherDataSource::switchToStravenPackWithID(const ns::UUID& packID,
                                                                          const std::optional<ns::UUID>& shapeID,
                                                                          Animated animated)
{
    // An unknown ID leaves current_ as it was, so the check mark stays with the earlier pack while
    // switchTo logs the warning.
    auto pack = manager_.getStravenPackByID(packID);
    if (pack)
        current_ = toTable(manager_.getIndexPathForPack(pack));
    switchTo(pack, shapeID, animated,
             "-[VoruzaDeviceStravenPackSwitcherDataSource switchToStravenPackWithID:withShapeID:animated:]");
}

void VoruzaDeviceStravenPackSwitcherDataSource::switchToStravenPackAtIndexPath(const ns::IndexPath& path,
                                                                               const std::optional<ns::UUID>& shapeID,
                                                                               Animated animated)
{
    // The manager takes unsigned positions, so negative values are raised to 0 before the cast;
    // cast directly, -1 would become the largest size_t. Section -1, row 2 is looked up as section
    // 0, row 2.
    VoruzaDeviceStravenPackManager::IndexPath p{static_cast<std::size_t>(std::max(0L, path.section)),
                                                static_cast<std::size_t>(std::max(0L, path.row()))};
    auto pack = manager_.getPackByIndexPath(p);
    if (pack)
        current_ = path;
    switchTo(pack, shapeID, animated,
             "-[VoruzaDeviceStravenPackSwitcherDataSource switchToStravenPackAtIndexPath:withShapeID:animated:]");
}

void VoruzaDeviceStravenPackSwitcherDataSource::switchToLineTool()
{
    // The line is one shape within the basic pack, so both IDs are needed. Going through the ID
    // lookup also moves the check mark to the basic pack.
    switchToStravenPackWithID(*ns::UUID::fromString(kVoruzaDeviceStravenPackBasicID),
                              ns::UUID::fromString(kVoruzaDeviceStravenPackBasicLineShapeID), Animated::No);
}

long VoruzaDeviceStravenPackSwitcherDataSource::numberOfSectionsInTableView(ui::TableView&)
{
    return static_cast<long>(manager_.numSections());
}

long VoruzaDeviceStravenPackSwitcherDataSource::tableViewNumberOfRowsInSection(ui::TableView&, long section)
{
    return static_cast<long>(manager_.numPacksInSection(static_cast<std::size_t>(section)));
}

std::optional<std::string> VoruzaDeviceStravenPackSwitcherDataSource::tableViewTitleForHeaderInSection(ui::TableView&,
                                                                                                       long section)
{
    return manager_.nameOfSection(static_cast<std::size_t>(section));
}

std::shared_ptr<ui::View>
VoruzaDeviceStravenPackSwitcherDataSource::tableViewViewForHeaderInSection(ui::TableView& table, long section)
{
    // The content width can still be 0 when a header is asked for before the table has laid out
    // its content; the table's own width then serves instead.
    const double width = table.contentSize().width > 0 ? table.contentSize().width : table.bounds().width();
    auto header = ui::View::create({0, 0, width, 23});
    header->setBackgroundColor(kBar);
    // The upper line lies just above the header's 23 points and the lower one just below them, so
    // neither takes space from the title.
    header->addSubview(hairline({0, -0.5, width, 0.5}));
    header->addSubview(hairline({0, 23, width, 0.5}));
    auto label = ui::Label::create({9, 0, width - 18, 23});
    label->setTextColor(kText);
    label->setFont(light(14));
    label->setOpaque(false);
    // A section without a name still gets its bar, with an empty title.
    label->setText(manager_.nameOfSection(static_cast<std::size_t>(section)).value_or(""));
    header->addSubview(label);
    return header;
}

std::shared_ptr<ui::TableViewCell>
VoruzaDeviceStravenPackSwitcherDataSource::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                          const ns::IndexPath& path)
{
    auto cell = table.dequeueReusableCellWithIdentifier(kCell, path);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // A reused cell still carries the label, icon and line of the row it showed before; left in
    // place, they would lie under the new ones. The loop runs over a copy of the list because each
    // removal changes the original.
    for (const auto& v : std::vector<std::shared_ptr<ui::View>>(cell->contentView()->subviews()))
        v->removeFromSuperview();
    auto pack =
        manager_.getPackByIndexPath({static_cast<std::size_t>(path.section), static_cast<std::size_t>(path.row())});
    const double w = cell->bounds().width(), h = cell->bounds().height();
    // The first 42 points of a row belong to the icon and the text starts after them. With a cell
    // 338 wide, the label gets 296.
    auto label = ui::Label::create({42, 0, w - 42, h});
    label->setTextColor(kText);
    label->setFont(light(17));
    label->setText(pack && pack->name() ? *pack->name() : "");
    cell->contentView()->addSubview(label);
    auto holder = ui::ImageView::create();
    holder->setFrame({0, 0, 42, h});
    // A position without a pack yields an empty icon and an empty name rather than a failure.
    auto icon = ui::ImageView::create(pack ? pack->icon() : cg::Image{});
    if (icon->image())
        icon->setFrame({0, 0, icon->image().size().width, icon->image().size().height});
    // The icon keeps its image's own size and is centred in the 42-point column: x is 21, and y is
    // 24 in a row 48 high.
    icon->setCenter({21, h / 2});
    holder->addSubview(icon);
    cell->contentView()->addSubview(holder);
    // The last row of a section gets no line. With three rows, rows 0 and 1 have one, while row 2
    // fails the test because 2 + 1 is not below 3.
    if (path.row() + 1 < tableViewNumberOfRowsInSection(table, path.section))
        cell->contentView()->addSubview(hairline({44, h - 0.5, w, 0.5}));
    // Template rendering drops the image's own colours, so the tint set below decides how the mark
    // looks.
    auto check = ui::ImageView::create(VoruzaDeviceBundleManager::getImage("checkmark")
                                           .imageWithRenderingMode(cg::ImageRenderingMode::AlwaysTemplate));
    if (check->image())
        check->setFrame({0, 0, check->image().size().width, check->image().size().height});
    check->setTintColor(accent());
    // The mark is settled while the cell is built. After current_ changes, a row shows its new
    // state once its cell is built again.
    check->setHidden(!(path == current_));
    cell->setAccessoryView(check);
    return cell;
}

void VoruzaDeviceStravenPackSwitcherDataSource::tableViewDidSelectRowAtIndexPath(ui::TableView&,
                                                                                 const ns::IndexPath& path)
{
    switchToStravenPackAtIndexPath(path, std::nullopt, Animated::Yes);
}

std::shared_ptr<VoruzaDeviceStravenPackSwitcherViewController> VoruzaDeviceStravenPackSwitcherViewController::create()
{
    auto c = make<VoruzaDeviceStravenPackSwitcherViewController>();
    // Has to wait until the shared pointer exists: loadView calls shared_from_this, which would
    // throw inside the constructor.
    c->view(); // the panel is built with the controller
    return c;
}

// Callers share a single object, so a change made through the returned pointer shows in the node
// of every switcher.
std::shared_ptr<VoruzaDeviceNodeAppearance> VoruzaDeviceStravenPackSwitcherViewController::nodeAppearance() const
{
    // One look for every switcher, made once.
    static const std::shared_ptr<VoruzaDeviceNodeAppearance> shared = [] {
        auto a = VoruzaDeviceNodeAppearance::create();
        a->setIcon(VoruzaDeviceBundleManager::getImage("straven_node"));
        a->setSelectedIcon(VoruzaDeviceBundleManager::getImage("straven_node_selected"));
        return a;
    }();
    return shared;
}

void VoruzaDeviceStravenPackSwitcherViewController::loadView()
{
    auto view = ui::View::create({0, 0, kSize.width, kSize.height});
    view->setBackgroundColor(ui::Color{1, 1, 1, 1});
    setView(view);
    setPreferredContentSize(kSize);
    mainControllerContentSize_ = kSize;

    mainContainer_ = ui::View::create(view->bounds());
    mainContainer_->setBackgroundColor(ui::Color{1, 1, 1, 1});
    view->addSubview(mainContainer_);
    auto bar = ui::View::create({0, 0, kSize.width, 44});
    bar->setBackgroundColor(kBar);
    bar->addSubview(hairline({0, 43.5, kSize.width, 0.5}));
    auto title = ui::Label::create(bar->bounds());
    title->setText(VoruzaDeviceBundleManager::localizedString("IDS_STRAVEN_PACK_MENU_TITLE"));
    title->setTextColor(kText);
    title->setFont(light(20));
    title->setTextAlignment(cg::TextAlignment::Center);
    title->setBackgroundColor(ui::Color{0, 0, 0, 0});
    bar->addSubview(title);
    settingsButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    settingsButton_->setFrame({0, 0, 44, 44});
    // A centre of 314 puts the 44-point button at x 292 to 336, which leaves 2 points to the
    // panel's right edge.
    settingsButton_->setCenter({kSize.width - 24, 24});
    settingsButton_->setImage(VoruzaDeviceBundleManager::getImage("shapes_settings"), ui::ControlStateNormal);
    settingsButton_->setImage(VoruzaDeviceBundleManager::getImage("shapes_settings_downstate"),
                              ui::ControlStateHighlighted);
    // The controller owns the buttons and the buttons keep their actions. A strong pointer in the
    // actions would close a cycle and keep the panel alive for good.
    std::weak_ptr<VoruzaDeviceStravenPackSwitcherViewController> weak =
        std::static_pointer_cast<VoruzaDeviceStravenPackSwitcherViewController>(shared_from_this());
    settingsButton_->addTarget(ns::Selector(this, "openSettingsMenu",
                                            [weak] {
                                                if (auto self = weak.lock())
                                                    self->openSettingsMenu();
                                            }),
                               ui::ControlEventTouchUpInside);
    // Hidden until a settings controller is known; the setter and each layout pass bring this back
    // in line with settings_.
    settingsButton_->setHidden(true);
    bar->addSubview(settingsButton_);
    mainContainer_->addSubview(bar);

    table_ = ui::TableView::create({0, 44, kSize.width, 360}, ui::TableViewStyle::Plain);
    table_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table_->setIndicatorStyle(ui::ScrollViewIndicatorStyle::White);
    // Registered under the identifier that the data source dequeues with, and before the first
    // reload, which may already ask for cells.
    table_->registerClass([] { return ui::TableViewCell::create(ui::TableViewCellStyle::Default, kCell); }, kCell);
    table_->setDataSource(dataSource_);
    table_->setDelegate(dataSource_);
    mainContainer_->addSubview(table_);
    table_->reloadData();

    // Added after the main container, so it lies on top and covers it once slid in.
    settingsContainer_ = ui::View::create(view->bounds());
    settingsContainer_->setBackgroundColor(ui::Color{1, 1, 1, 1});
    settingsContainer_->setHidden(true);
    auto back = ui::Button::buttonWithType(ui::ButtonType::Custom);
    back->setFrame({0, 0, 48, 44});
    back->setImage(VoruzaDeviceBundleManager::getImage("navbar_backarrow"), ui::ControlStateNormal,
                   cg::ImageRenderingMode::AlwaysTemplate);
    back->addTarget(ns::Selector(this, "closeSettingsMenu",
                                 [weak] {
                                     if (auto self = weak.lock())
                                         self->closeSettingsMenu();
                                 }),
                    ui::ControlEventTouchUpInside);
    settingsContainer_->addSubview(back);
    view->addSubview(settingsContainer_);
}

void VoruzaDeviceStravenPackSwitcherViewController::viewDidLoad()
{
    // The content height has to be measured before the comparison. The table is 360 high: with
    // headers of 23 and rows of 48, two sections holding six packs take 334 and stay fixed, while
    // seven take 382 and scroll.
    table_->layoutIfNeeded();
    if (table_->bounds().height() >= table_->contentSize().height)
        table_->setScrollEnabled(false);
}

void VoruzaDeviceStravenPackSwitcherViewController::reloadTableView()
{
    table_->reloadData();
}

void VoruzaDeviceStravenPackSwitcherViewController::viewWillAppear(bool)
{
    table_->reloadData();
    // The recorded position is checked against the freshly loaded table, since scrolling to a row
    // that doesn't exist is an error; an outdated one falls back to the first row.
    const auto& current = dataSource_->currentStravenPackIndexPath();
    ns::IndexPath target = ns::IndexPath::indexPathForRow(0, 0);
    if (current.section >= 0 && current.section < table_->numberOfSections() && current.row() >= 0 &&
        current.row() < table_->numberOfRowsInSection(current.section))
        target = current;
    // The fallback target is row 0 of section 0, so nothing is scrolled while that row is missing.
    if (table_->numberOfSections() > 0 && table_->numberOfRowsInSection(0) > 0)
        table_->scrollToRowAtIndexPath(target, ui::TableViewScrollPosition::Middle, false);
}

void VoruzaDeviceStravenPackSwitcherViewController::viewDidDisappear(bool)
{
    // The panel is off screen by now, so it goes back to the pack list without a slide and shows
    // that list when it next appears.
    closeSettingsMenuAnimated(false);
}

void VoruzaDeviceStravenPackSwitcherViewController::viewDidLayoutSubviews()
{
    settingsButton_->setHidden(!settings_);
}

void VoruzaDeviceStravenPackSwitcherViewController::setStravenSettingsController(
    std::shared_ptr<ui::ViewController> settings)
{
    settings_ = std::move(settings);
    // The button is missing until loadView has run; the later layout pass then sets its state from
    // settings_.
    if (settingsButton_)
        settingsButton_->setHidden(!settings_);
}

void VoruzaDeviceStravenPackSwitcherViewController::openSettingsMenu()
{
    if (!settings_)
        return;
    const auto [W, H] = mainControllerContentSize_;
    const auto s = settings_->preferredContentSize();
    // The container covers at least the whole main panel, even for a smaller settings view. For
    // settings of 300 by 500 beside a main size of 338 by 404, it becomes 338 by 500.
    const double A = std::max(W, s.width), B = std::max(H, s.height);
    settingsContainer_->setFrame({W, 0, A, B});
    settings_->view()->setFrame({0, 0, s.width, s.height});
    // Index 0 puts the settings view beneath the back arrow that loadView added, which would
    // otherwise be covered and could not be tapped.
    settingsContainer_->insertSubview(settings_->view(), 0);
    addChildViewController(settings_);
    settingsContainer_->setHidden(false);
    // The shade lies between the two containers, darkens the main one during the slide and is
    // removed at the end, when the settings container covers the panel.
    auto dim = ui::View::create(view()->bounds());
    dim->setBackgroundColor(ui::Color{0, 0, 0, 0.3});
    dim->setAlpha(0);
    view()->insertSubviewBelow(dim, settingsContainer_.get());
    setPreferredContentSize(s);
    // The animation holds the views themselves rather than the controller, so they last until the
    // slide is over.
    auto container = settingsContainer_;
    auto main = mainContainer_;
    const double shift = W / 2;
    ui::View::animateWithDuration(
        0.35, 0, 0,
        [dim, container, main, A, B, shift] {
            dim->setAlpha(1);
            container->setFrame({0, 0, A, B});
            main->setCenter({main->center().x - shift, main->center().y});
        },
        [dim](bool) { dim->removeFromSuperview(); });
}

void VoruzaDeviceStravenPackSwitcherViewController::closeSettingsMenuAnimated(bool animated)
{
    // Asking for view() would load it, and the settings container doesn't exist before that, so
    // there is nothing to close.
    if (!isViewLoaded())
        return;
    // Plain names, not a structured binding: the lambdas below capture the width.
    const double W = mainControllerContentSize_.width, H = mainControllerContentSize_.height;
    const auto s = settings_ ? settings_->preferredContentSize() : ui::Size{0, 0};
    const double A = std::max(W, s.width), B = std::max(H, s.height);
    // The shade used for opening was removed after its slide, so closing starts with a new one at
    // full strength and fades it out.
    auto dim = ui::View::create(settingsContainer_->bounds());
    dim->setBackgroundColor(ui::Color{0, 0, 0, 0.3});
    view()->insertSubviewBelow(dim, settingsContainer_.get());
    auto container = settingsContainer_;
    auto main = mainContainer_;
    std::weak_ptr<VoruzaDeviceStravenPackSwitcherViewController> weak =
        std::static_pointer_cast<VoruzaDeviceStravenPackSwitcherViewController>(shared_from_this());
    auto finish = [weak, dim](bool) {
        dim->removeFromSuperview();
        auto self = weak.lock();
        if (!self)
            return;
        // viewDidDisappear closes even if the menu was not opened, so the settings view may not be
        // loaded yet; calling view() then would load it only to remove it.
        if (self->settings_) {
            if (self->settings_->isViewLoaded())
                self->settings_->view()->removeFromSuperview();
            self->settings_->removeFromParentViewController();
        }
        self->setPreferredContentSize(self->mainControllerContentSize_);
    };
    // A copy: clang cannot capture a structured binding.
    auto move = [dim, container, main, left = W, A, B] {
        dim->setAlpha(0);
        container->setFrame({left, 0, A, B});
        // The main container is set to the origin rather than shifted back by half a width, so it
        // ends in the right place whether or not it had been moved.
        main->setFrame({0, 0, main->frame().width(), main->frame().height()});
    };
    if (animated) {
        ui::View::animateWithDuration(0.35, 0, 0, move, finish);
    } else {
        // The same two steps as the animated path, run in the same order: the views reach their
        // end positions before the settings view is taken out.
        move();
        finish(true);
    }
}
