#pragma once

#include "platform/ui/kernel/Application.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace brushdata {
class DesignLibraryClient;
}
namespace ns {
struct Notification;
}
class VoruzaLibraryComposite;
class VoruzaLibraryElement;
class VoruzaLibraryRepresentation;

// One download request of a pass.
struct SyncListEntry {
    std::shared_ptr<VoruzaLibraryElement> element;
    std::shared_ptr<VoruzaLibraryRepresentation> rep;
    double created = 0;
};

// The design-library client's worker: the sync state of the running pass, the talk with the library's
// objects and the download callbacks. Its pass, reconciliation, finish and both callbacks hold its
// recursive lock; the application-notice handlers hold none.
class DesignLibraryClientObjCDelegate : public std::enable_shared_from_this<DesignLibraryClientObjCDelegate> {
public:
    struct Support {
        const char* contentType;
        std::uint32_t mask;
    };
    // The brush representations asked for, in this order, and the mask bits each needs.
    static const std::array<Support, 4> support;

    static std::shared_ptr<DesignLibraryClientObjCDelegate> create(std::uint32_t supportedBrushes);
    explicit DesignLibraryClientObjCDelegate(std::uint32_t supportedBrushes) : supportedBrushes_(supportedBrushes) {}
    DesignLibraryClientObjCDelegate(const DesignLibraryClientObjCDelegate&) = delete;
    DesignLibraryClientObjCDelegate& operator=(const DesignLibraryClientObjCDelegate&) = delete;

    // Set while the client is started; every operation does nothing while it is null.
    brushdata::DesignLibraryClient* client() const;
    void setClient(brushdata::DesignLibraryClient* client);
    std::shared_ptr<VoruzaLibraryComposite> current() const;
    void setCurrent(std::shared_ptr<VoruzaLibraryComposite> library);
    std::uint32_t syncTotalItemCount() const { return syncTotalItemCount_; }
    std::uint32_t syncProgress() const { return syncProgress_; }
    void setSyncProgress(std::uint32_t progress) { syncProgress_ = progress; }
    std::uint32_t supportedBrushes() const { return supportedBrushes_; }
    ui::BackgroundTaskIdentifier backgroundTaskID() const { return backgroundTaskID_; }

    // A pass: asks for every supported brush representation of `library`, newest element first.
    void resolveAllAssetsFromDesignLibrary(const std::shared_ptr<VoruzaLibraryComposite>& library);
    // Drops the library brushes this pass has not linked, unless a document keeps them.
    void reconcileLibraryWithCache();
    void finishResolveAllAssetsFromDesignLibrary();

    void enterBackground(const ns::Notification& notification);
    void enterForeground(const ns::Notification& notification);
    void registerForApplicationNotices();
    void removeApplicationNotices();
    // Ends the background task when one is held.
    void endBackgroundTask();

private:
    void importArchive(const std::shared_ptr<VoruzaLibraryComposite>& library,
                       const std::shared_ptr<VoruzaLibraryElement>& element, const std::string& path);
    void downloadFailed(const std::shared_ptr<VoruzaLibraryComposite>& library);
    // One request of the pass is done; the last one reconciles and finishes.
    void countFinished();
    bool supportsClass(const std::string& brushClass) const;

    mutable std::recursive_mutex lock_;
    brushdata::DesignLibraryClient* client_ = nullptr;
    std::shared_ptr<VoruzaLibraryComposite> current_;
    std::atomic<std::uint32_t> syncTotalItemCount_{0};
    std::atomic<std::uint32_t> syncProgress_{100};
    const std::uint32_t supportedBrushes_;
    std::atomic<ui::BackgroundTaskIdentifier> backgroundTaskID_{ui::BackgroundTaskInvalid};
};
