/*
 * Remembers a page as its project and GUID and asks the project for it at each call; the project
 * is held strongly, so it stays alive with this object.
 */
#include "app/page/ProjectPage.h"

#include "kit/assets/TWKDocumentAsset.h"
#include "kit/assets/TWKProjectAsset.h"

std::shared_ptr<ProjectPage> ProjectPage::initWithPage(const std::shared_ptr<TWKDocumentAsset>& page)
{
    return std::make_shared<ProjectPage>(page);
}

ProjectPage::ProjectPage(const std::shared_ptr<TWKDocumentAsset>& page)
{
    if (page) {
        project_ = page->parentProject();
        pageGuid_ = page->guid();
    }
}

std::shared_ptr<TWKDocumentAsset> ProjectPage::page() const
{
    return project_ ? project_->documentWithGuid(pageGuid_) : nullptr;
}
