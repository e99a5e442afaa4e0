#include "ui/assets/psd/VoruzaStoragePSDMainCollectionViewController.h"

#include "model/assets/psd/VoruzaAssetPSDFile.h"
#include "model/assets/psd/VoruzaPSDLayerImageEnumerator.h"
#include "model/assets/psd/VoruzaPSDPreview.h"
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/BezierPath.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/TableViewCell.h"
#include "ui/assets/psd/VoruzaStoragePSDLayerCompsDropDownButton.h"
#include "ui/assets/psd/VoruzaStoragePSDLayerImageSelectionState.h"

#include <algorithm>

namespace {

constexpr double kCompsButtonHeight = 30;
constexpr double kCanvasMargin = 10;

void postLayerNotice(const char* name, const ns::Value& layerId)
{
    ns::NotificationCenter::defaultCenter().postNotificationName(name, nullptr,
                                                                 ns::Dictionary::create({{"layerId", layerId}}));
}

} // namespace

std::shared_ptr<VoruzaStoragePSDMainCollectionViewController> VoruzaStoragePSDMainCollectionViewController::create()
{
    return make<VoruzaStoragePSDMainCollectionViewController>();
}

void VoruzaStoragePSDMainCollectionViewController::setPsdPreview(std::shared_ptr<VoruzaPSDPreview> preview)
{
    preview_ = std::move(preview);
    layers_.clear();
    if (preview_) {
        auto top = VoruzaPSDLayerImageEnumerator::enumeratorWithPSDPreview(
            preview_, ns::Value(), preview_->appliedLayerCompId(), std::nullopt, VoruzaPSDPathSelection::Fill,
            VoruzaPSDRecursion::Shallow);
        layers_ = top->allObjects();
        if (auto comps = preview_->layerComps()) {
            const ns::Value applied = preview_->appliedLayerCompId();
            for (const auto& comp : *comps)
                if (comp && !applied.isNull() && comp->layerCompId().doubleValue() == applied.doubleValue())
                    selectedComp_ = comp;
        }
    }
    if (table_)
        table_->reloadData();
}

void VoruzaStoragePSDMainCollectionViewController::loadView()
{
    auto root = ui::View::create({0, 0, 600, 630});
    root->setBackgroundColor(ui::Color{1, 1, 1, 1});
    const double width = root->bounds().width();
    const double side = VoruzaStoragePSDAssetScrollView::fittingSide();
    auto strip = ui::View::create({0, 0, width, side + 2 * kCanvasMargin + kCompsButtonHeight});
    strip->setBackgroundColor(ui::Color{0.27, 0.28, 0.29, 1});
    strip->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    root->addSubview(strip);
    canvas_ = VoruzaStoragePSDAssetScrollView::create({0, kCompsButtonHeight, width, side + 2 * kCanvasMargin});
    canvas_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    root->addSubview(canvas_);
    compsButton_ = VoruzaStoragePSDLayerCompsDropDownButton::create({kCanvasMargin, 0, 220, kCompsButtonHeight});
    root->addSubview(compsButton_);
    const double below = strip->frame().maxY();
    table_ = ui::TableView::create({0, below, width, root->bounds().height() - below});
    table_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    table_->setRowHeight(44);
    root->addSubview(table_);
    setView(root);
}

void VoruzaStoragePSDMainCollectionViewController::viewDidLoad()
{
    // Every opening starts with nothing picked.
    VoruzaStoragePSDLayerImageSelectionState::resetSelectedLayerImages();
    auto me = std::static_pointer_cast<VoruzaStoragePSDMainCollectionViewController>(shared_from_this());
    canvas_->setParent(std::weak_ptr<VoruzaStoragePSDAssetViewScrollViewDelegate>(me));
    table_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(me));
    table_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(me));
    const std::string compName = selectedComp_ ? selectedComp_->name().value_or("") : std::string();
    compsButton_->setTitle(compName, ui::ControlStateNormal);
    compsButton_->setHidden(!preview_ || !preview_->layerComps() || preview_->layerComps()->empty());
    loadComposite();
}

void VoruzaStoragePSDMainCollectionViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    if (appeared_)
        return;
    appeared_ = true;
    if (!VoruzaCommonLearnedSettings::suppressAssetLayerExtractionInstructions())
        ns::NotificationCenter::defaultCenter().postNotificationName(
            VoruzaStoragePSDExtractionWillDisplayMainControllerNotification);
}

void VoruzaStoragePSDMainCollectionViewController::viewDidLayoutSubviews()
{
    ui::ViewController::viewDidLayoutSubviews();
    canvas_->setNeedsLayout();
}

void VoruzaStoragePSDMainCollectionViewController::loadComposite()
{
    auto file = asset_.lock();
    if (!file)
        return;
    const double side = VoruzaStoragePSDAssetScrollView::fittingSide();
    std::weak_ptr<VoruzaStoragePSDMainCollectionViewController> weak =
        std::static_pointer_cast<VoruzaStoragePSDMainCollectionViewController>(shared_from_this());
    std::optional<long> comp;
    if (selectedComp_ && selectedComp_->layerCompId().isNumber())
        comp = long(selectedComp_->layerCompId().doubleValue());
    std::weak_ptr<VoruzaAssetPSDFile> weakFile = file;
    // The key only serves to cancel a tracked call, and a call without a progress handler is not tracked.
    (void)file->getRenditionForLayer(
        std::nullopt, comp, VoruzaAssetPSDFile::kRenditionPNG, {side, side}, 4, nullptr,
        [weak, weakFile](const std::optional<ns::Data>& data, bool) {
            auto self = weak.lock();
            if (!self || !data)
                return;
            // One pixel a point: the lasso's points then scale to the document by the longer side alone.
            cg::Image image = cg::decodeImage(data->bytes(), data->length());
            if (image.isNull())
                return;
            self->canvas_->displayAsset(image.withScale(1, image.orientation()), weakFile.lock());
            self->canvas_->setNeedsLayout();
        },
        nullptr,
        // The canvas stays empty; the layers can still be picked from the list.
        [](const ns::ErrorPtr& error) {
            ns::logWarning("psd: the composite's picture did not come: " +
                           (error ? error->description() : std::string()));
        });
}

void VoruzaStoragePSDMainCollectionViewController::resumeCanvas()
{
    canvas_->clearSelection();
    canvas_->setDrawingEnabled(true);
    canvas_->setScrollEnabled(true);
}

void VoruzaStoragePSDMainCollectionViewController::deselectAllSelectedLayers()
{
    lassoed_.clear();
    resumeCanvas();
    table_->reloadData();
}

void VoruzaStoragePSDMainCollectionViewController::pickLayerAtIndex(std::size_t index)
{
    if (index >= layers_.size())
        return;
    resumeCanvas();
    const auto& image = layers_[index];
    const ns::Value layerId = image->layer()->layerId();
    if (VoruzaCommonLearnedSettings::enableMultiplePSDLayerSelection()) {
        if (VoruzaStoragePSDLayerImageSelectionState::containsLayerImage(image)) {
            VoruzaStoragePSDLayerImageSelectionState::removeLayerImage(image);
            postLayerNotice(VoruzaStorageCancelPullComponentsForLayersNotification, layerId);
        } else {
            VoruzaStoragePSDLayerImageSelectionState::addLayerImage(image);
            postLayerNotice(VoruzaStoragePullComponentsForLayersNotification, layerId);
        }
        table_->reloadData();
        return;
    }
    postLayerNotice(VoruzaStoragePullComponentsForLayersNotification, layerId);
    VoruzaStoragePSDSendRequest request;
    request.layerId = layerId;
    request.layerImage = image;
    request.layerComp = selectedComp_;
    request.post();
}

void VoruzaStoragePSDMainCollectionViewController::scrollViewDidDrawSelectionWithPath(const ui::BezierPath& path,
                                                                                      ui::Size thumbnailSize,
                                                                                      double zoomScale)
{
    if (!preview_)
        return;
    // The shown picture's side stands for the document's longer side, whether the document is larger or smaller.
    const cg::Rect document = preview_->bounds();
    const double w = document.width(), h = document.height();
    const double scale = (w > h ? w / std::max(thumbnailSize.width, 1.0) : h / std::max(thumbnailSize.height, 1.0)) /
                         (zoomScale > 0 ? zoomScale : 1);
    const cg::Path inDocument = path.path().transformed(cg::AffineTransform::scale(scale, scale));
    auto hits = VoruzaPSDLayerImageEnumerator::enumeratorWithPSDPreview(
        preview_, ns::Value(), preview_->appliedLayerCompId(), inDocument, VoruzaPSDPathSelection::Fill,
        VoruzaPSDRecursion::Recursive);
    lassoed_ = hits->allObjects();
    for (const auto& image : lassoed_) {
        if (VoruzaStoragePSDLayerImageSelectionState::containsLayerImage(image))
            continue;
        VoruzaStoragePSDLayerImageSelectionState::addLayerImage(image);
        postLayerNotice(VoruzaStoragePullComponentsForLayersNotification, image->layer()->layerId());
    }
    // The lasso stays shown, and the canvas still, until the picks are edited.
    canvas_->setDrawingEnabled(false);
    canvas_->setScrollEnabled(false);
    table_->reloadData();
}

long VoruzaStoragePSDMainCollectionViewController::tableViewNumberOfRowsInSection(ui::TableView&, long)
{
    return long(layers_.size());
}

std::shared_ptr<ui::TableViewCell>
VoruzaStoragePSDMainCollectionViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                             const ns::IndexPath& path)
{
    auto cell = table.dequeueReusableCellWithIdentifier(kLayerCellIdentifier);
    if (!cell)
        cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, kLayerCellIdentifier);
    const std::size_t row = std::size_t(path.row());
    if (row >= layers_.size())
        return cell;
    const auto& image = layers_[row];
    const std::string name = image->layer()->name().value_or("");
    cell->textLabel()->setText(name);
    cell->textLabel()->setFont(cg::Font::fontWithName("VoruzaClean-Regular", 16).value_or(cg::Font::systemFont(16)));
    cell->setAccessibilityLabel(name);
    cell->setAccessoryType(VoruzaStoragePSDLayerImageSelectionState::containsLayerImage(image)
                               ? ui::TableViewCellAccessoryType::Checkmark
                               : ui::TableViewCellAccessoryType::None);
    return cell;
}

void VoruzaStoragePSDMainCollectionViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table,
                                                                                    const ns::IndexPath& path)
{
    table.deselectRowAtIndexPath(path, true);
    pickLayerAtIndex(std::size_t(path.row()));
}
