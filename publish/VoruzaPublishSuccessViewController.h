#pragma once

#include "platform/foundation/objects/Value.h"
#include "platform/graphics/Image.h"
#include "publish/VoruzaPublishScreens.h"
#include "publish/kit/GXViewController.h"

#include <functional>
#include <memory>
#include <optional>

namespace ui {
class ImageView;
class Label;
} // namespace ui
class GXButton;
class VoruzaPublishProject;
class VoruzaPublishProjectDelegate;
class VoruzaPublishWIPDelegate;
class VoruzaPublishWIPRevision;

// What the success screen shows.
enum class VoruzaPublishSuccessContentType : long { Project = 0, WorkInProgress = 1 };

// The screen after a publish: the headline, the work's web address, its thumbnail, an invitation and the button
// that leads to the work. A tap on the address, the thumbnail or the button closes the screen and hands the work
// to the host (its own viewer, or the two links).
class VoruzaPublishSuccessViewController : public GXViewController, public VoruzaPublishDismissable {
public:
    static std::shared_ptr<VoruzaPublishSuccessViewController> create();
    const char* className() const override { return "VoruzaPublishSuccessViewController"; }

    void viewDidLoad() override;
    void setupNavigationBar();
    void goClose() override;
    // Dismisses itself, then continueToViewContent.
    void goViewContent();
    void continueToViewContent();

    const std::function<void()>& dismissBlock() const { return dismissBlock_; }
    void setDismissBlock(std::function<void()> block) override { dismissBlock_ = std::move(block); }
    VoruzaPublishSuccessContentType contentType() const { return contentType_; }
    void setContentType(VoruzaPublishSuccessContentType type) { contentType_ = type; }
    const std::shared_ptr<VoruzaPublishProject>& project() const { return project_; }
    void setProject(std::shared_ptr<VoruzaPublishProject> project) { project_ = std::move(project); }
    std::shared_ptr<VoruzaPublishProjectDelegate> projectDelegate() const { return projectDelegate_.lock(); }
    void setProjectDelegate(std::weak_ptr<VoruzaPublishProjectDelegate> d) { projectDelegate_ = std::move(d); }
    const std::shared_ptr<VoruzaPublishWIPRevision>& revision() const { return revision_; }
    void setRevision(std::shared_ptr<VoruzaPublishWIPRevision> revision) { revision_ = std::move(revision); }
    const ns::Value& wipID() const { return wipID_; }
    void setWipID(ns::Value id) { wipID_ = std::move(id); }
    std::shared_ptr<VoruzaPublishWIPDelegate> wipDelegate() const { return wipDelegate_.lock(); }
    void setWipDelegate(std::weak_ptr<VoruzaPublishWIPDelegate> d) { wipDelegate_ = std::move(d); }
    const std::optional<cg::Image>& contentImage() const { return contentImage_; }
    void setContentImage(std::optional<cg::Image> image) { contentImage_ = std::move(image); }

    // The parts, once the view is loaded.
    const std::shared_ptr<ui::View>& columnView() const { return column_; }
    const std::shared_ptr<ui::Label>& headerLabel() const { return header_; }
    const std::shared_ptr<ui::Label>& urlLabel() const { return urlLabel_; }
    const std::shared_ptr<ui::View>& thumbnailHolder() const { return holder_; }
    const std::shared_ptr<ui::ImageView>& thumbnailView() const { return thumbnail_; }
    const std::shared_ptr<ui::Label>& descriptionLabel() const { return description_; }
    const std::shared_ptr<GXButton>& viewButton() const { return button_; }

    // The thumbnail's size: a project's fixed size, else the image fitted into it (none: zero).
    [[nodiscard]] static ui::Size thumbnailSize(VoruzaPublishSuccessContentType type,
                                                const std::optional<cg::Image>& image, double columnWidth);

protected:
    friend class ui::ViewController;
    VoruzaPublishSuccessViewController();

private:
    void makeThumbnail(double columnWidth, double top);

    std::function<void()> dismissBlock_;
    VoruzaPublishSuccessContentType contentType_ = VoruzaPublishSuccessContentType::Project;
    std::shared_ptr<VoruzaPublishProject> project_;
    std::weak_ptr<VoruzaPublishProjectDelegate> projectDelegate_;
    std::shared_ptr<VoruzaPublishWIPRevision> revision_;
    ns::Value wipID_;
    std::weak_ptr<VoruzaPublishWIPDelegate> wipDelegate_;
    std::optional<cg::Image> contentImage_;

    std::shared_ptr<ui::View> column_;
    std::shared_ptr<ui::Label> header_, urlLabel_, description_;
    std::shared_ptr<ui::View> holder_;
    std::shared_ptr<ui::ImageView> thumbnail_;
    std::shared_ptr<GXButton> button_;
};
