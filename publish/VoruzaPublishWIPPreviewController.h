#pragma once

#include "publish/VoruzaPublishPhotoEditor.h"
#include "publish/VoruzaPublishScreens.h"
#include "publish/kit/GXViewController.h"

#include <functional>
#include <memory>

namespace ui {
class ActivityIndicatorView;
class BarButtonItem;
class ImageView;
} // namespace ui
class VoruzaPublishWIPDelegate;

// The first screen of a work-in-progress publish with a preview step: the page image full screen on black, Close,
// Next (the form, or the upload at once without one) and, when a photo editor is linked, Edit, which hands the
// image to the editor and takes back its render.
class VoruzaPublishWIPPreviewController : public GXViewController,
                                          public VoruzaPublishDismissable,
                                          public VoruzaUXImageEditorViewControllerDelegate {
public:
    static std::shared_ptr<VoruzaPublishWIPPreviewController> create();
    const char* className() const override { return "VoruzaPublishWIPPreviewController"; }

    void viewDidLoad() override;
    void setupNavigationBar();
    [[nodiscard]] std::shared_ptr<ui::View> createPublishTitleView();
    void goClose() override;
    void goContinue();
    void goEdit();

    bool isEditingImage() const { return editingImage_; }
    void setEditingImage(bool editing);
    void photoEditor(VoruzaUXImageEditorViewController& editor, const cg::Image& finishedWithImage) override;
    void photoEditorCanceled(VoruzaUXImageEditorViewController& editor) override;

    const std::function<void()>& dismissBlock() const { return dismissBlock_; }
    void setDismissBlock(std::function<void()> block) override { dismissBlock_ = std::move(block); }
    std::shared_ptr<VoruzaPublishWIPDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaPublishWIPDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<ui::BarButtonItem>& nextItem() const { return nextItem_; }
    const std::shared_ptr<ui::BarButtonItem>& spaceItem() const { return spaceItem_; }
    const std::shared_ptr<ui::BarButtonItem>& editItem() const { return editItem_; }
    const std::shared_ptr<ui::ImageView>& wipImageView() const { return wipImageView_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& editingIndicatorView() const { return editingIndicatorView_; }

protected:
    friend class ui::ViewController;
    VoruzaPublishWIPPreviewController();

private:
    std::function<void()> dismissBlock_;
    std::weak_ptr<VoruzaPublishWIPDelegate> delegate_;
    std::shared_ptr<ui::BarButtonItem> nextItem_, spaceItem_, editItem_;
    std::shared_ptr<ui::ImageView> wipImageView_;
    bool editingImage_ = false;
    std::shared_ptr<ui::ActivityIndicatorView> editingIndicatorView_;
};
