#pragma once

#include "publish/kit/GXViewController.h"
#include "publish/viewers/VoruzaPublishProjectDisplayViewController.h"

#include <memory>

class VoruzaPublishProject;

// A project's details, opened from the viewer's info action: it keeps the project and the viewer's delegates
// and shows the project's title.
class VoruzaPublishProjectInfoController : public GXViewController {
public:
    static std::shared_ptr<VoruzaPublishProjectInfoController>
    create(std::shared_ptr<VoruzaPublishProject> project, std::weak_ptr<VoruzaPublishProjectViewDelegate> delegate,
           std::weak_ptr<VoruzaPublishProjectViewCustomizationDelegate> customizationDelegate);
    const char* className() const override { return "VoruzaPublishProjectInfoController"; }

    const std::shared_ptr<VoruzaPublishProject>& project() const { return project_; }
    std::shared_ptr<VoruzaPublishProjectViewDelegate> delegate() const { return delegate_.lock(); }
    std::shared_ptr<VoruzaPublishProjectViewCustomizationDelegate> customizationDelegate() const
    {
        return customizationDelegate_.lock();
    }

    void viewDidLoad() override;

protected:
    friend class ui::ViewController;
    VoruzaPublishProjectInfoController() = default;

private:
    std::shared_ptr<VoruzaPublishProject> project_;
    std::weak_ptr<VoruzaPublishProjectViewDelegate> delegate_;
    std::weak_ptr<VoruzaPublishProjectViewCustomizationDelegate> customizationDelegate_;
};
