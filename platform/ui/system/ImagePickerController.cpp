#include "platform/ui/system/ImagePickerController.h"

#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/system/AssetPickerController.h"

#include <mutex>

namespace ui {

namespace {

// Three columns of the grid's 100-point pictures, 4 points apart.
constexpr double kPickerWidth = 3 * 100 + 4 * 4;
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

// The grid's picks go to the picker as the reference URL of the picture tapped.
class PickerSelection : public AssetSelection {
public:
    explicit PickerSelection(std::weak_ptr<ImagePickerController> picker) : picker_(std::move(picker)) {}
    void selectedAssets(const std::vector<PhotoAssetPtr>& assets) override
    {
        if (auto picker = picker_.lock(); picker && !assets.empty())
            picker->finishPicking({assets.front()->url(), {}});
    }
    void cancel()
    {
        if (auto picker = picker_.lock())
            picker->cancel();
    }

private:
    std::weak_ptr<ImagePickerController> picker_;
};

// The saved photos as the image picker's grid, Cancel in its bar. The grid holds its parent weakly: the
// Cancel item keeps the selection alive as long as the grid.
std::shared_ptr<AssetGridController> picturesGrid(ImagePickerController& picker)
{
    auto grid = AssetGridController::create();
    auto selection =
        std::make_shared<PickerSelection>(std::static_pointer_cast<ImagePickerController>(picker.shared_from_this()));
    grid->setAssetGroup(
        std::make_shared<AssetsGroup>("Pictures", AssetsGroupSavedPhotos, AssetsLibrary::savedPhotos()));
    grid->setSelectionMode(AssetSelectionMode::Single);
    grid->setReturnMode(AssetReturnMode::Immediately);
    grid->setThumbnailQueue(picker.thumbnailQueue());
    grid->setParent(selection);
    grid->navigationItem()->setRightBarButtonItem(BarButtonItem::createWithBarButtonSystemItem(
        BarButtonSystemItem::Cancel, ns::Selector(grid.get(), "cancel", [selection] { selection->cancel(); })));
    return grid;
}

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

void LeastCamera::requestAccessForVideo(std::function<void(bool granted)> completion)
{
    // No camera to grant: refused, from a queue of its own as the platform answers.
    ns::dispatch::async(ns::dispatch::globalQueue(), [completion = std::move(completion)] {
        if (completion)
            completion(false);
    });
}

bool ImagePickerController::isCameraDeviceAvailable(CaptureDevicePosition position)
{
    return cameraDevice()->isCameraDeviceAvailable(position);
}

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
    std::shared_ptr<ViewController> root;
    if (sourceType_ == ImagePickerControllerSourceType::Camera)
        root = CameraScreenController::create();
    else
        root = picturesGrid(*this);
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
