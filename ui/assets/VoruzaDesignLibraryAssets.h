#pragma once

#include "model/assets/VoruzaAssetFile.h"
#include "model/assets/VoruzaAssetLibrary.h"

#include <cstdint>
#include <memory>
#include <string>

class VoruzaLibraryComposite;

// The pictures of one library element, from the library's rendition cache: a cached one is read at once,
// a missing one is rendered by the storage service into the cache. PNG and JPEG requests are both served
// from the cache's PNG files; PDF has none.
class VoruzaDesignLibraryAssetFile : public VoruzaAssetFile {
public:
    static constexpr const char* kErrorDomain = "VoruzaDesignLibraryAssetFileErrorDomain";
    static constexpr long kErrorNoPDF = 1;

    VoruzaDesignLibraryAssetFile(std::shared_ptr<VoruzaLibraryComposite> library, std::string elementId);
    const std::string& elementId() const { return elementId_; }

    // The element, its last change and the size: a changed element is decoded afresh.
    std::string renditionImageKey(int type, cg::Size withSize, std::uint64_t forPage) override;
    std::optional<cg::Image> getRenditionFromCacheWithType(int type, cg::Size withSize) override;
    void getRenditionWithType(int type, cg::Size withSize, int withPriority, ProgressBlock onProgress,
                              CompletionBlock onCompletion, CancellationBlock onCancellation,
                              ErrorBlock onError) override;

private:
    enum class Attempt { First, Again };
    // The rendition's bytes once they decoded; a cached file that does not is dropped and fetched once more.
    void fetchRendition(unsigned long side, const std::string& key, CompletionBlock onCompletion,
                        std::function<void(const ns::ErrorPtr&)> fail, Attempt attempt);

    std::shared_ptr<VoruzaLibraryComposite> library_;
    std::string elementId_;
};

// A design library of the manager seen as a browsable asset: its elements sorted into the six kinds. A
// reload asks the manager to sync and reads the library again once that pass has ended.
class VoruzaDesignLibraryAssetLibrary : public VoruzaAssetLibrary {
public:
    static std::shared_ptr<VoruzaDesignLibraryAssetLibrary> create(std::shared_ptr<VoruzaLibraryComposite> library);
    const std::shared_ptr<VoruzaLibraryComposite>& library() const { return library_; }
    // Sorts the library's present elements into the six kinds again.
    void readElements();
    // Without a manager that takes the sync request (off, offline, signed out) the error block runs.
    void loadMetadata(DoneBlock onSuccess, ErrorBlock onError) override;

    // Use create; public for make_shared.
    explicit VoruzaDesignLibraryAssetLibrary(std::shared_ptr<VoruzaLibraryComposite> library);

private:
    std::shared_ptr<VoruzaLibraryComposite> library_;
    std::shared_ptr<class SyncWaiter> waiter_;
};
