/*
 * Records what a one-up page tells its host, so a test can check both the order of calls and where
 * they ended. A callback that carries a state stores it and also appends a line to one shared
 * list; the list keeps the order across kinds of call, the optionals only the latest value.
 */
#pragma once

#include "ui/assets/VoruzaAssetBrowserPages.h"
#include "ui/assets/oneup/VoruzaCommonAssetViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace voruza::testing {

// A one-up page's host that writes down every call, in order ("spinner 1", "open 0", "open 1 <name>",
// "multi <name>", "hide multi", "current 3"), and keeps the last state of each.
class RecordingPageNumberDelegate : public VoruzaCommonAssetViewPageNumberDelegate {
public:
    void showSpinner(bool show) override
    {
        spinning = show;
        calls.push_back(std::string("spinner ") + (show ? "1" : "0"));
    }
    void configureMultiSelectButtonForAsset(const std::shared_ptr<VoruzaAssetViewAdapter>& adapter) override
    {
        calls.push_back("multi " + nameOf(adapter));
    }
    void hideMultiSelectButton() override { calls.push_back("hide multi"); }
    void setCurrentAssetFromIndex(std::size_t index) override
    {
        current = index;
        calls.push_back("current " + std::to_string(index));
    }
    void enableOpenButton(bool enable) override
    {
        openEnabled = enable;
        calls.push_back(std::string("open ") + (enable ? "1" : "0"));
    }
    // Both open calls write openEnabled, so only the recorded text tells them apart: "open 1"
    // against "open 1 layers.psd".
    bool implementsEnableOpenButtonForAsset() const override { return answersForAsset; }
    void enableOpenButtonForAsset(bool enable, const std::shared_ptr<VoruzaAssetViewAdapter>& adapter) override
    {
        openEnabled = enable;
        calls.push_back(std::string("open ") + (enable ? "1 " : "0 ") + nameOf(adapter));
    }

    static std::string nameOf(const std::shared_ptr<VoruzaAssetViewAdapter>& adapter)
    {
        // An adapter without a name reads "?", a missing one "none".
        return adapter ? adapter->name().value_or("?") : "none";
    }
    // Whether any recorded call begins with the text.
    bool heard(const std::string& start) const
    {
        // With position 0, rfind can match only at the start, so "open 1" also finds "open 1
        // layers.psd".
        for (const auto& call : calls)
            if (call.rfind(start, 0) == 0)
                return true;
        return false;
    }

    std::vector<std::string> calls;
    bool answersForAsset = true;
    // Empty until the first such call, which keeps "not told" apart from "told false".
    std::optional<bool> spinning, openEnabled;
    std::optional<std::size_t> current;
};

} // namespace voruza::testing
