#pragma once

#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/kernel/ViewController.h"
#include "ui/assets/VoruzaAssetBrowserPages.h"

#include <cstddef>
#include <memory>

namespace voruza::testing {

// The one-up viewer as a browser opens it, registered under the common scene: it keeps what the browser configures
// and loads nothing.
class RecordingOneUpViewer : public ui::ViewController, public VoruzaCommonAssetOneUpViewerConfiguration {
public:
    void setDataSource(std::weak_ptr<VoruzaAssetBrowserViewDataSource> s) override { source = std::move(s); }
    void setStartingIndex(std::size_t index) override { starting = index; }
    void setShowInfoButton(bool show) override { info = show; }
    void setShowMultiSelect(bool show) override { multiSelect = show; }
    void setAssetBrowserNavigationController(std::weak_ptr<ui::NavigationController> n) override
    {
        navigation = std::move(n);
    }

    std::weak_ptr<VoruzaAssetBrowserViewDataSource> source;
    std::size_t starting = 99;
    bool info = true, multiSelect = true;
    std::weak_ptr<ui::NavigationController> navigation;
};

} // namespace voruza::testing
