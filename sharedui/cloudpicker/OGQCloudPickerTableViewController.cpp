/*
 * Lists the clouds from the manager's cache and reports the chosen one to a delegate. Appearing
 * sorts and shows the cached clouds at once; a list that marks the default cloud also asks for a
 * refresh and shows the cache again when it succeeds. clouds_ is set on appearing and cleared on
 * disappearing, and the table's counts, the cells, taps and late refreshes all go by it. A tap
 * first dismisses the enclosing picker and only then tells the delegate.
 */
#include "sharedui/cloudpicker/OGQCloudPickerTableViewController.h"

#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudManager.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "sharedui/cloudpicker/OGQCloudPickerViewController.h"
#include "sharedui/base/OGQResources.h"
#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQViewConstants.h"

#include <algorithm>

std::shared_ptr<OGQCloudPickerCloudCell> OGQCloudPickerCloudCell::initWithStyle(ui::TableViewCellStyle style,
                                                                                const std::string& reuseIdentifier)
{
    auto cell = make<OGQCloudPickerCloudCell>();
    cell->setUpCell(style, reuseIdentifier);
    cell->textLabel()->setFont(OGQViewConstants::uiNormalFontWithSize(17));
    cell->textLabel()->setTextColor(OGQUIColorWithHexGray(122, 1));
    cell->setSeparatorInset({0, 0, 0, 0});
    cell->setDefaultImage();
    return cell;
}

void OGQCloudPickerCloudCell::layoutSubviews()
{
    // The base class places the image and label by its own rules, so it must run before the frames
    // are set here.
    ui::TableViewCell::layoutSubviews();
    updateFrames();
}

void OGQCloudPickerCloudCell::updateFrames()
{
    imageView()->setFrame({leftSeparatorInset_, 12, 24, 24});
    imageView()->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    // The label starts 10 points after the 24-point icon: with an inset of 15 the icon is at 15
    // and the label at 49.
    textLabel()->setFrame({leftSeparatorInset_ + 24 + 10, 16, 240, 18});
}

void OGQCloudPickerCloudCell::setLeftSeparatorInset(double inset)
{
    leftSeparatorInset_ = inset;
    // Applied at once, so the new inset does not have to wait for the next layout pass.
    updateFrames();
}

void OGQCloudPickerCloudCell::setLogoURL(std::optional<ns::URL> url)
{
    logoURL_ = std::move(url);
    setDefaultImage();
}

void OGQCloudPickerCloudCell::setIsPrivateCloud(bool isPrivate)
{
    isPrivateCloud_ = isPrivate;
    // The icon depends on this flag, so it has to be chosen again after each change.
    setDefaultImage();
}

void OGQCloudPickerCloudCell::setDefaultImage()
{
    // The kind alone chooses the icon; logos are not fetched.
    imageView()->setImage(
        OGQResources::imageNamed(isPrivateCloud_ ? "cloudPicker_defaultIcon_small.png" : "cirrane_icon.png"));
}

void OGQCloudPickerCloudCell::prepareForReuse()
{
    ui::TableViewCell::prepareForReuse();
    // The table's cell method adds a check mark but never removes one, so without this a reused
    // cell would carry the mark to another row.
    setAccessoryType(ui::TableViewCellAccessoryType::None);
    logoURL_.reset();
}

std::shared_ptr<OGQCloudPickerTableViewController> OGQCloudPickerTableViewController::initWithStyle(
    ui::TableViewStyle style, std::weak_ptr<OGQCloudPickerDelegate> delegate, bool indicateDefaultCloud)
{
    auto list = make<OGQCloudPickerTableViewController>(style);
    // The delegate is held weakly: the list does not keep it alive, and it may be gone by the time
    // a cloud is chosen.
    list->delegate_ = std::move(delegate);
    list->indicateDefaultCloud_ = indicateDefaultCloud;
    list->setPreferredContentSize({320, 480});
    return list;
}

ui::Color OGQCloudPickerTableViewController::dividerColor()
{
    // The platform's light grey.
    return {2.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0, 1};
}

void OGQCloudPickerTableViewController::viewDidLoad()
{
    ui::TableViewController::viewDidLoad();
    auto table = tableView();
    table->setSeparatorColor(dividerColor());
    // The method that fills a row casts the dequeued cell to this type without a check, so the
    // factory under this identifier must go on making it.
    table->registerClass(
        [] {
            return OGQCloudPickerCloudCell::initWithStyle(ui::TableViewCellStyle::Default,
                                                          OGQCloudPickerCloudCell::cellIdentifier());
        },
        OGQCloudPickerCloudCell::cellIdentifier());
}

// For example private B, public D, private A and public C sort to A, B, C, D and end as C, A, B,
// D.
std::vector<std::shared_ptr<VoruzaCloud>>
OGQCloudPickerTableViewController::sortClouds(std::vector<std::shared_ptr<VoruzaCloud>> clouds)
{
    // By name, a missing name counting as equal to any; then the first public cloud to the front.
    std::stable_sort(clouds.begin(), clouds.end(), [](const auto& a, const auto& b) {
        return a && b && a->name() && b->name() && *a->name() < *b->name();
    });
    auto open = std::find_if(clouds.begin(), clouds.end(), [](const auto& c) { return c && !c->isPrivateCloud(); });
    // Rotating only as far as the found cloud moves it to the front and keeps the others in order.
    // With no public cloud the list stays sorted by name.
    if (open != clouds.end())
        std::rotate(clouds.begin(), open, std::next(open));
    return clouds;
}

void OGQCloudPickerTableViewController::showClouds()
{
    // A cache without a list becomes an empty list, so clouds_ holds a value from here on, which
    // marks the list as showing. It is replaced before the reload, which asks for the new counts.
    clouds_ = sortClouds(VoruzaCloudManager::sharedManager()->cloudsFromCache().value_or(VoruzaCloudManager::Clouds{}));
    tableView()->reloadData();
}

void OGQCloudPickerTableViewController::viewWillAppear(bool animated)
{
    ui::TableViewController::viewWillAppear(animated);
    showClouds();
    // Without the default cloud to mark, the cached list is all that is shown and no refresh is
    // asked for.
    if (!indicateDefaultCloud_)
        return;
    auto self = std::static_pointer_cast<OGQCloudPickerTableViewController>(shared_from_this());
    // The pending refresh gets a weak reference, so it does not keep a closed list alive.
    std::weak_ptr<OGQCloudPickerTableViewController> weak = self;
    // The handler passes over the clouds it is given and reads the cache again. The list may still
    // exist but have disappeared, in which case clouds_ is empty and must stay so.
    VoruzaCloudManager::sharedManager()->refreshClouds(
        [weak](const VoruzaCloudManager::Clouds&) {
            // A refresh that ends after the list has gone changes nothing.
            if (auto list = weak.lock(); list && list->clouds_)
                list->showClouds();
        },
        // The cached list stays.
        [](const ns::ErrorPtr&) {});
}

void OGQCloudPickerTableViewController::viewDidDisappear(bool animated)
{
    ui::TableViewController::viewDidDisappear(animated);
    clouds_.reset();
}

long OGQCloudPickerTableViewController::numberOfSectionsInTableView(ui::TableView&)
{
    // With no clouds there is no section at all, so the header is not shown above an empty table
    // either.
    return clouds_ && !clouds_->empty() ? 1 : 0;
}

long OGQCloudPickerTableViewController::tableViewNumberOfRowsInSection(ui::TableView&, long)
{
    return clouds_ ? long(clouds_->size()) : 0;
}

std::shared_ptr<ui::View> OGQCloudPickerTableViewController::tableViewViewForHeaderInSection(ui::TableView& table, long)
{
    const double width = table.bounds().width();
    auto header = ui::View::create({0, 0, width, 60});
    header->setBackgroundColor(ui::Color{1, 1, 1, 1});
    auto label = ui::Label::create({10, 0, width - 30, 60});
    label->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    // Zero means no limit on the number of lines, which the two-line text needs.
    label->setNumberOfLines(0);
    label->setTextAlignment(cg::TextAlignment::Center);
    label->setFont(OGQViewConstants::uiNormalFontWithSize(12));
    label->setTextColor(OGQUIColorWithHexGray(126, 1));
    label->setText(OGQLocalizeZString("$$$/OGQLibrary/CloudPicker/HeaderTitle=Select the location where your mobile\n"
                                      "creations and Libraries are stored."));
    header->addSubview(label);
    const double pixel = OGQViewConstants::onePixel();
    // The divider is one device pixel high and sits on the header's bottom edge: at scale 2 it
    // starts at 59.5 and is 0.5 high. Its left end follows the table's separator inset.
    auto line = ui::View::create({table.separatorInset().left, 60 - pixel, width, pixel});
    line->setBackgroundColor(dividerColor());
    header->addSubview(line);
    return header;
}

std::shared_ptr<ui::TableViewCell>
OGQCloudPickerTableViewController::tableViewCellForRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path)
{
    auto cell = std::static_pointer_cast<OGQCloudPickerCloudCell>(
        table.dequeueReusableCellWithIdentifier(OGQCloudPickerCloudCell::cellIdentifier(), path));
    // The row is not checked here: the table must ask only for rows that were counted from this
    // same list, hence the reload whenever clouds_ is replaced.
    const auto& cloud = (*clouds_)[std::size_t(path.row())];
    cell->setLeftSeparatorInset(table.separatorInset().left);
    cell->textLabel()->setText(cloud->name().value_or(std::string()));
    cell->setLogoURL(cloud->logoURL());
    cell->setIsPrivateCloud(cloud->isPrivateCloud());
    // The same cloud by GUID, whichever object the manager holds.
    const auto chosen = VoruzaCloudManager::sharedManager()->defaultCloud();
    // The mark needs a default cloud to exist as well as a list that was asked to show it.
    if (indicateDefaultCloud_ && chosen && cloud->isEqual(*chosen))
        cell->setAccessoryType(ui::TableViewCellAccessoryType::Checkmark);
    return cell;
}

void OGQCloudPickerTableViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                         const ns::IndexPath& path)
{
    table.deselectRowAtIndexPath(path, true);
    // The list may have been cleared by disappearing. The sign is tested before the conversion,
    // which would turn a negative row into a huge index.
    if (!clouds_ || path.row() < 0 || std::size_t(path.row()) >= clouds_->size())
        return;
    // A copy of the shared pointer, because disappearing clears clouds_ before the completion
    // below needs the cloud.
    const auto cloud = (*clouds_)[std::size_t(path.row())];
    // Outside a picker there is nothing to dismiss, so the tap only clears the selection and the
    // delegate is not told.
    auto* picker = dynamic_cast<OGQCloudPickerViewController*>(navigationController());
    if (!picker)
        return;
    // The picker is held until its dismissal ends: the one who presented it may keep no reference.
    auto shown = std::static_pointer_cast<OGQCloudPickerViewController>(picker->shared_from_this());
    // Copied to a local so that the block need not capture the list itself.
    std::weak_ptr<OGQCloudPickerDelegate> delegate = delegate_;
    // The delegate is called once the dismissal has ended, so it can present something else; if it
    // has gone by then, the choice is dropped.
    shown->dismissViewControllerAnimated(true, [shown, delegate, cloud] {
        if (auto d = delegate.lock())
            d->didSelectCloud(*shown, cloud);
    });
}
