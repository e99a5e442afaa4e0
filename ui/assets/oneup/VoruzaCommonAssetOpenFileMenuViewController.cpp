/*
 * Builds a fixed two-row menu, one row for opening a file as a rendition and one for inspecting
 * and extracting its layers. The rows are made once while the view loads, then get their text,
 * font and images, and the view is widened to fit the longer caption. The table callbacks only
 * hand back those stored rows and adjust the separator. A tap changes nothing in the menu itself:
 * it is announced through the default notification center, so the menu needs no reference to
 * whoever acts on it.
 */
#include "ui/assets/oneup/VoruzaCommonAssetOpenFileMenuViewController.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableViewCell.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/common/VoruzaCommonHelpers.h"
#include "ui/assets/common/VoruzaUXCommon.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kIconSide = 32;

// Returns an empty string when the framework bundle can't be found, so the menu still loads, with
// blank captions.
std::string menuText(const std::string& key)
{
    auto bundle = VoruzaUXAssetBrowserImpl::frameworkBundle();
    return bundle ? bundle->localizedString(key, "") : std::string();
}

// Used both to draw the labels and to measure them, so the computed width matches what is shown.
// If the named font is unavailable, the system font at the same size takes its place in both.
cg::Font menuFont()
{
    return cg::Font::fontWithName("VoruzaClean-Regular", 20).value_or(cg::Font::systemFont(20));
}

} // namespace

std::shared_ptr<VoruzaCommonAssetOpenFileMenuViewController> VoruzaCommonAssetOpenFileMenuViewController::create()
{
    return make<VoruzaCommonAssetOpenFileMenuViewController>();
}

VoruzaCommonAssetOpenFileMenuViewController::VoruzaCommonAssetOpenFileMenuViewController()
    : ui::TableViewController(ui::TableViewStyle::Plain)
{
}

void VoruzaCommonAssetOpenFileMenuViewController::registerScene()
{
    VoruzaUXCommon::registerCommonScene(kStoryboardIdentifier, [] { return create(); });
}

void VoruzaCommonAssetOpenFileMenuViewController::loadView()
{
    ui::TableViewController::loadView();
    auto table = tableView();
    // The height is exactly two rows, which is why scrolling can be off. viewDidLoad later reads
    // this frame as its minimum width and its final height.
    table->setFrame({0, 0, kSceneWidth, kRowHeight * 2});
    table->setRowHeight(kRowHeight);
    table->setScrollEnabled(false);
    // The scene's static rows: an icon and a label each, the label at the same leading place in both.
    for (int row = 0; row < 2; ++row) {
        auto cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "");
        cell->setFrame({0, 0, kSceneWidth, kRowHeight});
        auto icon = ui::ImageView::create();
        // Centres the icon in the column left of the label and vertically in the row. If the label
        // began at 56, for example, the icon's x would be (56 - 32) / 2 = 12.
        icon->setFrame({(kLabelLeading - kIconSide) / 2, (kRowHeight - kIconSide) / 2, kIconSide, kIconSide});
        cell->contentView()->addSubview(icon);
        auto label = ui::Label::create();
        label->setFrame({kLabelLeading, 0, kSceneWidth - kLabelLeading - 8, kRowHeight});
        // Lets the label grow with the row when viewDidLoad widens the view beyond the scene's
        // width.
        label->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
        cell->contentView()->addSubview(label);
        // The controller keeps the cells itself, so they must exist before the table asks for
        // them.
        rows_[row] = cell;
        (row == 0 ? openAsRenditionImageView_ : inspectAndExtractImageView_) = icon;
        (row == 0 ? openAsRenditionLabel_ : inspectAndExtractLayersLabel_) = label;
    }
}

void VoruzaCommonAssetOpenFileMenuViewController::viewDidLoad()
{
    ui::TableViewController::viewDidLoad();
    auto first = openAsRenditionLabel();
    auto second = inspectAndExtractLayersLabel();
    const cg::Color ink = VoruzaCommonColorWithHexString::colorWithHexString("#3f4c56", 1);
    for (const auto& label : {first, second}) {
        label->setFont(menuFont());
        label->setTextColor(ink);
    }
    const std::string open = menuText("IDS_CAPTION_OPEN_AS_RENDITON");
    const std::string inspect = menuText("IDS_CAPTION_INSPECT_EXTRACT_LAYERS");
    first->setText(open);
    first->setAccessibilityLabel(open);
    second->setText(inspect);
    second->setAccessibilityLabel(inspect);
    openAsRenditionImageView()->setImage(VoruzaUXCommon::imageNamed("open-rendition").value_or(cg::Image()));
    inspectAndExtractImageView()->setImage(VoruzaUXCommon::imageNamed("open-layers").value_or(cg::Image()));

    // Wide enough for the longer text in the bundled font, never narrower than the scene.
    const double x = first->frame().minX();
    const cg::TextStyle style{menuFont()};
    const ui::Rect frame = view()->frame();
    // Each candidate is the label's left edge plus text width plus margin. With a left edge of 56,
    // a text of 180.4 and a margin of 20, a row needs 256.4, which wins over a narrower frame and
    // rounds to 256.
    const double width = std::max({frame.width(), x + cg::measureText(open, style).width + kTextMargin,
                                   x + cg::measureText(inspect, style).width + kTextMargin});
    view()->setFrame({frame.minX(), frame.minY(), std::round(width), frame.height()});
    // Reports the same size to a container that sizes itself from its content, so it must stay in
    // step with the frame set above.
    setPreferredContentSize({std::round(width), frame.height()});
}

std::shared_ptr<ui::TableViewCell>
VoruzaCommonAssetOpenFileMenuViewController::tableViewCellForRowAtIndexPath(ui::TableView&, const ns::IndexPath& path)
{
    // Any row but the first gets the second cell, so the index never leaves the two stored rows.
    return rows_[path.row() == 0 ? 0 : 1];
}

void VoruzaCommonAssetOpenFileMenuViewController::tableViewWillDisplayCell(ui::TableView& table,
                                                                           ui::TableViewCell& cell,
                                                                           const ns::IndexPath& path)
{
    // The last row's separator would run along the popover's edge.
    // A reused cell may come from the last row: the others get the table's inset back.
    cell.setSeparatorInset(path.section == 0 && path.row() == 1 ? ui::EdgeInsets{0, 0, 0, cell.bounds().width()}
                                                                : table.separatorInset());
}

void VoruzaCommonAssetOpenFileMenuViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&,
                                                                                   const ns::IndexPath& path)
{
    if (path.section != 0)
        return;
    // The notification carries only its name, so a listener has to know for itself which asset is
    // meant.
    if (path.row() == 0)
        ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaCommonAssetOpenRenditionNotification);
    else if (path.row() == 1)
        ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaCommonAssetInspectAndExtractNotification);
}
