/*
 * Turns a file and the size of its preview into five rows of localized text, and measures the
 * table so a popover can fit it. The setters just store the file and the preview size; texts are
 * worked out when a cell is built, so a reload has to follow a change. loadView shapes the table
 * and registers its cell, then viewDidLoad makes the date formatter and measures the height, which
 * already builds cells. Width and height prefer the preview's side and fall back to the file's
 * metadata.
 */
#include "ui/assets/oneup/VoruzaCommonAssetInfoTableViewController.h"

#include "model/assets/VoruzaAssetFile.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/dates/Calendar.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/dates/TimeZone.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableViewCell.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/common/VoruzaCommonHelpers.h"
#include "ui/assets/common/VoruzaUXCommon.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// In points. With five rows the table's frame comes to 5 * 44 = 220 high.
constexpr double kInfoRowHeight = 44;

// Without the framework's bundle the text is empty rather than an error, so the rows still build.
std::string infoText(const std::string& key)
{
    auto bundle = VoruzaUXAssetBrowserImpl::frameworkBundle();
    return bundle ? bundle->localizedString(key, "") : std::string();
}

cg::Font infoFont()
{
    return cg::Font::fontWithName("VoruzaClean-Light", 15).value_or(cg::Font::systemFont(15));
}

// Gives nullopt when the file, its metadata or the key is absent, which pixels() later turns into
// 1. Text goes through stoll, which skips leading blanks and stops at the first non-digit: "1920
// px" gives 1920, "wide" gives 0.
std::optional<std::int64_t> metadataInteger(const std::shared_ptr<VoruzaAssetFile>& file, const char* key)
{
    if (!file || !file->optionalMetadata() || !file->optionalMetadata()->containsKey(key))
        return std::nullopt;
    const ns::Value& value = file->optionalMetadata()->objectForKey(key);
    if (!value.isString())
        return value.integerValue(); // numbers as they are; any other kind reads as 0
    // A side stored as text reads as its leading whole number, as the platform's integer value of text does.
    const std::string text = value.stringOr();
    try {
        return std::stoll(text);
    } catch (const std::out_of_range&) {
        // Beyond any picture: the largest count rather than none.
        return text.find('-') == std::string::npos ? std::numeric_limits<std::int64_t>::max()
                                                   : std::numeric_limits<std::int64_t>::min();
    } catch (const std::invalid_argument&) {
        // Text that is no number reads as 0.
        return 0;
    }
}

} // namespace

std::shared_ptr<VoruzaCommonAssetInfoTableViewController> VoruzaCommonAssetInfoTableViewController::create()
{
    return make<VoruzaCommonAssetInfoTableViewController>();
}

VoruzaCommonAssetInfoTableViewController::VoruzaCommonAssetInfoTableViewController()
    : ui::TableViewController(ui::TableViewStyle::Plain)
{
    sizeFormatter_.setNumberStyle(ns::NumberFormatter::Style::Decimal);
    // One decimal and grouped thousands in each unit, bytes included: 512 reads as 512.0 where the
    // locale uses a point.
    sizeFormatter_.setPositiveFormat("#,##0.0");
    pixelFormatter_.setNumberStyle(ns::NumberFormatter::Style::Decimal);
}

// The one-up viewer asks for this identifier and casts the result to this class, so the factory
// has to return this type.
void VoruzaCommonAssetInfoTableViewController::registerScene()
{
    VoruzaUXCommon::registerCommonScene(kStoryboardIdentifier, [] { return create(); });
}

void VoruzaCommonAssetInfoTableViewController::loadView()
{
    ui::TableViewController::loadView();
    auto table = tableView();
    table->setFrame({0, 0, kPopoverWidth, kInfoRowHeight * kRows});
    table->setRowHeight(kInfoRowHeight);
    table->setScrollEnabled(false);
    // The Value1 style supplies both labels that tableViewCellForRowAtIndexPath fills, and the
    // identifier must match the one it dequeues with.
    table->registerClass([] { return ui::TableViewCell::create(ui::TableViewCellStyle::Value1, kCellIdentifier); },
                         kCellIdentifier);
}

void VoruzaCommonAssetInfoTableViewController::viewDidLoad()
{
    ui::TableViewController::viewDidLoad();
    // Made before the height is measured below, because measuring builds cells and their dates
    // need the formatter. dateFormatter() dereferences this pointer, so it may be called only
    // after the view has loaded.
    dateFormatter_ = std::make_unique<ns::DateFormatter>();
    // The template names the fields, not their order: the locale arranges them, and j picks its 12
    // or 24 hour clock.
    dateFormatter_->setDateFormat(ns::dateFormatFromTemplate("MMddy jmm", ns::Locale::currentLocaleIdentifier()));
    calculatedPopoverSize_ = {kPopoverWidth, tableViewHeight()};
    setPreferredContentSize(calculatedPopoverSize_);
}

void VoruzaCommonAssetInfoTableViewController::viewWillAppear(bool animated)
{
    ui::TableViewController::viewWillAppear(animated);
    // The file or preview size may have changed since the last showing, and their setters touch no
    // cell.
    tableView()->reloadData();
}

// The table is laid out again after the reload, so the content size counts the new rows and not
// those of the last layout.
double VoruzaCommonAssetInfoTableViewController::tableViewHeight()
{
    view()->layoutIfNeeded();
    auto table = tableView();
    table->reloadData();
    table->layoutIfNeeded();
    return table->contentSize().height;
}

void VoruzaCommonAssetInfoTableViewController::dismiss()
{
    dismissViewControllerAnimated(true);
}

// A preview side above 0 wins over the metadata. 1023.9 gives 1023; 0.6 gives 1 with
// previewAtLeastOne and 0 without. With a preview side of 0, metadata of 1920 gives 1920, while
// missing or negative metadata gives 1.
std::int64_t VoruzaCommonAssetInfoTableViewController::pixels(double previewSide,
                                                              const std::optional<std::int64_t>& metadata,
                                                              bool previewAtLeastOne)
{
    if (previewSide > 0) {
        const auto whole = std::int64_t(std::trunc(previewSide));
        return previewAtLeastOne ? std::max<std::int64_t>(1, whole) : whole;
    }
    return std::max<std::int64_t>(1, metadata.value_or(0));
}

std::string VoruzaCommonAssetInfoTableViewController::sizeText() const
{
    // No file counts as 0 bytes. The unit is chosen before rounding: 1536 gives 1.5 KB, 1048576
    // gives 1.0 MB, and 1048575 still falls under KB and rounds to 1,024.0.
    const double s = file_ ? double(file_->fileSize()) : 0;
    const char* key = "IDS_INFO_SIZE_GB";
    double number = s / 1073741824.0;
    if (s < 1024) {
        key = "IDS_INFO_SIZE_BYTES";
        number = s;
    } else if (s < 1048576) {
        key = "IDS_INFO_SIZE_KB";
        number = s / 1024;
    } else if (s < 1073741824) {
        key = "IDS_INFO_SIZE_MB";
        number = s / 1048576;
    }
    return ns::formatLocalized(infoText(key), "%@", {sizeFormatter_.stringFromNumber(number)});
}

std::string VoruzaCommonAssetInfoTableViewController::widthText() const
{
    const auto width = pixels(renditionSize_.width, metadataInteger(file_, "width"), true);
    return ns::formatLocalized(infoText("IDS_INFO_PIXELS"), "%@", {pixelFormatter_.stringFromNumber(double(width))});
}

std::string VoruzaCommonAssetInfoTableViewController::heightText() const
{
    // The preview's height is not held to 1 as its width is: a sliver shows as 0.
    const auto height = pixels(renditionSize_.height, metadataInteger(file_, "height"), false);
    return ns::formatLocalized(infoText("IDS_INFO_PIXELS"), "%@", {pixelFormatter_.stringFromNumber(double(height))});
}

// A dequeued cell may have served another row, so fonts, colours and both texts are set again on
// each call.
std::shared_ptr<ui::TableViewCell>
VoruzaCommonAssetInfoTableViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                         const ns::IndexPath& path)
{
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier, path);
    const auto& title = cell->textLabel();
    const auto& detail = cell->detailTextLabel();
    title->setFont(infoFont());
    detail->setFont(infoFont());
    title->setTextColor(VoruzaCommonColorWithHexString::colorWithHexString("#3f4c56", 1));
    detail->setTextColor(VoruzaCommonColorWithHexString::colorWithHexString("#a3aeb7", 1));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const auto date = [this](const std::optional<VoruzaAsset::Date>& when) -> std::string {
        if (!when || !dateFormatter_)
            return {};
        // The count starts at the clock's own epoch and is handed on as seconds since 1970, so the
        // two epochs must agree.
        const double seconds = std::chrono::duration<double>(when->time_since_epoch()).count();
        return dateFormatter_->stringFromDate(ns::Date::dateWithTimeIntervalSince1970(seconds));
    };
    switch (path.row()) {
    case 0:
        // The uploaded row shows the file's creation date; a missing date or file leaves the
        // detail empty.
        title->setText(infoText("IDS_INFO_UPLOADED"));
        detail->setText(date(file_ ? file_->creationDate() : std::nullopt));
        break;
    case 1:
        title->setText(infoText("IDS_INFO_MODIFIED"));
        detail->setText(date(file_ ? file_->modificationDate() : std::nullopt));
        break;
    case 2:
        title->setText(infoText("IDS_INFO_FILE_SIZE"));
        detail->setText(sizeText());
        break;
    case 3:
        title->setText(infoText("IDS_INFO_WIDTH"));
        detail->setText(widthText());
        break;
    // Row 4, the last. A row added to kRows needs its own case before this one, or it would repeat
    // the height.
    default:
        title->setText(infoText("IDS_INFO_HEIGHT"));
        detail->setText(heightText());
        break;
    }
    return cell;
}

// A right inset as wide as the cell leaves row 4's separator no length to draw.
void VoruzaCommonAssetInfoTableViewController::tableViewWillDisplayCell(ui::TableView& table, ui::TableViewCell& cell,
                                                                        const ns::IndexPath& path)
{
    // The last row's separator would run along the popover's edge.
    // A reused cell may come from the last row: the others get the table's inset back.
    cell.setSeparatorInset(path.row() == kRows - 1 ? ui::EdgeInsets{0, 0, 0, cell.bounds().width()}
                                                   : table.separatorInset());
}
