#pragma once

#include "platform/ui/system/AssetPickerController.h"
#include "publish/VoruzaPublishPhotoEditor.h"
#include "publish/VoruzaPublishCropViewController.h"
#include "publish/profile/pickers/GXCameraController.h"

#include "publish/VoruzaPublishScreens.h"
#include "publish/kit/GXTableViewController.h"
#include "publish/project/VoruzaPublishProjectTableViewCell.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class ActivityIndicatorView;
class BarButtonItem;
} // namespace ui
class VoruzaAssetFile;
class VoruzaPublishProjectDelegate;
class VoruzaPublishProjectTableItem;
class VoruzaStorageSpinnerView;

// The module list's two modes.
enum class VoruzaPublishProjectPublisherMode : std::int64_t { Preview = 0, Edit = 1 };

// What a Next hand-over rewrote: whether any module file changed, and the failure that stopped it.
struct VoruzaPublishProjectRotationBake {
    bool rewrote = false;
    std::optional<std::string> failure;
};

// The project editor's first screen: the project's modules in one table, shown large in preview mode and as
// rows to delete, reorder and turn in edit mode, with the add toolbar at the foot. Next bakes the turns into
// the image files, hands the list to the shared specs and goes on to the cover, the info form or publishing;
// Close ends the flow through the dismiss block. Main thread, but for the bake.
class VoruzaPublishProjectViewController : public GXTableViewController,
                                           public VoruzaPublishProjectTableViewCellDelegate,
                                           public VoruzaPublishDismissable,
                                           public ui::AssetPickerControllerDelegate,
                                           public GXCameraControllerDelegate,
                                           public VoruzaPublishCropDelegate,
                                           public VoruzaUXImageEditorViewControllerDelegate {
public:
    static constexpr double kToolbarHeight = 51;
    static std::shared_ptr<VoruzaPublishProjectViewController> create();
    const char* className() const override { return "VoruzaPublishProjectViewController"; }

    void setDismissBlock(std::function<void()> block) override { dismissBlock_ = std::move(block); }
    std::shared_ptr<VoruzaPublishProjectDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaPublishProjectDelegate> delegate) { delegate_ = std::move(delegate); }
    VoruzaPublishProjectPublisherMode currentPublisherMode() const { return mode_; }
    bool isEditing() const { return editing_; }
    bool isEditingImage() const { return editingImage_; }
    void setEditingImage(bool editing);
    std::uint64_t embedSequence() const { return embedSequence_; }
    const std::shared_ptr<ui::View>& toolbarView() const { return toolbarView_; }
    const std::shared_ptr<ui::BarButtonItem>& nextItem() const { return nextItem_; }
    const std::shared_ptr<ui::BarButtonItem>& editItem() const { return editItem_; }
    const std::shared_ptr<VoruzaStorageSpinnerView>& spinnerView() const { return spinnerView_; }
    const std::shared_ptr<ui::View>& publishTitleView() const { return publishTitleView_; }
    const std::shared_ptr<ui::View>& emptyTitleView() const { return emptyTitleView_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void load() override;

    // Modes and the list.
    void toggleEditPreviewMode();
    void changeToEditMode();
    void editPreviewModeDidChange();
    void contentAdded();
    // The cloud files' source: the file browser on the user's files; the chosen file's JPEG rendition becomes an
    // image module, the spinner up while it comes.
    void addCirraneImage();
    // The rendition size asked of a cloud file: its own, the width held to 2048.
    static cg::Size projectContentSizeForVoruzaAssetFile(const VoruzaAssetFile& file);
    // The embed source: a prompt for the code, the pasteboard's text offered; a known video service's code gets
    // its thumbnail, fetched off the main thread under the spinner, before the module is appended.
    void addContentEmbed();
    // Appends an embed module numbered one above the last, its host that of the code's first link.
    void addEmbedWithHtml(const std::string& html, std::optional<cg::Image> image);
    // The photo library's source: the picker above the list; each photo picked becomes an image module.
    void addContentImage();
    void addContentImageAnimated(bool animated);
    void assetPickerControllerDidFinishPickingMediaWithInfo(ui::AssetPickerController& picker,
                                                            const std::vector<ui::ImagePickerMediaInfo>& info) override;
    void assetPickerControllerDidCancel(ui::AssetPickerController& picker) override;
    // The camera's source: the camera in the kit's navigation, its photo framed on the crop screen.
    void addContentCamera();
    void cameraPickerController(GXCameraController& camera, const cg::Image& didFinishPickingImage) override;
    void cameraPickerControllerDidCancel(GXCameraController& camera) override;
    void cameraPickerControllerShouldShowSavedPhotos(GXCameraController& camera) override;
    void cropViewController(VoruzaPublishCropViewController& crop, const cg::Image& didCropImage) override;
    void scrollToContentBottom();
    void startSpinner();
    void stopSpinner();
    void startNextSpinner();
    void stopNextSpinner();
    std::shared_ptr<GXContentHintViewConfiguration> hintConfigurationForEmpty() override;
    ui::Rect rectForOverlayView() override;
    void updateTableFooter();
    void updateScrollIndicators();

    // The flow.
    void goClose() override;
    void goContinue();
    void goContinueAfterRotation();
    // Rewrites every turned module's file (each replaced whole or left as it was); from any thread.
    [[nodiscard]] VoruzaPublishProjectRotationBake updateAnyUserRotatedItems();

    // The cells' buttons.
    // With an outside photo editor: the module's image edited there, its render written over the module's file.
    void editImageInCell(VoruzaPublishProjectTableViewCell& cell) override;
    void rotateImageInCell(VoruzaPublishProjectTableViewCell& cell) override;
    // The editor's ends: either dismisses it; a cancel also ends the editing (a finish waits for the render).
    void photoEditor(VoruzaUXImageEditorViewController& editor, const cg::Image& finishedWithImage) override;
    void photoEditorCanceled(VoruzaUXImageEditorViewController& editor) override;

    // The table.
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path) override;
    bool tableViewCanMoveRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override;
    ui::TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override;
    void tableViewMoveRowAtIndexPathToIndexPath(ui::TableView&, const ns::IndexPath& from,
                                                const ns::IndexPath& to) override;
    void tableViewCommitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle style,
                                     const ns::IndexPath& path) override;

    // The modules in display order.
    [[nodiscard]] std::vector<std::shared_ptr<VoruzaPublishProjectTableItem>> modules() const;

protected:
    friend class ui::ViewController;
    VoruzaPublishProjectViewController();

private:
    std::shared_ptr<VoruzaPublishProjectViewController> self();
    void setupNavigationBar();
    void createToolbarView();
    void enableNextAndEdit();
    std::shared_ptr<VoruzaPublishProjectTableItem> itemAt(long row) const;
    // Writes these bytes as a new image file in the session's folder and appends its module; false when the file
    // could not be written (the image is then skipped).
    bool appendImageFileWithData(const std::uint8_t* bytes, std::size_t length);
    void embedCodeEntered(const std::string& html);

    std::function<void()> dismissBlock_;
    std::weak_ptr<VoruzaPublishProjectDelegate> delegate_;
    VoruzaPublishProjectPublisherMode mode_ = VoruzaPublishProjectPublisherMode::Preview;
    bool editing_ = true;
    std::shared_ptr<ui::View> toolbarView_;
    std::shared_ptr<ui::BarButtonItem> nextItem_, editItem_, spaceItem_;
    std::uint64_t embedSequence_ = 0;
    std::shared_ptr<VoruzaStorageSpinnerView> spinnerView_;
    std::shared_ptr<ui::ActivityIndicatorView> nextSpinnerView_;
    std::shared_ptr<ui::BarButtonItem> nextSpinnerItem_;
    std::shared_ptr<ui::View> publishTitleView_, emptyTitleView_;
    bool editingImage_ = false;
};

// Makes the module list for the facade's registry (under its class name), once at start-up.
void VoruzaPublishRegisterProjectScreens();
