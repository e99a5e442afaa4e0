#include "imagepanel/layers/MYRLayersPanelPopupMenus.h"

#include "imagepanel/layers/MYRLayersPanelDelegate.h"
#include "imagepanel/MYRPopupMenu.h"
#include "imagepanel/MYRResources.h"

namespace {

using Delegate = std::shared_ptr<MYRLayersPanelInternalDelegate>;

MYRPopupMenu::Descriptor entry(const char* title, const Delegate& delegate,
                               void (MYRLayersPanelInternalDelegate::*action)(), const char* icon = nullptr)
{
    MYRPopupMenu::Descriptor d;
    d.title = myr::LocalizeZString(title);
    d.selector = [delegate, action](MYRPopupMenu&) { ((*delegate).*action)(); };
    if (icon)
        d.icon = MYRResources::imageNamed(icon);
    return d;
}

std::shared_ptr<MYRPopupMenu> menu(std::vector<MYRPopupMenu::Descriptor> entries, const Delegate& delegate)
{
    return MYRPopupMenu::createWithDescriptors(std::move(entries), delegate->accentColor());
}

} // namespace

std::shared_ptr<MYRPopupMenu> MYRLayersPanelPopupMenus::flipMenu(const Delegate& delegate)
{
    return menu({entry("$$$/MYRLayersPanel/FlipHorizontalLabelTitle=Flip Horizontal", delegate,
                       &MYRLayersPanelInternalDelegate::flipHorizontally, "layersPanel_flip_horizontal_normal.png"),
                 entry("$$$/MYRLayersPanel/FlipVerticalLabelTitle=Flip Vertical", delegate,
                       &MYRLayersPanelInternalDelegate::flipVertically, "layersPanel_flip_vertical_normal.png")},
                delegate);
}

std::shared_ptr<MYRPopupMenu> MYRLayersPanelPopupMenus::confirmDeleteLayerMenu(const Delegate& delegate)
{
    return menu(
        {entry("$$$/MYRLayersPanel/DeleteLayer=Delete Layer", delegate, &MYRLayersPanelInternalDelegate::deleteLayer)},
        delegate);
}

std::shared_ptr<MYRPopupMenu> MYRLayersPanelPopupMenus::confirmDeleteImageMenu(const Delegate& delegate)
{
    return menu({entry("$$$/MYRLayersPanel/ConfirmDeleteImage=Delete Image", delegate,
                       &MYRLayersPanelInternalDelegate::deleteImage)},
                delegate);
}

std::shared_ptr<MYRPopupMenu> MYRLayersPanelPopupMenus::confirmMergeMenu(const Delegate& delegate)
{
    return menu({entry("$$$/MYRLayersPanel/ConfirmMergeLayer=Merge Down", delegate,
                       &MYRLayersPanelInternalDelegate::mergeDown)},
                delegate);
}
