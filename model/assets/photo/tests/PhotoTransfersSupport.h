#pragma once

#include "PhotoTestSupport.h"

#include "model/assets/photo/VoruzaPhotoAsset.h"
#include "model/assets/photo/VoruzaPhotoCatalog.h"
#include "model/assets/photo/VoruzaPhotoCollection.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace phototest {

inline const std::string kTransferCatalog = "0123456789abcdef0123456789abcdef";
inline const std::string kTransferCatalogPath = "/v1.0/catalogs/" + kTransferCatalog;

// Runs a blocking form off the main thread, as product code must.
template <class F> auto blockingOffMain(F&& f)
{
    decltype(f()) result{};
    std::thread([&] { result = f(); }).join();
    return result;
}

// What a transfer's blocks heard, on which thread.
struct Heard {
    int completions = 0, cancellations = 0, errors = 0;
    std::optional<ns::Data> data;
    bool fromCache = false;
    VoruzaPhotoAsset::Ptr asset;
    ns::ErrorPtr error;
    std::vector<double> progress;
    bool offMainThread = false;

    int ends() const { return completions + cancellations + errors; }
    void note() { offMainThread = offMainThread || !ns::RunLoop::isMainThread(); }
    VoruzaPhotoAsset::ProgressBlock onProgress()
    {
        return [this](double fraction) {
            note();
            progress.push_back(fraction);
        };
    }
    VoruzaPhotoAsset::CompletionBlock onData()
    {
        return [this](const std::optional<ns::Data>& got, bool cached) {
            note();
            ++completions;
            data = got;
            fromCache = cached;
        };
    }
    VoruzaPhotoAsset::AssetBlock onAsset()
    {
        return [this](const VoruzaPhotoAsset::Ptr& got) {
            note();
            ++completions;
            asset = got;
        };
    }
    VoruzaPhotoAsset::CancellationBlock onCancellation()
    {
        return [this] {
            note();
            ++cancellations;
        };
    }
    VoruzaPhotoAsset::ErrorBlock onError()
    {
        return [this](const ns::ErrorPtr& e) {
            note();
            ++errors;
            error = e;
        };
    }
};

// Photos of one catalog at the server, read through the photo session of the catalog's cloud.
class PhotoTransferTest : public PhotoTest {
protected:
    PhotoTransferTest()
    {
        VoruzaPhotoSession::registerSessionClass();
        server.addCatalog(kTransferCatalog, "Lumaro", "lumaro");
        catalog->setInSync(true);
    }

    // The server's photo as the session reads it.
    VoruzaPhotoAsset::Ptr serverPhoto(const std::string& guid, voruza::testing::PhotoPicture picture = {})
    {
        server.addPhoto(kTransferCatalog, guid, guid + ".jpg", picture);
        ns::ErrorPtr error;
        auto asset = blockingOffMain([&] { return session()->getAssetWithUUID(guid, catalog, nullptr, 0, &error); });
        EXPECT_FALSE(error) << error->description();
        return asset;
    }
    VoruzaPhotoSession::Ptr session() { return VoruzaPhotoSession::sessionOf(cloud); }
    std::string photoPath(const std::string& guid) const { return kTransferCatalogPath + "/assets/" + guid; }
    std::string revisionPath(const std::string& guid) const { return photoPath(guid) + "/revisions/rev" + guid; }
    std::size_t requestsTo(const std::string& path) const
    {
        std::size_t count = 0;
        for (const auto& request : server.requests())
            count += request.path == path ? 1 : 0;
        return count;
    }
    std::vector<std::string> filesIn(const std::string& folder) const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

    std::shared_ptr<VoruzaCloud> cloud = VoruzaCloud::create();
    VoruzaPhotoCatalog::Ptr catalog = VoruzaPhotoCatalog::initWithName(std::string("Lumaro"), kTransferCatalog, cloud);
};

// Waits off the main loop for something another thread does; real time only bounds a failure.
inline bool waitWithoutMain(const std::function<bool()>& done)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace phototest
