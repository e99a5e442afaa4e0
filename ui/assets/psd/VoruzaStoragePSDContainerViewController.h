#pragma once

#include "model/assets/psd/files/VoruzaStoragePSDPullComponentsForLayersOperation.h"
#include "model/assets/psd/files/VoruzaStoragePSDPullMinimalCompositeOperation.h"
#include "platform/foundation/objects/Connection.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/objects/Value.h"
#include "platform/ui/kernel/ViewController.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ns {
class OperationQueue;
}
namespace ui {
class ActivityIndicatorView;
class AlertView;
class Button;
class ImageView;
class Label;
} // namespace ui
class VoruzaAssetPSDFile;
class VoruzaCommonToolBarViewController;
class VoruzaPSDComposite;
class VoruzaPSDLayerImage;
class VoruzaPSDPreview;
class VoruzaPSDPreviewLayerComp;
class VoruzaStoragePSDMainViewController;

// What a send notice carries. A notice holds only its poster's identity, so the poster posts one of these with
// post() (no object of its own) and the container reads it back with of().
struct VoruzaStoragePSDSendRequest {
    bool multiSelect = false;
    std::shared_ptr<VoruzaPSDPreviewLayerComp> layerComp;
    // Single picks only.
    ns::Value layerId;
    std::shared_ptr<VoruzaPSDLayerImage> layerImage;

    void post() const;
    static const VoruzaStoragePSDSendRequest* of(const ns::Notification& notification);
};

// What the container asks of the layer list it embeds.
class VoruzaStoragePSDContainerChildViewControllerDelegate {
public:
    virtual ~VoruzaStoragePSDContainerChildViewControllerDelegate() = default;
    virtual std::shared_ptr<VoruzaPSDPreviewLayerComp> selectedLayerComp() = 0;
    virtual void deselectAllSelectedLayers() = 0;
    // Handed over as the list is embedded.
    virtual void setCurrentAsset(std::weak_ptr<VoruzaAssetPSDFile> asset) = 0;
    virtual void setPsdPreview(std::shared_ptr<VoruzaPSDPreview> preview) = 0;
    virtual void setMainViewController(std::weak_ptr<VoruzaStoragePSDMainViewController> main) = 0;
};

// The extraction's first screen: it pulls the PSD's minimal composite as it loads, pulls a layer's pixels when the
// list picks it (at most once, unless cancelled), keeps the multiple selection's toolbar with its open button, shows
// the first-use instructions, and assembles the picks into one selection record for the asset browser. Its queue
// runs one operation at a time, so no two pulls write the composite together, and the record is made on the main
// thread once every pull asked for before the send has finished. On a tablet it is a 600 x 680 panel under the
// kit's toolbar with the file's name. Main thread.
class VoruzaStoragePSDContainerViewController : public ui::ViewController,
                                                public VoruzaStoragePSDCompositeOperationDelegate,
                                                public VoruzaStoragePSDPullComponentsForLayersOperationDelegate {
public:
    static constexpr double kPanelWidth = 600;
    static constexpr double kPanelHeight = 680;
    static constexpr double kToolbarHeight = 50;
    static constexpr double kSelectionToolbarHeight = 44;

    static std::shared_ptr<VoruzaStoragePSDContainerViewController> create();
    ~VoruzaStoragePSDContainerViewController() override;
    const char* className() const override { return "VoruzaStoragePSDContainerViewController"; }

    std::shared_ptr<VoruzaStoragePSDMainViewController> mainViewController() const { return main_.lock(); }
    // The three setters also reach the embedded list.
    void setMainViewController(std::weak_ptr<VoruzaStoragePSDMainViewController> main);
    std::shared_ptr<VoruzaAssetPSDFile> currentAsset() const { return asset_.lock(); }
    void setCurrentAsset(std::weak_ptr<VoruzaAssetPSDFile> asset);
    const std::shared_ptr<VoruzaPSDPreview>& psdPreview() const { return preview_; }
    void setPsdPreview(std::shared_ptr<VoruzaPSDPreview> preview);
    std::shared_ptr<VoruzaPSDComposite> psdComposite() override { return composite_; }
    void setPsdComposite(std::shared_ptr<VoruzaPSDComposite> composite) override;

    // The embedded layer list (the storyboard's embed): it gets the file, the preview and the navigation controller
    // and fills the container view, at once or as the view loads.
    void embedCollectionViewController(const std::shared_ptr<ui::ViewController>& child);
    std::shared_ptr<VoruzaStoragePSDContainerChildViewControllerDelegate> collectionViewController() const
    {
        return collection_.lock();
    }
    std::shared_ptr<VoruzaCommonToolBarViewController> navBarController() const { return navBar_.lock(); }

    const std::shared_ptr<ui::View>& containerView() const { return containerView_; }
    const std::shared_ptr<ui::View>& selectionToolbar() const { return selectionToolbar_; }
    const std::shared_ptr<ui::View>& separator() const { return separator_; }
    const std::shared_ptr<ui::Button>& openButton() const { return openButton_; }
    const std::shared_ptr<ui::Button>& clearButton() const { return clearButton_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& spinner() const { return spinner_; }
    const std::shared_ptr<ui::View>& instructionsView() const { return instructionsView_; }
    const std::shared_ptr<ui::ImageView>& instructionsBackgroundImage() const { return instructionsBackground_; }
    const std::shared_ptr<ui::Label>& selectLayersLabel() const { return selectLayersLabel_; }
    const std::shared_ptr<ui::Label>& instructionsLabel() const { return instructionsLabel_; }
    const std::shared_ptr<ui::Button>& okButton() const { return okButton_; }
    const std::shared_ptr<ui::Button>& neverButton() const { return neverButton_; }
    bool keyboardVisible() const { return keyboardVisible_; }
    ui::Rect keyboardEndFrame() const { return keyboardEndFrame_; }
    const std::shared_ptr<ns::OperationQueue>& opQueue() const { return opQueue_; }
    const std::shared_ptr<VoruzaStoragePSDPullMinimalCompositeOperation>& mincompositeOp() const
    {
        return mincompositeOp_;
    }
    // Layer id to its pull.
    const std::map<double, std::shared_ptr<VoruzaStoragePSDPullComponentsForLayersOperation>>&
    pullComponentOpsDictionary() const
    {
        return pulls_;
    }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void openButtonTouchUpInside();
    void clearButtonTouchUpInside();
    void okButtonTouchUpInside();
    void neverButtonTouchUpInside();

    void selectedPSDLayerCountChangedNotificationHandler();
    void keyboardDidShow(const ns::Notification& notification);
    void keyboardWillHide(const ns::Notification& notification);
    void sendPSDLayersNotificationHandler(const ns::Notification& notification);
    void pullComponentsForLayersNotificationHandler(const ns::Notification& notification);
    void cancelPullComponentsForLayersNotificationHandler(const ns::Notification& notification);
    void showInstructionsOverlay();
    void hideInstructionsOverlay();

    // Builds and posts the result of a send; main thread, once the pulls it waited for have finished.
    void callSendPSDLayer(const VoruzaStoragePSDSendRequest& request);

    void pullMinimalCompositeDidFinish(const std::shared_ptr<VoruzaPSDComposite>& composite) override;
    void pullMinimalCompositeDidFail(const std::string& psdFileName) override;
    void pullComponentsForLayersDidFinish(const std::shared_ptr<VoruzaPSDComposite>& composite) override;

    // The open button's title for that many picks.
    static std::string openSelectionTitle(std::size_t count);

protected:
    friend class ui::ViewController;
    VoruzaStoragePSDContainerViewController() = default;

private:
    std::shared_ptr<VoruzaStoragePSDContainerViewController> self();
    void layoutForSelection();
    // Cancels every queued and running operation, each through its own cancel.
    void cancelAllOperations();
    void showAlert(const std::string& title, const std::string& message);
    // Lets the user act again after a send that posted nothing.
    void unblock();

    std::weak_ptr<VoruzaStoragePSDMainViewController> main_;
    std::weak_ptr<VoruzaAssetPSDFile> asset_;
    std::shared_ptr<VoruzaPSDComposite> composite_;
    std::shared_ptr<VoruzaPSDPreview> preview_;
    std::weak_ptr<VoruzaStoragePSDContainerChildViewControllerDelegate> collection_;
    // Held until the view loads and takes it in.
    std::shared_ptr<ui::ViewController> pendingChild_;
    std::weak_ptr<VoruzaCommonToolBarViewController> navBar_;

    std::shared_ptr<ui::View> containerView_;
    std::shared_ptr<ui::View> selectionToolbar_;
    std::shared_ptr<ui::View> separator_;
    std::shared_ptr<ui::Button> openButton_;
    std::shared_ptr<ui::Button> clearButton_;
    std::shared_ptr<ui::ActivityIndicatorView> spinner_;
    std::shared_ptr<ui::View> instructionsView_;
    std::shared_ptr<ui::ImageView> instructionsBackground_;
    std::shared_ptr<ui::Label> selectLayersLabel_;
    std::shared_ptr<ui::Label> instructionsLabel_;
    std::shared_ptr<ui::Button> okButton_;
    std::shared_ptr<ui::Button> neverButton_;

    bool keyboardVisible_ = false;
    ui::Rect keyboardEndFrame_;
    std::map<double, std::shared_ptr<VoruzaStoragePSDPullComponentsForLayersOperation>> pulls_;
    std::shared_ptr<ns::OperationQueue> opQueue_;
    std::shared_ptr<VoruzaStoragePSDPullMinimalCompositeOperation> mincompositeOp_;
    std::vector<std::shared_ptr<ns::Operation>> sends_;
    // The folder the minimal composite was pulled into; left to the record once one is posted.
    std::string manifestFolder_;
    bool resultPosted_ = false;
    // A send released by the failed pull's end still reaches the main thread after the failure.
    bool minimalPullFailed_ = false;

    std::vector<ns::Connection> lifetimeObservers_;
    std::vector<ns::Connection> appearanceObservers_;
};
