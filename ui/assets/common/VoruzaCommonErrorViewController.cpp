/*
 * Builds the error screen: a collection view with a single cell that holds a message, optional
 * retry and close buttons and a spinner. The controller keeps the message and the handlers and
 * copies them into the cell when the collection view asks for it, so they can be set before the
 * view loads. In the cell, a handler decides whether its button shows, and refreshButtons then
 * places the buttons to match. A retry tap starts the spinner before calling the handler, and a
 * close tap stops it first.
 */
#include "ui/assets/common/VoruzaCommonErrorViewController.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "ui/assets/common/VoruzaCommonHelpers.h"
#include "ui/assets/common/VoruzaUXCommon.h"

#include <cmath>

using ui::LayoutAttribute;
using ui::LayoutConstraint;
using ui::LayoutRelation;

namespace {

// The height the tablet layout centres the cell for.
constexpr double kCellHeight = 450;

// Falls back to the system font of the same size when the named font is not available.
cg::Font errorScreenFont(const char* name, double size)
{
    return cg::Font::fontWithName(name, size).value_or(cg::Font::systemFont(size));
}

// Without the framework bundle the key itself is shown, so the text is never missing altogether.
std::string errorScreenText(const std::string& key)
{
    auto bundle = VoruzaUXCommon::frameworkBundle();
    return bundle ? bundle->localizedString(key) : key;
}

bool errorScreenOnPad()
{
    return ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad;
}

// Ties item's attribute to other's attribute plus the constant, at multiplier 1. Trailing edges
// therefore take a negative constant to move inwards, as the label's -30 does.
ui::LayoutConstraintPtr pinEqual(const std::shared_ptr<ui::View>& item, LayoutAttribute attribute,
                                 const std::shared_ptr<ui::View>& other, LayoutAttribute otherAttribute,
                                 double constant)
{
    return LayoutConstraint::create(item, attribute, LayoutRelation::Equal, other, otherAttribute, 1, constant);
}

// A fixed size has no second item, hence the null view and NotAnAttribute.
ui::LayoutConstraintPtr pinConstant(const std::shared_ptr<ui::View>& item, LayoutAttribute attribute, double constant)
{
    return LayoutConstraint::create(item, attribute, LayoutRelation::Equal, nullptr, LayoutAttribute::NotAnAttribute, 1,
                                    constant);
}

} // namespace

// MARK: the cell

std::shared_ptr<VoruzaCommonErrorViewControllerCell> VoruzaCommonErrorViewControllerCell::create()
{
    auto cell = make<VoruzaCommonErrorViewControllerCell>();
    cell->setUpCell();
    cell->setFrame({0, 0, 768, kCellHeight});
    cell->awakeFromNib();
    return cell;
}

// Adds the controls to the content view but their constraints to the cell, which is an ancestor of
// both sides of each one. In a cell 450 high the centre is at 225: the label spans 130 to 220, the
// buttons 245 to 289, and the spinner is centred at 335.
void VoruzaCommonErrorViewControllerCell::awakeFromNib()
{
    const auto self = std::static_pointer_cast<VoruzaCommonErrorViewControllerCell>(shared_from_this());
    const auto& content = contentView();
    const cg::Color ink{63 / 255.0, 76 / 255.0, 86 / 255.0, 1};
    const cg::Color accent{32 / 255.0, 152 / 255.0, 245 / 255.0, 1};

    auto label = ui::Label::create();
    label->setFont(errorScreenFont("VoruzaClean-Light", 20));
    label->setTextColor(ink);
    label->setTextAlignment(cg::TextAlignment::Center);
    // Zero lifts the line limit, so a long message wraps within the label's fixed height.
    label->setNumberOfLines(0);
    label->setText(errorScreenText("IDS_CAPTION_NO_INTERNET_CONNECTION"));
    auto makeButton = [&](const std::string& key, void (VoruzaCommonErrorViewControllerCell::*action)()) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setTitle(errorScreenText(key), ui::ControlStateNormal);
        button->setTitleColor(accent, ui::ControlStateNormal);
        button->titleLabel()->setFont(errorScreenFont("VoruzaClean-Regular", 14));
        // A button stays hidden until it is given a handler.
        button->setHidden(true);
        button->addAction(ui::ControlEventTouchUpInside, self, action);
        return button;
    };
    auto retry = makeButton("IDS_CAPTION_RETRY_CAPS", &VoruzaCommonErrorViewControllerCell::retryButtonTouchUpInside);
    auto close = makeButton("IDS_CAPTION_CLOSE_CAPS", &VoruzaCommonErrorViewControllerCell::closeButtonTouchUpInside);
    auto spinner = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::Gray);
    for (const std::shared_ptr<ui::View>& view :
         {std::shared_ptr<ui::View>(label), std::shared_ptr<ui::View>(retry), std::shared_ptr<ui::View>(close),
          std::shared_ptr<ui::View>(spinner)}) {
        // Constraints made from the autoresizing mask would conflict with the ones added below.
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        content->addSubview(view);
    }
    const std::shared_ptr<ui::View> cell = self;
    addConstraints({
        pinEqual(label, LayoutAttribute::Leading, cell, LayoutAttribute::Leading, 30),
        pinEqual(label, LayoutAttribute::Trailing, cell, LayoutAttribute::Trailing, -30),
        pinEqual(label, LayoutAttribute::CenterY, cell, LayoutAttribute::CenterY, -50),
        pinConstant(label, LayoutAttribute::Height, 90),
        pinEqual(spinner, LayoutAttribute::CenterX, cell, LayoutAttribute::CenterX, 0),
        pinEqual(spinner, LayoutAttribute::CenterY, cell, LayoutAttribute::CenterY, 110),
    });
    // Only the vertical place and the size are fixed here; the horizontal place depends on which
    // buttons show and is left to refreshButtons.
    for (const auto& button : {retry, close})
        addConstraints({
            pinEqual(button, LayoutAttribute::Top, cell, LayoutAttribute::CenterY, 20),
            pinConstant(button, LayoutAttribute::Width, 120),
            pinConstant(button, LayoutAttribute::Height, 44),
        });
    // The members are set before the refresh, which does nothing while either button is missing.
    messageLabel_ = label;
    retryButton_ = retry;
    closeButton_ = close;
    spinner_ = spinner;
    refreshButtons();
}

// An empty handler hides the button again, which matters when a cell is reused. The buttons are
// not moved here: call refreshButtons once both handlers are set.
void VoruzaCommonErrorViewControllerCell::setRetryButtonHandler(std::function<void()> handler)
{
    retryHandler_ = std::move(handler);
    if (auto button = retryButton())
        button->setHidden(!retryHandler_);
}

void VoruzaCommonErrorViewControllerCell::setCloseButtonHandler(std::function<void()> handler)
{
    closeHandler_ = std::move(handler);
    if (auto button = closeButton())
        button->setHidden(!closeHandler_);
}

std::string VoruzaCommonErrorViewControllerCell::message() const
{
    auto label = messageLabel();
    return label ? label->text() : std::string();
}

void VoruzaCommonErrorViewControllerCell::setMessage(const std::string& message)
{
    if (auto label = messageLabel())
        label->setText(message);
}

void VoruzaCommonErrorViewControllerCell::startSpinner()
{
    if (auto view = spinner())
        view->startAnimating();
}

void VoruzaCommonErrorViewControllerCell::stopSpinner()
{
    if (auto view = spinner())
        view->stopAnimating();
}

// Places the buttons for their current visibility, so it must run after a handler setter has shown
// or hidden one. The layout is brought up to date before it returns.
void VoruzaCommonErrorViewControllerCell::refreshButtons()
{
    auto retry = retryButton();
    auto close = closeButton();
    if (!retry || !close)
        return;
    // The previous pair goes first; a button pinned both beside the centre and on it would have
    // conflicting constraints.
    removeConstraints(buttonConstraints_);
    const auto self = std::static_pointer_cast<ui::View>(shared_from_this());
    // In a cell 768 wide the centre is at 384: with both shown, close spans 256 to 376 and retry
    // 400 to 520. A lone button spans 324 to 444, and the hidden one lies at the same place.
    if (!retry->isHidden() && !close->isHidden())
        buttonConstraints_ = {pinEqual(retry, LayoutAttribute::Leading, self, LayoutAttribute::CenterX, 16),
                              pinEqual(close, LayoutAttribute::Trailing, self, LayoutAttribute::CenterX, -8)};
    else
        buttonConstraints_ = {pinEqual(retry, LayoutAttribute::CenterX, self, LayoutAttribute::CenterX, 0),
                              pinEqual(close, LayoutAttribute::CenterX, self, LayoutAttribute::CenterX, 0)};
    addConstraints(buttonConstraints_);
    updateConstraintsIfNeeded();
    layoutIfNeeded();
}

void VoruzaCommonErrorViewControllerCell::retryButtonTouchUpInside()
{
    // The local copy keeps the function alive if the handler replaces or clears retryHandler_
    // while it runs. With no handler the spinner does not start, as nothing would follow the tap.
    auto handler = retryHandler_;
    if (!handler)
        return;
    startSpinner();
    handler();
}

void VoruzaCommonErrorViewControllerCell::closeButtonTouchUpInside()
{
    // Stops the spinner even when there is no close handler, ending one that a retry left running.
    stopSpinner();
    if (auto handler = closeHandler_)
        handler();
}

// MARK: the screen

std::shared_ptr<VoruzaCommonErrorViewController> VoruzaCommonErrorViewController::create()
{
    return make<VoruzaCommonErrorViewController>();
}

void VoruzaCommonErrorViewController::registerScene()
{
    VoruzaUXCommon::registerCommonScene(VoruzaCommonErrorViewControllerIdentifier, [] { return create(); });
}

void VoruzaCommonErrorViewController::loadView()
{
    layout_ = ui::CollectionViewFlowLayout::create();
    layout_->setMinimumLineSpacing(0);
    // A starting size only; viewDidLayoutSubviews replaces it once the real bounds are known.
    layout_->setItemSize({768, kCellHeight});
    collectionView_ = ui::CollectionView::create({0, 0, 768, 1024}, layout_);
    collectionView_->setBackgroundColor(cg::Color{1, 1, 1, 1});
    collectionView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    // The class must be registered under this identifier before the data source dequeues a cell
    // with it.
    collectionView_->registerClass<VoruzaCommonErrorViewControllerCell>(VoruzaCommonErrorViewControllerCellIdentifier);
    collectionView_->setDataSource(std::static_pointer_cast<VoruzaCommonErrorViewController>(shared_from_this()));
    setView(collectionView_);
}

// Sizes the cell from the collection view's current bounds. Off the tablet it fills the whole
// view; on the tablet it keeps its fixed height and is placed by the top inset.
void VoruzaCommonErrorViewController::viewDidLayoutSubviews()
{
    ui::ViewController::viewDidLayoutSubviews();
    const ui::Size size = collectionView_->bounds().size;
    ui::EdgeInsets insets = layout_->sectionInset();
    ui::Size item = size;
    if (errorScreenOnPad()) {
        // The cell sits 50 points above the centre: for a height of 1024 the inset is 287 - 50 =
        // 237, so the cell spans 237 to 687.
        insets.top = std::round((size.height - kCellHeight) / 2) - 50;
        item.height = kCellHeight;
    }
    // The layout starts again at every change, and a new layout is a new pass: only changes are made.
    if (insets != layout_->sectionInset())
        layout_->setSectionInset(insets);
    if (item != layout_->itemSize())
        layout_->setItemSize(item);
}

long VoruzaCommonErrorViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long)
{
    return 1;
}

std::shared_ptr<ui::CollectionViewCell>
VoruzaCommonErrorViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                      const ns::IndexPath& path)
{
    auto cell = std::static_pointer_cast<VoruzaCommonErrorViewControllerCell>(
        view.dequeueReusableCellWithReuseIdentifier(VoruzaCommonErrorViewControllerCellIdentifier, path));
    // A dequeued cell may carry earlier state, so both handlers and the message are written each
    // time, empty ones included. The refresh comes last because it reads the visibility the
    // handlers set.
    cell->setCloseButtonHandler(closeHandler_);
    cell->setRetryButtonHandler(retryHandler_);
    cell->setMessage(message_);
    cell->refreshButtons();
    return cell;
}

// Before the view loads the message is only stored, and the cell picks it up when it is made.
// Afterwards the reload has the cell filled in again; an equal message skips it.
void VoruzaCommonErrorViewController::setMessage(const std::string& message)
{
    if (message == message_)
        return;
    message_ = message;
    if (collectionView_)
        collectionView_->reloadData();
}

// Returns the cell only if the collection view has it at the moment, and null before loading. It
// does not force a layout, unlike errorCell.
std::shared_ptr<VoruzaCommonErrorViewControllerCell> VoruzaCommonErrorViewController::shownCell() const
{
    if (!collectionView_)
        return nullptr;
    return std::dynamic_pointer_cast<VoruzaCommonErrorViewControllerCell>(
        collectionView_->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(0, 0)));
}

// Acts on the present cell alone: the controller does not remember the request, so without a cell
// the call has no effect.
void VoruzaCommonErrorViewController::startSpinner()
{
    if (auto cell = shownCell())
        cell->startSpinner();
}

void VoruzaCommonErrorViewController::stopSpinner()
{
    if (auto cell = shownCell())
        cell->stopSpinner();
}

// Lays the view out first, so that a cell still pending after loading or a reload exists when it
// is looked up. It does not load the view itself, so before loading the result is null, and so are
// those of the control accessors below.
std::shared_ptr<VoruzaCommonErrorViewControllerCell> VoruzaCommonErrorViewController::errorCell()
{
    if (!collectionView_)
        return nullptr;
    view()->layoutIfNeeded();
    return shownCell();
}

std::shared_ptr<ui::Label> VoruzaCommonErrorViewController::messageLabel()
{
    auto cell = errorCell();
    return cell ? cell->messageLabel() : nullptr;
}

std::shared_ptr<ui::Button> VoruzaCommonErrorViewController::closeButton()
{
    auto cell = errorCell();
    return cell ? cell->closeButton() : nullptr;
}

std::shared_ptr<ui::Button> VoruzaCommonErrorViewController::retryButton()
{
    auto cell = errorCell();
    return cell ? cell->retryButton() : nullptr;
}

std::shared_ptr<ui::ActivityIndicatorView> VoruzaCommonErrorViewController::spinner()
{
    auto cell = errorCell();
    return cell ? cell->spinner() : nullptr;
}
