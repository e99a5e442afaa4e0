#include "publish/comments/panel/VoruzaPublishCommentPanel.h"

#include "publish/comments/VoruzaPublishCommentsConstants.h"
#include "publish/comments/VoruzaPublishUnreadCommentsTrackers.h"
#include "publish/comments/panel/VoruzaPublishCommentCells.h"
#include "publish/comments/panel/VoruzaPublishCommentHeaders.h"
#include "publish/comments/panel/VoruzaPublishUserUtil.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/graphics/Text.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/SwipeGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/kernel/Screen.h"
#include "publish/base/parts/VoruzaPublishComment.h"
#include "publish/kit/base/GXStringUtilities.h"
#include "publish/people/VoruzaPublishColors.h"

#include <chrono>
#include <cmath>

namespace {

constexpr const char kPanelStartSelector[] = "startUpdateCommentTimer";

ns::Clock::Duration panelSeconds(double s)
{
    return std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(s));
}

bool panelIsTablet()
{
    const auto idiom = ns::Device::userInterfaceIdiom();
    return idiom != ns::Device::Idiom::Phone && idiom != ns::Device::Idiom::Unspecified;
}

using PanelCellType = VoruzaPublishCommentPanelCellType;

} // namespace

// Inner panel.

std::shared_ptr<VoruzaPublishCommentPanelInternal> VoruzaPublishCommentPanelInternal::initWithCommentPanelDelegate(
    const std::shared_ptr<VoruzaPublishCommentPanelInternalDelegate>& source,
    const std::shared_ptr<VoruzaPublishUnreadCommentsInternalDelegate>& tracker)
{
    auto panel = std::shared_ptr<VoruzaPublishCommentPanelInternal>(new VoruzaPublishCommentPanelInternal);
    panel->commentPanelDelegate_ = source;
    panel->unreadCommentsDelegate_ = tracker;
    panel->showContent_ = 0;
    // The signed-in user is asked for before the first comment row needs it.
    (void)VoruzaPublishUserUtil::instance(); // made for its side effect; the reference is not needed here
    return panel;
}

VoruzaPublishCommentPanelInternal::~VoruzaPublishCommentPanelInternal()
{
    removeObservers();
    if (updateCommentTimer_)
        updateCommentTimer_->invalidate();
    ns::RunLoop::main().cancelPreviousPerformRequests(this, kPanelStartSelector);
}

ui::Size VoruzaPublishCommentPanelInternal::panelSize()
{
    return {VoruzaPublishCommentsConstants::panelWidth(),
            panelIsTablet() ? 690.0 : ui::Screen::mainScreen()->bounds().height()};
}

void VoruzaPublishCommentPanelInternal::loadView()
{
    const ui::Size size = panelSize();
    setPreferredContentSize(size);
    auto root = ui::View::create({0, 0, size.width, size.height});
    root->setBackgroundColor(ui::Color{0, 0, 0, 0});
    root->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    root->setClipsToBounds(true);
    setView(root);

    auto self = std::static_pointer_cast<VoruzaPublishCommentPanelInternal>(shared_from_this());
    // Under everything: only taps no other view takes close the panel.
    auto closer = ui::Button::buttonWithType(ui::ButtonType::Custom);
    closer->setFrame(root->bounds());
    closer->setBackgroundColor(ui::Color{0, 0, 0, 0});
    closer->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    closer->addAction(ui::ControlEventTouchUpInside, self, &VoruzaPublishCommentPanelInternal::dismissPanel);
    root->addSubview(closer);

    createCommentHeaderView(size);
    createCommentPanelCollectionView(size);
    createInputBar(VoruzaPublishViewConstants::appFrameWithReferenceView(*root));
    addObservers();
    startUpdateCommentTimer();
}

void VoruzaPublishCommentPanelInternal::createCommentHeaderView(const ui::Size& size)
{
    const double inset = VoruzaPublishCommentsConstants::textHorizontalInset();
    title_ = VoruzaPublishCommentPanelTitle::initWithFrame({inset, 0, size.width - 2 * inset, 70},
                                                           commentPanelDelegate_.lock());
    view()->addSubview(title_);
}

void VoruzaPublishCommentPanelInternal::createCommentPanelCollectionView(const ui::Size& size)
{
    const double w = VoruzaPublishCommentsConstants::panelWidth();
    const double inset = VoruzaPublishCommentsConstants::textHorizontalInset();
    auto layout = ui::CollectionViewFlowLayout::create();
    layout->setMinimumLineSpacing(0);
    collectionView_ = ui::CollectionView::create({0, 70, w, size.height - 70}, layout);
    collectionView_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    collectionView_->setShowsVerticalScrollIndicator(false);
    collectionView_->setAccessibilityLabel("commentsCollectionView");
    collectionView_->setClipsToBounds(true);
    collectionView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    auto self = std::static_pointer_cast<VoruzaPublishCommentPanelInternal>(shared_from_this());
    collectionView_->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    collectionView_->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    // Each row made at the width it shows at, so what it lays out at creation fits.
    collectionView_->registerClass(ui::CollectionView::CellMaker([w] {
                                       return VoruzaPublishCommentPanelThumbnailCell::create(
                                           {0, 0, w, VoruzaPublishCommentPanelThumbnailCell::height()});
                                   }),
                                   VoruzaPublishCommentPanelThumbnailCell::identifier());
    collectionView_->registerClass(ui::CollectionView::CellMaker([w, inset] {
                                       return VoruzaPublishDescriptionCell::create({0, 0, w - 2 * inset, 40});
                                   }),
                                   VoruzaPublishDescriptionCell::identifier());
    collectionView_->registerClass(
        ui::CollectionView::CellMaker([w, inset] {
            return VoruzaPublishRespondCell::create({0, 0, w - 2 * inset, VoruzaPublishRespondCell::height()});
        }),
        VoruzaPublishRespondCell::identifier());
    collectionView_->registerClass(ui::CollectionView::CellMaker([w] {
                                       return VoruzaPublishCommentCell::create({0, 0, w, 100});
                                   }),
                                   VoruzaPublishCommentCell::identifier());
    const std::string header = ui::CollectionElementKindSectionHeader;
    collectionView_->registerClassForSupplementaryViewOfKind([] { return VoruzaPublishCommentDividerHeader::create(); },
                                                             header, VoruzaPublishCommentDividerHeader::identifier());
    collectionView_->registerClassForSupplementaryViewOfKind(
        [] { return VoruzaPublishCommentProjectEmptyHeader::create(); }, header,
        VoruzaPublishCommentProjectEmptyHeader::identifier());
    collectionView_->registerClassForSupplementaryViewOfKind(
        [] { return VoruzaPublishCommentWIPEmptyHeader::create(); }, header,
        VoruzaPublishCommentWIPEmptyHeader::identifier());
    view()->addSubview(collectionView_);
}

void VoruzaPublishCommentPanelInternal::createInputBar(const ui::Rect& appFrame)
{
    inputBar_ = ui::NavigationBar::create({0, 0, appFrame.width(), 44});
    inputBar_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleTopMargin);
    auto background = ui::View::create(inputBar_->bounds());
    background->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    background->setBackgroundColor(VoruzaPublishUIColorWithHex(0xFFFFFF, 0.5));
    inputBar_->addSubview(background);
    auto line = ui::View::create({0, 0, inputBar_->bounds().width(), 1});
    line->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    line->setBackgroundColor(VoruzaPublishUIColorWithHex(0xA6AAAD, 1));
    inputBar_->addSubview(line);
    createPostButton(*inputBar_);
    createCommentField(*inputBar_);

    dummyTextField_ = ui::TextField::create({0, 0, 0, 0});
    dummyTextField_->setInputAccessoryView(inputBar_);
    view()->addSubview(dummyTextField_);

    auto self = std::static_pointer_cast<VoruzaPublishCommentPanelInternal>(shared_from_this());
    std::weak_ptr<VoruzaPublishCommentPanelInternal> weak = self;
    auto swipe = ui::SwipeGestureRecognizer::create();
    swipe->setDirection(ui::SwipeGestureRecognizerDirectionDown);
    swipe->addTarget(this, "endCommentEditing", [weak](ui::GestureRecognizer&) {
        if (auto panel = weak.lock())
            panel->endCommentEditing();
    });
    inputBar_->addGestureRecognizer(swipe);
    auto tap = ui::TapGestureRecognizer::create();
    tap->setCancelsTouchesInView(false);
    tap->addTarget(this, "dismissKeyboard:", [weak](ui::GestureRecognizer& recognizer) {
        if (auto panel = weak.lock())
            panel->dismissKeyboard(recognizer);
    });
    view()->addGestureRecognizer(tap);
}

void VoruzaPublishCommentPanelInternal::createPostButton(ui::View& bar)
{
    postButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    const std::string title = VoruzaPublishCommentKitText("IDS_FOLIVOSDK_COMMENTPANEL_POST_BUTTON_TITLE");
    const cg::Font font = cg::Font::boldSystemFont(16);
    const double width = std::ceil(cg::measureText(title, {font}).width) + 12 + 9 + 10;
    postButton_->setFrame({bar.bounds().width() - width, 0, width, 44});
    postButton_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleHeight);
    postButton_->setTitle(title, ui::ControlStateNormal);
    postButton_->setTitleColor(VoruzaPublishUIColorWithHex(0x8E8E93, 1), ui::ControlStateNormal);
    postButton_->setTitleColor(VoruzaPublishUIColorWithHex(0x8E8E93, 0.5), ui::ControlStateDisabled);
    postButton_->titleLabel()->setFont(font);
    postButton_->setTitleEdgeInsets({0, 12, 0, 9});
    postButton_->setAccessibilityLabel("postButton");
    auto self = std::static_pointer_cast<VoruzaPublishCommentPanelInternal>(shared_from_this());
    postButton_->addAction(ui::ControlEventTouchUpInside, self, &VoruzaPublishCommentPanelInternal::postComment);
    postButton_->setEnabled(false);
    bar.addSubview(postButton_);
}

void VoruzaPublishCommentPanelInternal::createCommentField(ui::View& bar)
{
    auto container = ui::View::create({8, 8, bar.bounds().width() - postButton_->frame().width() - 8, 28});
    container->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth);
    container->layer()->setBorderWidth(1);
    container->layer()->setBorderColor(VoruzaPublishUIColorWithHex(0xC7C7CC, 1));
    container->layer()->setCornerRadius(5);
    container->setClipsToBounds(true);
    bar.addSubview(container);

    commentField_ = ui::TextField::create({6, 0, container->bounds().width() - 6, container->bounds().height()});
    commentField_->setAutoresizingMask(ui::ViewAutoresizingFlexibleRightMargin);
    commentField_->setPlaceholder(VoruzaPublishCommentKitText("IDS_FOLIVOSDK_COMMENTPANEL_COMMENT_FIELD_PLACEHOLDER"));
    commentField_->setTextColor(VoruzaPublishUIColorWithHex(0x4A4E54, 1));
    commentField_->setFont(cg::Font::systemFont(13));
    commentField_->setReturnKeyType(ui::ReturnKeyType::Done);
    commentField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    commentField_->setContentVerticalAlignment(ui::ControlContentVerticalAlignment::Center);
    commentField_->setEnablesReturnKeyAutomatically(true);
    commentField_->setAccessibilityLabel("commentField");
    auto self = std::static_pointer_cast<VoruzaPublishCommentPanelInternal>(shared_from_this());
    commentField_->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self));
    // Post follows the text after each edit.
    commentField_->addAction(ui::ControlEventEditingChanged, self,
                             &VoruzaPublishCommentPanelInternal::updatePostButton);
    container->addSubview(commentField_);
}

void VoruzaPublishCommentPanelInternal::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    if (auto source = commentPanelDelegate_.lock())
        source->viewWillAppear();
}

void VoruzaPublishCommentPanelInternal::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    if (commentField_)
        (void)commentField_->resignFirstResponder(); // a field that keeps focus changes nothing of the close
    if (dummyTextField_)
        (void)dummyTextField_->resignFirstResponder(); // as above
    if (auto source = commentPanelDelegate_.lock())
        source->viewWillDisappear();
    stopUpdateCommentTimer();
}

void VoruzaPublishCommentPanelInternal::addObservers()
{
    auto source = commentPanelDelegate_.lock();
    std::weak_ptr<VoruzaPublishCommentPanelInternal> weak =
        std::static_pointer_cast<VoruzaPublishCommentPanelInternal>(shared_from_this());
    const auto on = [&](ns::Object& object, const char* path, void (VoruzaPublishCommentPanelInternal::*method)()) {
        observers_.push_back(object.addObserver(path, [weak, method](const std::string&, ns::Object&) {
            if (auto self = weak.lock())
                ((*self).*method)();
        }));
    };
    if (source) {
        on(*source, "dataState", &VoruzaPublishCommentPanelInternal::dataStateChanged);
        on(*source, "commentDataState", &VoruzaPublishCommentPanelInternal::commentDataStateChanged);
        observers_.push_back(source->addObserver("title", [weak](const std::string&, ns::Object&) {
            auto self = weak.lock();
            auto source = self ? self->commentPanelDelegate_.lock() : nullptr;
            if (!source || source->hasVersionSection() || !source->title())
                return;
            self->showContent_ |= ShowRespond | ShowComments;
            self->showRespondSection();
            self->showCommentCells();
        }));
        observers_.push_back(source->addObserver("revisionDescription", [weak](const std::string&, ns::Object&) {
            auto self = weak.lock();
            auto source = self ? self->commentPanelDelegate_.lock() : nullptr;
            if (!source || !source->hasVersionSection() || !source->revisionDescription())
                return;
            self->showContent_ |= ShowThumbnails | ShowDescription;
            self->showThumbnailSection();
            self->showDescriptionSection();
        }));
        observers_.push_back(source->addObserver("commentAssets", [weak](const std::string&, ns::Object&) {
            auto self = weak.lock();
            auto source = self ? self->commentPanelDelegate_.lock() : nullptr;
            if (!source || !source->hasVersionSection() || !source->commentAssets())
                return;
            self->showContent_ |= ShowRespond | ShowComments;
            self->showRespondSection();
            self->showCommentCells();
        }));
    }
    if (auto tracker = unreadCommentsDelegate_.lock())
        on(*tracker, "commentsMarkedAsRead", &VoruzaPublishCommentPanelInternal::resetUpdateCommentTimer);
    observers_.push_back(ns::NotificationCenter::defaultCenter().addObserver(ui::KeyboardDidShowNotification, nullptr,
                                                                             [weak](const ns::Notification&) {
                                                                                 if (auto self = weak.lock())
                                                                                     self->keyboardDidShow();
                                                                             }));
}

void VoruzaPublishCommentPanelInternal::removeObservers()
{
    observers_.clear();
}

void VoruzaPublishCommentPanelInternal::dataStateChanged()
{
    auto source = commentPanelDelegate_.lock();
    if (source && !source->assetId().isNull() && collectionView_)
        collectionView_->reloadData();
}

void VoruzaPublishCommentPanelInternal::commentDataStateChanged()
{
    auto source = commentPanelDelegate_.lock();
    if (!source || source->assetId().isNull() || !collectionView_)
        return;
    collectionView_->setContentOffset({0, 0}, false);
    const long section = sectionFromCommentPanelCellType(PanelCellType::Comment);
    const auto comments = source->commentAssets();
    // The toolkit's section reload keeps the section's count; a list of another length reloads the whole view.
    if (collectionView_->numberOfItemsInSection(section) == (comments ? long(comments->size()) : 0))
        collectionView_->reloadSections({section});
    else
        collectionView_->reloadData();
}

void VoruzaPublishCommentPanelInternal::showCommentCells()
{
    auto source = commentPanelDelegate_.lock();
    if (!source || !collectionView_ || !source->commentAssets() || source->commentAssets()->empty())
        return;
    const long section = sectionFromCommentPanelCellType(PanelCellType::Comment);
    for (const auto& path : collectionView_->indexPathsForVisibleItems()) {
        if (path.section != section)
            continue;
        if (auto cell =
                std::dynamic_pointer_cast<VoruzaPublishCommentCell>(collectionView_->cellForItemAtIndexPath(path))) {
            cell->setAccentColor(source->accentColor());
            cell->fadeInContent();
        }
    }
}

void VoruzaPublishCommentPanelInternal::showRespondSection()
{
    showSection(PanelCellType::Respond);
}

void VoruzaPublishCommentPanelInternal::showThumbnailSection()
{
    showSection(PanelCellType::Thumbnails);
}

void VoruzaPublishCommentPanelInternal::showDescriptionSection()
{
    showSection(PanelCellType::Description);
}

void VoruzaPublishCommentPanelInternal::showSection(PanelCellType type)
{
    if (!collectionView_)
        return;
    const auto path = ns::IndexPath::indexPathForItem(0, sectionFromCommentPanelCellType(type));
    if (auto cell =
            std::dynamic_pointer_cast<VoruzaPublishCommentPanelCellBase>(collectionView_->cellForItemAtIndexPath(path)))
        cell->fadeInContent();
}

void VoruzaPublishCommentPanelInternal::startUpdateCommentTimer()
{
    ns::RunLoop::main().cancelPreviousPerformRequests(this, kPanelStartSelector);
    if (!updateCommentTimer_) {
        std::weak_ptr<VoruzaPublishCommentPanelInternal> weak =
            std::static_pointer_cast<VoruzaPublishCommentPanelInternal>(shared_from_this());
        updateCommentTimer_ = ns::Timer::scheduledTimer(panelSeconds(kRefreshInterval), true, [weak](ns::Timer&) {
            if (auto self = weak.lock())
                self->handleCommentTimer();
        });
    }
    updateCommentTimer_->fire();
}

void VoruzaPublishCommentPanelInternal::stopUpdateCommentTimer()
{
    ns::RunLoop::main().cancelPreviousPerformRequests(this, kPanelStartSelector);
    if (updateCommentTimer_)
        updateCommentTimer_->invalidate();
    updateCommentTimer_.reset();
}

void VoruzaPublishCommentPanelInternal::resetUpdateCommentTimer()
{
    stopUpdateCommentTimer();
    auto self = std::static_pointer_cast<VoruzaPublishCommentPanelInternal>(shared_from_this());
    ns::RunLoop::main().performSelector(
        ns::Selector::weak(self, kPanelStartSelector, &VoruzaPublishCommentPanelInternal::startUpdateCommentTimer),
        panelSeconds(kMarkedReadPause));
}

void VoruzaPublishCommentPanelInternal::handleCommentTimer()
{
    if (auto source = commentPanelDelegate_.lock())
        source->updateComments();
}

bool VoruzaPublishCommentPanelInternal::isWipCommentPanel() const
{
    auto source = commentPanelDelegate_.lock();
    return source && source->hasVersionSection();
}

PanelCellType VoruzaPublishCommentPanelInternal::sectionToCommentPanelCellType(long section) const
{
    if (isWipCommentPanel())
        return PanelCellType(section);
    return section == 0 ? PanelCellType::Respond : PanelCellType::Comment;
}

long VoruzaPublishCommentPanelInternal::sectionFromCommentPanelCellType(PanelCellType type) const
{
    if (isWipCommentPanel())
        return long(type);
    return type == PanelCellType::Respond ? 0 : 1;
}

long VoruzaPublishCommentPanelInternal::numberOfSectionsInCollectionView(ui::CollectionView&)
{
    return isWipCommentPanel() ? 4 : 2;
}

long VoruzaPublishCommentPanelInternal::collectionViewNumberOfItemsInSection(ui::CollectionView&, long section)
{
    if (sectionToCommentPanelCellType(section) != PanelCellType::Comment)
        return 1;
    auto source = commentPanelDelegate_.lock();
    const auto comments = source ? source->commentAssets() : std::nullopt;
    return comments ? long(comments->size()) : 0;
}

std::shared_ptr<ui::CollectionViewCell>
VoruzaPublishCommentPanelInternal::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                        const ns::IndexPath& path)
{
    auto source = commentPanelDelegate_.lock();
    const PanelCellType type = sectionToCommentPanelCellType(path.section);
    std::shared_ptr<VoruzaPublishCommentPanelCellBase> cell;
    switch (type) {
    case PanelCellType::Thumbnails: {
        auto strip = std::static_pointer_cast<VoruzaPublishCommentPanelThumbnailCell>(
            view.dequeueReusableCellWithReuseIdentifier(VoruzaPublishCommentPanelThumbnailCell::identifier(), path));
        if (!strip->delegate())
            strip->setDelegate(source);
        cell = strip;
        break;
    }
    case PanelCellType::Description: {
        auto description = std::static_pointer_cast<VoruzaPublishDescriptionCell>(
            view.dequeueReusableCellWithReuseIdentifier(VoruzaPublishDescriptionCell::identifier(), path));
        description->setRevisionDescription(source ? source->revisionDescription() : std::nullopt);
        description->setCreationDate(source ? source->creationDate() : std::nullopt);
        cell = description;
        break;
    }
    case PanelCellType::Respond: {
        auto respond = std::static_pointer_cast<VoruzaPublishRespondCell>(
            view.dequeueReusableCellWithReuseIdentifier(VoruzaPublishRespondCell::identifier(), path));
        respond->setAccentColor(source ? source->accentColor() : std::nullopt);
        cell = respond;
        break;
    }
    case PanelCellType::Comment: {
        auto comment = std::static_pointer_cast<VoruzaPublishCommentCell>(
            view.dequeueReusableCellWithReuseIdentifier(VoruzaPublishCommentCell::identifier(), path));
        const auto comments = source ? source->commentAssets() : std::nullopt;
        comment->setAsset(comments && std::size_t(path.item) < comments->size() ? (*comments)[std::size_t(path.item)]
                                                                                : nullptr);
        comment->setAccentColor(source ? source->accentColor() : std::nullopt);
        cell = comment;
        break;
    }
    }
    if (showContent_ & (1ul << static_cast<unsigned long>(type)))
        cell->fadeInContent();
    return cell;
}

double VoruzaPublishCommentPanelInternal::descriptionHeight() const
{
    auto source = commentPanelDelegate_.lock();
    const double w =
        VoruzaPublishCommentsConstants::panelWidth() - 2 * VoruzaPublishCommentsConstants::textHorizontalInset();
    return VoruzaPublishDescriptionCell::heightForDescription(source ? source->revisionDescription() : std::nullopt, w,
                                                              source ? source->creationDate() : std::nullopt);
}

std::optional<ui::Size> VoruzaPublishCommentPanelInternal::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView&, ui::CollectionViewLayout&, const ns::IndexPath& path)
{
    const double w = VoruzaPublishCommentsConstants::panelWidth();
    const double inset = VoruzaPublishCommentsConstants::textHorizontalInset();
    switch (sectionToCommentPanelCellType(path.section)) {
    case PanelCellType::Thumbnails:
        return ui::Size{w, VoruzaPublishCommentPanelThumbnailCell::height()};
    case PanelCellType::Description:
        return ui::Size{w - 2 * inset, descriptionHeight()};
    case PanelCellType::Respond:
        return ui::Size{w - 2 * inset, VoruzaPublishRespondCell::height()};
    case PanelCellType::Comment: {
        auto source = commentPanelDelegate_.lock();
        const auto comments = source ? source->commentAssets() : std::nullopt;
        std::optional<std::string> body;
        if (comments && std::size_t(path.item) < comments->size()) {
            const auto& asset = (*comments)[std::size_t(path.item)];
            if (asset && asset->comment())
                body = asset->comment()->body;
        }
        return ui::Size{w, VoruzaPublishCommentCell::heightForComment(body)};
    }
    }
    return std::nullopt;
}

std::optional<ui::EdgeInsets>
VoruzaPublishCommentPanelInternal::collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView&,
                                                                              ui::CollectionViewLayout&, long section)
{
    switch (sectionToCommentPanelCellType(section)) {
    case PanelCellType::Thumbnails:
        return ui::EdgeInsets{0, 0, 13, 0};
    case PanelCellType::Description:
        return ui::EdgeInsets{0, 0, 25, 0};
    case PanelCellType::Respond:
        return ui::EdgeInsets{0, 0, 19, 0};
    case PanelCellType::Comment:
        return ui::EdgeInsets{0, 0, 20, 0};
    }
    return std::nullopt;
}

std::optional<ui::Size> VoruzaPublishCommentPanelInternal::collectionViewLayoutReferenceSizeForHeaderInSection(
    ui::CollectionView& view, ui::CollectionViewLayout&, long section)
{
    if (sectionToCommentPanelCellType(section) != PanelCellType::Comment)
        return ui::Size{0, 0};
    auto source = commentPanelDelegate_.lock();
    const auto comments = source ? source->commentAssets() : std::nullopt;
    const double w = VoruzaPublishCommentsConstants::panelWidth();
    if (!comments)
        return ui::Size{0, 0};
    if (!comments->empty())
        return ui::Size{w, VoruzaPublishViewConstants::dividerSize()};
    double h = view.frame().height() - VoruzaPublishRespondCell::height() - 20;
    if (isWipCommentPanel())
        h -= VoruzaPublishCommentPanelThumbnailCell::height() + descriptionHeight();
    return ui::Size{w, h};
}

std::shared_ptr<ui::CollectionReusableView>
VoruzaPublishCommentPanelInternal::collectionViewViewForSupplementaryElementOfKind(ui::CollectionView& view,
                                                                                   const std::string& kind,
                                                                                   const ns::IndexPath& path)
{
    auto source = commentPanelDelegate_.lock();
    const auto comments = source ? source->commentAssets() : std::nullopt;
    if (sectionToCommentPanelCellType(path.section) != PanelCellType::Comment || !comments)
        return nullptr;
    const std::string identifier = !comments->empty()    ? VoruzaPublishCommentDividerHeader::identifier()
                                   : isWipCommentPanel() ? VoruzaPublishCommentWIPEmptyHeader::identifier()
                                                         : VoruzaPublishCommentProjectEmptyHeader::identifier();
    return view.dequeueReusableSupplementaryViewOfKind(kind, identifier, path);
}

void VoruzaPublishCommentPanelInternal::collectionViewDidSelectItemAtIndexPath(ui::CollectionView&,
                                                                               const ns::IndexPath& path)
{
    if (sectionToCommentPanelCellType(path.section) != PanelCellType::Respond)
        return;
    // After the panel's own tap recogniser has had the same tap, as the platform sends its action first: it would
    // end the editing this begins.
    std::weak_ptr<ui::TextField> dummy = dummyTextField_;
    ns::RunLoop::main().performBlock([dummy] {
        if (auto field = dummy.lock())
            (void)field->becomeFirstResponder(); // a refusal leaves the keyboard down, nothing to undo
    });
}

void VoruzaPublishCommentPanelInternal::keyboardDidShow()
{
    // Only the keyboard the respond row asked for hands its focus on to the comment field.
    if (!dummyTextField_ || !dummyTextField_->isEditing())
        return;
    (void)commentField_->becomeFirstResponder(); // a refusal keeps the bar up with the hidden field focused
    scrollToStartOfComments();
}

void VoruzaPublishCommentPanelInternal::scrollToStartOfComments()
{
    const long comments = sectionFromCommentPanelCellType(PanelCellType::Comment);
    const long respond = sectionFromCommentPanelCellType(PanelCellType::Respond);
    if (collectionView_->numberOfItemsInSection(comments) > 0)
        collectionView_->scrollToItemAtIndexPath(ns::IndexPath::indexPathForItem(0, comments),
                                                 ui::CollectionViewScrollPositionBottom, true);
    else if (collectionView_->numberOfItemsInSection(respond) > 0)
        collectionView_->scrollToItemAtIndexPath(ns::IndexPath::indexPathForItem(0, respond),
                                                 ui::CollectionViewScrollPositionBottom, true);
}

bool VoruzaPublishCommentPanelInternal::isWhitespaceAndNewlinesString(const std::optional<std::string>& text)
{
    // The viewers' rule, so a comment the panel posts is one they would post too.
    return GXStringUtilities::isWhitespaceAndNewlinesString(text);
}

bool VoruzaPublishCommentPanelInternal::textFieldShouldChangeCharactersInRange(ui::TextField&, cg::TextRange,
                                                                               const std::string&)
{
    // Post follows the text once the edit is made (the field's editing-changed action).
    return true;
}

void VoruzaPublishCommentPanelInternal::updatePostButton()
{
    postButton_->setEnabled(!isWhitespaceAndNewlinesString(commentField_->text()));
}

bool VoruzaPublishCommentPanelInternal::textFieldShouldReturn(ui::TextField&)
{
    postComment();
    return false;
}

void VoruzaPublishCommentPanelInternal::endCommentEditing()
{
    postButton_->setEnabled(false);
    (void)commentField_->resignFirstResponder();   // a field that keeps focus only keeps the bar up
    (void)dummyTextField_->resignFirstResponder(); // as above
    (void)view()->endEditing(true);                // forced: nothing is left editing
}

void VoruzaPublishCommentPanelInternal::postComment()
{
    endCommentEditing();
    const std::string text = commentField_->text();
    commentField_->setText("");
    if (isWhitespaceAndNewlinesString(text))
        return;
    if (auto source = commentPanelDelegate_.lock())
        source->publishComment(text);
}

void VoruzaPublishCommentPanelInternal::restoreComment(const std::string& text)
{
    if (!commentField_ || !commentField_->text().empty())
        return;
    commentField_->setText(text);
    updatePostButton();
}

void VoruzaPublishCommentPanelInternal::dismissKeyboard(ui::GestureRecognizer& recognizer)
{
    if (!inputBar_ || recognizer.locationInView(inputBar_.get()).y >= 0)
        return;
    (void)commentField_->resignFirstResponder();   // a field that keeps focus only keeps the bar up
    (void)dummyTextField_->resignFirstResponder(); // as above
    (void)view()->endEditing(true);                // forced: nothing is left editing
}

void VoruzaPublishCommentPanelInternal::dismissPanel()
{
    if (dismissAction_)
        dismissAction_();
}

// Front.

std::shared_ptr<VoruzaPublishCommentPanel>
VoruzaPublishCommentPanel::initWithProjectId(const ns::Value& projectId,
                                             const std::shared_ptr<VoruzaPublishCommentPanelDelegate>& host)
{
    auto panel = std::make_shared<VoruzaPublishCommentPanel>();
    panel->externalCommentPanelDelegate_ = host;
    auto tracker = VoruzaPublishUnreadProjectCommentsDelegate::internalDelegateWithCommentsDelegate(host);
    panel->unreadCommentsDelegate_ = tracker;
    panel->commentPanelDelegate_ =
        VoruzaPublishProjectCommentPanelDelegate::initWithProjectId(projectId, host, tracker, panel);
    panel->made();
    return panel;
}

std::shared_ptr<VoruzaPublishCommentPanel>
VoruzaPublishCommentPanel::initWithWorkInProgressId(const ns::Value& workInProgressId,
                                                    const std::shared_ptr<VoruzaPublishCommentPanelDelegate>& host)
{
    auto panel = std::make_shared<VoruzaPublishCommentPanel>();
    panel->externalCommentPanelDelegate_ = host;
    auto tracker = VoruzaPublishUnreadWipCommentsDelegate::internalDelegateWithCommentsDelegate(host);
    panel->unreadCommentsDelegate_ = tracker;
    panel->commentPanelDelegate_ =
        VoruzaPublishWipCommentPanelDelegate::initWithWorkInProgressId(workInProgressId, host, tracker, panel);
    panel->made();
    return panel;
}

void VoruzaPublishCommentPanel::made()
{
    commentPanel_ =
        VoruzaPublishCommentPanelInternal::initWithCommentPanelDelegate(commentPanelDelegate_, unreadCommentsDelegate_);
    std::weak_ptr<VoruzaPublishCommentPanel> weak = shared_from_this();
    commentPanel_->setDismissAction([weak] {
        if (auto self = weak.lock(); self && self->commentPopover_)
            self->commentPopover_->dismissByUser();
    });
    setAccentColor(VoruzaPublishUIColorWithHex(0x59B45B, 1));
}

VoruzaPublishCommentPanel::~VoruzaPublishCommentPanel()
{
    // The inner panel ends its observations while the source and the tracker still exist.
    commentPanel_.reset();
}

void VoruzaPublishCommentPanel::setAccentColor(std::optional<ui::Color> color)
{
    accentColor_ = color;
    if (commentPanelDelegate_)
        commentPanelDelegate_->setAccentColor(color);
}

void VoruzaPublishCommentPanel::presentPanel(const ui::Rect& rect, const std::shared_ptr<ui::View>& inView,
                                             unsigned long permittedArrowDirections, bool animated)
{
    commentPopover_ = VoruzaCommonPopoverController::initWithContentViewController(commentPanel_);
    commentPopover_->setDelegate(std::weak_ptr<VoruzaCommonPopoverControllerDelegate>(shared_from_this()));
    commentPopover_->setPopoverBackgroundViewClass(popoverBackgroundViewClass_);
    commentPopover_->setPopoverContentSize(VoruzaPublishCommentPanelInternal::panelSize(), false);
    commentPopover_->setPopoverLayoutMargins({0, 0, 0, 0});
    if (permittedArrowDirections == ui::PopoverArrowDirectionUnknown) {
        ui::Point origin = commentPopover_->popoverContentOrigin();
        origin.y += 50;
        commentPopover_->setPopoverContentOrigin(origin, false);
        ui::Size size = commentPopover_->popoverContentSize();
        size.height -= 50;
        commentPopover_->setPopoverContentSize(size, false);
        commentPopover_->pinPopoverToPhoneScreenBottomAnimated(true);
    }
    commentPopover_->presentPopoverFromRect(rect, inView, permittedArrowDirections, animated);
}

void VoruzaPublishCommentPanel::dismissPanelAnimated(bool animated)
{
    if (!commentPopover_)
        return;
    commentPopover_->dismissPopoverAnimated(animated);
    // The popover tells no one of a dismissal asked for: the host hears it here, as for the user's.
    closed();
}

void VoruzaPublishCommentPanel::popoverControllerDidDismissPopover(VoruzaCommonPopoverController&)
{
    closed();
}

void VoruzaPublishCommentPanel::closed()
{
    // Whoever is told may let go of the panel: it stays alive until this returns.
    auto self = shared_from_this();
    commentPopover_.reset();
    auto host = std::move(externalCommentPanelDelegate_);
    externalCommentPanelDelegate_.reset();
    if (host)
        host->commentPanelClosed(this);
}

void VoruzaPublishCommentPanel::popoverControllerWillRepositionPopoverToRect(VoruzaCommonPopoverController&,
                                                                             ui::Rect& rect,
                                                                             std::shared_ptr<ui::View>& view)
{
    if (externalCommentPanelDelegate_)
        externalCommentPanelDelegate_->commentPanelWillRepositionToRect(this, rect, view);
}

void VoruzaPublishCommentPanel::commentNotPublished(const std::string& text)
{
    if (commentPanel_)
        commentPanel_->restoreComment(text);
}
