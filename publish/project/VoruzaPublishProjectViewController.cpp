/*
 * Runs the screen on which a project's modules are gathered, ordered, turned, edited and deleted
 * before publishing. The rows start as the modules held by the shared specs and are written back
 * only when the user continues. Pictures from the file browser, camera and photo library are first
 * written to the specs' temporary folder, then added as rows, and contentAdded refreshes the
 * screen. Slow work runs off the main thread or in callbacks that hold the screen weakly, with
 * touches blocked meanwhile. Continuing first writes the turns into the image files, then pushes
 * the next screen or starts the upload.
 */
#include "publish/project/VoruzaPublishProjectViewController.h"

#include "model/assets/VoruzaAssetFile.h"
#include "model/assets/VoruzaSelection.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/text/LinkDetector.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/dates/TimeZone.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/objects/UUID.h"
#include "publish/kit/GXNavigationController.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/ImageDownloadCache.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/system/AssetsLibrary.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/system/ImagePickerController.h"
#include "platform/ui/system/Pasteboard.h"
#include "publish/VoruzaPublish.h"
#include "publish/VoruzaPublishPhotoEditor.h"
#include "publish/VoruzaPublishScreens.h"
#include "publish/profile/pickers/GXAlbumPickerController.h"
#include "publish/VoruzaPublishProjectTableItem.h"
#include "publish/VoruzaPublishSpecs.h"
#include "publish/VoruzaPublishTitleView.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXAlertUtilities.h"
#include "publish/kit/base/GXKitConstants.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/kit/images/GXImageUtilities.h"
#include "publish/kit/images/GXImageView.h"
#include "publish/kit/lists/GXButton.h"
#include "publish/project/VoruzaPublishEmbedServices.h"
#include "ui/assets/common/VoruzaCommonHelpers.h"
#include "ui/assets/VoruzaUXAssetBrowser.h"
#include "ui/assets/common/VoruzaUXCommon.h"

#include <cmath>
#include <filesystem>
#include <numbers>

namespace {

// Creation and dequeuing must use the same identifier, or cells are never reused.
constexpr const char kCellIdentifier[] = "VoruzaPublishProjectTableViewCell";
constexpr double kToolbarButtonWidth = 44;
constexpr double kToolbarButtonGap = 30;
// One tap on the rotate button turns a module by this much, in radians.
constexpr double kQuarterTurn = std::numbers::pi / 2;

std::string text(const char* key, const char* english)
{
    return GXLocalizedStringFromBundle(key, english, VoruzaPublish::bundle());
}

cg::Font kitFont(double size)
{
    return cg::Font::fontWithName("VoruzaClean-Light", size).value_or(cg::Font::systemFont(size));
}

// One device pixel in points, with the scale held to at least 1 so that the division is defined.
double moduleListHairline()
{
    return 1 / std::max(1.0, ui::Screen::mainScreen()->scale());
}

// The key the image views load a module's file under.
std::string cacheKeyOfFile(const std::string& path)
{
    // Needed after a file is rewritten under the same path: the cached picture would otherwise
    // stand in for the new contents.
    return ns::URL::fileURLWithPath(path).absoluteString();
}

// Takes a count already reduced to 0 to 3. The rotate button turns to the left, so one turn is
// Left, two are Down, and three to the left come out as one to the Right. Zero and anything else
// leave the picture upright.
cg::ImageOrientation orientationForQuarterTurns(long q)
{
    switch (q) {
    case 1:
        return cg::ImageOrientation::Left;
    case 2:
        return cg::ImageOrientation::Down;
    case 3:
        return cg::ImageOrientation::Right;
    default:
        return cg::ImageOrientation::Up;
    }
}

// A detected link may hold letters outside ASCII, which a URL cannot: those bytes escaped, as the platform's
// detector hands its links over.
std::string moduleListAsciiAddress(const std::string& link)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The byte is read as unsigned, since a signed char would make bytes from 0x80 up negative and
    // they would pass for ASCII below.
    for (const unsigned char c : link) {
        if (c < 0x80) {
            out += char(c);
        } else {
            // The high half of the byte comes first: 0xC3 becomes %C3. ASCII bytes, the percent
            // sign included, are copied unchanged, so escapes already in the link are not escaped
            // twice.
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

} // namespace

std::shared_ptr<VoruzaPublishProjectViewController> VoruzaPublishProjectViewController::create()
{
    return make<VoruzaPublishProjectViewController>();
}

VoruzaPublishProjectViewController::VoruzaPublishProjectViewController() : GXTableViewController(GXListMode::Table)
{
    const bool folivoTitle = VoruzaPublish::sharedInstance().isFolivoApp() || !isPad();
    setTitle(folivoTitle ? text("IDS_FOLIVOSDK_PUBLISH_WRAPPER_TITLE_FOR_FOLIVO_APPS", "Publish")
                         : text("IDS_FOLIVOSDK_PUBLISH_WRAPPER_TITLE", "Publish on Folivo"));
    setAutoloading(true);
    // Embed numbers carry on from the modules already in the specs: with two embeds there, the
    // next one added is number 3. The counter is not lowered when an embed is deleted, so a number
    // is not given out again while this screen lives.
    if (const auto& modules = VoruzaPublishProjectSpecs::sharedSpecs()->projectModules())
        for (const auto& item : *modules)
            if (item->type == VoruzaPublishProjectModuleType::Embed)
                ++embedSequence_;
}

// Works only once a shared_ptr owns the screen, so it must not be called from the constructor.
std::shared_ptr<VoruzaPublishProjectViewController> VoruzaPublishProjectViewController::self()
{
    return std::static_pointer_cast<VoruzaPublishProjectViewController>(shared_from_this());
}

// Gives null when the row's object is not a module, which is why callers test the result.
std::shared_ptr<VoruzaPublishProjectTableItem> VoruzaPublishProjectViewController::itemAt(long row) const
{
    return std::dynamic_pointer_cast<VoruzaPublishProjectTableItem>(objectAtIndexPath({0, row}));
}

// Builds a new list in row order. The modules in it are the same objects the rows hold, so
// changing one shows in the table, while changing the list does not.
std::vector<std::shared_ptr<VoruzaPublishProjectTableItem>> VoruzaPublishProjectViewController::modules() const
{
    std::vector<std::shared_ptr<VoruzaPublishProjectTableItem>> list;
    for (long row = 0; row < numberOfRowsInSection(0); ++row)
        if (auto item = itemAt(row))
            list.push_back(std::move(item));
    return list;
}

// Copies the pointers and not the list: moving or deleting rows leaves the specs' own list alone
// until goContinueAfterRotation stores the new one.
void VoruzaPublishProjectViewController::load()
{
    items().clear();
    if (const auto& modules = VoruzaPublishProjectSpecs::sharedSpecs()->projectModules())
        for (const auto& item : *modules)
            items().push_back(item);
    if (items().empty()) {
        // An empty project has nothing to preview, and the buttons that add modules show only in
        // edit mode. The mode is set directly here; the controls follow when
        // editPreviewModeDidChange runs, as it does in viewDidLoad.
        mode_ = VoruzaPublishProjectPublisherMode::Edit;
        showEmpty(true);
    } else {
        showEmpty(false);
    }
}

void VoruzaPublishProjectViewController::viewDidLoad()
{
    GXTableViewController::viewDidLoad();
    view()->setBackgroundColor(FolivoColor::sdkBackgroundColor());
    setupNavigationBar();
    createToolbarView();
    if (items().empty())
        showEmpty(true);
    // Comes after the bar and toolbar are built, because it skips controls that do not exist yet
    // and they would keep their initial state.
    editPreviewModeDidChange();
    std::shared_ptr<ns::Bundle> common;
    if (auto resources = VoruzaUXCommon::sdkResourcesBundle())
        common = ns::Bundle::bundleWithPath(resources->resourcePath() + "/Common.bundle");
    // Without the resource bundle the spinner gets an empty image, but it still exists, so
    // startSpinner and stopSpinner need no null test.
    spinnerView_ =
        VoruzaStorageSpinnerView::create(common ? ui::imageNamed("pull-refresh-spinner", common) : cg::Image());
    spinnerView_->sizeToFit();
    const ui::Rect bounds = view()->bounds();
    const ui::Size size = spinnerView_->frame().size;
    spinnerView_->setFrame(
        {(bounds.width() - size.width) / 2, (bounds.height() - size.height) / 2, size.width, size.height});
    // Four flexible margins keep the spinner centred when the view changes size.
    spinnerView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                                      ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    spinnerView_->setHidden(true);
    view()->addSubview(spinnerView_);
}

void VoruzaPublishProjectViewController::setupNavigationBar()
{
    auto me = self();
    // The screen owns the bar items and they own their closures; a strong pointer in a closure
    // would keep the screen alive for good.
    std::weak_ptr<VoruzaPublishProjectViewController> weak = me;
    auto close = GXButton::create();
    close->setTitle(text("IDS_FOLIVOSDK_PUBLISH_PROJECT_CLOSE", "Close"), ui::ControlStateNormal);
    close->titleLabel()->setFont(kitFont(17));
    close->setTitleColor(FolivoColor::sdkTextColor(), ui::ControlStateNormal);
    close->sizeToFit();
    close->addAction(ui::ControlEventTouchUpInside, me, &VoruzaPublishProjectViewController::goClose);
    navigationItem()->setLeftBarButtonItem(GXBarButtonItem::createWithCustomView(close));

    const std::string next = text("IDS_FOLIVOSDK_PUBLISH_PROJECT_VIEW_NEXT_BUTTON_TITLE", "Next");
    nextItem_ = ui::BarButtonItem::createWithTitle(next, ui::BarButtonItemStyle::Plain,
                                                   ns::Selector(this, "goContinue", [weak] {
                                                       if (auto screen = weak.lock())
                                                           screen->goContinue();
                                                   }));
    nextItem_->setAccessibilityLabel(next);
    // A first value only: editPreviewModeDidChange sets it again by mode as well as by content.
    nextItem_->setEnabled(!items().empty());
    spaceItem_ = ui::BarButtonItem::createWithBarButtonSystemItem(ui::BarButtonSystemItem::FixedSpace, ns::Selector());
    spaceItem_->setWidth(20);
    const std::string edit = text("IDS_FOLIVOSDK_PUBLISH_PROJECT_VIEW_EDIT_BUTTON_TITLE", "Edit");
    editItem_ = ui::BarButtonItem::createWithTitle(edit, ui::BarButtonItemStyle::Plain,
                                                   ns::Selector(this, "toggleEditPreviewMode", [weak] {
                                                       if (auto screen = weak.lock())
                                                           screen->toggleEditPreviewMode();
                                                   }));
    editItem_->setAccessibilityLabel(edit);
    navigationItem()->setRightBarButtonItems({nextItem_, spaceItem_, editItem_});

    // This item takes the place of the Next button while the turns are being written.
    nextSpinnerView_ = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::Gray);
    nextSpinnerView_->setFrame({0, 0, 44, 44});
    nextSpinnerItem_ = ui::BarButtonItem::createWithCustomView(nextSpinnerView_);

    publishTitleView_ = createPublishTitleView(title());
    // An empty view as title view hides the title; no title view at all would let the bar show the
    // screen's title text.
    emptyTitleView_ = ui::View::create();
    emptyTitleView_->setBackgroundColor(cg::Color{0, 0, 0, 0});
}

void VoruzaPublishProjectViewController::createToolbarView()
{
    const ui::Rect bounds = view()->bounds();
    toolbarView_ = ui::View::create({0, bounds.height() - kToolbarHeight, bounds.width(), kToolbarHeight});
    // The flexible top margin keeps the toolbar at the bottom edge when the view's height changes.
    toolbarView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin);
    cg::Color toolbarColor = FolivoColor::sdkContentBackgroundColor();
    toolbarColor.alpha = 0.85;
    toolbarView_->setBackgroundColor(toolbarColor);
    auto line = ui::View::create({0, 0, bounds.width(), moduleListHairline()});
    line->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    line->setBackgroundColor(FolivoColor::sdkHairlineColor());
    toolbarView_->addSubview(line);

    // Each source only where it can work here; a tap is the source's to answer.
    const std::int64_t options = VoruzaPublishProjectSpecs::sharedSpecs()->resourceOptions();
    // One toolbar button: its icon, its spoken label and the method a tap calls.
    struct Source {
        const char* image;
        std::string label;
        void (VoruzaPublishProjectViewController::*action)() = nullptr;
    };
    std::vector<Source> sources;
    if (options & VoruzaPublishResourceOptionCloudFiles)
        sources.push_back({"publish_cirrane", "Cirrane", &VoruzaPublishProjectViewController::addCirraneImage});
    // Three conditions: the host wants the camera, the device has one, and its use is not
    // restricted. Access the user has denied does not remove the button; the tap then leads to an
    // alert that explains it.
    if ((options & VoruzaPublishResourceOptionCamera) &&
        ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerControllerSourceType::Camera) &&
        ui::ImagePickerController::cameraDevice()->authorizationStatusForVideo() != ui::AuthorizationStatus::Restricted)
        sources.push_back({"icon_camera",
                           text("IDS_FOLIVOSDK_PUBLISH_PROJECT_VIEW_CAMERA_BUTTON_ACCESSIBILITY_LABEL", "Camera"),
                           &VoruzaPublishProjectViewController::addContentCamera});
    // As with the camera, only a restriction hides the button. Denied access is answered with an
    // alert in addContentImageAnimated.
    if ((options & VoruzaPublishResourceOptionPhotoAlbum) &&
        ui::AssetsLibrary::authorizationStatus() != ui::AuthorizationStatus::Restricted)
        sources.push_back({"icon_addphoto",
                           text("IDS_FOLIVOSDK_PUBLISH_PROJECT_VIEW_PHOTO_ALBUM_BUTTON_ACCESSIBILITY_LABEL", "Albums"),
                           &VoruzaPublishProjectViewController::addContentImage});
    if (options & VoruzaPublishResourceOptionEmbed)
        sources.push_back({"icon_addembed",
                           text("IDS_FOLIVOSDK_PUBLISH_PROJECT_VIEW_EMBED_BUTTON_ACCESSIBILITY_LABEL", "Embed"),
                           &VoruzaPublishProjectViewController::addContentEmbed});

    const double n = double(sources.size());
    // Four sources need 4 * 44 + 3 * 30 = 266 points, which starts at x 27 in a view 320 wide.
    // With no source the formula would give -30, hence the test.
    const double width = n > 0 ? n * kToolbarButtonWidth + (n - 1) * kToolbarButtonGap : 0;
    auto holder = ui::View::create({std::floor((bounds.width() - width) / 2), 0, width, kToolbarHeight});
    holder->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin);
    double x = 0;
    for (const Source& source : sources) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setImage(ui::imageNamed(source.image, VoruzaPublish::bundle()), ui::ControlStateNormal);
        button->setAccessibilityLabel(source.label);
        // The top point is left free so that the buttons do not cover the hairline.
        button->setFrame({x, 1, kToolbarButtonWidth, kToolbarHeight - 1});
        if (source.action)
            button->addAction(ui::ControlEventTouchUpInside, self(), source.action);
        holder->addSubview(button);
        // Buttons start at 0, 74, 148 and 222; the last one ends at 266, the holder's width.
        x += kToolbarButtonWidth + kToolbarButtonGap;
    }
    toolbarView_->addSubview(holder);
    view()->addSubview(toolbarView_);
}

void VoruzaPublishProjectViewController::viewWillAppear(bool animated)
{
    GXTableViewController::viewWillAppear(animated);
    auto* navigation = navigationController();
    auto title = navigationItem()->titleView();
    if (!navigation || !title)
        return;
    const ui::Rect bar = navigation->navigationBar()->bounds();
    const ui::Size size = title->frame().size;
    // Centres the title view by the bar's present size, which is why this waits until the screen
    // is about to appear.
    title->setFrame({(bar.width() - size.width) / 2, (bar.height() - size.height) / 2, size.width, size.height});
}

void VoruzaPublishProjectViewController::viewDidAppear(bool animated)
{
    GXTableViewController::viewDidAppear(animated);
    // Repeated here because the insets depend on the navigation bar's height, which may have
    // changed since the view was loaded.
    updateScrollIndicators();
}

void VoruzaPublishProjectViewController::viewDidDisappear(bool animated)
{
    GXTableViewController::viewDidDisappear(animated);
    // goContinue blocks touches and shows the spinner, and pushing the next screen undoes neither.
    // Doing it here means the screen works again when the user comes back.
    stopNextSpinner();
    view()->setUserInteractionEnabled(true);
}

// Modes.

void VoruzaPublishProjectViewController::toggleEditPreviewMode()
{
    mode_ = mode_ == VoruzaPublishProjectPublisherMode::Edit ? VoruzaPublishProjectPublisherMode::Preview
                                                             : VoruzaPublishProjectPublisherMode::Edit;
    editPreviewModeDidChange();
}

// Does nothing when already in edit mode. Otherwise it goes through the toggle, so that the
// controls change along with the mode.
void VoruzaPublishProjectViewController::changeToEditMode()
{
    if (mode_ != VoruzaPublishProjectPublisherMode::Edit)
        toggleEditPreviewMode();
}

// Brings the toolbar, table, bar items, title and footer in line with mode_. Code that changes the
// mode has to call this afterwards. Controls are tested because it may run before they are made.
void VoruzaPublishProjectViewController::editPreviewModeDidChange()
{
    const bool edit = mode_ == VoruzaPublishProjectPublisherMode::Edit;
    if (toolbarView_)
        toolbarView_->setHidden(!edit);
    if (tableView())
        tableView()->setEditing(edit, false);
    if (editItem_) {
        editItem_->setTitle(edit ? text("IDS_FOLIVOSDK_PUBLISH_PROJECT_VIEW_DONE_BUTTON_TITLE", "Done")
                                 : text("IDS_FOLIVOSDK_PUBLISH_PROJECT_VIEW_EDIT_BUTTON_TITLE", "Edit"));
        editItem_->setAccessibilityLabel(editItem_->title());
        // In edit mode this button reads Done, and it is disabled while the list is empty, so an
        // empty project cannot be taken to preview.
        editItem_->setEnabled(!edit || !items().empty());
    }
    if (nextItem_)
        nextItem_->setEnabled(!edit && !items().empty());
    // Besides stopping the spinner, this puts the right-hand buttons for the current mode in the
    // bar.
    stopNextSpinner();
    // The test is for the prefix with its underscore: en_GB counts as English, while fr_FR or a
    // bare en does not. In preview on a phone, the other locales get the empty title view.
    const bool englishLocale = ns::Locale::currentLocaleIdentifier().rfind("en_", 0) == 0;
    navigationItem()->setTitleView(!isPad() && !edit && !englishLocale ? emptyTitleView_ : publishTitleView_);
    // Row heights, fonts and layout differ between the modes, and the cells learn of the mode only
    // when the table asks for them again.
    if (tableView())
        tableView()->reloadData();
    updateTableFooter();
    updateScrollIndicators();
}

// For changes in the list's content, not in the mode: Next needs both a module and preview mode,
// Edit or Done just a module.
void VoruzaPublishProjectViewController::enableNextAndEdit()
{
    const bool any = !items().empty();
    if (nextItem_)
        nextItem_->setEnabled(any && mode_ == VoruzaPublishProjectPublisherMode::Preview);
    if (editItem_)
        editItem_->setEnabled(any);
}

// The common end of every way to add modules, called after the list has been changed. It is also
// called when a file could not be stored, and then simply shows the list as it is.
void VoruzaPublishProjectViewController::contentAdded()
{
    enableNextAndEdit();
    if (!items().empty())
        showEmpty(false);
    // The reload comes before the scrolling, which goes by the content height with the new rows in
    // it.
    tableView()->reloadData();
    scrollToContentBottom();
}

// The size to ask of the service, from the file's metadata; a missing entry counts as 0. Only the
// width is limited: 4096 by 3072 becomes 2048 by 1536, while 1000 by 5000 stays as it is.
cg::Size VoruzaPublishProjectViewController::projectContentSizeForVoruzaAssetFile(const VoruzaAssetFile& file)
{
    constexpr double kLongestWidth = 2048;
    const auto& metadata = file.optionalMetadata();
    double width = metadata ? metadata->objectForKey("width").doubleValue() : 0;
    double height = metadata ? metadata->objectForKey("height").doubleValue() : 0;
    if (width > kLongestWidth) {
        // The height is scaled while width still holds the old value; in the other order the
        // factor would be 1.
        height = height * kLongestWidth / width;
        width = kLongestWidth;
    }
    return {width, height};
}

// Adds a row only after the file has been written, so a row made here has had a file behind it.
// Returns false, with the list unchanged, when there is no folder or the write fails.
bool VoruzaPublishProjectViewController::appendImageFileWithData(const std::uint8_t* bytes, std::size_t length)
{
    const auto& folder = VoruzaPublishProjectSpecs::sharedSpecs()->tempDirectory();
    if (!folder)
        return false;
    // A fresh UUID for the name keeps one added picture from overwriting another.
    const std::string path = (std::filesystem::path(*folder) / (ns::UUID::create().UUIDString() + ".jpg")).string();
    ns::ErrorPtr error;
    if (!ns::FileManager::defaultManager()->writeData(ns::Data(bytes, length), path, true, &error)) {
        ns::logWarning("an added image could not be written: " + (error ? error->localizedDescription() : path));
        return false;
    }
    items().push_back(VoruzaPublishProjectTableItem::itemWithImagePath(path));
    return true;
}

void VoruzaPublishProjectViewController::addCirraneImage()
{
    auto configuration = VoruzaUXAssetBrowserConfiguration::create();
    configuration->setDataSourceFilter(std::make_shared<VoruzaAssetDataSourceFilter>(
        VoruzaAssetDataSourceFilter::List{VoruzaAssetDataSourceFiles}, 1));
    std::weak_ptr<VoruzaPublishProjectViewController> weak = self();
    // The navigation controller is preferred as parent when there is one; otherwise this screen is
    // used.
    ui::ViewController* parent = navigationController() ? static_cast<ui::ViewController*>(navigationController())
                                                        : static_cast<ui::ViewController*>(this);
    VoruzaUXAssetBrowser::sharedBrowser()->popupFileBrowserWithParent(
        std::static_pointer_cast<ui::ViewController>(parent->shared_from_this()), configuration,
        [weak](const std::vector<std::shared_ptr<VoruzaSelection>>& selections) {
            auto screen = weak.lock();
            if (!screen || selections.empty())
                return;
            // Just the first selection is used, and only if it is a file selection that really
            // holds an item.
            auto selection = std::dynamic_pointer_cast<VoruzaSelectionAssetFile>(selections.front());
            if (!selection || !selection->selectedItem())
                return;
            const auto file = selection->selectedItem();
            screen->nextItem_->setEnabled(false);
            // Blocks touches until the rendition arrives, so the user cannot change the list or
            // leave by a button meanwhile.
            screen->startSpinner();
            // Handed over for both callbacks that follow the completion, so that the spinner ends
            // and touches return when no data comes.
            const auto ended = [weak] {
                if (auto s = weak.lock())
                    s->stopSpinner();
            };
            file->getRenditionWithType(
                VoruzaAssetFileRenditionTypeJPEG, projectContentSizeForVoruzaAssetFile(*file), 8, [](double) {},
                [weak](const std::optional<ns::Data>& data, bool) {
                    auto s = weak.lock();
                    if (!s)
                        return;
                    // This sets the empty hint by the list as it is before the new picture;
                    // contentAdded below takes the hint away once there is a row.
                    s->stopSpinner();
                    // The rendition is stored as it came; a file not written leaves the list as it was.
                    if (data)
                        (void)s->appendImageFileWithData(data->bytes(), data->length());
                    s->contentAdded();
                },
                ended, [ended](const ns::ErrorPtr&) { ended(); });
        },
        // An unavailable browser or a failed pick adds nothing; the list stays as it was.
        [](const ns::ErrorPtr&) {});
}

void VoruzaPublishProjectViewController::addContentEmbed()
{
    // Text already on the pasteboard is offered in the field, as embed code usually arrives by
    // copying.
    const std::string suggestion = ui::Pasteboard::generalPasteboard().string().value_or("");
    auto prompt = ui::AlertController::create(
        text("IDS_FOLIVOSDK_PUBLISH_PROJECT_VIEW_EMBED_PROMPT_TITLE", "Embed Media Content"),
        text("IDS_FOLIVOSDK_PUBLISH_PROJECT_VIEW_EMBED_PROMPT_MESSAGE", "Paste your embed code"),
        ui::AlertControllerStyle::Alert);
    GXAlertUtilities::addTextFieldWithConfigurationHandler(
        [suggestion](ui::TextField& field) {
            if (!suggestion.empty())
                field.setText(suggestion);
        },
        nullptr, *prompt);
    prompt->addAction(ui::AlertAction::create(text("IDS_FOLIVOSDK_PUBLISH_PROJECT_VIEW_EMBED_PROMPT_CANCEL", "Cancel"),
                                              ui::AlertActionStyle::Cancel));
    std::weak_ptr<VoruzaPublishProjectViewController> weak = self();
    // The prompt owns its action and the action owns this closure, so a strong pointer to the
    // prompt would form a cycle.
    std::weak_ptr<ui::AlertController> weakPrompt = prompt;
    prompt->addAction(ui::AlertAction::create(text("IDS_FOLIVOSDK_PUBLISH_PROJECT_VIEW_EMBED_PROMPT_OK", "OK"),
                                              ui::AlertActionStyle::Default, [weak, weakPrompt](ui::AlertAction&) {
                                                  auto screen = weak.lock();
                                                  auto shown = weakPrompt.lock();
                                                  if (screen && shown && !shown->textFields().empty())
                                                      screen->embedCodeEntered(shown->textFields().front()->text());
                                              }));
    presentViewController(prompt, true);
}

// Only an empty entry is refused. Text that no service recognises still becomes a module, just
// without a thumbnail.
void VoruzaPublishProjectViewController::embedCodeEntered(const std::string& html)
{
    if (html.empty()) {
        auto alert = GXAlertUtilities::okButtonAlertControllerWithTitle(
            text("IDS_FOLIVOSDK_PUBLISH_PROJECT_EMBED_CODE_VALIDATE_FAILED_PROMPT_TITLE", "Error"),
            text("IDS_FOLIVOSDK_PUBLISH_PROJECT_EMBED_CODE_VALIDATE_FAILED_PROMPT_MESSAGE",
                 "You must paste your embed code."),
            ui::AlertControllerStyle::Alert);
        presentViewController(alert, true);
        return;
    }
    // The thumbnail is asked of the service off the main thread; the module comes once that has ended.
    startSpinner();
    std::weak_ptr<VoruzaPublishProjectViewController> weak = self();
    // Read here on the calling thread and copied into the closure, so the background work does not
    // touch the configuration.
    const VoruzaPublishEmbedServices services = VoruzaPublishEmbedServices::fromConfiguration();
    ns::dispatch::async(ns::dispatch::globalQueue(), [weak, html, services] {
        // Held through a shared pointer so that the main-queue closure can move the image out of
        // it.
        auto found = std::make_shared<VoruzaPublishEmbedThumbnail>(VoruzaPublishFetchEmbedThumbnail(html, services));
        // Back to the main thread, since the list and views are changed there. If the screen has
        // gone meanwhile, the result is dropped.
        ns::dispatch::async(ns::dispatch::mainQueue(), [weak, html, found] {
            auto screen = weak.lock();
            if (!screen)
                return;
            screen->stopSpinner();
            screen->addEmbedWithHtml(html, found->recognised ? std::move(found->image) : std::nullopt);
        });
    });
}

// Numbers the embed before it is made, so the first in an empty project is 1. The host comes from
// the first link in the code alone; without a usable one the caption is just the number.
void VoruzaPublishProjectViewController::addEmbedWithHtml(const std::string& html, std::optional<cg::Image> image)
{
    ++embedSequence_;
    std::optional<std::string> host;
    const auto links = ns::LinkDetector::linksInString(html);
    // Checked in order: a link was found, its escaped form parses as a URL, and that URL has a
    // host.
    if (!links.empty())
        if (auto url = ns::URL::URLWithString(moduleListAsciiAddress(links.front().url)); url && !url->host().empty())
            host = url->host();
    items().push_back(VoruzaPublishProjectTableItem::itemWithEmbedHtml(html, std::move(image), embedSequence_, host));
    contentAdded();
}

void VoruzaPublishProjectViewController::addContentImage()
{
    addContentImageAnimated(true);
}

// A missing or restricted library ends this silently, denied access gets an alert, and any other
// status, undecided included, goes on to the picker.
void VoruzaPublishProjectViewController::addContentImageAnimated(bool animated)
{
    if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerControllerSourceType::PhotoLibrary))
        return;
    const ui::AuthorizationStatus status = ui::AssetsLibrary::authorizationStatus();
    if (status == ui::AuthorizationStatus::Restricted)
        return;
    if (status == ui::AuthorizationStatus::Denied) {
        auto alert = GXAlertUtilities::okButtonAlertControllerWithTitle(
            text("IDS_FOLIVOSDK_PHOTOS_ACCESS_FAILED_PROMPT_TITLE", "Error"),
            text("IDS_FOLIVOSDK_PHOTOS_ACCESS_FAILED_PROMPT_MESSAGE",
                 "Access to the photo library is currently disabled. Please check your privacy settings and try "
                 "again."),
            ui::AlertControllerStyle::Alert);
        presentViewController(alert, true);
        return;
    }
    auto albums = GXAlbumPickerController::create();
    auto picker = ui::AssetPickerController::create(albums);
    picker->navigationBar()->setTintColor(cg::Color{0x20 / 255.0, 0x98 / 255.0, 0xF5 / 255.0, 1});
    albums->setParent(picker);
    // Picks and cancellation come back to this screen through the two assetPickerController
    // methods.
    picker->setPickerDelegate(self());
    // Above whatever already shows (the camera, when its album button asked).
    ui::ViewController* presenter = navigationController() ? static_cast<ui::ViewController*>(navigationController())
                                                           : static_cast<ui::ViewController*>(this);
    if (isPad() && presentingViewController())
        presenter = presentingViewController();
    // A controller that already presents another cannot present a second one, so this climbs to
    // the topmost. With the camera open, the picker goes on top of the camera. One that is on its
    // way out is not climbed onto.
    while (presenter->presentedViewController() && !presenter->presentedViewController()->isBeingDismissed())
        presenter = presenter->presentedViewController().get();
    presenter->presentViewController(picker, animated);
}

void VoruzaPublishProjectViewController::addContentCamera()
{
    if (!ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerControllerSourceType::Camera) ||
        ui::ImagePickerController::cameraDevice()->authorizationStatusForVideo() == ui::AuthorizationStatus::Restricted)
        return;
    std::weak_ptr<VoruzaPublishProjectViewController> weak = self();
    // A refusal, given now or earlier, arrives here as granted being false and leads to the alert.
    GXCameraController::requestCameraAccessWithCompletion([weak](bool granted, long) {
        // The first answer may come on the camera's queue; what follows is shown from the main thread.
        ns::dispatch::async(ns::dispatch::mainQueue(), [weak, granted] {
            auto screen = weak.lock();
            if (!screen)
                return;
            if (!granted) {
                auto alert = GXAlertUtilities::okButtonAlertControllerWithTitle(
                    text("IDS_FOLIVOSDK_CAMERA_ACCESS_FAILED_PROMPT_TITLE", "Error"),
                    text("IDS_FOLIVOSDK_CAMERA_ACCESS_FAILED_PROMPT_MESSAGE",
                         "Access to the camera is currently disabled. Please check your privacy settings and try "
                         "again."),
                    ui::AlertControllerStyle::Alert);
                screen->presentViewController(alert, true);
                return;
            }
            auto camera = GXCameraController::create();
            camera->setDelegate(screen);
            camera->setShowsAspectRatio(true);
            // The camera needs a navigation controller around it, because cameraPickerController
            // pushes the crop screen onto that.
            auto holder = GXNavigationController::createWithRootViewController(camera);
            ui::ViewController* from = screen->navigationController()
                                           ? static_cast<ui::ViewController*>(screen->navigationController())
                                           : static_cast<ui::ViewController*>(screen.get());
            from->presentViewController(holder, true);
        });
    });
}

// The photo is not stored yet: it goes on to the crop screen, whose answer arrives in
// cropViewController. Any camera ratio other than 0 starts the crop as a square.
void VoruzaPublishProjectViewController::cameraPickerController(GXCameraController& camera, const cg::Image& image)
{
    auto crop = VoruzaPublishCropViewController::createWithImage(image);
    crop->setDelegate(self());
    crop->setAspectRatio(camera.aspectRatio() != 0 ? VoruzaPublishCropAspectSquare : VoruzaPublishCropAspectStandard);
    crop->setShowsAspectRatio(true);
    if (auto* holder = camera.navigationController())
        holder->pushViewController(crop, false);
}

// The last step of the camera's path: store the cropped picture, add its row, then close the
// camera.
void VoruzaPublishProjectViewController::cropViewController(VoruzaPublishCropViewController&, const cg::Image& image)
{
    const auto& folder = VoruzaPublishProjectSpecs::sharedSpecs()->tempDirectory();
    if (folder && !image.isNull()) {
        const std::string path = (std::filesystem::path(*folder) / (ns::UUID::create().UUIDString() + ".jpg")).string();
        try {
            // The write comes before the row is added; when it throws, the next line is skipped
            // and no row without a file appears.
            cg::writeImageFile(image, path, cg::ImageType::JPEG, cg::ImageWriteOptions{1.0});
            items().push_back(VoruzaPublishProjectTableItem::itemWithImagePath(path));
        } catch (const cg::ImageError&) {
            // A photo whose file could not be written is not added; the list says nothing changed.
        }
    }
    contentAdded();
    // Asked of the navigation controller that presented the camera, so the camera and the crop
    // screen pushed in its holder go together.
    if (auto* navigation = navigationController())
        navigation->dismissViewControllerAnimated(true);
}

void VoruzaPublishProjectViewController::cameraPickerControllerDidCancel(GXCameraController&)
{
    if (auto* navigation = navigationController())
        navigation->dismissViewControllerAnimated(true);
}

void VoruzaPublishProjectViewController::cameraPickerControllerShouldShowSavedPhotos(GXCameraController&)
{
    // The camera stays open below the picker, so cancelling the picker leads back to it.
    addContentImageAnimated(true);
}

void VoruzaPublishProjectViewController::assetPickerControllerDidFinishPickingMediaWithInfo(
    ui::AssetPickerController&, const std::vector<ui::ImagePickerMediaInfo>& info)
{
    const auto& folder = VoruzaPublishProjectSpecs::sharedSpecs()->tempDirectory();
    // Pictures are taken one by one in the order given, and one that is empty or cannot be written
    // does not stop the rest.
    for (const auto& picked : info) {
        if (picked.originalImage.isNull() || !folder)
            continue;
        const std::string path = (std::filesystem::path(*folder) / (ns::UUID::create().UUIDString() + ".jpg")).string();
        try {
            cg::writeImageFile(picked.originalImage, path, cg::ImageType::JPEG, cg::ImageWriteOptions{1.0});
        } catch (const cg::ImageError&) {
            continue; // a photo whose file could not be written is not added
        }
        items().push_back(VoruzaPublishProjectTableItem::itemWithImagePath(path));
    }
    // Called once after the loop, so several pictures cost a single reload.
    contentAdded();
    // Dismissing from the navigation controller also closes a camera lying under the picker. The
    // cancel method below dismisses from the picker's own presenter and so closes just the picker.
    if (auto* navigation = navigationController())
        navigation->dismissViewControllerAnimated(true);
}

void VoruzaPublishProjectViewController::assetPickerControllerDidCancel(ui::AssetPickerController& picker)
{
    if (auto* presenter = picker.presentingViewController())
        presenter->dismissViewControllerAnimated(true);
}

void VoruzaPublishProjectViewController::scrollToContentBottom()
{
    const double height = tableView()->contentSize().height;
    // Asks for the last point of the content: with a height of 900 that is the strip from 899 to
    // 900.
    tableView()->scrollRectToVisible({0, height - 1, 1, 1}, true);
}

// Blocks the whole view and hides the empty hint, so that the spinner does not lie over its text.
// Each start needs a stopSpinner on every way the work can end, or the screen stays blocked.
void VoruzaPublishProjectViewController::startSpinner()
{
    view()->setUserInteractionEnabled(false);
    if (items().empty())
        showEmpty(false);
    spinnerView_->start(0, 0);
}

// Restores touches, hint and buttons from the list's present state, so it also works when no
// spinner was started, as when an edit is cancelled early.
void VoruzaPublishProjectViewController::stopSpinner()
{
    view()->setUserInteractionEnabled(true);
    showEmpty(items().empty());
    enableNextAndEdit();
    spinnerView_->stop(0);
}

void VoruzaPublishProjectViewController::startNextSpinner()
{
    nextSpinnerView_->startAnimating();
    // Next is swapped for the spinner in the same place, which also keeps it from being tapped
    // twice.
    navigationItem()->setRightBarButtonItems({nextSpinnerItem_, spaceItem_, editItem_});
}

void VoruzaPublishProjectViewController::stopNextSpinner()
{
    // The mode change may call this before the navigation bar has been set up.
    if (!nextSpinnerView_)
        return;
    nextSpinnerView_->stopAnimating();
    if (mode_ == VoruzaPublishProjectPublisherMode::Preview)
        navigationItem()->setRightBarButtonItems({nextItem_, spaceItem_, editItem_});
    else
        navigationItem()->setRightBarButtonItems({editItem_});
}

// The text points to the buttons below it, which show in edit mode alone; load switches to that
// mode for an empty list.
std::shared_ptr<GXContentHintViewConfiguration> VoruzaPublishProjectViewController::hintConfigurationForEmpty()
{
    auto configuration = std::make_shared<GXContentHintViewConfiguration>();
    configuration->title = text("IDS_FOLIVOSDK_PUBLISH_PROJECT_VIEW_EMPTY_STATE_TITLE", "Create a project");
    configuration->body =
        text("IDS_FOLIVOSDK_PUBLISH_PROJECT_VIEW_EMPTY_STATE_MESSAGE", "Get started using the options below.");
    return configuration;
}

ui::Rect VoruzaPublishProjectViewController::rectForOverlayView()
{
    auto* navigation = navigationController();
    const double bar = navigation ? navigation->navigationBar()->frame().height() : 0;
    const ui::Rect bounds = view()->bounds();
    // The hint gets the area between the bars: with a navigation bar of 44 and a status bar of 20
    // it starts at 64 and ends at the toolbar.
    const double top = bar + GXStatusHeight();
    return {0, top, bounds.width(), bounds.height() - top - kToolbarHeight};
}

void VoruzaPublishProjectViewController::updateTableFooter()
{
    if (!tableView())
        return;
    // In edit mode the footer lets the last row scroll clear of the toolbar lying over the table.
    // In preview it repeats the 20-point margin that stands above each module.
    const double height = mode_ == VoruzaPublishProjectPublisherMode::Edit ? kToolbarHeight - moduleListHairline()
                                                                           : kVoruzaPublishProjectImageVMargin;
    auto footer = ui::View::create({0, 0, view()->bounds().width(), height});
    footer->setBackgroundColor(cg::Color{0, 0, 0, 0});
    tableView()->setTableFooterView(footer);
}

void VoruzaPublishProjectViewController::updateScrollIndicators()
{
    if (!tableView())
        return;
    auto* navigation = navigationController();
    const double bar = navigation ? navigation->navigationBar()->frame().height() : 0;
    // Keeps the scroll indicator from running under the navigation bar at the top and, in edit
    // mode, under the toolbar.
    tableView()->setScrollIndicatorInsets(
        {bar, 0, mode_ == VoruzaPublishProjectPublisherMode::Edit ? kToolbarHeight : 0, 0});
}

// The table.

std::shared_ptr<ui::TableViewCell>
VoruzaPublishProjectViewController::tableViewCellForRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path)
{
    auto item = itemAt(path.row());
    // Set before setObject, because the cell reads the mode from the module for its caption size
    // and its layout.
    if (item)
        item->editMode = mode_ == VoruzaPublishProjectPublisherMode::Edit;
    auto cell = std::dynamic_pointer_cast<VoruzaPublishProjectTableViewCell>(
        table.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) {
        cell = VoruzaPublishProjectTableViewCell::create(ui::TableViewCellStyle::Default, kCellIdentifier);
        // Both settings are made once for a new cell, before its first layout, since the cell then
        // makes its button in the kind the flag names.
        cell->setDelegate(std::static_pointer_cast<VoruzaPublishProjectTableViewCellDelegate>(self()));
        cell->setUseImageSDKForEditing(VoruzaPublishPhotoEditor::isEditorPresent());
    }
    cell->setObject(item);
    return cell;
}

std::optional<double> VoruzaPublishProjectViewController::tableViewHeightForRowAtIndexPath(ui::TableView& table,
                                                                                           const ns::IndexPath& path)
{
    auto item = itemAt(path.row());
    // The table may ask for a height before it asks for the cell, so the mode is set here too;
    // otherwise the height could follow the previous mode.
    if (item)
        item->editMode = mode_ == VoruzaPublishProjectPublisherMode::Edit;
    return VoruzaPublishProjectTableViewCell::tableViewRowHeightForObject(table, item);
}

bool VoruzaPublishProjectViewController::tableViewCanMoveRowAtIndexPath(ui::TableView&, const ns::IndexPath&)
{
    return mode_ == VoruzaPublishProjectPublisherMode::Edit;
}

ui::TableViewCellEditingStyle
VoruzaPublishProjectViewController::tableViewEditingStyleForRowAtIndexPath(ui::TableView&, const ns::IndexPath&)
{
    return mode_ == VoruzaPublishProjectPublisherMode::Edit ? ui::TableViewCellEditingStyle::Delete
                                                            : ui::TableViewCellEditingStyle::None;
}

// The target row counts in the list after the removal. Moving row 0 to 2 in A, B, C, D gives B, C,
// D and then B, C, A, D. Rows outside the list are ignored.
void VoruzaPublishProjectViewController::tableViewMoveRowAtIndexPathToIndexPath(ui::TableView&,
                                                                                const ns::IndexPath& from,
                                                                                const ns::IndexPath& to)
{
    auto& list = items();
    if (from.row() < 0 || from.row() >= long(list.size()) || to.row() < 0 || to.row() >= long(list.size()))
        return;
    // This copy keeps the module alive while it is in no list.
    GXRowObject moved = list[std::size_t(from.row())];
    list.erase(list.begin() + from.row());
    list.insert(list.begin() + to.row(), std::move(moved));
}

void VoruzaPublishProjectViewController::tableViewCommitEditingStyle(ui::TableView& table,
                                                                     ui::TableViewCellEditingStyle style,
                                                                     const ns::IndexPath& path)
{
    if (style != ui::TableViewCellEditingStyle::Delete)
        return;
    auto item = itemAt(path.row());
    if (!item)
        return;
    // The module's picture file goes with it, whether it belongs to an image or to an embed. The
    // deletion cannot be undone from here.
    if (item->imagePath) {
        std::error_code ignored; // a file already gone is what the delete asks for
        std::filesystem::remove(*item->imagePath, ignored);
    }
    // The list is shortened before the table is told, because the table compares its row count
    // with the list when rows are deleted.
    items().erase(items().begin() + path.row());
    table.deleteRowsAtIndexPaths({path}, ui::TableViewRowAnimation::None);
    enableNextAndEdit();
    if (items().empty())
        showEmpty(true);
}

// The cells' buttons.

void VoruzaPublishProjectViewController::rotateImageInCell(VoruzaPublishProjectTableViewCell& cell)
{
    auto item = cell.module();
    if (!item)
        return;
    // Only the angle changes here; the file is rewritten when the user continues. Angles add up to
    // the left, so four taps give a full turn of -2 pi and not 0.
    item->rotationRadiansAdjustment -= kQuarterTurn;
    auto image = cell.moduleImageView();
    const double angle = item->rotationRadiansAdjustment;
    // Starting from the current state lets a quick second tap carry on from where the picture is
    // instead of jumping.
    ui::View::animateWithDuration(
        0.3, 0, ui::ViewAnimationOptionBeginFromCurrentState,
        [image, angle] { image->setTransform(cg::AffineTransform::rotation(angle)); }, nullptr);
}

// Opens the outside editor on the module's file and queues a full-size render of the result. Two
// things end the editing: the render's callback, or a cancel in photoEditorCanceled. Failures
// before the editor is shown leave the screen as it was.
void VoruzaPublishProjectViewController::editImageInCell(VoruzaPublishProjectTableViewCell& cell)
{
    // Only an outside photo editor edits; without one the cells offer turning instead.
    if (!VoruzaPublishPhotoEditor::canEdit())
        return;
    auto item = cell.module();
    if (!item || !item->imagePath)
        return;
    const std::string path = *item->imagePath;
    cg::Image image;
    try {
        image = cg::decodeImageFile(path);
    } catch (const cg::ImageError& error) {
        ns::logError(std::string("module editor: the module's image cannot be read for editing: ") + error.what());
        return;
    }
    auto me = self();
    auto editor = VoruzaPublishPhotoEditor::makeEditor(
        image, std::static_pointer_cast<VoruzaUXImageEditorViewControllerDelegate>(me));
    // An editor that is not a view controller cannot be shown, so this stops before any state has
    // changed.
    auto controller = std::dynamic_pointer_cast<ui::ViewController>(editor);
    if (!controller)
        return;
    std::weak_ptr<VoruzaPublishProjectViewController> weak = me;
    presentViewController(controller, true, [weak] {
        // A render that came first has ended the editing already.
        if (auto screen = weak.lock(); screen && screen->isEditingImage())
            screen->startSpinner();
    });
    // Set before the render is queued: a render that finished at once would otherwise clear the
    // state first and leave the buttons disabled.
    setEditingImage(true);
    // The cell is held weakly along with the module, as the table may have reused it for another
    // row by the time the render ends.
    std::weak_ptr<VoruzaPublishProjectTableViewCell> shownIn =
        std::static_pointer_cast<VoruzaPublishProjectTableViewCell>(cell.shared_from_this());
    auto render = editor->enqueueHighResolutionRenderWithImage(
        image, [weak, shownIn, item, path](const std::optional<cg::Image>& result, bool failed) {
            auto screen = weak.lock();
            if (!screen)
                return;
            if (result && !failed) {
                try {
                    // Beside the file and renamed over it: a failed write leaves the module's image as it was.
                    cg::writeImageFile(*result, path, cg::ImageType::JPEG, cg::ImageWriteOptions{1.0});
                    // The cache is cleared after the write, so that a load from then on reads the
                    // new file.
                    ns::ImageDownloadCache::removeImage(cacheKeyOfFile(path));
                    // Shows the result at once, but only if the cell still displays the module
                    // that was edited.
                    if (auto cell = shownIn.lock(); cell && cell->module() == item)
                        cell->moduleImageView()->setImage(*result);
                } catch (const cg::ImageError& error) {
                    ns::logError(std::string("module editor: the edited image could not be written: ") + error.what());
                }
            }
            // Reached after a success, a failed render and a failed write alike, so the buttons
            // come back in each case.
            screen->setEditingImage(false);
        });
    if (render)
        render->setProgressHandler([](double) {});
}

// Just closes the editor. The editing state lasts until the render's callback, so Next and Edit
// stay disabled until the file has been dealt with.
void VoruzaPublishProjectViewController::photoEditor(VoruzaUXImageEditorViewController& editor, const cg::Image&)
{
    // The edited image comes with the render.
    VoruzaPublishPhotoEditor::dismissEditor(editor);
}

void VoruzaPublishProjectViewController::photoEditorCanceled(VoruzaUXImageEditorViewController& editor)
{
    // A cancel ends the state here, without waiting for the render.
    setEditingImage(false);
    VoruzaPublishPhotoEditor::dismissEditor(editor);
}

// Turning it on disables the buttons; the spinner is started separately, once the editor has been
// presented. Turning it off stops that spinner and sets the buttons by list and mode.
void VoruzaPublishProjectViewController::setEditingImage(bool editing)
{
    editingImage_ = editing;
    if (!editing) {
        stopSpinner();
        enableNextAndEdit();
        return;
    }
    if (nextItem_)
        nextItem_->setEnabled(false);
    if (editItem_)
        editItem_->setEnabled(false);
}

// The flow.

void VoruzaPublishProjectViewController::goClose()
{
    // Leaves closing to the block the owner supplied. The module list is not written to the specs
    // on this way out.
    if (dismissBlock_)
        dismissBlock_();
}

// Writes each turn into the module's file, and stops at the first failure. Files done before it
// keep their new contents and an angle of 0, so a second attempt takes up only the rest.
// goContinue runs this off the main thread.
VoruzaPublishProjectRotationBake VoruzaPublishProjectViewController::updateAnyUserRotatedItems()
{
    VoruzaPublishProjectRotationBake bake;
    for (const auto& item : modules()) {
        if (item->rotationRadiansAdjustment == 0 || !item->imagePath)
            continue;
        // Taps to the left count downwards, so the sign is dropped: -3 becomes 3, and -5 becomes 5
        // % 4 = 1. A full turn gives 0 and the picture is written upright.
        const long q = std::labs(item->quarterTurns()) % 4;
        const std::string& path = *item->imagePath;
        try {
            const cg::Image turned =
                GXImageUtilities::rotateToOrientation(orientationForQuarterTurns(q), cg::decodeImageFile(path));
            // Beside the file and renamed over it, synced: a failure leaves the old file whole.
            cg::writeImageFile(turned, path, cg::ImageType::JPEG, cg::ImageWriteOptions{1.0});
        } catch (const cg::ImageError& error) {
            bake.failure = error.what();
            return bake;
        }
        ns::ImageDownloadCache::removeImage(cacheKeyOfFile(path));
        // Cleared only after the write, as the turn is now in the file; leaving it would turn the
        // picture twice.
        item->rotationRadiansAdjustment = 0;
        bake.rewrote = true;
    }
    return bake;
}

// Touches are blocked before the work is queued, because the background thread reads the same list
// and modules that taps would change.
void VoruzaPublishProjectViewController::goContinue()
{
    if (items().empty())
        return;
    view()->setUserInteractionEnabled(false);
    startNextSpinner();
    std::weak_ptr<VoruzaPublishProjectViewController> weak = self();
    // The strong pointer keeps the screen and its modules alive while the files are written.
    auto me = self();
    ns::dispatch::async(ns::dispatch::globalQueue(ns::dispatch::Priority::Default), [me, weak] {
        const VoruzaPublishProjectRotationBake bake = me->updateAnyUserRotatedItems();
        // This waits for the main thread, so the main thread must never wait for this work, or
        // both would stand still.
        ns::dispatch::sync(ns::dispatch::mainQueue(), [weak, bake] {
            auto screen = weak.lock();
            if (!screen)
                return;
            // Done before the failure is looked at, since some files may have been rewritten
            // before another one failed.
            if (bake.rewrote)
                screen->tableView()->reloadData();
            if (bake.failure) {
                // The turned files that could not be written stay as they were; nothing is handed over.
                screen->stopNextSpinner();
                screen->view()->setUserInteractionEnabled(true);
                auto alert = GXAlertUtilities::okButtonAlertControllerWithTitle(
                    text("IDS_FOLIVOSDK_PUBLISH_PROJECT_ROTATION_FAILED_TITLE", "The module could not be turned"),
                    *bake.failure, ui::AlertControllerStyle::Alert);
                screen->presentViewController(alert, true);
                return;
            }
            screen->goContinueAfterRotation();
        });
    });
}

// Stores the modules in their final order and then chooses one of three ways on: the cover screen,
// the info screen, or the upload itself.
void VoruzaPublishProjectViewController::goContinueAfterRotation()
{
    auto specs = VoruzaPublishProjectSpecs::sharedSpecs();
    VoruzaPublishProjectSpecs::Modules list = modules();
    std::vector<std::string> paths;
    // An embed's thumbnail is not one of the project's images, so the type is tested as well as
    // the path. This runs before the list is moved into the specs.
    for (const auto& item : list)
        if (item->type == VoruzaPublishProjectModuleType::Image && item->imagePath)
            paths.push_back(*item->imagePath);
    specs->setProjectModules(std::move(list));
    specs->setProjectImagePaths(std::move(paths));

    const std::int64_t options = specs->editingOptions();
    const VoruzaPublishScreenArguments arguments{ns::Value(), ns::Value(), delegate()};
    std::shared_ptr<ui::ViewController> next;
    // The cover comes first: with both options set, the cover screen is pushed and the info screen
    // is not. Info is tried when the cover is not wanted or could not be made.
    if (options & VoruzaPublishProjectEditingOptionCover)
        next =
            VoruzaPublishScreens::makeAs<ui::ViewController>(VoruzaPublishProjectCoverViewControllerClass, arguments);
    if (!next && (options & VoruzaPublishProjectEditingOptionInfo))
        next = VoruzaPublishScreens::makeAs<ui::ViewController>(VoruzaPublishProjectInfoViewControllerClass, arguments);
    // With no next screen, or no navigation controller to push it on, the flow goes straight to
    // the upload.
    if (next && navigationController()) {
        navigationController()->pushViewController(next, true);
        return;
    }
    // The host hears of the closing first, then the upload starts, and then it is told that the
    // closing is done.
    auto host = delegate();
    if (host)
        host->projectPublishWillClose();
    VoruzaPublish::sharedInstance().setPublishDidReachUploadBeforeDismissal(true);
    // When the screen sits in a container, the container is what was presented, so that is what is
    // dismissed and handed to the upload.
    ui::ViewController* container = parentViewController() ? parentViewController() : this;
    auto presenterOfUpload = std::dynamic_pointer_cast<ui::ViewController>(container->shared_from_this());
    // Holds the container and the host strongly, as the dismissal may release the last other
    // references before this runs.
    auto publish = [presenterOfUpload, host] {
        VoruzaPublish::sharedInstance().publishProjectWithPresentingViewController(presenterOfUpload, host);
        if (host)
            host->projectPublishDidClose();
    };
    // The upload starts when the dismissal has ended; when nothing was presented there is nothing
    // to wait for and it starts at once.
    if (auto* presenter = container->presentingViewController())
        presenter->dismissViewControllerAnimated(true, publish);
    else
        publish();
}

// Has to run before the screen is asked for by its class name. A delegate of another type becomes
// null in the cast, and the screen then works without one.
void VoruzaPublishRegisterProjectScreens()
{
    VoruzaPublishScreens::registerMaker(
        VoruzaPublishProjectViewControllerClass, [](const VoruzaPublishScreenArguments& arguments) {
            auto screen = VoruzaPublishProjectViewController::create();
            screen->setDelegate(std::dynamic_pointer_cast<VoruzaPublishProjectDelegate>(arguments.delegate));
            return screen;
        });
}
