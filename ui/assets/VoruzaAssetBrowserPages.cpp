#include "ui/assets/VoruzaAssetBrowserPages.h"

#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/net/Reachability.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/gestures/SwipeGestureRecognizer.h"
#include "ui/assets/VoruzaDesignLibraryAssets.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/VoruzaUXDesignLibraryBrowser.h"

#include "platform/foundation/Bundle.h"

namespace {

const cg::Color kInk{63 / 255.0, 76 / 255.0, 86 / 255.0, 1};

cg::Font lightFont(double size)
{
    return cg::Font::fontWithName("VoruzaClean-Light", size).value_or(cg::Font::systemFont(size));
}

std::string commonText(const std::string& key)
{
    auto bundle = VoruzaUXCommon::frameworkBundle();
    return bundle ? bundle->localizedString(key) : key;
}

} // namespace

// The image cell.

std::shared_ptr<VoruzaDesignLibraryImageCollectionCell> VoruzaDesignLibraryImageCollectionCell::create()
{
    auto cell = make<VoruzaDesignLibraryImageCollectionCell>();
    cell->setUpCell();
    cell->setReuseIdentifier(kReuseIdentifier);
    cell->setFrame({0, 0, 150, 179});
    cell->thumbnailView = ui::ImageView::create();
    cell->thumbnailView->setClipsToBounds(true);
    cell->thumbnailView->setContentMode(ui::ViewContentMode::ScaleAspectFill);
    cell->thumbnailView->setBackgroundColor(cg::Color{0.96, 0.97, 0.97, 1});
    cell->contentView()->addSubview(cell->thumbnailView);
    cell->titleLabel = ui::Label::create();
    cell->titleLabel->setFont(lightFont(13));
    cell->titleLabel->setTextColor(kInk);
    cell->contentView()->addSubview(cell->titleLabel);
    return cell;
}

void VoruzaDesignLibraryImageCollectionCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    const ui::Rect bounds = this->bounds();
    contentView()->setFrame(bounds);
    const double titleHeight = 24;
    thumbnailView->setFrame({0, 0, bounds.width(), std::max(0.0, bounds.height() - titleHeight)});
    titleLabel->setFrame({2, bounds.height() - titleHeight + 4, bounds.width() - 4, 17});
}

void VoruzaDesignLibraryImageCollectionCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    thumbnailView->setImage(cg::Image());
    thumbnailView->setAlpha(1);
    thumbnailView->setContentMode(ui::ViewContentMode::ScaleAspectFill);
    titleLabel->setText("");
}

void VoruzaDesignLibraryImageCollectionCell::setTitle(const std::string& title)
{
    titleLabel->setText(title);
}

std::string VoruzaDesignLibraryImageCollectionCell::title() const
{
    return titleLabel->text();
}

void VoruzaDesignLibraryImageCollectionCell::setImage(const cg::Image& image)
{
    if (!image.isNull()) {
        const ui::Size size = image.size();
        const ui::Rect frame = thumbnailView->frame();
        thumbnailView->setContentMode(size.width < frame.width() && size.height < frame.height()
                                          ? ui::ViewContentMode::Center
                                          : ui::ViewContentMode::ScaleAspectFill);
    }
    thumbnailView->setImage(image);
}

cg::Image VoruzaDesignLibraryImageCollectionCell::image() const
{
    return thumbnailView->image();
}

void VoruzaDesignLibraryImageCollectionCell::setImageAlpha(double alpha)
{
    thumbnailView->setAlpha(alpha);
}

// The empty cell.

std::shared_ptr<VoruzaDesignLibraryEmptyCollectionCell> VoruzaDesignLibraryEmptyCollectionCell::create()
{
    auto cell = make<VoruzaDesignLibraryEmptyCollectionCell>();
    cell->setUpCell();
    cell->setReuseIdentifier(kReuseIdentifier);
    cell->setFrame({0, 0, 300, 200});
    cell->iconView = ui::ImageView::create();
    cell->iconView->setContentMode(ui::ViewContentMode::Center);
    cell->contentView()->addSubview(cell->iconView);
    cell->messageLabel = ui::Label::create();
    cell->messageLabel->setFont(lightFont(15));
    cell->messageLabel->setTextColor(kInk);
    cell->messageLabel->setTextAlignment(cg::TextAlignment::Center);
    cell->messageLabel->setNumberOfLines(0);
    cell->contentView()->addSubview(cell->messageLabel);
    return cell;
}

void VoruzaDesignLibraryEmptyCollectionCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    const ui::Rect bounds = this->bounds();
    contentView()->setFrame(bounds);
    const double iconHeight = std::min(120.0, bounds.height() * 0.55);
    iconView->setFrame({0, bounds.height() * 0.1, bounds.width(), iconHeight});
    messageLabel->setFrame({20, bounds.height() * 0.1 + iconHeight, bounds.width() - 40, bounds.height() * 0.3});
}

bool VoruzaDesignLibraryEmptyCollectionCell::isOnline()
{
    auto provider = ns::reachabilityProvider();
    return provider && (provider->flagsForHost("") & ns::kReachabilityFlagsReachable) != 0;
}

void VoruzaDesignLibraryEmptyCollectionCell::refreshMessage()
{
    if (isOnline()) {
        messageLabel->setText(
            VoruzaUXDesignLibraryBrowser::localizedString("DESIGN_LIBRARIES_NO_DESIGN_LIBRARIES_EMPTY_CELL_LABEL"));
        iconView->setImage(VoruzaUXDesignLibraryBrowser::imageNamed("collection-cell-empty-collection-thumbnail")
                               .value_or(cg::Image()));
    } else {
        messageLabel->setText(commonText("IDS_CAPTION_NO_INTERNET_CONNECTION"));
        iconView->setImage(VoruzaUXDesignLibraryBrowser::imageNamed("offline-yield-sign").value_or(cg::Image()));
    }
}

// The one-up viewer.

std::shared_ptr<VoruzaCommonAssetOneUpViewController> VoruzaCommonAssetOneUpViewController::create()
{
    return make<VoruzaCommonAssetOneUpViewController>();
}

void VoruzaCommonAssetOneUpViewController::registerScene()
{
    VoruzaUXCommon::registerCommonScene(kStoryboardIdentifier, [] { return create(); });
}

void VoruzaCommonAssetOneUpViewController::setOneUpDataSource(
    std::shared_ptr<VoruzaAssetBrowserDesignLibraryDataSource> source)
{
    source_ = std::move(source);
}

void VoruzaCommonAssetOneUpViewController::loadView()
{
    auto root = ui::View::create(ui::Screen::mainScreen()->bounds());
    root->setBackgroundColor(cg::Color{1, 1, 1, 1});
    const ui::Rect bounds = root->bounds();
    picture_ = ui::ImageView::create();
    picture_->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    // Laid out on the screen's size, then carried to whatever the viewer is given: a popover is smaller.
    picture_->setFrame({20, 70, bounds.width() - 40, bounds.height() - 140});
    picture_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    root->addSubview(picture_);
    swatch_ = ui::View::create();
    swatch_->setFrame(picture_->frame());
    swatch_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    root->addSubview(swatch_);
    name_ = ui::Label::create();
    name_->setFont(lightFont(17));
    name_->setTextColor(kInk);
    name_->setTextAlignment(cg::TextAlignment::Center);
    name_->setFrame({20, bounds.height() - 60, bounds.width() - 40, 24});
    name_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin);
    root->addSubview(name_);
    auto pageWith = [this, &root](unsigned direction, void (VoruzaCommonAssetOneUpViewController::*step)()) {
        auto swipe = ui::SwipeGestureRecognizer::create();
        swipe->setDirection(direction);
        swipe->addTarget(this, "page", [this, step](ui::GestureRecognizer&) { (this->*step)(); });
        root->addGestureRecognizer(swipe);
    };
    pageWith(ui::SwipeGestureRecognizerDirectionLeft, &VoruzaCommonAssetOneUpViewController::showNext);
    pageWith(ui::SwipeGestureRecognizerDirectionRight, &VoruzaCommonAssetOneUpViewController::showPrevious);
    setView(root);
}

void VoruzaCommonAssetOneUpViewController::viewWillAppear(bool animated)
{
    VoruzaAssetBrowserViewController::viewWillAppear(animated);
    show(startingIndex_);
}

void VoruzaCommonAssetOneUpViewController::showNext()
{
    show(current_ + 1);
}

void VoruzaCommonAssetOneUpViewController::showPrevious()
{
    show(current_ - 1);
}

std::string VoruzaCommonAssetOneUpViewController::shownName() const
{
    return name_ ? name_->text() : std::string();
}

void VoruzaCommonAssetOneUpViewController::show(long index)
{
    const long count = source_ ? long(source_->arraySource().size()) : 0;
    if (count == 0 || index < 0 || index >= count)
        return;
    current_ = index;
    const auto& item = source_->arraySource()[std::size_t(index)];
    (void)view();
    name_->setText(item->nameOrIdForDisplay());
    picture_->setImage(cg::Image());
    picture_->setHidden(true);
    swatch_->setHidden(true);
    if (auto colour = std::dynamic_pointer_cast<VoruzaAssetLibraryItemColor>(item)) {
        swatch_->setBackgroundColor(colour->color().value_or(cg::Color{1, 1, 1, 1}));
        swatch_->setHidden(false);
        name_->setText(colour->colorNameOrHexValue().value_or(std::string()));
        return;
    }
    auto rendered = std::dynamic_pointer_cast<VoruzaAssetLibraryItemRendered>(item);
    if (!rendered || !rendered->rendition())
        return;
    picture_->setHidden(false);
    const ui::Size side{picture_->frame().width(), picture_->frame().height()};
    if (auto cached = rendered->rendition()->getRenditionFromCacheWithType(1, side)) {
        picture_->setImage(*cached);
        return;
    }
    std::weak_ptr<VoruzaCommonAssetOneUpViewController> weak =
        std::static_pointer_cast<VoruzaCommonAssetOneUpViewController>(shared_from_this());
    rendered->rendition()->getRenditionWithType(
        1, side, 0, nullptr,
        [weak, index](const std::optional<ns::Data>& data, bool) {
            auto self = weak.lock();
            // Paged on meanwhile: the picture belongs to another item. No picture leaves the page as it is.
            if (!self || self->current_ != index || !data)
                return;
            self->picture_->setImage(cg::decodeImage(data->bytes(), data->length()));
        },
        nullptr, [](const ns::ErrorPtr&) {});
}
