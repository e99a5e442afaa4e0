#pragma once

#include "imagepanel/layers/MYRLayersPanelDelegate.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/ViewController.h"

#include <memory>
#include <optional>

class MYRLayersPanelController;
namespace ui {
class Button;
class CollectionView;
class Label;
} // namespace ui

// The panel's content: a 50-point header with the title and the add button over the layer list, as high as the
// rows that fit on the screen need; beyond that the list scrolls.
class MYRLayersPanelView : public ui::View {
public:
    static std::shared_ptr<MYRLayersPanelView> initWithFrame(const ui::Rect& frame,
                                                             std::weak_ptr<MYRLayersPanelDelegate> layersPanelDelegate);
    ~MYRLayersPanelView() override;
    const char* className() const override { return "MYRLayersPanelView"; }

    // The application frame's width on a phone, else 320; one expanded row and up to the rows that fit. No layers
    // take the height of one.
    static ui::Size panelSizeForLayerCount(unsigned long layerCount);
    void sizePanelHeightForLayerCount(bool animated);
    void plusButtonHandler();

    const std::shared_ptr<ui::CollectionView>& layersCollectionView() const { return layersCollectionView_; }
    std::shared_ptr<MYRLayersPanelInternalDelegate> layersPanelInternalDelegate() const
    {
        return internalDelegate_.lock();
    }
    void setLayersPanelInternalDelegate(std::weak_ptr<MYRLayersPanelInternalDelegate> d)
    {
        internalDelegate_ = std::move(d);
    }
    const std::shared_ptr<ui::Button>& addLayerButton() const { return addLayerButton_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }

protected:
    friend class ui::View;
    MYRLayersPanelView() = default;

private:
    void buildHeader();
    void buildList();
    void layerCountChanged();

    std::weak_ptr<MYRLayersPanelDelegate> host_;
    std::weak_ptr<MYRLayersPanelInternalDelegate> internalDelegate_;
    std::shared_ptr<ui::Button> addLayerButton_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::CollectionView> layersCollectionView_;
};

// The content of the panel's popover: builds the panel view and the list's controller and tells the panel entry
// object whenever the host's layer count gives the panel a new size.
class MYRLayersPanelViewController : public ui::ViewController {
public:
    static std::shared_ptr<MYRLayersPanelViewController>
    initWithLayersPanel(std::weak_ptr<MYRLayersPanel> panel, std::weak_ptr<MYRLayersPanelDelegate> layersPanelDelegate,
                        std::weak_ptr<MYRLayersPanelViewControllerDelegate> layersPanelViewControllerDelegate);
    ~MYRLayersPanelViewController() override;
    const char* className() const override { return "MYRLayersPanelViewController"; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    // The panel's size for the host's layer count, kept as the preferred content size.
    ui::Size layersPanelContentSize();

    const std::optional<ui::Color>& accentColor() const { return accentColor_; }
    void setAccentColor(std::optional<ui::Color> color);
    const std::shared_ptr<MYRLayersPanelController>& layersPanelController() const { return layersPanelController_; }
    const std::shared_ptr<MYRLayersPanelView>& layersPanelView() const { return layersPanelView_; }

protected:
    friend class ui::ViewController;
    MYRLayersPanelViewController() = default;

private:
    std::weak_ptr<MYRLayersPanel> panel_;
    std::weak_ptr<MYRLayersPanelDelegate> host_;
    std::weak_ptr<MYRLayersPanelViewControllerDelegate> delegate_;
    std::shared_ptr<MYRLayersPanelView> layersPanelView_;
    std::optional<ui::Color> accentColor_;
    std::shared_ptr<MYRLayersPanelController> layersPanelController_;
};
