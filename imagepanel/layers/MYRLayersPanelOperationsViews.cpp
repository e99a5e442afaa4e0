/*
 * Lays out bars of icon buttons and turns their taps into layer commands or into popup menus that
 * offer them. The shared base builds the buttons from a table of gaps, widths, pictures and
 * handlers; each bar supplies its own table, then picks out by position the buttons it can disable
 * and the places its menus point to. Commands go to the delegate, closing goes out as a
 * notification, and deletes and merges first ask for confirmation in a menu. The bars have to be
 * created through initWithFrame, which does this wiring.
 */
#include "imagepanel/layers/MYRLayersPanelOperationsViews.h"

#include "imagepanel/layers/MYRLayersPanelConstants.h"
#include "imagepanel/layers/MYRLayersPanelDelegate.h"
#include "imagepanel/layers/MYRLayersPanelPopupMenus.h"
#include "imagepanel/MYRPopupMenu.h"
#include "imagepanel/MYRResources.h"
#include "imagepanel/MYRUIButtonHelpers.h"
#include "imagepanel/MYRViewConstants.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/controls/Button.h"

#include <cmath>

namespace {

const cg::Size kOperationsHitSize{60, 60};

// The default widths and gaps grow with the application frame on the larger phones only.
double iconScale()
{
    return twk::UIDeviceCurrentDeviceIsLargePhone() ? MYRViewConstants::appFrame().width() / 320.0 : 1.0;
}

// Rounds to whole units, halves away from zero. On a large phone with a frame 400 wide the factor
// is 1.25, so 22 becomes 27.5 and then 28.
double scaled(double value, double factor)
{
    return std::round(float(value) * float(factor));
}

} // namespace

void MYRLayersPanelOperationsView::setUpBar(const ui::Rect& frame, const std::vector<Icon>& icons)
{
    setFrame(frame);
    setBackgroundColor(MYRLayersPanelConstants::layersPanelGrayColor());
    const double factor = iconScale();
    const double h = frame.height();
    // The width starts at 0, so the first icon's x is just its gap, and each later icon begins one
    // gap after the right edge of the one before. Unscaled, two icons 20 wide with gaps of 10 lie
    // at x 10 and 40. A bar 51 high gives a y of 8.5, floored to 8.
    ui::Rect icon{0, std::floor((h - 34) * 0.5), 0, 34};
    // Needs a shared_ptr that already owns the bar, so this method can't be called from a
    // constructor.
    auto self = std::static_pointer_cast<MYRLayersPanelOperationsView>(shared_from_this());
    // The bar holds its buttons, so their actions refer to the bar weakly; a strong capture could
    // form a cycle that keeps both alive.
    std::weak_ptr<MYRLayersPanelOperationsView> weak = self;
    for (const Icon& spec : icons) {
        icon.origin.x += icon.width() + scaled(spec.gap, factor);
        icon.size.width = scaled(spec.width, factor);
        iconFrames_.push_back(icon);
        auto action = spec.action;
        ns::Selector selector(this, spec.normal, [weak, action] {
            if (auto bar = weak.lock())
                ((*bar).*action)();
        });
        std::optional<std::string> pressed;
        // A std::string must not be built from a null pointer, so an icon without a pressed
        // picture leaves the optional empty.
        if (spec.pressed)
            pressed = spec.pressed;
        // Added in step with iconFrames_, so a button, its icon frame and its table entry share
        // one position.
        buttons_.push_back(MYRUIButtonHelpers::createButtonWithFrame(icon, kOperationsHitSize, spec.normal, pressed,
                                                                     std::move(selector), self, MYRButtonImages::Tinted,
                                                                     MYRResources::getMYRBundleName()));
    }
}

void MYRLayersPanelOperationsView::setTransformEnabled(bool enabled)
{
    // The flag is stored even while there is no button to apply it to; the bars assign their
    // buttons only after setUpBar.
    transformEnabled_ = enabled;
    if (transformButton_)
        transformButton_->setEnabled(enabled);
}

void MYRLayersPanelOperationsView::setMergeFlipEnabled(bool enabled)
{
    // Governs the button that opens the menu. Whether that menu offers a merge is decided by
    // mergeEnabled_ in the drawing layer's bar.
    mergeFlipEnabled_ = enabled;
    if (flipButton_)
        flipButton_->setEnabled(enabled);
}

void MYRLayersPanelOperationsView::setDeleteEnabled(bool enabled)
{
    deleteEnabled_ = enabled;
    if (deleteButton_)
        deleteButton_->setEnabled(enabled);
}

void MYRLayersPanelOperationsView::dismissOperationsView(const void* object)
{
    // The same notification as the controller's dismissOperationsMenu, so a bar can ask for
    // closing without its delegate.
    ns::NotificationCenter::defaultCenter().postNotificationName(
        MYRLayersPanelConstants::layersPanelDismissOperationsView(), object);
}

void MYRLayersPanelOperationsView::transformLayerButtonHandler()
{
    if (auto d = delegate())
        d->transformLayer();
}

void MYRLayersPanelOperationsView::closeButtonHandler()
{
    dismissOperationsView(this);
}

void MYRLayersPanelOperationsView::presentMenu(const std::shared_ptr<MYRPopupMenu>& menu, const ui::Rect& anchor,
                                               unsigned long arrows, bool animated)
{
    // Stored before the menu is presented, because the closing callback compares against it to
    // decide whether to let go.
    presentedMenu_ = menu;
    std::weak_ptr<MYRLayersPanelOperationsView> weak =
        std::static_pointer_cast<MYRLayersPanelOperationsView>(shared_from_this());
    menu->presentMenu(anchor, std::static_pointer_cast<ui::View>(shared_from_this()), arrows, animated,
                      [weak](MYRPopupMenu& gone) {
                          // A menu that opened the next one from its entry leaves the next one held.
                          if (auto bar = weak.lock(); bar && bar->presentedMenu_.get() == &gone)
                              bar->presentedMenu_.reset();
                      });
}

// The drawing layer's bar.

std::shared_ptr<MYRLayersPanelDrawOpsView> MYRLayersPanelDrawOpsView::initWithFrame(const ui::Rect& frame)
{
    auto bar = make<MYRLayersPanelDrawOpsView>();
    using Base = MYRLayersPanelOperationsView;
    // The duplicate handler belongs to this class alone, so its pointer is cast to the base type
    // the table uses. Calling it through that type is valid because the bar it runs on really is a
    // MYRLayersPanelDrawOpsView.
    bar->setUpBar(frame, {{22, 20, "layersPanel_duplicate_layer_normal.png", "layersPanel_duplicate_layer_selected.png",
                           static_cast<void (Base::*)()>(&MYRLayersPanelDrawOpsView::duplicateLayerButtonHandler)},
                          {21, 44, "layersPanel_move_layer_normal.png", nullptr, &Base::transformLayerButtonHandler},
                          {15, 48, "layersPanel_layer_actions_normal.png", "layersPanel_layer_actions_selected.png",
                           &Base::layersOperationsButtonHandler},
                          {17, 50, "layersPanel_delete_layer_normal.png", "layersPanel_delete_layer_selected.png",
                           &Base::deleteButtonHandler},
                          {14, 50, "layersPanel_cancel_overlay.png", nullptr, &Base::closeButtonHandler}});
    // The positions follow the table above, so reordering it means changing these too. The close
    // button at 4 is not kept, as nothing here disables it.
    bar->duplicateButton_ = bar->button(0);
    bar->transformButton_ = bar->button(1);
    bar->flipButton_ = bar->button(2);
    bar->deleteButton_ = bar->button(3);
    // The anchors are the buttons as grown to their touch areas.
    bar->flipAnchor_ = bar->flipButton_->frame();
    bar->deleteAnchor_ = bar->deleteButton_->frame();
    return bar;
}

void MYRLayersPanelDrawOpsView::setDuplicateEnabled(bool enabled)
{
    duplicateEnabled_ = enabled;
    // Unlike the base setters this has no null test, so initWithFrame must have run first.
    duplicateButton_->setEnabled(enabled);
}

void MYRLayersPanelDrawOpsView::duplicateLayerButtonHandler()
{
    // Null addresses every bar. It is posted before the command, which can insert rows or reload
    // the list.
    dismissOperationsView(nullptr);
    if (auto d = delegate())
        d->duplicateLayer();
}

void MYRLayersPanelDrawOpsView::layersOperationsButtonHandler()
{
    showFlipMergeMenu();
}

void MYRLayersPanelDrawOpsView::deleteButtonHandler()
{
    // Deletes nothing itself: the menu gets the delegate, and the command waits for the user's
    // confirmation.
    if (auto d = delegate())
        presentMenu(MYRLayersPanelPopupMenus::confirmDeleteLayerMenu(d), deleteAnchor_, ui::PopoverArrowDirectionAny,
                    true);
}

void MYRLayersPanelDrawOpsView::showFlipMergeMenu()
{
    auto d = delegate();
    if (!d)
        return;
    // With merging disabled, the drawing layer gets the same flip-only menu as the photo layer.
    presentMenu(mergeEnabled_ ? flipMergeMenu(d) : MYRLayersPanelPopupMenus::flipMenu(d), flipAnchor_,
                ui::PopoverArrowDirectionAny, true);
}

std::shared_ptr<MYRPopupMenu>
MYRLayersPanelDrawOpsView::flipMergeMenu(const std::shared_ptr<MYRLayersPanelInternalDelegate>& d)
{
    // The bar holds the menu through presentedMenu_, so the merge entry refers back to the bar
    // weakly. The flip entries hold the delegate itself, which stays alive as long as they do.
    std::weak_ptr<MYRLayersPanelDrawOpsView> weak =
        std::static_pointer_cast<MYRLayersPanelDrawOpsView>(shared_from_this());
    std::vector<MYRPopupMenu::Descriptor> entries(3);
    entries[0].title = myr::LocalizeZString("$$$/MYRLayersPanel/FlipHorizontalLabelTitle=Flip Horizontal");
    entries[0].icon = MYRResources::imageNamed("layersPanel_flip_horizontal_normal.png");
    entries[0].selector = [d](MYRPopupMenu&) { d->flipHorizontally(); };
    entries[1].title = myr::LocalizeZString("$$$/MYRLayersPanel/FlipVerticalLabelTitle=Flip Vertical");
    entries[1].icon = MYRResources::imageNamed("layersPanel_flip_vertical_normal.png");
    entries[1].selector = [d](MYRPopupMenu&) { d->flipVertically(); };
    entries[2].title = myr::LocalizeZString("$$$/MYRLayersPanel/MergeDownLabelTitle=Merge Down");
    entries[2].icon = MYRResources::imageNamed("layersPanel_merge_down_normal.png");
    entries[2].selector = [weak](MYRPopupMenu& menu) {
        // The first menu is dismissed before the confirmation is presented from the same anchor.
        // Both steps go without animation, so one directly replaces the other.
        menu.dismissMenuAnimated(false);
        if (auto bar = weak.lock())
            bar->presentMergeConfirmMenu();
    };
    return MYRPopupMenu::createWithDescriptors(std::move(entries), d->accentColor());
}

void MYRLayersPanelDrawOpsView::presentMergeConfirmMenu()
{
    if (auto d = delegate())
        presentMenu(MYRLayersPanelPopupMenus::confirmMergeMenu(d), flipAnchor_, ui::PopoverArrowDirectionAny, false);
}

// The photo layer's bar.

std::shared_ptr<MYRLayersPanelImageOpsView> MYRLayersPanelImageOpsView::initWithFrame(const ui::Rect& frame)
{
    auto bar = make<MYRLayersPanelImageOpsView>();
    using Base = MYRLayersPanelOperationsView;
    bar->setUpBar(frame, {{21, 18, "layersPanel_move_layer_normal.png", nullptr, &Base::transformLayerButtonHandler},
                          {15, 72, "layersPanel_layer_actions_normal.png", "layersPanel_layer_actions_selected.png",
                           &Base::layersOperationsButtonHandler},
                          {17, 72, "layersPanel_delete_layer_normal.png", "layersPanel_delete_layer_selected.png",
                           &Base::deleteButtonHandler},
                          {14, 74, "layersPanel_cancel_overlay.png", nullptr, &Base::closeButtonHandler}});
    // One lower than in the drawing layer's bar, because this table has no duplicate button in
    // front.
    bar->transformButton_ = bar->button(0);
    bar->flipButton_ = bar->button(1);
    bar->deleteButton_ = bar->button(2);
    // The icons themselves, the delete one raised a little, so the arrows reach the glyphs.
    bar->flipAnchor_ = bar->iconFrames()[1];
    ui::Rect del = bar->iconFrames()[2];
    // Changes a copy, so the stored icon frame and the button stay where they are.
    del.origin.y -= 5;
    bar->deleteAnchor_ = del;
    return bar;
}

void MYRLayersPanelImageOpsView::layersOperationsButtonHandler()
{
    // The photo layer is the bottom one, with nothing beneath to merge into, so only flips are
    // offered.
    showFlipMenu();
}

void MYRLayersPanelImageOpsView::deleteButtonHandler()
{
    if (auto d = delegate())
        presentMenu(MYRLayersPanelPopupMenus::confirmDeleteImageMenu(d), deleteAnchor_, ui::PopoverArrowDirectionDown,
                    true);
}

void MYRLayersPanelImageOpsView::showFlipMenu()
{
    if (auto d = delegate())
        presentMenu(MYRLayersPanelPopupMenus::flipMenu(d), flipAnchor_, ui::PopoverArrowDirectionDown, true);
}
