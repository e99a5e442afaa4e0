/*
 * Runs one level of the layer browser: a search bar on top, a grid of layers in the middle and a
 * bar for the selected layers at the foot. The layers are kept here and handed to the grid, which
 * is held weakly and gets its data when the segue to it is prepared. Searching changes only what
 * the grid shows, while layers_ keeps the full level. The selection count is shared state outside
 * this controller; its change notification and the keyboard's decide the heights of the grid and
 * the bar. Opening a selection blocks closing of the interface until the send ends or this
 * controller leaves the stack.
 */
#include "ui/assets/psd/VoruzaStoragePSDLayerExplorerViewController.h"

#include "model/assets/psd/files/VoruzaAssetPSDFile.h"
#include "model/assets/psd/preview/VoruzaPSDLayerImageEnumerator.h"
#include "model/assets/psd/preview/VoruzaPSDPreview.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/text/DiacriticFolding.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/Storyboard.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Keyboard.h"

#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/common/VoruzaCommonHelpers.h"
#include "ui/assets/common/VoruzaCommonToolBarViewController.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/files/VoruzaUXFileBrowser.h"
#include "ui/assets/psd/VoruzaStoragePSDCollectionsViewController.h"
#include "ui/assets/psd/VoruzaStoragePSDContainerViewController.h"
#include "ui/assets/psd/VoruzaStoragePSDLayerImageSelectionState.h"
#include "ui/assets/psd/VoruzaStoragePSDMainViewController.h"

#include <algorithm>

namespace {

constexpr double kExplorerPanelWidth = 600;

cg::Font explorerFont(const char* name, double size)
{
    return cg::Font::fontWithName(name, size).value_or(cg::Font::systemFont(size));
}

std::string explorerAssetBrowserText(const std::string& key)
{
    auto bundle = VoruzaUXAssetBrowserImpl::frameworkBundle();
    return bundle ? bundle->localizedString(key, "") : std::string();
}

ui::Color explorerHex(const char* hex)
{
    return VoruzaCommonColorWithHexString::colorWithHexString(hex, 1);
}

// A scale of zero or less becomes 1, since callers divide by it to get a line one pixel thick: at
// scale 2 the line is 0.5 points high.
double explorerScale()
{
    const double scale = ui::Screen::mainScreen()->scale();
    return scale > 0 ? scale : 1;
}

} // namespace

std::shared_ptr<VoruzaStoragePSDLayerExplorerViewController> VoruzaStoragePSDLayerExplorerViewController::create()
{
    return make<VoruzaStoragePSDLayerExplorerViewController>();
}

VoruzaStoragePSDLayerExplorerViewController::~VoruzaStoragePSDLayerExplorerViewController()
{
    observers_.clear();
    // Going with a send under way must not leave the whole interface impossible to close.
    if (sending_)
        if (auto main = main_.lock())
            main->setDismissDisabled(false);
}

// Needs a shared pointer that already owns the object, so it must not be called from the
// constructor or the destructor.
std::shared_ptr<VoruzaStoragePSDLayerExplorerViewController> VoruzaStoragePSDLayerExplorerViewController::self()
{
    return std::static_pointer_cast<VoruzaStoragePSDLayerExplorerViewController>(shared_from_this());
}

// Replaces the full level and shows it. With no grid yet the layers wait in layers_ until
// prepareForSegue passes them on.
void VoruzaStoragePSDLayerExplorerViewController::setLayers(LayerImages layers)
{
    layers_ = std::move(layers);
    if (auto grid = grid_.lock())
        grid->setLayers(layers_);
}

// Changes what the grid shows and leaves layers_ alone, which is how search results stay
// temporary.
void VoruzaStoragePSDLayerExplorerViewController::setGridLayers(LayerImages layers)
{
    if (auto grid = grid_.lock())
        grid->setLayers(std::move(layers));
}

// The field does not exist until loadView has run. The grid's layers are not touched here.
void VoruzaStoragePSDLayerExplorerViewController::clearSearchTextField()
{
    if (searchTextField)
        searchTextField->setText("");
}

void VoruzaStoragePSDLayerExplorerViewController::loadView()
{
    const bool pad = ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad;
    const double width = pad ? kExplorerPanelWidth : 320;
    const double height = pad ? VoruzaStoragePSDContainerViewController::kPanelHeight : 568;
    auto root = ui::View::create({0, 0, width, height});
    root->setBackgroundColor(explorerHex("#2B2F32"));
    root->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);

    searchToolbar = ui::View::create({0, 0, width, kSearchBarHeight});
    searchToolbar->setBackgroundColor(explorerHex("#2B2F32"));
    searchToolbar->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    searchLayerButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    searchLayerButton->setFrame({15, 5, width - 30, 40});
    searchToolbar->addSubview(searchLayerButton);
    // Has the same frame as the search button, so hiding one and showing the other swaps them in
    // place.
    searchTextFieldContainer = ui::View::create({15, 5, width - 30, 40});
    searchTextFieldContainer->setHidden(true);
    // Placed relative to the container: at a width of 600 the container is 570 wide and the field
    // covers 10 to 560, with 10 points free on both sides.
    searchTextField = ui::TextField::create({10, 0, width - 50, 40});
    searchTextField->setTextColor(explorerHex("#E6E9EA"));
    searchTextFieldContainer->addSubview(searchTextField);
    searchToolbar->addSubview(searchTextFieldContainer);
    searchSeparator = ui::View::create({0, kSearchBarHeight - 1, width, 1});
    searchSeparator->setBackgroundColor(explorerHex("#45484A"));
    searchSeparator->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    searchToolbar->addSubview(searchSeparator);
    root->addSubview(searchToolbar);

    layersCollectionViewContainer = ui::View::create({0, kSearchBarHeight, width, height - kSearchBarHeight});
    // Only the width follows the parent by itself. The height depends on the selection bar and the
    // keyboard, so it is set in code whenever one of them changes.
    layersCollectionViewContainer->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    root->addSubview(layersCollectionViewContainer);

    // Built at the foot but hidden; handleLayerSelectionNotification shows it once something is
    // selected.
    selectionToolbar = ui::View::create({0, height - kSelectionToolbarHeight, width, kSelectionToolbarHeight});
    selectionToolbar->setBackgroundColor(ui::Color{1, 1, 1, 1});
    selectionToolbar->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    selectionToolbar->setHidden(true);
    selectionSeparator = ui::View::create({0, 0, width, 1});
    selectionSeparator->setBackgroundColor(explorerHex("#DBDDE3"));
    selectionSeparator->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    selectionToolbar->addSubview(selectionSeparator);
    selectionClearButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    selectionClearButton->setFrame({10, 7, 90, 30});
    selectionClearButton->setTitleColor(explorerHex("#2098F5"), ui::ControlStateNormal);
    selectionToolbar->addSubview(selectionClearButton);
    selectionOpenButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    selectionOpenButton->setFrame({width - 190, 7, 180, 30});
    // The flexible left margin keeps the button 10 points from the right edge when the bar widens:
    // at 600 it runs from 410 to 590.
    selectionOpenButton->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin);
    selectionOpenButton->setTitleColor(ui::Color{1, 1, 1, 1}, ui::ControlStateNormal);
    selectionToolbar->addSubview(selectionOpenButton);
    root->addSubview(selectionToolbar);

    spinner = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::Gray);
    spinner->setCenter({width / 2, height / 2});
    root->addSubview(spinner);
    setView(root);
}

void VoruzaStoragePSDLayerExplorerViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    auto me = self();
    // Comes after the views exist, as it moves the search bar and the grid's container down to
    // make room.
    buildNavigationBar();
    const double scale = explorerScale();
    const ui::Rect line = selectionSeparator->frame();
    selectionSeparator->setFrame({line.minX(), line.minY(), line.width(), line.height() / scale});

    const cg::Font light = explorerFont("VoruzaClean-Light", 17);
    const std::string searchText = VoruzaUXFileBrowser::localizedString("IDS_CAPTION_PSD_EXTRACTION_SEARCH_LAYERS");
    searchLayerButton->setTitleColor(explorerHex("#889198"), ui::ControlStateNormal);
    searchLayerButton->titleLabel()->setFont(light);
    searchLayerButton->setTitle(searchText, ui::ControlStateNormal);
    searchLayerButton->setAccessibilityLabel(searchText);
    searchTextField->setPlaceholder(searchText);
    searchTextField->setFont(light);
    // The field's own clear button, as in the main grid's search cell.
    const cg::Image clearImage =
        VoruzaUXFileBrowser::imageNamed("psd-extraction-filter-layer-text-field-clear-button").value_or(cg::Image());
    searchClearButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // The extra 15 points lie to the right of the image, because the content is held to the left,
    // and so keep it off the field's edge.
    searchClearButton->setFrame({0, 0, clearImage.size().width + 15, clearImage.size().height});
    searchClearButton->setContentMode(ui::ViewContentMode::Left);
    searchClearButton->setImage(clearImage, ui::ControlStateNormal);
    searchTextField->setRightView(searchClearButton);
    searchTextField->setRightViewMode(ui::TextFieldViewMode::WhileEditing);
    searchTextField->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(me));

    const cg::Font regular = explorerFont("VoruzaClean-Regular", 14);
    selectionOpenButton->titleLabel()->setFont(regular);
    if (auto image = VoruzaUXAssetBrowserImpl::imageNamed("button-multi-select-open-image"))
        selectionOpenButton->setImage(*image, ui::ControlStateNormal);
    // Without the background picture the button gets a plain blue one, as its white title would
    // not show on the white bar.
    if (auto image = VoruzaUXAssetBrowserImpl::imageNamed("button-multi-select-open"))
        selectionOpenButton->setBackgroundImage(*image, ui::ControlStateNormal);
    else
        selectionOpenButton->setBackgroundColor(explorerHex("#2098F5"));
    selectionClearButton->titleLabel()->setFont(regular);
    const std::string clear = explorerAssetBrowserText("IDS_CAPTION_CLEAR");
    selectionClearButton->setTitle(clear, ui::ControlStateNormal);
    selectionClearButton->setAccessibilityLabel(clear);

    searchLayerButton->addAction(ui::ControlEventTouchUpInside, me,
                                 &VoruzaStoragePSDLayerExplorerViewController::searchLayersButtonTouchUpInside);
    searchTextField->addAction(ui::ControlEventEditingChanged, me,
                               &VoruzaStoragePSDLayerExplorerViewController::searchLayersTextFieldEditingChanged);
    searchClearButton->addAction(
        ui::ControlEventTouchUpInside, me,
        &VoruzaStoragePSDLayerExplorerViewController::filterLayerTextFieldClearButtonTouchUpInside);
    selectionOpenButton->addAction(ui::ControlEventTouchUpInside, me,
                                   &VoruzaStoragePSDLayerExplorerViewController::openButtonTouchUpInside);
    selectionClearButton->addAction(ui::ControlEventTouchUpInside, me,
                                    &VoruzaStoragePSDLayerExplorerViewController::clearButtonTouchUpInside);

    // The observer holds the controller weakly, so that waiting for a send does not keep it alive.
    std::weak_ptr<VoruzaStoragePSDLayerExplorerViewController> weak = me;
    // Kept apart from observers_, which is emptied whenever the view goes away: a send may end
    // while a deeper level covers this one, and the block on closing must still be lifted.
    sendEnded_ = ns::NotificationCenter::defaultCenter().addObserver(VoruzaStoragePSDSendDidEndNotification, nullptr,
                                                                     [weak](const ns::Notification&) {
                                                                         if (auto explorer = weak.lock())
                                                                             explorer->endSending();
                                                                     });
}

void VoruzaStoragePSDLayerExplorerViewController::buildNavigationBar()
{
    if (ns::Device::userInterfaceIdiom() != ns::Device::Idiom::Pad)
        return;
    // A title set beforehand wins; the asset's name is the fallback.
    if (title().empty() && asset_)
        setTitle(asset_->name());
    auto bar = std::dynamic_pointer_cast<VoruzaCommonToolBarViewController>(
        VoruzaUXCommon::instantiateViewControllerWithIdentifier(VoruzaCommonToolBarViewControllerIdentifier));
    // Without the bar, the search bar and the grid stay where loadView put them.
    if (!bar)
        return;
    // The order is that of view controller containment: add the child, add its view, then tell the
    // child that the move is done.
    addChildViewController(bar);
    bar->view()->setFrame({0, 0, kExplorerPanelWidth, VoruzaUXCommonNavigationBarPadHeight});
    view()->addSubview(bar->view());
    bar->didMoveToParentViewController(this);
    bar->setNavBarLevel(1);
    bar->setShouldShowFolderImage(true);
    bar->setTitle(title());
    navBar_ = bar;

    const ui::Rect search = searchToolbar->frame();
    searchToolbar->setFrame({search.minX(), VoruzaUXCommonNavigationBarPadHeight, search.width(), search.height()});
    const double top = searchToolbar->frame().maxY();
    const ui::Rect grid = layersCollectionViewContainer->frame();
    // The selection bar's height is left free even while the bar is hidden; the layout made on
    // appearing then takes the real count. In a 700-point view with top at 100 and a 44-point bar,
    // the grid gets 700 - 144 = 556.
    layersCollectionViewContainer->setFrame(
        {grid.minX(), top, grid.width(), view()->bounds().height() - (top + selectionToolbar->frame().height())});

    // The bar belongs to this controller, so strong references in its handlers would form a cycle
    // and neither would be released.
    std::weak_ptr<VoruzaStoragePSDLayerExplorerViewController> weak = self();
    bar->setLeftButtonPressHandler([weak](ui::Button&) {
        // The locked pointer keeps the explorer alive until the handler returns, even when the pop
        // drops the stack's reference to it.
        auto explorer = weak.lock();
        auto* navigation = explorer ? explorer->navigationController() : nullptr;
        if (navigation)
            (void)navigation->popViewControllerAnimated(true); // the popped explorer is this one, going away
    });
    bar->setRightButtonPressHandler([weak](ui::Button&) {
        if (auto explorer = weak.lock())
            if (auto main = explorer->mainViewController())
                main->dismissPSD();
    });
    auto hairline = ui::View::create({0, 49, kExplorerPanelWidth, 1 / explorerScale()});
    hairline->setBackgroundColor(explorerHex("#45484A"));
    if (auto mainView = bar->mainView())
        mainView->addSubview(hairline);
}

void VoruzaStoragePSDLayerExplorerViewController::prepareForSegue(ui::StoryboardSegue& segue, ns::Object*)
{
    // Segues to other kinds of controller are ignored.
    auto grid = std::dynamic_pointer_cast<VoruzaStoragePSDCollectionsViewController>(segue.destinationViewController());
    if (!grid)
        return;
    // Remembered weakly for later updates. Everything set on the explorer before this point
    // reaches the grid through the calls below; of the later changes, setLayers and setGridLayers
    // pass theirs on.
    grid_ = grid;
    grid->setCurrentAsset(asset_);
    grid->setPsdPreview(preview_);
    grid->setLayers(layers_);
    grid->setLayerComp(layerComp_);
    grid->setDrawnPath(drawnPath_);
    grid->setMainViewController(main_);
}

void VoruzaStoragePSDLayerExplorerViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    const double scale = explorerScale();
    const ui::Rect line = searchSeparator->frame();
    // Set outright rather than divided from the present height, because this runs at each
    // appearance: at scale 2 repeated division would give 0.5, then 0.25.
    searchSeparator->setFrame({line.minX(), line.minY(), line.width(), 1 / scale});
    std::weak_ptr<VoruzaStoragePSDLayerExplorerViewController> weak = self();
    auto& center = ns::NotificationCenter::defaultCenter();
    // Dropping the old observers first keeps a second appearance from handling each notification
    // twice.
    observers_.clear();
    observers_.push_back(center.addObserver(VoruzaStorageSelectedPSDLayerImageCountChangeNotification, nullptr,
                                            [weak](const ns::Notification&) {
                                                if (auto explorer = weak.lock())
                                                    explorer->handleLayerSelectionNotification();
                                            }));
    observers_.push_back(
        center.addObserver(ui::KeyboardDidShowNotification, nullptr, [weak](const ns::Notification& n) {
            if (auto explorer = weak.lock())
                explorer->keyboardDidShow(n);
        }));
    observers_.push_back(
        center.addObserver(ui::KeyboardWillHideNotification, nullptr, [weak](const ns::Notification& n) {
            if (auto explorer = weak.lock())
                explorer->keyboardWillHide(n);
        }));
    // The selection may have changed while nothing was observed, for instance in a deeper level,
    // so the bar is brought up to date at once.
    handleLayerSelectionNotification();
}

void VoruzaStoragePSDLayerExplorerViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    // While off the screen, the explorer follows neither the selection nor the keyboard;
    // viewWillAppear registers again.
    observers_.clear();
}

void VoruzaStoragePSDLayerExplorerViewController::viewDidDisappear(bool animated)
{
    ui::ViewController::viewDidDisappear(animated);
    // Gone from the stack (not under a deeper level) with a send under way: the interface may close again.
    auto* navigation = navigationController();
    // Stays false without a navigation controller too, and then the send is also treated as over.
    bool stacked = false;
    if (navigation)
        for (const auto& controller : navigation->viewControllers())
            stacked = stacked || controller.get() == this;
    if (!stacked)
        endSending();
}

// Works out both frames from the top of the free area instead of shifting them, so calling it
// again with nothing changed gives the same layout.
void VoruzaStoragePSDLayerExplorerViewController::handleLayerSelectionNotification()
{
    const std::size_t count = VoruzaStoragePSDLayerImageSelectionState::count();
    const ui::Rect grid = layersCollectionViewContainer->frame();
    const ui::Rect bar = selectionToolbar->frame();
    const double height = view()->bounds().height();
    // The keyboard's top where it covers the view, else the view's foot: a keyboard below the view (none drawn, as
    // on the desktop) would put the bar out of sight.
    const double top = keyboardVisible_ ? std::min(height, keyboardEndFrame_.minY()) : height;
    if (count > 0) {
        selectionToolbar->setHidden(false);
        // The grid ends where the bar begins: with the keyboard's top at 400, a grid starting at
        // 100 and a 44-point bar, the grid is 256 high and the bar runs from 356 to 400.
        layersCollectionViewContainer->setFrame(
            {grid.minX(), grid.minY(), grid.width(), top - (grid.minY() + bar.height())});
        selectionToolbar->setFrame({bar.minX(), top - bar.height(), bar.width(), bar.height()});
        const std::string title = VoruzaStoragePSDContainerViewController::openSelectionTitle(count);
        selectionOpenButton->setTitle(title, ui::ControlStateNormal);
        selectionOpenButton->setAccessibilityLabel(title);
        return;
    }
    selectionToolbar->setHidden(true);
    // With nothing selected the grid takes the bar's place as well: in the same example it is 300
    // high.
    layersCollectionViewContainer->setFrame({grid.minX(), grid.minY(), grid.width(), top - grid.minY()});
}

void VoruzaStoragePSDLayerExplorerViewController::keyboardDidShow(const ns::Notification& notification)
{
    keyboardVisible_ = true;
    ui::Rect frame;
    if (notification.userInfo)
        frame = ui::keyboardFrame(*notification.userInfo, ui::KeyboardFrameEndUserInfoKey);
    auto key = ui::Application::sharedApplication()->keyWindow();
    // The keyboard's frame is read as the key window's coordinates and converted to this view's,
    // so that it can be compared with the view's height. The result is kept for later changes of
    // the selection.
    keyboardEndFrame_ = key ? view()->convertRectFromView(frame, key.get()) : frame;
    // A view 700 points high with the keyboard's top at 400 is overlapped by 300. A keyboard
    // wholly below the view gives zero or less, and the layout stays.
    const double overlap = view()->bounds().height() - keyboardEndFrame_.minY();
    if (overlap <= 0)
        return;
    const ui::Rect grid = layersCollectionViewContainer->frame();
    layersCollectionViewContainer->setFrame({grid.minX(), grid.minY(), grid.width(), grid.height() - overlap});
    if (VoruzaStoragePSDLayerImageSelectionState::count() > 0) {
        const ui::Rect bar = selectionToolbar->frame();
        selectionToolbar->setFrame({bar.minX(), bar.minY() - overlap, bar.width(), bar.height()});
    }
}

void VoruzaStoragePSDLayerExplorerViewController::keyboardWillHide(const ns::Notification&)
{
    keyboardVisible_ = false;
    keyboardEndFrame_ = {};
    const double height = view()->bounds().height();
    const ui::Rect grid = layersCollectionViewContainer->frame();
    const ui::Rect bar = selectionToolbar->frame();
    // Room for the bar is kept only when it shows: in a 700-point view with the grid starting at
    // 100 and a 44-point bar, the grid gets 556 with a selection and 600 without.
    const double below = VoruzaStoragePSDLayerImageSelectionState::count() > 0 ? bar.height() : 0;
    layersCollectionViewContainer->setFrame({grid.minX(), grid.minY(), grid.width(), height - (grid.minY() + below)});
    // Moved even while hidden, so that it is already at the foot when a layer is next selected.
    selectionToolbar->setFrame({bar.minX(), height - bar.height(), bar.width(), bar.height()});
}

void VoruzaStoragePSDLayerExplorerViewController::openButtonTouchUpInside()
{
    VoruzaStoragePSDSendRequest request;
    request.multiSelect = true;
    request.layerComp = layerComp_;
    if (auto main = main_.lock())
        main->setDismissDisabled(true);
    // Set before the request is posted: should the end of the send be announced during post(),
    // endSending must find the flag or it would return without lifting the block.
    sending_ = true;
    spinner->startAnimating();
    request.post();
}

void VoruzaStoragePSDLayerExplorerViewController::endSending()
{
    // Every explorer with a live observer hears that a send has ended, but only the one that
    // started it goes on. It also makes a second call harmless, as when the notification is
    // followed by the view's disappearance.
    if (!sending_)
        return;
    sending_ = false;
    if (spinner)
        spinner->stopAnimating();
    if (auto main = main_.lock())
        main->setDismissDisabled(false);
}

void VoruzaStoragePSDLayerExplorerViewController::clearButtonTouchUpInside()
{
    // The shared selection is emptied even when there is no grid to update.
    VoruzaStoragePSDLayerImageSelectionState::resetSelectedLayerImages();
    auto grid = grid_.lock();
    if (!grid || !grid->collectionView())
        return;
    const auto& collection = grid->collectionView();
    // The collection's own selection is separate from the shared one and has to be cleared too,
    // without animation. The visible cells are then told directly, whether or not the collection
    // listed them as selected.
    for (const auto& path : collection->indexPathsForSelectedItems())
        collection->deselectItemAtIndexPath(path, false);
    for (const auto& cell : collection->visibleCells())
        cell->setSelected(false);
}

void VoruzaStoragePSDLayerExplorerViewController::searchLayersButtonTouchUpInside()
{
    searchLayerButton->setHidden(true);
    // The field's container is shown before the field asks for the focus. The editing that follows
    // calls textFieldDidBeginEditing, which takes the copy that the search works on.
    searchTextFieldContainer->setHidden(false);
    (void)searchTextField->becomeFirstResponder(); // a field off the screen stays hidden behind the button's place
}

void VoruzaStoragePSDLayerExplorerViewController::textFieldDidBeginEditing(ui::TextField&)
{
    if (auto grid = grid_.lock())
        collectionLayers_ = grid->layers();
}

void VoruzaStoragePSDLayerExplorerViewController::searchLayersTextFieldEditingChanged()
{
    const std::string text = searchTextField->text();
    if (text.empty()) {
        // An emptied field shows the whole copy again while editing goes on.
        setGridLayers(collectionLayers_);
        return;
    }
    // The typed text and the names go through the same folding, so they are compared in the same
    // form. The text is folded once, outside the loop.
    const std::string needle = ns::foldingForSearch(text);
    LayerImages found;
    // Matches keep their order. Entries without an image or a layer are left out of the results,
    // and a missing name is searched as empty text.
    for (const auto& image : collectionLayers_)
        if (image && image->layer() &&
            ns::foldedContains(ns::foldingForSearch(image->layer()->name().value_or("")), needle))
            found.push_back(image);
    setGridLayers(std::move(found));
}

void VoruzaStoragePSDLayerExplorerViewController::filterLayerTextFieldClearButtonTouchUpInside()
{
    // The text has to be emptied before the focus is given up, because textFieldDidEndEditing
    // restores the level only when it finds the field empty.
    searchTextField->setText("");
    (void)searchTextField->resignFirstResponder(); // ends the editing, which brings the whole level back
}

void VoruzaStoragePSDLayerExplorerViewController::textFieldDidEndEditing(ui::TextField&)
{
    // With text still in the field, the results stay in the grid after editing ends, and so does
    // the copy they came from.
    if (searchTextField->text().empty()) {
        // Restored from layers_, not from the copy, so layers set during the search are shown.
        setGridLayers(layers_);
        collectionLayers_.clear();
    }
    searchLayerButton->setHidden(false);
    searchTextFieldContainer->setHidden(true);
}
