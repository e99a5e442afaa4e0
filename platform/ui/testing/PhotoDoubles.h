#pragma once

#include "platform/foundation/Dispatch.h"
#include "platform/ui/system/AssetsLibrary.h"
#include "platform/ui/system/ImagePickerController.h"

#include <cerrno>
#include <functional>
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

// A camera whose presence and permission a test sets; it records what is saved to the album and delivers a
// photo to the picker that shows it.
class ScriptedCamera : public CameraDevice {
public:
    bool isAvailable() override { return available; }
    AuthorizationStatus authorizationStatusForVideo() override { return status; }
    void saveToSavedPhotosAlbum(const cg::Image& image) override { saved.push_back(image); }
    static void deliverPhoto(ImagePickerController& picker, const cg::Image& photo)
    {
        picker.finishPicking({std::nullopt, photo});
    }

    bool available = true;
    AuthorizationStatus status = AuthorizationStatus::Authorized;
    std::vector<cg::Image> saved;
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
