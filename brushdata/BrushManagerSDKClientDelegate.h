#pragma once

#include "brushdata/DesignLibraryClient.h"

class BrushesManager;

// Turns the design-library client's reports into the brushes manager's delegate messages. It takes no
// lock of the manager: it runs wherever the client reports and only reads the weak delegate.
class BrushManagerSDKClientDelegate final : public brushdata::DesignLibraryClientDelegate {
public:
    explicit BrushManagerSDKClientDelegate(BrushesManager* manager) : manager_(manager) {}

    void DesignLibraryClientUpdate() override;
    void DesignLibraryClientStarted() override {}
    void DesignLibraryClientSyncStarted() override {}
    void DesignLibraryClientSyncFinished() override {}
    void DesignLibraryClientUnshared(const std::string&, int) override {}
    void DesignLibraryClientRefreshAsync() override {}
    void DesignLibraryClientAllSupportedAssetsLoaded() override;
    void DesignLibraryClientDetectFirstLaunch() override {}

private:
    BrushesManager* manager_;
};
