#pragma once

#include "platform/foundation/runloop/Dispatch.h"
#include "platform/ui/system/AssetsLibrary.h"
#include "platform/ui/system/ImagePickerController.h"

#include <atomic>
#include <cerrno>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <memory>
#include <string>
#include <vector>

namespace ui::testing {

// The pictures folder with photo-stream albums beside it: lookups go to the folder, the walk finds the
// groups given here.
class PhotoStreamLibrary : public PicturesFolderLibrary {
public:
    std::vector<AssetsGroupPtr> photoStreamGroups() override { return groups; }
    std::vector<AssetsGroupPtr> groups;
};

// A library that answers lookups with the test's function (on the caller's thread, as it likes), walks the
// test's albums in their order (or fails), records writes and answers them with the test's URL (none: failed).
class ScriptedLibrary : public AssetsLibrarySource {
public:
    using Lookup = std::function<void(const std::string& url, ResultBlock result, FailureBlock failure)>;
    explicit ScriptedLibrary(Lookup lookup) : lookup_(std::move(lookup)) {}
    AuthorizationStatus authorizationStatus() override { return status; }
    bool hasSavedPhotosAlbum() override { return true; }
    void assetForURL(const std::string& url, ResultBlock result, FailureBlock failure) override
    {
        lookup_(url, std::move(result), std::move(failure));
    }
    std::vector<AssetsGroupPtr> photoStreamGroups() override { return {}; }
    std::vector<PhotoAssetPtr> savedPhotos() override { return {}; }
    std::optional<std::vector<AssetsGroupPtr>> groupsWithTypes(unsigned long, ns::ErrorPtr* error) override
    {
        if (walkFails) {
            if (error)
                *error = ns::Error::posix(EACCES);
            return std::nullopt;
        }
        return groups;
    }
    void writeImageDataToSavedPhotosAlbum(const ns::Data& jpeg, const ns::DictionaryPtr& metadata,
                                          WriteBlock completion) override
    {
        written.push_back({jpeg, metadata ? metadata->deepCopy() : nullptr});
        ns::dispatch::async(ns::dispatch::mainQueue(), [url = writeAnswer, completion = std::move(completion)] {
            if (completion)
                completion(url, url ? nullptr : ns::Error::posix(EIO));
        });
    }

    struct Write {
        ns::Data jpeg;
        ns::DictionaryPtr metadata;
    };
    AuthorizationStatus status = AuthorizationStatus::Authorized;
    std::vector<AssetsGroupPtr> groups;
    bool walkFails = false;
    std::optional<std::string> writeAnswer;
    std::vector<Write> written;

private:
    Lookup lookup_;
};

// A camera at one position whose frames, flash modes, configuration lock and stills a test sets. Frames go to
// the running source at once, on the test's thread; stills answer at once with the last frame, or wait for
// releaseStills() while held.
class ScriptedCaptureDevice : public CaptureDevice {
public:
    explicit ScriptedCaptureDevice(CaptureDevicePosition position) : position_(position) {}
    CaptureDevicePosition position() const override { return position_; }
    bool hasFlash() const override { return !flashModes.empty(); }
    bool isFlashModeSupported(CaptureFlashMode mode) const override { return flashModes.count(mode) != 0; }
    CaptureFlashMode flashMode() const override { return mode; }
    void setFlashMode(CaptureFlashMode value) override
    {
        mode = value;
        setWhileLocked.push_back(locked);
    }
    bool lockForConfiguration(ns::ErrorPtr* error) override
    {
        ++locks;
        if (lockFails) {
            if (error)
                *error = ns::Error::posix(EBUSY);
            return false;
        }
        locked = true;
        return true;
    }
    void unlockForConfiguration() override { locked = false; }
    void startRunning(const std::string& preset, FrameHandler frames) override
    {
        presets.push_back(preset);
        handler_ = std::move(frames);
        ++starts;
    }
    void stopRunning() override
    {
        handler_ = nullptr;
        ++stops;
    }
    bool isRunning() const override { return static_cast<bool>(handler_); }
    ns::DictionaryPtr metadata() const override { return metadataNow; }
    void captureStillImage(StillHandler completion) override
    {
        ++stills;
        if (holdStills)
            pending_.push_back(std::move(completion));
        else
            completion(lastFrame, nullptr);
    }

    void deliverFrame(const cg::Image& frame)
    {
        lastFrame = frame;
        if (handler_)
            handler_(frame);
    }
    void releaseStills()
    {
        auto pending = std::move(pending_);
        pending_.clear();
        for (auto& completion : pending)
            completion(lastFrame, nullptr);
    }
    std::size_t heldStills() const { return pending_.size(); }

    std::set<CaptureFlashMode> flashModes;
    CaptureFlashMode mode = CaptureFlashMode::Off;
    bool lockFails = false;
    bool locked = false;
    bool holdStills = false;
    int locks = 0;
    int starts = 0;
    int stops = 0;
    int stills = 0;
    std::vector<bool> setWhileLocked;
    std::vector<std::string> presets;
    cg::Image lastFrame;
    ns::DictionaryPtr metadataNow = ns::Dictionary::create();

private:
    CaptureDevicePosition position_;
    FrameHandler handler_;
    std::vector<StillHandler> pending_;
};

// Cameras whose presence and permission a test sets: a back and a front camera unless taken away, an access
// request answered with `grantsAccess` on the camera's own queue (the status following), what is saved to the
// album recorded; it delivers a photo to the picker that shows it.
class ScriptedCamera : public CameraDevice {
public:
    ScriptedCamera()
        : devices{{CaptureDevicePosition::Back, std::make_shared<ScriptedCaptureDevice>(CaptureDevicePosition::Back)},
                  {CaptureDevicePosition::Front,
                   std::make_shared<ScriptedCaptureDevice>(CaptureDevicePosition::Front)}},
          answers_(ns::dispatch::createSerialQueue("scripted camera answers"))
    {
    }
    bool isAvailable() override { return available; }
    AuthorizationStatus authorizationStatusForVideo() override { return status; }
    void requestAccessForVideo(std::function<void(bool granted)> completion) override
    {
        ++requests;
        const bool granted = grantsAccess;
        ns::dispatch::async(answers_, [this, granted, completion = std::move(completion)] {
            status = granted ? AuthorizationStatus::Authorized : AuthorizationStatus::Denied;
            answeredOn = std::this_thread::get_id();
            if (completion)
                completion(granted);
        });
    }
    bool isCameraDeviceAvailable(CaptureDevicePosition position) override { return devices.count(position) != 0; }
    std::shared_ptr<CaptureDevice> captureDeviceAtPosition(CaptureDevicePosition position) override
    {
        auto found = devices.find(position);
        return found == devices.end() ? nullptr : found->second;
    }
    void saveToSavedPhotosAlbum(const cg::Image& image) override { saved.push_back(image); }
    static void deliverPhoto(ImagePickerController& picker, const cg::Image& photo)
    {
        picker.finishPicking({std::nullopt, photo});
    }
    std::shared_ptr<ScriptedCaptureDevice> device(CaptureDevicePosition position)
    {
        auto found = devices.find(position);
        return found == devices.end() ? nullptr : found->second;
    }
    // Waits for the answers given so far.
    void waitForAnswers()
    {
        ns::dispatch::sync(answers_, [] {});
    }

    bool available = true;
    std::atomic<AuthorizationStatus> status{AuthorizationStatus::Authorized};
    bool grantsAccess = true;
    std::atomic<int> requests{0};
    std::atomic<std::thread::id> answeredOn{};
    std::map<CaptureDevicePosition, std::shared_ptr<ScriptedCaptureDevice>> devices;
    std::vector<cg::Image> saved;

private:
    ns::dispatch::QueuePtr answers_;
};

// Installs a camera and a library for a test's lifetime, and the least ones again at its end.
class PhotoScope {
public:
    PhotoScope() : camera(std::make_shared<ScriptedCamera>()), library(std::make_shared<PhotoStreamLibrary>())
    {
        ImagePickerController::setCameraDevice(camera);
        AssetsLibrary::setSource(library);
    }
    ~PhotoScope()
    {
        ImagePickerController::setCameraDevice(nullptr);
        AssetsLibrary::setSource(nullptr);
    }
    PhotoScope(const PhotoScope&) = delete;
    PhotoScope& operator=(const PhotoScope&) = delete;

    std::shared_ptr<ScriptedCamera> camera;
    std::shared_ptr<PhotoStreamLibrary> library;
};

} // namespace ui::testing
