/*
 * Finds the desktop's cameras through GStreamer's device monitor and offers them to the picker as
 * capture devices. GstCameraDevice keeps no list: it asks its VideoSources again on each query, so
 * two calls in a row may see different cameras. Positions are only places in that list, mapped by
 * indexOf. Saving a photo passes through two queues, a global one to encode and the main one to
 * write.
 */
#include "platform/media/GstCamera.h"

#include "platform/foundation/text/Data.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageIO.h"
#include "platform/media/GStreamer.h"
#include "platform/media/GstCaptureDevice.h"
#include "platform/ui/system/AssetsLibrary.h"

#include <gst/gst.h>

#include <unistd.h>

namespace media {

namespace {

// A camera the device monitor found.
class MonitoredSource : public VideoSource {
public:
    // Takes a reference of its own, because the list the device comes from drops its references
    // once the sources are built.
    explicit MonitoredSource(GstDevice* device) : device_(GST_DEVICE(gst_object_ref(device)))
    {
        gchar* name = gst_device_get_display_name(device_);
        name_ = name ? name : "Camera";
        g_free(name);
        if (GstStructure* properties = gst_device_get_properties(device_)) {
            // The string belongs to the properties structure, so it is copied into path_ before
            // the structure is freed.
            if (const gchar* path = gst_structure_get_string(properties, "device.path"))
                path_ = path;
            gst_structure_free(properties);
        }
    }
    ~MonitoredSource() override { gst_object_unref(device_); }
    MonitoredSource(const MonitoredSource&) = delete;
    MonitoredSource& operator=(const MonitoredSource&) = delete;

    std::string name() const override { return name_; }
    // A null name lets GStreamer pick a unique one.
    GstElement* createElement() const override { return gst_device_create_element(device_, nullptr); }
    // A device that reports no path counts as authorized; a failure to open it then shows only
    // when the stream starts.
    ui::AuthorizationStatus access() const override
    {
        // The device's node, where there is one, says whether this user may open it.
        if (!path_.empty() && ::access(path_.c_str(), R_OK | W_OK) != 0)
            return ui::AuthorizationStatus::Denied;
        return ui::AuthorizationStatus::Authorized;
    }

private:
    GstDevice* device_;
    std::string name_;
    std::string path_;
};

class DeviceMonitorSources : public VideoSources {
public:
    std::vector<std::shared_ptr<VideoSource>> sources() override
    {
        std::vector<std::shared_ptr<VideoSource>> found;
        if (!startGStreamer())
            return found;
        GstDeviceMonitor* monitor = gst_device_monitor_new();
        // Null caps accept a video source of any format; conversion is left to the pipeline.
        gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
        // Not started: the monitor asks each provider for the devices there are now.
        GList* devices = gst_device_monitor_get_devices(monitor);
        for (GList* item = devices; item; item = item->next)
            found.push_back(std::make_shared<MonitoredSource>(GST_DEVICE(item->data)));
        // Frees the list and the references it holds; each MonitoredSource lives on through its
        // own.
        g_list_free_full(devices, gst_object_unref);
        gst_object_unref(monitor);
        return found;
    }
};

// Any position but Back maps to the first camera. With a single camera the size is 1, so Front (1
// > 0) is available and Back (1 > 1) is not.
std::size_t indexOf(ui::CaptureDevicePosition position)
{
    return position == ui::CaptureDevicePosition::Back ? 1 : 0;
}

} // namespace

std::shared_ptr<VideoSources> deviceMonitorSources()
{
    return std::make_shared<DeviceMonitorSources>();
}

GstCameraDevice::GstCameraDevice(std::shared_ptr<VideoSources> sources) : sources_(std::move(sources)) {}

bool GstCameraDevice::isAvailable()
{
    return !sources_->sources().empty();
}

ui::AuthorizationStatus GstCameraDevice::authorizationStatusForVideo()
{
    const auto sources = sources_->sources();
    // Only the first camera's access is looked at, even when there are more.
    return sources.empty() ? ui::AuthorizationStatus::NotDetermined : sources.front()->access();
}

void GstCameraDevice::requestAccessForVideo(std::function<void(bool granted)> completion)
{
    // The access is read at once on the caller's thread and only the answer is queued.
    // NotDetermined, which means no camera, is answered with false.
    const bool granted = authorizationStatusForVideo() == ui::AuthorizationStatus::Authorized;
    ns::dispatch::async(ns::dispatch::globalQueue(), [granted, completion = std::move(completion)] {
        if (completion)
            completion(granted);
    });
}

bool GstCameraDevice::isCameraDeviceAvailable(ui::CaptureDevicePosition position)
{
    // An unspecified position is not reported as available, though captureDeviceAtPosition does
    // give the first camera for it.
    if (position == ui::CaptureDevicePosition::Unspecified)
        return false;
    return sources_->sources().size() > indexOf(position);
}

std::shared_ptr<ui::CaptureDevice> GstCameraDevice::captureDeviceAtPosition(ui::CaptureDevicePosition position)
{
    auto sources = sources_->sources();
    const std::size_t index = indexOf(position);
    if (sources.size() <= index)
        return nullptr;
    // A device made for an unspecified position reports itself as Front, so its position is always
    // a definite one.
    return std::make_shared<GstCaptureDevice>(sources[index], position == ui::CaptureDevicePosition::Unspecified
                                                                  ? ui::CaptureDevicePosition::Front
                                                                  : position);
}

void GstCameraDevice::saveToSavedPhotosAlbum(const cg::Image& image)
{
    if (!image)
        return;
    // Encoded off the main thread; the library writes on the main thread, beside the other pictures.
    ns::dispatch::async(ns::dispatch::globalQueue(), [image] {
        ns::Data jpeg;
        try {
            // An encoding failure ends here with a warning, since the caller has no completion to
            // be told through.
            jpeg = ns::Data(cg::encodeImage(image, cg::ImageType::JPEG));
        } catch (const cg::ImageError& e) {
            ns::logWarning(std::string("A camera photo cannot be saved: ") + e.what());
            return;
        }
        ns::dispatch::async(ns::dispatch::mainQueue(), [jpeg = std::move(jpeg)] {
            ui::AssetsLibrary::writeImageDataToSavedPhotosAlbum(
                jpeg, ns::Dictionary::create({{"Orientation", 1L}}),
                [](std::optional<std::string>, const ns::ErrorPtr& error) {
                    if (error)
                        ns::logWarning("A camera photo was not saved: " + error->localizedDescription());
                });
        });
    });
}

} // namespace media
