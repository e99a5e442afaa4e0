#include "platform/ui/system/ImagePickerController.h"

#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/containers/NavigationItem.h"

#include <map>
#include <mutex>

namespace ui {

namespace {

constexpr double kCell = 100;
constexpr double kSpacing = 4;
constexpr double kPickerWidth = 3 * kCell + 4 * kSpacing;
constexpr double kPickerHeight = 480;

struct Camera {
    std::mutex mutex; // guards device
    std::shared_ptr<CameraDevice> device;
};

Camera& camera()
{
    static Camera c;
    return c;
}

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
            imageView_->setFrame(contentView()->bounds());
            imageView_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
            contentView()->addSubview(imageView_);
        }
        return imageView_;
    }
    void prepareForReuse() override
    {
        CollectionViewCell::prepareForReuse();
        if (imageView_)
            imageView_->setImage({});
    }

protected:
    friend class View;
    PictureCell() { setUpCell(); }

private:
    std::shared_ptr<ImageView> imageView_;
};

// The album as a grid of thumbnails in name order.
class PicturesGridController : public ViewController, public CollectionViewDataSource, public CollectionViewDelegate {
public:
    static std::shared_ptr<PicturesGridController> create(ImagePickerController& picker)
    {
        auto grid = make<PicturesGridController>();
        grid->picker_ = &picker;
        grid->queue_ = picker.thumbnailQueue();
        return grid;
    }
    const char* className() const override { return "PicturesGridController"; }

    void loadView() override
    {
        auto layout = CollectionViewFlowLayout::create();
        layout->setItemSize({kCell, kCell});
        layout->setMinimumInteritemSpacing(kSpacing);
        layout->setMinimumLineSpacing(kSpacing);
        layout->setSectionInset({kSpacing, kSpacing, kSpacing, kSpacing});
        grid_ = CollectionView::create({0, 0, 320, 480}, layout);
        grid_->setBackgroundColor(Color{1, 1, 1, 1});
        grid_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
        grid_->registerClass(CollectionView::CellMaker([] { return PictureCell::create(); }), "picture");
        setView(grid_);
    }
    void viewDidLoad() override
    {
        auto self = std::static_pointer_cast<PicturesGridController>(shared_from_this());
        assets_ = AssetsLibrary::savedPhotos();
        grid_->setDataSource(std::weak_ptr<CollectionViewDataSource>(self));
        grid_->setDelegate(std::weak_ptr<CollectionViewDelegate>(self));
        navigationItem()->setTitle("Pictures");
        std::weak_ptr<PicturesGridController> weak = self;
        navigationItem()->setRightBarButtonItem(BarButtonItem::createWithBarButtonSystemItem(
            BarButtonSystemItem::Cancel, ns::Selector(this, "cancel", [weak] {
                if (auto grid = weak.lock(); grid && grid->picker_)
                    grid->picker_->cancel();
            })));
        if (assets_.empty()) {
            auto empty = Label::create({0, 40, 320, 30});
            empty->setText("No Pictures");
            empty->setTextAlignment(cg::TextAlignment::Center);
            empty->setAutoresizingMask(ViewAutoresizingFlexibleWidth);
            grid_->addSubview(empty);
        }
    }

    // The bar is translucent: the grid scrolls under it, starting below it.
    void viewDidLayoutSubviews() override
    {
        const double top = grid_->contentInset().top;
        if (!offsetPlaced_ && top > 0) {
            offsetPlaced_ = true;
            grid_->setContentOffset({0, -top});
        }
    }

    long collectionViewNumberOfItemsInSection(CollectionView&, long) override { return long(assets_.size()); }
    std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(CollectionView& view,
                                                                             const ns::IndexPath& path) override
    {
        auto cell = std::static_pointer_cast<PictureCell>(view.dequeueReusableCellWithReuseIdentifier("picture", path));
        const std::size_t index = std::size_t(path.item);
        if (auto found = thumbnails_.find(index); found != thumbnails_.end())
            cell->imageView()->setImage(found->second);
        else
            requestThumbnail(index);
        return cell;
    }
    void collectionViewDidSelectItemAtIndexPath(CollectionView&, const ns::IndexPath& path) override
    {
        if (!picker_ || path.item < 0 || std::size_t(path.item) >= assets_.size())
            return;
        picker_->finishPicking({assets_[std::size_t(path.item)]->url(), {}});
    }
    void pickerGone() { picker_ = nullptr; }

protected:
    friend class ViewController;
    PicturesGridController() = default;

private:
    void requestThumbnail(std::size_t index)
    {
        if (!requested_.insert(index).second)
            return;
        std::weak_ptr<PicturesGridController> weak =
            std::static_pointer_cast<PicturesGridController>(shared_from_this());
        PhotoAssetPtr asset = assets_[index];
        ns::dispatch::async(queue_, [weak, asset, index] {
            cg::Image thumbnail = asset->aspectRatioThumbnail();
            ns::dispatch::async(ns::dispatch::mainQueue(), [weak, index, thumbnail] {
                auto self = weak.lock();
                if (!self)
                    return;
                self->thumbnails_[index] = thumbnail;
                if (auto cell = std::static_pointer_cast<PictureCell>(
                        self->grid_->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(long(index), 0))))
                    cell->imageView()->setImage(thumbnail);
            });
        });
    }

    ImagePickerController* picker_ = nullptr; // the picker owns this controller
    ns::dispatch::QueuePtr queue_;
    std::shared_ptr<CollectionView> grid_;
    std::vector<PhotoAssetPtr> assets_;
    std::map<std::size_t, cg::Image> thumbnails_;
    std::set<std::size_t> requested_;
    bool offsetPlaced_ = false;
};

// The camera's own screen stands behind the picker; here nothing shows until a camera delivers.
class CameraScreenController : public ViewController {
public:
    static std::shared_ptr<CameraScreenController> create() { return make<CameraScreenController>(); }
    const char* className() const override { return "CameraScreenController"; }

protected:
    friend class ViewController;
    CameraScreenController() = default;
};

} // namespace

void imageWriteToSavedPhotosAlbum(const cg::Image& image)
{
    ImagePickerController::cameraDevice()->saveToSavedPhotosAlbum(image);
}

std::shared_ptr<ImagePickerController> ImagePickerController::create()
{
    auto picker = make<ImagePickerController>();
    picker->thumbnails_ = ns::dispatch::createSerialQueue("ui.imagepicker.thumbnails");
    // The size it takes in a popover: three columns of pictures.
    picker->setPreferredContentSize({kPickerWidth, kPickerHeight});
    picker->showSource();
    return picker;
}

bool ImagePickerController::isSourceTypeAvailable(ImagePickerControllerSourceType type)
{
    if (type == ImagePickerControllerSourceType::Camera)
        return cameraDevice()->isAvailable();
    return true;
}

void ImagePickerController::setCameraDevice(std::shared_ptr<CameraDevice> device)
{
    std::lock_guard lock(camera().mutex);
    camera().device = std::move(device);
}

std::shared_ptr<CameraDevice> ImagePickerController::cameraDevice()
{
    std::lock_guard lock(camera().mutex);
    if (!camera().device)
        camera().device = std::make_shared<LeastCamera>();
    return camera().device;
}

void ImagePickerController::setSourceType(ImagePickerControllerSourceType type)
{
    if (type == sourceType_)
        return;
    sourceType_ = type;
    showSource();
}

void ImagePickerController::showSource()
{
    for (const auto& controller : viewControllers())
        if (auto grid = std::dynamic_pointer_cast<PicturesGridController>(controller))
            grid->pickerGone();
    std::shared_ptr<ViewController> root;
    if (sourceType_ == ImagePickerControllerSourceType::Camera)
        root = CameraScreenController::create();
    else
        root = PicturesGridController::create(*this);
    setViewControllers({root}, false);
}

void ImagePickerController::setDelegate(std::weak_ptr<ImagePickerControllerDelegate> delegate)
{
    pickerDelegate_ = delegate;
    NavigationController::setDelegate(std::weak_ptr<NavigationControllerDelegate>(delegate.lock()));
}

void ImagePickerController::finishPicking(const ImagePickerMediaInfo& info)
{
    // Kept alive for the delegate, which usually lets the picker go.
    auto self = std::static_pointer_cast<ImagePickerController>(shared_from_this());
    if (auto delegate = imagePickerDelegate())
        delegate->imagePickerControllerDidFinishPickingMediaWithInfo(*this, info);
}

void ImagePickerController::cancel()
{
    auto self = std::static_pointer_cast<ImagePickerController>(shared_from_this());
    if (auto delegate = imagePickerDelegate())
        delegate->imagePickerControllerDidCancel(*this);
}

} // namespace ui
