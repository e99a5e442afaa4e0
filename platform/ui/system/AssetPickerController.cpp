/*
 * Shows an album as a grid of square thumbnails and turns taps into the list of assets its parent
 * receives. loadView builds the grid, then viewDidLoad reads the group and filter once into
 * assets_, so both must be set before the view loads; chosen_, thumbnails_ and requested_ hold
 * positions in that list. Cells ask for thumbnails as they appear: the decoding runs on queue_,
 * and the results come back to the main queue, where the controller's state is changed. A finished
 * pick goes through selectedAssets to the picker, which loads the full pictures and hands them to
 * its delegate.
 */
#include "platform/ui/system/AssetPickerController.h"

#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr double kThumbnailCell = 100;
constexpr double kThumbnailSpacing = 4;
// A column for about every 180 points of width, never fewer than three.
constexpr double kPointsPerColumn = 180;

// The picture view and the veil are each made on first use and then kept, because the grid reuses
// its cells for other pictures.
class PictureCell : public CollectionViewCell {
public:
    static std::shared_ptr<PictureCell> create() { return make<PictureCell>(); }
    const char* className() const override { return "PictureCell"; }

    const std::shared_ptr<ImageView>& imageView()
    {
        if (!imageView_) {
            imageView_ = ImageView::create();
            imageView_->setContentMode(ViewContentMode::ScaleAspectFill);
            imageView_->setClipsToBounds(true);
            // The bounds are only those of the moment; the mask below lets the picture follow when
            // the layout changes the cell's size.
            imageView_->setFrame(contentView()->bounds());
            imageView_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
            // Beneath the veil of a chosen picture.
            contentView()->insertSubview(imageView_, 0);
        }
        return imageView_;
    }
    // A chosen picture is veiled white with a blue frame.
    void setChosen(bool chosen)
    {
        if (!veil_) {
            veil_ = View::create(contentView()->bounds());
            veil_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
            veil_->setBackgroundColor(Color{1, 1, 1, 0.45});
            veil_->layer()->setBorderColor(Color{0.13, 0.6, 0.96, 1});
            veil_->layer()->setBorderWidth(4);
            // The veil covers the whole cell, so it must let touches through, or a chosen picture
            // could not be tapped again.
            veil_->setUserInteractionEnabled(false);
            contentView()->addSubview(veil_);
        }
        contentView()->bringSubviewToFront(veil_.get());
        veil_->setHidden(!chosen);
    }
    bool isChosen() const { return veil_ && !veil_->isHidden(); }
    // Without this a reused cell would show its former picture until the new thumbnail arrives,
    // and its former mark.
    void prepareForReuse() override
    {
        CollectionViewCell::prepareForReuse();
        if (imageView_)
            imageView_->setImage({});
        if (veil_)
            veil_->setHidden(true);
    }

protected:
    friend class View;
    PictureCell() { setUpCell(); }

private:
    std::shared_ptr<ImageView> imageView_;
    std::shared_ptr<View> veil_;
};

} // namespace

// The grid's data source and delegate, apart from the controller so that its members stay its own.
class AssetGridController::Source : public CollectionViewDataSource, public CollectionViewDelegate {
public:
    explicit Source(AssetGridController& grid) : grid_(grid) {}

    long collectionViewNumberOfItemsInSection(CollectionView&, long) override { return long(grid_.assets_.size()); }
    std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(CollectionView& view,
                                                                             const ns::IndexPath& path) override
    {
        // The cast holds because loadView registers a PictureCell maker under this same
        // identifier.
        auto cell = std::static_pointer_cast<PictureCell>(view.dequeueReusableCellWithReuseIdentifier("picture", path));
        const std::size_t index = std::size_t(path.item);
        // A thumbnail not yet decoded leaves the cell empty; requestThumbnail fills it in later.
        if (auto found = grid_.thumbnails_.find(index); found != grid_.thumbnails_.end())
            cell->imageView()->setImage(found->second);
        else
            grid_.requestThumbnail(index);
        const bool chosen = std::find(grid_.chosen_.begin(), grid_.chosen_.end(), index) != grid_.chosen_.end();
        // Skipped for a cell neither chosen nor veiled, so that plain cells do not each get a
        // veil.
        if (chosen || cell->isChosen())
            cell->setChosen(chosen);
        return cell;
    }
    void collectionViewDidSelectItemAtIndexPath(CollectionView&, const ns::IndexPath& path) override
    {
        if (path.item >= 0)
            grid_.tapAssetAtIndex(std::size_t(path.item));
    }

private:
    AssetGridController& grid_; // the controller owns this source
};

std::shared_ptr<AssetGridController> AssetGridController::create()
{
    return make<AssetGridController>();
}

void AssetGridController::loadView()
{
    auto layout = CollectionViewFlowLayout::create();
    // A starting size; viewDidLayoutSubviews replaces it once the width is known.
    layout->setItemSize({kThumbnailCell, kThumbnailCell});
    layout->setMinimumInteritemSpacing(kThumbnailSpacing);
    layout->setMinimumLineSpacing(kThumbnailSpacing);
    layout->setSectionInset({kThumbnailSpacing, kThumbnailSpacing, kThumbnailSpacing, kThumbnailSpacing});
    grid_ = CollectionView::create({0, 0, 320, 480}, layout);
    grid_->setBackgroundColor(Color{1, 1, 1, 1});
    grid_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
    grid_->registerClass(CollectionView::CellMaker([] { return PictureCell::create(); }), "picture");
    setView(grid_);
}

void AssetGridController::viewDidLoad()
{
    // A queue given by the caller beforehand is kept.
    if (!queue_)
        queue_ = ns::dispatch::createSerialQueue("ui.assetgrid.thumbnails");
    assets_.clear();
    if (group_) {
        // Locked once for the whole loop; with no filter, or one already gone, the group's own
        // filter alone decides.
        auto filter = filter_.lock();
        for (const auto& asset : group_->filteredAssets())
            if (!filter || filter->assetGridShouldShowAsset(*this, asset))
                assets_.push_back(asset);
        navigationItem()->setTitle(group_->name());
    }
    // The grid is handed weak pointers, so source_ is what keeps the data source alive.
    source_ = std::make_shared<Source>(*this);
    grid_->setDataSource(std::weak_ptr<CollectionViewDataSource>(source_));
    grid_->setDelegate(std::weak_ptr<CollectionViewDelegate>(source_));
    if (selection_ == AssetSelectionMode::Multiple) {
        // The button belongs to this controller's own navigation item, so a strong capture would
        // keep the controller alive through itself.
        std::weak_ptr<AssetGridController> weak = std::static_pointer_cast<AssetGridController>(shared_from_this());
        navigationItem()->setRightBarButtonItem(BarButtonItem::createWithBarButtonSystemItem(
            BarButtonSystemItem::Done, ns::Selector(this, "doneAction", [weak] {
                if (auto self = weak.lock())
                    self->doneAction();
            })));
    }
    if (assets_.empty()) {
        auto empty = Label::create({0, 40, 320, 30});
        empty->setText("No Pictures");
        empty->setTextAlignment(cg::TextAlignment::Center);
        empty->setAutoresizingMask(ViewAutoresizingFlexibleWidth);
        grid_->addSubview(empty);
    }
}

// The bar is translucent: the grid scrolls under it, starting below it. Square thumbnails fill the width.
void AssetGridController::viewDidLayoutSubviews()
{
    const double width = grid_->bounds().width();
    if (auto layout = std::dynamic_pointer_cast<CollectionViewFlowLayout>(grid_->collectionViewLayout());
        layout && width > 0) {
        // At width 1000, 1000 / 180 rounds to 6 columns, and 7 gaps of 4 leave 972, so a side is
        // 162. At width 320 the quotient rounds to 2, is raised to 3, and gives 304 / 3, floored
        // to 101. There is one gap more than columns because both edges have an inset; rounding
        // down keeps a row from outgrowing the width.
        const double columns = std::max(3.0, std::round(width / kPointsPerColumn));
        const double side = std::floor((width - (columns + 1) * kThumbnailSpacing) / columns);
        // This runs at every layout pass, so the size is set only when it differs.
        if (side > 0 && layout->itemSize() != Size{side, side})
            layout->setItemSize({side, side});
    }
    const double top = grid_->contentInset().top;
    // Done once, at the first pass with an inset, so that later passes leave the user's scrolling
    // alone.
    if (!offsetPlaced_ && top > 0) {
        offsetPlaced_ = true;
        grid_->setContentOffset({0, -top});
    }
}

// Changes chosen_ first and the cells after it, since showChosen reads the mark from chosen_. An
// index out of range or a missing parent changes nothing.
void AssetGridController::tapAssetAtIndex(std::size_t index)
{
    if (index >= assets_.size())
        return;
    auto parent = parent_.lock();
    if (!parent)
        return;
    // Kept alive through the report, after which its owner usually lets it go.
    auto self = shared_from_this();
    const PhotoAssetPtr& asset = assets_[index];
    if (selection_ == AssetSelectionMode::Single) {
        // The count is 0 even when a picture is chosen, because the new one replaces it.
        if (!parent->shouldSelectAsset(asset, 0))
            return;
        // Copied before the change, so that the earlier cell can lose its mark; tapping the same
        // picture again leaves it chosen.
        const std::vector<std::size_t> before = chosen_;
        chosen_ = {index};
        for (std::size_t was : before)
            showChosen(was);
        showChosen(index);
        if (return_ == AssetReturnMode::Immediately)
            parent->selectedAssets({asset});
        return;
    }
    // Letting a picture go neither asks the parent nor reports, even when the grid returns
    // immediately.
    if (auto found = std::find(chosen_.begin(), chosen_.end(), index); found != chosen_.end()) {
        chosen_.erase(found);
        showChosen(index);
        return;
    }
    if (!parent->shouldSelectAsset(asset, long(chosen_.size())))
        return;
    chosen_.push_back(index);
    showChosen(index);
    // Each addition reports the whole list: tapping 4, then 1, reports 4 alone and then 4 and 1.
    if (return_ == AssetReturnMode::Immediately)
        doneAction();
}

// Reports in tapping order: after taps on 7, 2 and 5, letting 2 go and choosing it again gives 7,
// 5, 2. With nothing chosen the parent receives an empty list.
void AssetGridController::doneAction()
{
    auto parent = parent_.lock();
    if (!parent)
        return;
    auto self = shared_from_this();
    std::vector<PhotoAssetPtr> picked;
    for (std::size_t index : chosen_)
        picked.push_back(assets_[index]);
    parent->selectedAssets(picked);
}

void AssetGridController::showChosen(std::size_t index)
{
    if (!grid_)
        return;
    // A cell that is not on screen is null here; the data source marks it when it next appears.
    if (auto cell = std::static_pointer_cast<PictureCell>(
            grid_->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(long(index), 0))))
        cell->setChosen(std::find(chosen_.begin(), chosen_.end(), index) != chosen_.end());
}

void AssetGridController::requestThumbnail(std::size_t index)
{
    // Each index is queued once, however often its cell comes into view, and a failed decode is
    // not tried again.
    if (!requested_.insert(index).second)
        return;
    std::weak_ptr<AssetGridController> weak = std::static_pointer_cast<AssetGridController>(shared_from_this());
    // The asset is taken along by value, so the worker does not touch assets_.
    PhotoAssetPtr asset = assets_[index];
    ns::dispatch::async(queue_, [weak, asset, index] {
        cg::Image thumbnail = asset->aspectRatioThumbnail();
        ns::dispatch::async(ns::dispatch::mainQueue(), [weak, index, thumbnail] {
            auto self = weak.lock();
            if (!self)
                return;
            self->thumbnails_[index] = thumbnail;
            // The cell is looked up anew, because the one that asked may by now show another
            // picture or be off screen.
            if (auto cell = std::static_pointer_cast<PictureCell>(
                    self->grid_->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(long(index), 0))))
                cell->imageView()->setImage(thumbnail);
        });
    });
}

std::shared_ptr<AssetPickerController> AssetPickerController::create(const std::shared_ptr<ViewController>& root)
{
    auto picker = make<AssetPickerController>();
    if (root)
        picker->setViewControllers({root}, false);
    return picker;
}

void AssetPickerController::cancelImagePicker()
{
    // Holds the picker through the call, as the delegate may drop its last reference to it.
    auto self = shared_from_this();
    if (auto delegate = delegate_.lock())
        delegate->assetPickerControllerDidCancel(*this);
}

// Loads each full picture on the calling thread, one after another, and keeps the order of the
// assets. An asset whose picture cannot be loaded still gets an entry, with its URL and an empty
// image.
void AssetPickerController::selectedAssets(const std::vector<PhotoAssetPtr>& assets)
{
    auto self = shared_from_this();
    std::vector<ImagePickerMediaInfo> infos;
    for (const auto& asset : assets) {
        AssetRepresentation representation = asset->defaultRepresentation();
        cg::Image& image = representation.fullResolutionImage;
        if (image)
            image = image.withScale(representation.scale, representation.orientation);
        infos.push_back({asset->url(), image});
    }
    if (auto delegate = delegate_.lock())
        delegate->assetPickerControllerDidFinishPickingMediaWithInfo(*this, infos);
}

} // namespace ui
