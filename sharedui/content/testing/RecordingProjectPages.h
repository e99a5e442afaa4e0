#pragma once

#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/controls/ImageView.h"
#include "sharedui/content/OGQContentPageData.h"
#include "sharedui/content/OGQContentProjectCollectionData.h"
#include "sharedui/content/OGQContentProjectData.h"
#include "sharedui/content/pages/OGQContentPageCollectionHeader.h"
#include "sharedui/content/pages/OGQContentPageCollectionView.h"

#include <string>
#include <vector>

namespace content_testing {

// A PNG file of one colour with a darker band across it, so a page reads as a picture.
inline void writePagePng(const std::string& path, const cg::Color& color, int width = 120, int height = 90)
{
    auto context = cg::BitmapContext::create(width, height);
    context->setFillColor(color);
    context->fillRect({0, 0, double(width), double(height)});
    context->setFillColor({color.red * 0.6, color.green * 0.6, color.blue * 0.6, 1});
    context->fillRect({0, height * 0.4, double(width), height * 0.2});
    cg::writeImageFile(context->makeImage(), path, cg::ImageType::PNG);
}

// A host's page: its view shows a PNG file read back at each ask (or a picture the host holds), or nothing
// without one; the sizes it was asked for are kept.
class RecordedPage : public OGQContentPageData {
public:
    explicit RecordedPage(std::string png = {}, std::optional<std::string> wip = std::nullopt)
        : png(std::move(png)), wip(std::move(wip))
    {
    }
    explicit RecordedPage(cg::Image picture) : picture(std::move(picture)) {}
    std::optional<std::string> folivoID() const override { return wip; }
    std::shared_ptr<ui::View> contentViewForSize(cg::Size size) const override
    {
        asked.push_back(size);
        if (png.empty() && !picture.data())
            return nullptr;
        auto view = ui::ImageView::create(png.empty() ? picture : cg::decodeImageFile(png));
        view->setFrame({0, 0, size.width, size.height});
        return view;
    }

    std::string png;
    cg::Image picture;
    std::optional<std::string> wip;
    mutable std::vector<cg::Size> asked;
};

// A host's project whose answers are its fields.
class RecordedProject : public OGQContentProjectData {
public:
    RecordedProject(std::optional<std::string> title, std::uint64_t pages) : title(std::move(title)), pages(pages) {}
    std::optional<std::string> name() const override { return title; }
    std::uint64_t numberOfPages() const override { return pages; }
    std::shared_ptr<OGQContentPageData> pageAtIndex(std::uint64_t index) const override
    {
        return index < pageRecords.size() ? pageRecords[index] : nullptr;
    }
    std::optional<std::string> folivoID() const override { return published; }

    std::optional<std::string> title;
    std::uint64_t pages = 0;
    std::vector<std::shared_ptr<RecordedPage>> pageRecords;
    std::optional<std::string> published;
};

// A host's list of projects: its answers are its fields.
class RecordedProjectList : public OGQContentProjectCollectionData {
public:
    std::uint64_t numberOfProjects() const override { return projects.size(); }
    std::shared_ptr<OGQContentProjectData> projectAtIndex(std::uint64_t index) const override
    {
        return index < projects.size() ? projects[index] : nullptr;
    }
    std::int64_t indexOfInitiallyFocusedProject() const override { return focused; }

    std::vector<std::shared_ptr<RecordedProject>> projects;
    std::int64_t focused = -1;
};

// The four page pictures the browser's tests show, in `folder`: page0.png to page3.png.
inline void writePagePngs(const std::string& folder)
{
    const cg::Color colours[] = {{0.95, 0.75, 0.3, 1}, {0.4, 0.7, 0.9, 1}, {0.6, 0.85, 0.5, 1}, {0.9, 0.5, 0.6, 1}};
    for (int i = 0; i < 4; ++i)
        writePagePng(folder + "/page" + std::to_string(i) + ".png", colours[i]);
}

// `count` projects "Project 1" on, project i with `pages` pages (1 + 3i mod 7 when 0), showing the pictures of
// writePagePngs in turn.
inline std::shared_ptr<RecordedProjectList> recordedProjects(const std::string& folder, int count, std::int64_t focused,
                                                             int pages = 0)
{
    auto list = std::make_shared<RecordedProjectList>();
    list->focused = focused;
    for (int i = 0; i < count; ++i) {
        const int shown = pages > 0 ? pages : 1 + (i * 3) % 7;
        auto project = std::make_shared<RecordedProject>("Project " + std::to_string(i + 1), shown);
        for (int p = 0; p < shown; ++p)
            project->pageRecords.push_back(
                std::make_shared<RecordedPage>(folder + "/page" + std::to_string((i + p) % 4) + ".png"));
        list->projects.push_back(project);
    }
    return list;
}

// The owner of a page collection: every request it was given, in order.
class RecordingPageCollectionOwner : public OGQContentPageCollectionViewDelegate {
public:
    void addPage() override { requests.push_back("add"); }
    void removeProject() override { requests.push_back("remove"); }
    void renameProject(const std::string& name) override { requests.push_back("rename:" + name); }

    std::vector<std::string> requests;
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
