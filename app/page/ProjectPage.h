#pragma once

#include <memory>
#include <string>

class TWKDocumentAsset;
class TWKProjectAsset;

// A page named by its project and GUID, looked up again on every use, so it never keeps the page itself.
class ProjectPage {
public:
    // A nil page leaves both empty.
    static std::shared_ptr<ProjectPage> initWithPage(const std::shared_ptr<TWKDocumentAsset>& page);
    explicit ProjectPage(const std::shared_ptr<TWKDocumentAsset>& page);

    const std::shared_ptr<TWKProjectAsset>& project() const { return project_; }
    const std::string& pageGuid() const { return pageGuid_; }
    // Nil when the page is no longer in the project.
    std::shared_ptr<TWKDocumentAsset> page() const;

private:
    std::shared_ptr<TWKProjectAsset> project_;
    std::string pageGuid_;
};
