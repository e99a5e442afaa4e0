#pragma once

#include "sharedui/content/OGQContentProjectData.h"
#include "sharedui/content/pages/OGQContentPageCollectionHeader.h"

#include <string>
#include <vector>

namespace content_testing {

// A host's project whose answers are its fields.
class RecordedProject : public OGQContentProjectData {
public:
    RecordedProject(std::optional<std::string> title, std::uint64_t pages) : title(std::move(title)), pages(pages) {}
    std::optional<std::string> name() const override { return title; }
    std::uint64_t numberOfPages() const override { return pages; }

    std::optional<std::string> title;
    std::uint64_t pages = 0;
};

// The owner of a page collection header: every request it was given, in order.
class RecordingPageHeaderOwner : public OGQOGQContentPageCollectionHeaderDelegate {
public:
    void addPageButtonTapped() override { requests.push_back("add"); }
    void removeProjectButtonTapped() override { requests.push_back("remove"); }
    void renameProject(const std::string& name) override { requests.push_back("rename:" + name); }

    std::vector<std::string> requests;
};

} // namespace content_testing
