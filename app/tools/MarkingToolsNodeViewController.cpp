/*
 * Keeps a node's icon matched to the current marking tool and supplies the tool menu shown in its
 * popover. A change of tool reaches toolChanged through a model observer, whether it came from
 * this menu or from elsewhere, and that refreshes the icon and asks the delegate to dismiss the
 * popover. The icon and the observer are set up in init, while the menu does not exist until
 * loadView runs.
 */
#include "app/tools/MarkingToolsNodeViewController.h"

#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/MarkingTool.h"
#include "app/model/Model.h"
#include "app/tools/PellocMarkingToolMenu.h"
#include "app/tools/ToolImages.h"
#include "app/tools/base/PellocConstants.h"

namespace {
const char* const kToolPath = "instance.appData.appState.currentMarkingTool";
} // namespace

const std::map<std::int32_t, std::string>& MarkingToolsNodeViewController::nodeIcons()
{
    static const std::map<std::int32_t, std::string> icons = {
        {0, "pentip_tools_pencil.png"},       {1, "pentip_tools_pen.png"},    {4, "pentip_tools_copic_brush.png"},
        {3, "pentip_tools_copic_chisel.png"}, {2, "pentip_tools_eraser.png"}, {5, "pentip_tools_brush.png"},
    };
    return icons;
}

ui::Size MarkingToolsNodeViewController::markingToolMenuSize()
{
    return {PellocConstants::markingToolsPenTipWidth(), 65};
}

std::shared_ptr<MarkingToolsNodeViewController> MarkingToolsNodeViewController::create()
{
    auto controller = make<MarkingToolsNodeViewController>();
    controller->init();
    return controller;
}

void MarkingToolsNodeViewController::init()
{
    // updateNodeIcon writes into the appearance, so this has to exist first.
    nodeAppearance_ = VoruzaDeviceNodeAppearance::create();
    updateNodeIcon();
    // loadView sizes its root from the same function, so the popover and its content agree.
    setPreferredContentSize(markingToolMenuSize());
    ns::ClassObject::named("Model")->addObserver(this, kToolPath,
                                                 [this](const std::string&, ns::Object&) { toolChanged(); });
}

MarkingToolsNodeViewController::~MarkingToolsNodeViewController()
{
    // The observer's callback captures a raw this, so it must not outlive the controller.
    ns::ClassObject::named("Model")->removeObserver(this);
}

void MarkingToolsNodeViewController::loadView()
{
    const ui::Size size = markingToolMenuSize();
    auto root = ui::View::create({0, 0, size.width, size.height});
    // No delegates: no colour button, a second tap does nothing and a press opens no options panel.
    menu_ = PellocMarkingToolMenu::initWithFrame({0, 0, size.width, size.height}, {}, {}, {});
    menu_->setIsSelectionBarHidden(true);
    menu_->setBackgroundColor(ui::Color{1, 1, 1, 1});
    root->addSubview(menu_);
    setView(root);
}

void MarkingToolsNodeViewController::toolChanged()
{
    updateNodeIcon();
    // The delegate is weak and may be unset or gone; the icon has been updated by then either way.
    if (auto delegate = popoverDelegate_.lock())
        delegate->dismissPopover();
}

void MarkingToolsNodeViewController::updateNodeIcon()
{
    auto model = Model::instance();
    auto state = model && model->appData() ? model->appData()->appState() : nullptr;
    auto tool = state ? state->currentMarkingTool() : nullptr;
    cg::Image icon;
    if (tool) {
        const auto& icons = nodeIcons();
        if (auto it = icons.find(tool->markingType()); it != icons.end())
            icon = toolImage(it->second);
    }
    // The icon is written even when it is empty, so a missing tool or a marking type absent from
    // the map clears the previous tool's picture.
    nodeAppearance_->setIcon(icon);
    nodeAppearance_->setSelectedIcon(icon);
}
