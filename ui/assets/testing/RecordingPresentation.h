#pragma once

#include "platform/ui/kernel/ViewController.h"
#include "ui/assets/VoruzaAssetBrowserContracts.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace voruza::testing {

// A folder presentation (grid or list) as a test places it: it answers the display protocol and keeps every
// call as a word, in order ("refresh animated", "insert 2 sections 3 rows", "loading footer", ...).
class RecordingPresentation : public ui::ViewController, public VoruzaCommonCollectionDisplayProtocol {
public:
    static std::shared_ptr<RecordingPresentation> create(std::string name)
    {
        auto made = std::shared_ptr<RecordingPresentation>(new RecordingPresentation);
        made->name = std::move(name);
        return made;
    }
    const char* className() const override { return "RecordingPresentation"; }

    void refreshAnimated(bool animated) override { calls.push_back(animated ? "refresh animated" : "refresh"); }
    void insertSections(const std::set<std::size_t>& sections, const std::vector<ns::IndexPath>& rows) override
    {
        calls.push_back("insert " + std::to_string(sections.size()) + " sections " + std::to_string(rows.size()) +
                        " rows");
    }
    void showLoadingFooter() override { calls.push_back("loading footer"); }
    void showErrorFooter() override { calls.push_back("error footer"); }
    void hideFooter() override { calls.push_back("hide footer"); }
    void loadItems() override { calls.push_back("load"); }

    std::string name;
    std::vector<std::string> calls;

private:
    RecordingPresentation() = default;
};

} // namespace voruza::testing
