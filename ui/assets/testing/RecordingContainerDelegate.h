#pragma once

#include "ui/assets/VoruzaAssetBrowserContracts.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace voruza::testing {

// The asset browser's container as a hosted screen sees it in a test: the titles and icon names it offers are the
// test's, and every call it is sent is kept as a word, in order ("select <type>", "popover").
class RecordingContainerDelegate : public VoruzaAssetBrowserContainerViewControllerDelegate {
public:
    std::map<std::string, std::string> availableDataSourceTitles() override { return titles; }
    std::map<std::string, std::string> availableDataSourceImageNames() override { return imageNames; }
    void didSelectSourceType(const std::string& type) override { calls.push_back("select " + type); }
    void presentSourceTypeSelectionPopover() override { calls.push_back("popover"); }

    std::map<std::string, std::string> titles;
    std::map<std::string, std::string> imageNames;
    std::vector<std::string> calls;
};

} // namespace voruza::testing
