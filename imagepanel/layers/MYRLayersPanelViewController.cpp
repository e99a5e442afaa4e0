#include "imagepanel/layers/MYRLayersPanelViewController.h"

#include "imagepanel/layers/MYRLayersPanelCollectionViewCell.h"
#include "imagepanel/layers/MYRLayersPanelConstants.h"
#include "imagepanel/layers/MYRLayersPanelController.h"
#include "imagepanel/MYRResources.h"
#include "imagepanel/MYRUIButtonHelpers.h"
#include "imagepanel/MYRUIViewHelpers.h"
#include "imagepanel/MYRViewConstants.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/QVReorderableCollectionViewFlowLayout.h"

#include <algorithm>

namespace {

constexpr double kHeaderHeight = 50;

} // namespace

// The panel view.

std::shared_ptr<MYRLayersPanelView> MYRLayersPanelView::initWithFrame(const ui::Rect& frame,
                                                                      std::weak_ptr<MYRLayersPanelDelegate> host)
{
    auto view = make<MYRLayersPanelView>();
    view->setFrame(frame);
    view->setBackgroundColor(ui::Color{1, 1, 1, 1});
    view->setAutoresizingMask(ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    view->host_ = std::move(host);
    view->buildHeader();
    view->buildList();
    view->sizePanelHeightForLayerCount(false);
    if (auto h = view->host_.lock()) {
        view->addLayerButton_->setEnabled(h->layerCount() < h->maxLayerCount());
        std::weak_ptr<MYRLayersPanelView> weak = view;
        h->addObserver(view.get(), "layerCount", [weak](const std::string&, ns::Object&) {
            if (auto v = weak.lock())
                v->layerCountChanged();
        });
    }
    return view;
}

MYRLayersPanelView::~MYRLayersPanelView()
{
    if (auto h = host_.lock())
        h->removeObserver(this, "layerCount");
}

void MYRLayersPanelView::buildHeader()
{
    const double w = bounds().width();
    auto header = ui::View::create({0, 0, w, kHeaderHeight});
    addSubview(header);
    titleLabel_ = ui::Label::create({0, 0, w, kHeaderHeight});
    titleLabel_->setFont(MYRLayersPanelConstants::layersPanelTitleFont());
    titleLabel_->setTextColor(MYRLayersPanelConstants::layersPanelTitleLabelColor());
    titleLabel_->setTextAlignment(cg::TextAlignment::Center);
    titleLabel_->setText(myr::LocalizeZString("$$$/MYRLayersPanelView/LayersPanelViewTitle=Layers"));
    header->addSubview(titleLabel_);
    const cg::Image plus = MYRResources::imageNamed("layersPanel_new_layer.png");
    const double iw = plus ? plus.size().width : 0;
    const double ih = plus ? plus.size().height : 0;
    std::weak_ptr<MYRLayersPanelView> weak = std::static_pointer_cast<MYRLayersPanelView>(shared_from_this());
    addLayerButton_ = MYRUIButtonHelpers::createButtonWithFrame(
        {w - 35 - iw, 0, ih, kHeaderHeight}, {60, 60}, std::string("layersPanel_new_layer.png"), std::nullopt,
        ns::Selector(this, "plusButtonHandler:",
                     [weak] {
                         if (auto v = weak.lock())
                             v->plusButtonHandler();
                     }),
        header, MYRButtonImages::Tinted, MYRResources::getMYRBundleName());
    header->addSubview(MYRUIViewHelpers::createDivider({0, kHeaderHeight - 1, w, 1}, twk::UIColorWithHex(0xE1E6EA, 1)));
}

void MYRLayersPanelView::buildList()
{
    const double w = bounds().width();
    const double h = bounds().height();
    auto layout = ui::QVReorderableCollectionViewFlowLayout::create(
        ui::QVReorderableCollectionViewFlowLayout::DragStart::LongPress);
    layout->setItemSize({w, MYRLayersPanelConstants::layersPanelViewCellCollapsedHeight()});
    layout->setMinimumLineSpacing(1);
    layout->setScrollingSpeed(600);
    layout->setScrollingTriggerEdgeInsets({100, 100, 100, 100});
    layersCollectionView_ = ui::CollectionView::create({0, kHeaderHeight, w, std::max(0.0, h - kHeaderHeight)}, layout);
    layersCollectionView_->setBackgroundColor(twk::UIColorWithHex(0xE1E6EA, 1));
    layersCollectionView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleHeight);
    const ui::Rect cellFrame{0, 0, w, MYRLayersPanelConstants::layersPanelViewCellCollapsedHeight()};
    layersCollectionView_->registerClass(
        [cellFrame] { return MYRLayersPanelCollectionViewCell::initWithFrame(cellFrame); },
        MYRLayersPanelCollectionViewCell::identifier());
    addSubview(layersCollectionView_);
}

ui::Size MYRLayersPanelView::panelSizeForLayerCount(unsigned long n)
{
    const double width = twk::UIDeviceCurrentDeviceIsPhone() ? MYRViewConstants::appFrame().width()
                                                             : MYRLayersPanelConstants::layersPanelNominalWidth();
    const auto m = (unsigned long)MYRLayersPanelConstants::layersPanelViewMaxVisibleLayers();
    // No layers at all take the height of one.
    const double k = double(std::max(1UL, std::min(n, m)) - 1);
    return {width, kHeaderHeight + MYRLayersPanelConstants::layersPanelViewCellCollapsedHeight() * k +
                       MYRLayersPanelConstants::layersPanelViewCellExpandedHeight() + k};
}

void MYRLayersPanelView::sizePanelHeightForLayerCount(bool animated)
{
    auto h = host_.lock();
    const ui::Size s = panelSizeForLayerCount(h ? h->layerCount() : 0);
    if (frame().height() == s.height)
        return;
    const ui::Rect target{frame().origin.x, frame().origin.y, s.width, s.height};
    if (!animated) {
        setFrame(target);
        return;
    }
    std::weak_ptr<ui::View> weak = std::static_pointer_cast<ui::View>(shared_from_this());
    ui::View::animateWithDuration(0.5, [weak, target] {
        if (auto v = weak.lock())
            v->setFrame(target);
    });
}

void MYRLayersPanelView::layerCountChanged()
{
    sizePanelHeightForLayerCount(true);
    auto h = host_.lock();
    addLayerButton_->setEnabled(h && h->layerCount() < h->maxLayerCount());
}

void MYRLayersPanelView::plusButtonHandler()
{
    auto h = host_.lock();
    if (!h || h->layerCount() >= h->maxLayerCount())
        return;
    if (auto d = internalDelegate_.lock())
        d->addLayer();
}

// The view controller.

std::shared_ptr<MYRLayersPanelViewController>
MYRLayersPanelViewController::initWithLayersPanel(std::weak_ptr<MYRLayersPanel> panel,
                                                  std::weak_ptr<MYRLayersPanelDelegate> host,
                                                  std::weak_ptr<MYRLayersPanelViewControllerDelegate> delegate)
{
    auto controller = make<MYRLayersPanelViewController>();
    controller->panel_ = std::move(panel);
    controller->host_ = std::move(host);
    controller->delegate_ = std::move(delegate);
    controller->layersPanelContentSize();
    if (auto h = controller->host_.lock()) {
        std::weak_ptr<MYRLayersPanelViewController> weak = controller;
        h->addObserver(controller.get(), "layerCount", [weak](const std::string&, ns::Object&) {
            auto self = weak.lock();
            if (!self)
                return;
            const ui::Size size = self->layersPanelContentSize();
            if (auto d = self->delegate_.lock())
                d->layersPanelViewControllerView(self->panel_.lock().get(), size);
        });
    }
    return controller;
}

MYRLayersPanelViewController::~MYRLayersPanelViewController()
{
    if (auto h = host_.lock())
        h->removeObserver(this, "layerCount");
}

ui::Size MYRLayersPanelViewController::layersPanelContentSize()
{
    auto h = host_.lock();
    const ui::Size size = MYRLayersPanelView::panelSizeForLayerCount(h ? h->layerCount() : 0);
    setPreferredContentSize(size);
    return size;
}

void MYRLayersPanelViewController::loadView()
{
    const ui::Size size = layersPanelContentSize();
    layersPanelView_ = MYRLayersPanelView::initWithFrame({0, 0, size.width, size.height}, host_);
    layersPanelView_->setTintColor(accentColor_);
    layersPanelController_ = MYRLayersPanelController::initWithLayersPanel(
        panel_, host_, layersPanelView_->layersCollectionView(), delegate_);
    layersPanelView_->setLayersPanelInternalDelegate(layersPanelController_);
    layersPanelView_->layersCollectionView()->setDataSource(layersPanelController_);
    layersPanelView_->layersCollectionView()->setDelegate(layersPanelController_);
    setView(layersPanelView_);
}

void MYRLayersPanelViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    auto h = host_.lock();
    auto p = panel_.lock();
    if (h && p)
        h->layersPanelWillAppear(*p, animated);
    if (layersPanelController_)
        layersPanelController_->viewWillAppear(animated);
}

void MYRLayersPanelViewController::setAccentColor(std::optional<ui::Color> color)
{
    accentColor_ = std::move(color);
    if (layersPanelView_)
        layersPanelView_->setTintColor(accentColor_);
}
