#include "imagepanel/libraries/MYRLibraryListView.h"

#include "imagepanel/MYRResources.h"
#include "imagepanel/MYRViewConstants.h"
#include "kit/utils/TWKUIUtilities.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryElementFilter.h"
#include "model/storage/library/VoruzaLibraryManager.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/Log.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char kDescriptionCell[] = "DescriptionCell";
constexpr const char kLearnMoreCell[] = "LearnMoreCell";
constexpr const char kLibraryCell[] = "LibraryCell";
// A cell is made at the platform's default size; its subviews follow the row's size through their masks.
const ui::Rect kDefaultCellFrame{0, 0, 320, 44};

ui::Color grey(unsigned level)
{
    return twk::UIColorWithHexGray(level, 1);
}

} // namespace

// The description row.

std::shared_ptr<MYRLibraryListDescriptionCell>
MYRLibraryListDescriptionCell::initWithStyle(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
{
    auto cell = make<MYRLibraryListDescriptionCell>();
    cell->setUpCell(style, reuseIdentifier);
    cell->setFrame(kDefaultCellFrame);
    cell->contentView()->setFrame(cell->bounds());
    const ui::Rect content = cell->contentView()->bounds();
    cell->label_ = ui::Label::create({0, 0, content.width(), content.height()});
    cell->label_->setFont(MYRViewConstants::uiLightFontWithSize(12));
    cell->label_->setTextColor(grey(128));
    cell->label_->setTextAlignment(cg::TextAlignment::Center);
    cell->label_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    cell->label_->setNumberOfLines(0);
    cell->contentView()->addSubview(cell->label_);
    return cell;
}

std::string MYRLibraryListDescriptionCell::libraryDescription() const
{
    return label_->text();
}

void MYRLibraryListDescriptionCell::setLibraryDescription(const std::string& text)
{
    label_->setText(text);
}

// A library's row.

std::shared_ptr<MYRLibraryListLibraryCell> MYRLibraryListLibraryCell::initWithStyle(ui::TableViewCellStyle style,
                                                                                    const std::string& reuseIdentifier)
{
    auto cell = make<MYRLibraryListLibraryCell>();
    cell->setUpCell(style, reuseIdentifier);
    cell->setFrame(kDefaultCellFrame);
    cell->contentView()->setFrame(cell->bounds());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const ui::Rect content = cell->contentView()->bounds();
    const double w = content.width();
    const unsigned long margins = ui::ViewAutoresizingFlexibleRightMargin | ui::ViewAutoresizingFlexibleBottomMargin;
    cell->nameLabel_ = ui::Label::create({40, 4, w - 90, 21});
    cell->nameLabel_->setFont(largeFont());
    cell->nameLabel_->setTextColor(largeTextColor(true));
    cell->nameLabel_->setTextAlignment(cg::TextAlignment::Left);
    cell->nameLabel_->setAutoresizingMask(margins);
    cell->contentView()->addSubview(cell->nameLabel_);
    cell->metadataLabel_ = ui::Label::create({40, 24, w - 90, 14});
    cell->metadataLabel_->setFont(smallFont());
    cell->metadataLabel_->setTextColor(smallTextColor(true));
    cell->metadataLabel_->setTextAlignment(cg::TextAlignment::Left);
    cell->metadataLabel_->setAutoresizingMask(margins);
    cell->contentView()->addSubview(cell->metadataLabel_);

    const unsigned long pinned = ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleTopMargin |
                                 ui::ViewAutoresizingFlexibleBottomMargin;
    const cg::Image check = MYRResources::templateImageNamed("libraryList_checkmark.png");
    cell->checkmark_ = ui::ImageView::create(check);
    cell->checkmark_->setFrame({15, 8, check.size().width, check.size().height});
    cell->checkmark_->setHidden(true);
    cell->checkmark_->setAutoresizingMask(pinned);
    cell->contentView()->addSubview(cell->checkmark_);
    const cg::Image badge = MYRResources::imageNamed("libraryList_collaborationIndicator.png");
    cell->collaborationIndicator_ = ui::ImageView::create(badge);
    cell->collaborationIndicator_->setFrame({0, 0, badge.size().width, badge.size().height});
    cell->collaborationIndicator_->setCenter({content.maxX() - 25, content.minY() + content.height() / 2});
    cell->collaborationIndicator_->setHidden(true);
    cell->collaborationIndicator_->setAutoresizingMask(pinned);
    cell->contentView()->addSubview(cell->collaborationIndicator_);
    return cell;
}

ui::Color MYRLibraryListLibraryCell::largeTextColor(bool enabled)
{
    return grey(enabled ? 51 : 128);
}

ui::Color MYRLibraryListLibraryCell::smallTextColor(bool enabled)
{
    return grey(enabled ? 128 : 153);
}

cg::Font MYRLibraryListLibraryCell::largeFont()
{
    return MYRViewConstants::uiLightFontWithSize(15);
}

cg::Font MYRLibraryListLibraryCell::smallFont()
{
    return MYRViewConstants::uiLightFontWithSize(12);
}

std::size_t MYRLibraryListLibraryCell::elementCount(const std::shared_ptr<VoruzaLibraryComposite>& library,
                                                    const std::string& type,
                                                    const std::vector<std::string>& contentTypes)
{
    if (!library)
        return 0;
    VoruzaLibraryElementFilter filter;
    filter.type = type;
    filter.contentTypes = contentTypes;
    return library->allElementsWithFilter(&filter).size();
}

void MYRLibraryListLibraryCell::setLibrary(std::shared_ptr<VoruzaLibraryComposite> library)
{
    library_ = std::move(library);
    updateLabels();
}

void MYRLibraryListLibraryCell::updateLabels()
{
    const std::size_t n = elementCount(library_, elementType_, contentTypes_);
    nameLabel_->setText(library_ ? library_->name().value_or("") : std::string());
    nameLabel_->setTextColor(largeTextColor(n > 0));
    metadataLabel_->setText(
        ns::format("%lu %@", {static_cast<unsigned long>(n), n == 1 ? elementName_ : elementNamePlural_}));
    metadataLabel_->setTextColor(smallTextColor(n > 0));
}

void MYRLibraryListLibraryCell::setAccentColor(const ui::Color& color)
{
    checkmark_->setTintColor(color);
}

void MYRLibraryListLibraryCell::setCurrentLibrary(bool current)
{
    checkmark_->setHidden(!current);
}

void MYRLibraryListLibraryCell::setCollaborativeLibrary(bool collaborative)
{
    collaborationIndicator_->setHidden(!collaborative);
}

// The learn-more row.

std::shared_ptr<MYRLibraryListLearnMoreCell>
MYRLibraryListLearnMoreCell::initWithStyle(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
{
    auto cell = make<MYRLibraryListLearnMoreCell>();
    cell->setUpCell(style, reuseIdentifier);
    cell->setFrame(kDefaultCellFrame);
    cell->contentView()->setFrame(cell->bounds());
    const ui::Rect content = cell->contentView()->bounds();
    const double w = content.width(), h = content.height();
    cell->text_ = ui::Label::create({20, 5, w - 40, std::ceil(2 * h / 3) - 5});
    cell->text_->setFont(MYRViewConstants::uiLightFontWithSize(12));
    cell->text_->setTextColor(grey(128));
    cell->text_->setTextAlignment(cg::TextAlignment::Left);
    cell->text_->setNumberOfLines(0);
    cell->text_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight |
                                     ui::ViewAutoresizingFlexibleBottomMargin);
    cell->text_->setText(myr::LocalizeZString("$$$/Myrix/LibraryListLearnMoreCell/TextLabel=Create and add content to "
                                              "Libraries from desktop or Orvane apps and access them here."));
    cell->contentView()->addSubview(cell->text_);

    cell->button_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    cell->button_->setFrame({20, h - std::ceil(h / 3), w - 40, std::ceil(h / 3)});
    cell->button_->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Left);
    cell->button_->titleLabel()->setFont(MYRViewConstants::uiLightFontWithSize(12));
    cell->button_->setTitle(myr::LocalizeZString("$$$/Myrix/LibraryListLearnMoreCell/LearnMore=Learn More"),
                            ui::ControlStateNormal);
    cell->button_->setAccessibilityLabel(std::string("LearnMoreButton"));
    cell->button_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight |
                                       ui::ViewAutoresizingFlexibleTopMargin);
    std::weak_ptr<MYRLibraryListLearnMoreCell> weak = cell;
    cell->button_->addTarget(ns::Selector(cell.get(), "learnMoreAction",
                                          [weak] {
                                              if (auto self = weak.lock())
                                                  self->learnMoreAction();
                                          }),
                             ui::ControlEventTouchUpInside);
    cell->contentView()->addSubview(cell->button_);
    return cell;
}

void MYRLibraryListLearnMoreCell::setAccentColor(const ui::Color& color)
{
    button_->setTitleColor(color, ui::ControlStateNormal);
}

void MYRLibraryListLearnMoreCell::learnMoreAction()
{
    const std::string link = myr::LocalizeZString("$$$/Myrix/LibraryListLearnMoreCell/LearnMoreLink=");
    if (!ui::Application::sharedApplication()->openURL(link))
        ns::logWarning("The learn-more page of libraries was not opened");
}

// The list.

std::shared_ptr<MYRLibraryListView> MYRLibraryListView::initWithFrame(const ui::Rect& frame)
{
    auto list = make<MYRLibraryListView>();
    // A plain table, as TableView::create makes one.
    list->setUp();
    list->setFrame(frame);
    list->setAlwaysBounceVertical(true);
    list->registerClass(
        [] { return MYRLibraryListDescriptionCell::initWithStyle(ui::TableViewCellStyle::Default, kDescriptionCell); },
        kDescriptionCell);
    list->registerClass(
        [] { return MYRLibraryListLearnMoreCell::initWithStyle(ui::TableViewCellStyle::Default, kLearnMoreCell); },
        kLearnMoreCell);
    list->registerClass(
        [] { return MYRLibraryListLibraryCell::initWithStyle(ui::TableViewCellStyle::Default, kLibraryCell); },
        kLibraryCell);
    list->setBackgroundColor(ui::Color{1, 1, 1, 1});
    list->setDataSource(std::weak_ptr<ui::TableViewDataSource>(list));
    list->setDelegate(std::weak_ptr<ui::TableViewDelegate>(list));
    // An empty footer: no separators after the last row.
    list->setTableFooterView(ui::View::create({0, 0, 0, 0}));
    list->loadVoruzaLibraries();
    list->setSeparatorInset({0, 15, 0, 0});
    return list;
}

void MYRLibraryListView::loadVoruzaLibraries()
{
    auto manager = VoruzaLibraryManager::sharedInstance();
    libraries_ = manager ? manager->libraries() : std::vector<std::shared_ptr<VoruzaLibraryComposite>>{};
    std::stable_sort(libraries_.begin(), libraries_.end(),
                     [](const auto& a, const auto& b) { return a->created() > b->created(); });
}

void MYRLibraryListView::reloadData()
{
    loadVoruzaLibraries();
    ui::TableView::reloadData();
}

std::shared_ptr<VoruzaLibraryComposite> MYRLibraryListView::libraryAt(long row) const
{
    return row >= 0 && std::size_t(row) < libraries_.size() ? libraries_[std::size_t(row)] : nullptr;
}

std::shared_ptr<MYRLibraryListLibraryCell> MYRLibraryListView::libraryCellAt(long row) const
{
    return std::dynamic_pointer_cast<MYRLibraryListLibraryCell>(
        cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(row, 1)));
}

long MYRLibraryListView::tableViewNumberOfRowsInSection(ui::TableView&, long section)
{
    switch (section) {
    case 0:
        return 1;
    case 1:
        return long(libraries_.size());
    default:
        return libraries_.size() < 2 ? 1 : 0;
    }
}

std::shared_ptr<ui::TableViewCell> MYRLibraryListView::tableViewCellForRowAtIndexPath(ui::TableView&,
                                                                                      const ns::IndexPath& path)
{
    if (path.section == 0) {
        auto cell = std::static_pointer_cast<MYRLibraryListDescriptionCell>(
            dequeueReusableCellWithIdentifier(kDescriptionCell, path));
        cell->setLibraryDescription(libraryDescription_);
        return cell;
    }
    if (path.section == 2) {
        auto cell = std::static_pointer_cast<MYRLibraryListLearnMoreCell>(
            dequeueReusableCellWithIdentifier(kLearnMoreCell, path));
        cell->setAccentColor(accentColor_);
        return cell;
    }
    auto cell =
        std::static_pointer_cast<MYRLibraryListLibraryCell>(dequeueReusableCellWithIdentifier(kLibraryCell, path));
    auto library = libraryAt(path.item);
    cell->setElementName(elementName_);
    cell->setElementNamePlural(elementNamePlural_);
    cell->setElementType(elementType_);
    cell->setContentTypes(contentTypes_);
    cell->setAccentColor(accentColor_);
    cell->setLibrary(library);
    cell->setCurrentLibrary(library && library == currentLibrary_);
    cell->setCollaborativeLibrary(library && library->collaboration() != 0);
    return cell;
}

std::optional<double> MYRLibraryListView::tableViewHeightForRowAtIndexPath(ui::TableView&, const ns::IndexPath& path)
{
    switch (path.section) {
    case 0:
        return 60.0;
    case 1:
        return 44.0;
    default:
        return 70.0;
    }
}

std::optional<ns::IndexPath> MYRLibraryListView::tableViewWillSelectRowAtIndexPath(ui::TableView&,
                                                                                   const ns::IndexPath& path)
{
    if (path.section != 1)
        return std::nullopt;
    const auto selected = indexPathForSelectedRow();
    const bool already = selected && *selected == path;
    const bool pickable =
        libraries_.size() < 2 || already ||
        MYRLibraryListLibraryCell::elementCount(libraryAt(path.item), elementType_, contentTypes_) > 0;
    if (!pickable)
        return std::nullopt;
    if (selected && !already)
        if (auto previous = libraryCellAt(selected->item))
            previous->setCurrentLibrary(false);
    return path;
}

void MYRLibraryListView::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ns::IndexPath& path)
{
    if (path.section != 1)
        return;
    if (auto cell = libraryCellAt(path.item))
        cell->setCurrentLibrary(true);
    if (auto delegate = libraryListDelegate())
        delegate->currentLibraryChanged(libraryAt(path.item));
}

void MYRLibraryListView::setCurrentLibrary(std::shared_ptr<VoruzaLibraryComposite> library)
{
    currentLibrary_ = std::move(library);
    if (!currentLibrary_)
        return;
    const auto found = std::find(libraries_.begin(), libraries_.end(), currentLibrary_);
    if (found == libraries_.end())
        return;
    const long row = long(found - libraries_.begin());
    if (const auto selected = indexPathForSelectedRow())
        if (auto previous = libraryCellAt(selected->item))
            previous->setCurrentLibrary(false);
    const auto path = ns::IndexPath::indexPathForRow(row, 1);
    selectRowAtIndexPath(path, false, ui::TableViewScrollPosition::None);
    scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::None, false);
    if (auto cell = libraryCellAt(row))
        cell->setCurrentLibrary(true);
}
