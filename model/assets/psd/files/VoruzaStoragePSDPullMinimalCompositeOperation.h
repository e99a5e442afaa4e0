#pragma once

#include "platform/foundation/runloop/Operation.h"

#include <memory>
#include <mutex>
#include <string>

class VoruzaAssetPSDFile;
class VoruzaPSDComposite;

// Told the outcome of a minimal pull, on the main thread.
class VoruzaStoragePSDCompositeOperationDelegate {
public:
    virtual ~VoruzaStoragePSDCompositeOperationDelegate() = default;
    virtual void pullMinimalCompositeDidFinish(const std::shared_ptr<VoruzaPSDComposite>& composite) = 0;
    virtual void pullMinimalCompositeDidFail(const std::string& psdFileName) = 0;
};

// Pulls a PSD file's manifest into a fresh folder under the caches as one queued operation. It finishes
// whatever happens (pulled, failed, cancelled before or during the pull), since the components operations that
// depend on it would otherwise wait for ever.
class VoruzaStoragePSDPullMinimalCompositeOperation : public ns::Operation {
public:
    static std::shared_ptr<VoruzaStoragePSDPullMinimalCompositeOperation>
    initWithPSDFile(std::weak_ptr<VoruzaAssetPSDFile> psdFile,
                    std::weak_ptr<VoruzaStoragePSDCompositeOperationDelegate> delegate);

    void start() override;
    void main() override;
    // Nothing once finished; otherwise cancels the running pull (whose end finishes the operation) or finishes
    // at once when none runs, and drops the file and delegate.
    void cancel() override;

    void pullMinimalPSDComposite();
    void done();
    void reset();

    // "<caches>/com.voruza.qj.storage/psd-manifest-files/<uuid>", new for every call.
    static std::string newManifestFolder();

    // Use initWithPSDFile; public for make_shared.
    VoruzaStoragePSDPullMinimalCompositeOperation() = default;

private:
    // Guards the members below.
    mutable std::mutex mutex_;
    std::weak_ptr<VoruzaAssetPSDFile> psdFile_;
    std::weak_ptr<VoruzaStoragePSDCompositeOperationDelegate> delegate_;
    bool pulling_ = false;
    bool done_ = false;
};
