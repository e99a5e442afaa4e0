/*
 * Feeds the colour panel from the stored colour data and keeps its pen menu node painted in the
 * current marking tool's colour. An observer on the model's key path triggers each repaint, and
 * the node's appearance is built on first request, so repaints before that have nothing to do.
 */
#include "app/tools/ColorPanelViewController.h"

#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/ColorData.h"
#include "app/model/MarkingTool.h"
#include "app/model/Model.h"
#include "model/storage/library/VoruzaColorTheme.h"

#include <any>

namespace {
const char* const kColorPanelColorPath = "instance.appData.appState.currentMarkingTool.color";

// Null when any link of the chain is missing, which callers take as no colour to apply.
std::shared_ptr<MarkingTool> colorPanelCurrentTool()
{
    auto model = Model::instance();
    auto state = model && model->appData() ? model->appData()->appState() : nullptr;
    return state ? state->currentMarkingTool() : nullptr;
}

// All three states get one colour, so pressing or selecting the node does not change it. Without a
// tool the earlier colours stay.
void paint(VoruzaDeviceNodeAppearance& appearance)
{
    auto tool = colorPanelCurrentTool();
    if (!tool)
        return;
    const cg::Color color = tool->color();
    appearance.setBackgroundColor(color);
    appearance.setHighlightedBackgroundColor(color);
    appearance.setSelectedBackgroundColor(color);
}
} // namespace

std::shared_ptr<ColorPanelViewController> ColorPanelViewController::create()
{
    auto panel = make<ColorPanelViewController>();
    panel->commonInit();
    panel->init();
    return panel;
}

void ColorPanelViewController::init()
{
    // The callback captures this unowned, so the destructor has to remove the observer before the
    // panel goes.
    ns::ClassObject::named("Model")->addObserver(
        this, kColorPanelColorPath, [this](const std::string&, ns::Object&) { updateNodeBackgroundColor(); });
    setColorPickerTypes(kPickerTypes);
}

ColorPanelViewController::~ColorPanelViewController()
{
    ns::ClassObject::named("Model")->removeObserver(this);
}

void ColorPanelViewController::setColorData(const std::shared_ptr<ColorData>& colorData)
{
    if (!colorData)
        return;
    // With no current tool the initial colour is left alone, but the other settings are still
    // taken over.
    if (auto tool = colorPanelCurrentTool())
        setInitialColor(tool->color());
    setInitialColorPickerView(colorData->defaultColorPickerOption());
    setInitialPickerType(colorData->initialPickerType());
    setDefaultLibraryId(colorData->defaultLibraryId());
    std::vector<std::any> themes;
    for (auto& theme : colorData->getAppThemes())
        themes.emplace_back(std::move(theme));
    setAppThemes(std::move(themes));
    setColorHistory(colorData->colorHistoryHexValues());
}

std::shared_ptr<VoruzaDeviceNodeAppearance> ColorPanelViewController::nodeAppearance() const
{
    if (!nodeAppearance_) {
        nodeAppearance_ = VoruzaDeviceNodeAppearance::create();
        const cg::Color white{1, 1, 1, 1};
        nodeAppearance_->setInnerBorderColor(white);
        nodeAppearance_->setHighlightedInnerBorderColor(white);
        nodeAppearance_->setSelectedInnerBorderColor(white);
        nodeAppearance_->setInnerBorderSize(1.0);
        nodeAppearance_->setHighlightedInnerBorderSize(1.0);
        nodeAppearance_->setSelectedInnerBorderSize(1.0);
        // Painted at once because the observer reports only later changes; the first caller would
        // otherwise get an appearance without the tool's colour.
        paint(*nodeAppearance_);
    }
    return nodeAppearance_;
}

void ColorPanelViewController::updateNodeBackgroundColor()
{
    if (nodeAppearance_)
        paint(*nodeAppearance_);
}
