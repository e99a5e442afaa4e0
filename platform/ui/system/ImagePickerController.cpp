#include "platform/ui/system/ImagePickerController.h"

#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/system/AssetPickerController.h"

#include <algorithm>
#include <cmath>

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

// The camera's own screen: the live picture filling it, a shutter under it and Cancel in the bar. The camera runs
// while the screen shows; the shutter takes the frame of the moment as the picked photo. The camera is the back
// one where there is one, else the front one.
class CameraScreenController : public ViewController {
public:
    static std::shared_ptr<CameraScreenController> create(std::weak_ptr<ImagePickerController> picker)
    {
        auto screen = make<CameraScreenController>();
        screen->picker_ = std::move(picker);
        return screen;
    }
    ~CameraScreenController() override
    {
        if (device_)
            device_->stopRunning();
    }
    const char* className() const override { return "CameraScreenController"; }
    const std::shared_ptr<CameraPreviewView>& preview() const { return preview_; }
    const std::shared_ptr<Button>& shutter() const { return shutter_; }

    void viewDidLoad() override
    {
        ViewController::viewDidLoad();
        view()->setBackgroundColor(Color{0, 0, 0, 1});
        preview_ = CameraPreviewView::create({});
        view()->addSubview(preview_);
        shutter_ = Button::buttonWithType(ButtonType::Custom);
        shutter_->setBackgroundColor(Color{1, 1, 1, 1});
        shutter_->layer()->setCornerRadius(kShutterSide / 2);
        shutter_->setAccessibilityLabel("Take Picture");
        shutter_->setEnabled(false);
        std::weak_ptr<CameraScreenController> weak =
            std::static_pointer_cast<CameraScreenController>(shared_from_this());
        shutter_->addTarget(ns::Selector(this, "takePicture",
                                         [weak] {
                                             if (auto self = weak.lock())
                                                 self->takePicture();
                                         }),
                            ControlEventTouchUpInside);
        view()->addSubview(shutter_);
        navigationItem()->setRightBarButtonItem(BarButtonItem::createWithBarButtonSystemItem(
            BarButtonSystemItem::Cancel, ns::Selector(this, "cancel", [weak] {
                auto self = weak.lock();
                if (auto picker = self ? self->picker_.lock() : nullptr)
                    picker->cancel();
            })));
    }

    // The picture over a band that holds the shutter, centred.
    void viewDidLayoutSubviews() override
    {
        ViewController::viewDidLayoutSubviews();
        const Rect b = view()->bounds();
        const double band = std::min(kShutterBand, b.height());
        preview_->setFrame({0, 0, b.width(), b.height() - band});
        shutter_->setFrame({std::floor((b.width() - kShutterSide) / 2),
                            b.height() - band + std::floor((band - kShutterSide) / 2), kShutterSide, kShutterSide});
    }

    void viewDidAppear(bool animated) override
    {
        ViewController::viewDidAppear(animated);
        auto camera = ImagePickerController::cameraDevice();
        const auto position = camera->isCameraDeviceAvailable(CaptureDevicePosition::Back)
                                  ? CaptureDevicePosition::Back
                                  : CaptureDevicePosition::Front;
        device_ = camera->captureDeviceAtPosition(position);
        if (!device_)
            return;
        std::weak_ptr<CameraPreviewView> preview = preview_;
        std::weak_ptr<Button> shutter = shutter_;
        device_->startRunning(kCaptureSessionPresetPhoto, [preview, shutter](const cg::Image& frame) {
            if (auto view = preview.lock())
                view->newFrame(frame);
            // A picture to take once there is one.
            if (auto button = shutter.lock(); button && !button->isEnabled() && !button->isSelected())
                button->setEnabled(true);
        });
    }

    void viewDidDisappear(bool animated) override
    {
        ViewController::viewDidDisappear(animated);
        if (device_)
            device_->stopRunning();
        device_ = nullptr;
        shutter_->setEnabled(false);
        shutter_->setSelected(false);
    }

protected:
    friend class ViewController;
    CameraScreenController() = default;

private:
    static constexpr double kShutterBand = 96;
    static constexpr double kShutterSide = 66;

    void takePicture()
    {
        if (!device_)
            return;
        // One photo at a time: the shutter stays off (selected marks the photo on its way) until it is delivered.
        shutter_->setEnabled(false);
        shutter_->setSelected(true);
        std::weak_ptr<CameraScreenController> weak =
            std::static_pointer_cast<CameraScreenController>(shared_from_this());
        device_->captureStillImage([weak](const cg::Image& still, const ns::ErrorPtr&) {
            ns::dispatch::async(ns::dispatch::mainQueue(), [weak, still] {
                auto self = weak.lock();
                if (!self)
                    return;
                self->shutter_->setSelected(false);
                self->shutter_->setEnabled(bool(self->device_));
                auto picker = self->picker_.lock();
                // A camera that gave nothing leaves the screen as it was, to try again.
                if (picker && still)
                    picker->finishPicking({std::nullopt, still});
            });
        });
    }

    std::weak_ptr<ImagePickerController> picker_;
    std::shared_ptr<CameraPreviewView> preview_;
    std::shared_ptr<Button> shutter_;
    std::shared_ptr<CaptureDevice> device_;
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
        root = CameraScreenController::create(std::static_pointer_cast<ImagePickerController>(shared_from_this()));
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
