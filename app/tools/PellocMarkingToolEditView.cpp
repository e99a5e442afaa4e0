/*
 * Lays out a one-row panel for the current marking tool, with size and flow sliders, a blend mode
 * section and a Done button, plus the small table that picks a blend mode. Slider moves and blend
 * picks go out through ToolCommands, and model changes come back through observers to toolChanged,
 * which reloads the controls. That reload therefore has to tolerate changes the panel caused
 * itself. The blend section collapses for an eraser, and the panel's width, its centre and the
 * Done button follow.
 */
#include "app/tools/PellocMarkingToolEditView.h"

#include "app/model/AppData.h"
#include "app/model/AppState.h"
#include "app/model/MarkingTool.h"
#include "app/model/Model.h"
#include "app/model/ViewConstants.h"
#include "app/tools/PellocMarkingToolMenu.h"
#include "app/tools/ToolImages.h"
#include "app/tools/base/PellocConstants.h"
#include "app/tools/base/ToolCommands.h"
#include "imagepanel/MYRSnapSliderView.h"
#include "imagepanel/MYRUIButtonHelpers.h"
#include "kit/Localization.h"
#include "kit/utils/TWKUIUtilities.h"
#include "platform/ui/controls/BezierPath.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"

#include <cmath>

namespace {
// A change on any of these paths triggers the same full reload in toolChanged, which does not need
// to know which value moved.
const char* const kToolPaths[] = {
    "instance.appData.appState.currentMarkingTool", "instance.appData.appState.currentMarkingTool.brushGuid",
    "instance.appData.appState.currentMarkingTool.width", "instance.appData.appState.currentMarkingTool.flow",
    "instance.appData.appState.currentMarkingTool.blending"};
constexpr double kLabelX = 15;
constexpr double kLabelWidth = 92;
constexpr double kMaxLabelWidth = 215;
constexpr double kMaxBlendViewWidth = 265;
constexpr double kBlendDuration = 0.5;

// Yields null when the model, its app data or the app state is missing, so callers have to test
// the result.
std::shared_ptr<MarkingTool> currentTool()
{
    auto model = Model::instance();
    auto state = model && model->appData() ? model->appData()->appState() : nullptr;
    return state ? state->currentMarkingTool() : nullptr;
}

// Narrowing to single precision first drops tiny excesses that would otherwise add a whole point:
// 100.00000001 becomes 100 and stays 100 instead of turning into 101.
double ceilSingle(double v)
{
    return double(std::ceil(float(v)));
}

// The panel centred on the landscape screen.
double centredX(double width)
{
    // Rounding up keeps the left edge on a whole point: a screen of 1024 and a panel of 725 give
    // 149.5, which becomes 150.
    return ceilSingle((ViewConstants::appFrame().width() - width) / 2);
}
} // namespace

// The chooser.

std::shared_ptr<BlendModeChooserViewController> BlendModeChooserViewController::initWithStyle(ui::TableViewStyle style)
{
    return make<BlendModeChooserViewController>(style);
}

std::string BlendModeChooserViewController::indexToName(long row)
{
    return PellocMarkingToolUtils::modeToName(indexToMode(row));
}

std::int32_t BlendModeChooserViewController::indexToMode(long row)
{
    // Row and mode numbers coincide for the three rows; a row outside them falls back to mode 0.
    return row == 1 || row == 2 ? std::int32_t(row) : 0;
}

void BlendModeChooserViewController::viewWillAppear(bool animated)
{
    ui::TableViewController::viewWillAppear(animated);
    auto table = tableView();
    double widest = 0;
    for (long row = 0; row < 3; ++row)
        widest = std::max(widest, PellocMarkingToolUtils::findWidth(indexToName(row)));
    const double tableWidth = table->bounds().width();
    setPreferredContentSize(widest > tableWidth ? ui::Size{tableWidth, 110} : ui::Size{widest + 16 + 15 + 40, 110});
    table->setSeparatorInset(PellocMarkingToolUtils::blendModeTableViewCellInsets());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setScrollEnabled(false);
    // Three rows of 30 plus the top inset of 10 take up 100 of the 110-point content height, which
    // leaves 10 below the last row and nothing to scroll.
    table->setRowHeight(30);
    table->setContentInset({10, 0, 0, 0});
    table->reloadData();
}

std::shared_ptr<ui::TableViewCell>
BlendModeChooserViewController::tableViewCellForRowAtIndexPath(ui::TableView& table, const ns::IndexPath& path)
{
    auto cell = table.dequeueReusableCellWithIdentifier("Cell");
    if (!cell)
        cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "Cell");
    // The cell may be a reused one from another row, so text, colours and accessory are all set
    // again, including the explicit None that clears an old check mark.
    cell->textLabel()->setText(indexToName(path.row()));
    cell->textLabel()->setFont(PellocMarkingToolUtils::labelTextFont());
    cell->textLabel()->setTextColor(PellocMarkingToolUtils::labelTextColor());
    // A white background replaces the standard selection highlight.
    auto selected = ui::View::create();
    selected->setBackgroundColor(ui::Color{1, 1, 1, 1});
    cell->setSelectedBackgroundView(selected);
    cell->setAccessoryType(indexToMode(path.row()) == blendMode_ ? ui::TableViewCellAccessoryType::Checkmark
                                                                 : ui::TableViewCellAccessoryType::None);
    return cell;
}

void BlendModeChooserViewController::tableViewDidSelectRowAtIndexPath(ui::TableView&, const ns::IndexPath& path)
{
    // The chooser just reports the pick; the panel that acts as delegate issues the command and
    // closes the popover.
    if (auto d = delegate())
        d->blendModeChooserDidSelect(indexToMode(path.row()));
}

// The panel.

std::shared_ptr<PellocMarkingToolEditView>
PellocMarkingToolEditView::initWithFrame(const ui::Rect& frame, std::weak_ptr<PellocMarkingToolViewDelegate> delegate)
{
    auto view = make<PellocMarkingToolEditView>();
    view->setFrame(frame);
    view->delegate_ = std::move(delegate);
    // build calls shared_from_this, which needs a shared_ptr that already owns the view, so this
    // cannot be done in the constructor. The delegate is stored beforehand because build ends in
    // toolChanged, which may call it at once.
    view->build();
    return view;
}

PellocMarkingToolEditView::~PellocMarkingToolEditView()
{
    // The observers capture a raw this and would otherwise call into a destroyed panel.
    ns::ClassObject::named("Model")->removeObserver(this);
}

// Builds one icon and slider pair and returns the slider view for the caller to keep. The label
// serves both as accessibility label and as the name of the selector, and action is the member
// function run when the slider's value changes.
std::shared_ptr<MYRSnapSliderView> PellocMarkingToolEditView::createSection(double x, const std::string& icon,
                                                                            const std::string& label,
                                                                            void (PellocMarkingToolEditView::*action)())
{
    const double h = bounds().height();
    auto section = ui::View::create();
    section->setFrame({x, 0, kSectionWidth, h});
    section->setBackgroundColor(PellocConstants::toolbarBackgroundColor());
    auto iconView =
        ui::ImageView::create(toolImage(icon).imageWithRenderingMode(cg::ImageRenderingMode::AlwaysTemplate));
    iconView->setFrame({0, 0, 46, h});
    iconView->setTintColor(ViewConstants::accentColor());
    iconView->setContentMode(ui::ViewContentMode::Center);
    section->addSubview(iconView);
    // The slider covers 51 to 278 within the section, leaving 5 points between it and the icon
    // area.
    auto slider = MYRSnapSliderView::initWithFrame({51, 0, 227, h});
    slider->slider()->setShouldFade(false);
    slider->slider()->setMinimumTrackTintColor(ViewConstants::accentColor());
    slider->slider()->setAccessibilityLabel(label);
    // The slider sits inside this view, so a strong pointer in its target would form a cycle and
    // the panel would never be freed.
    std::weak_ptr<PellocMarkingToolEditView> weak =
        std::static_pointer_cast<PellocMarkingToolEditView>(shared_from_this());
    slider->slider()->addTarget(ns::Selector(this, label,
                                             [weak, action] {
                                                 if (auto self = weak.lock())
                                                     ((*self).*action)();
                                             }),
                                ui::ControlEventValueChanged);
    section->addSubview(slider);
    addSubview(section);
    return slider;
}

void PellocMarkingToolEditView::addDivider(double x)
{
    auto divider = ui::View::create();
    divider->setFrame({x, 0, ViewConstants::dividerSize(), bounds().height()});
    divider->setBackgroundColor(PellocConstants::borderColor());
    addSubview(divider);
}

void PellocMarkingToolEditView::build()
{
    const double h = bounds().height();
    const double d = ViewConstants::dividerSize();
    blendViewWidth_ = kInitialBlendViewWidth;
    sizeSliderView_ = createSection(kSectionX, "pelloc_stroke_size.png", "PellocMarkingToolEditViewSizeSlider",
                                    &PellocMarkingToolEditView::sizeSliderValueChanged);
    addDivider(kFirstDividerX);
    flowSliderView_ =
        createSection(kFirstDividerX + d, "pelloc_stroke_opacity.png", "PellocMarkingToolEditViewFlowSlider",
                      &PellocMarkingToolEditView::flowSliderValueChanged);
    addDivider(kFirstDividerX + d + kSectionWidth);
    // This replaces blendViewWidth_ with the width measured for the label, and the divider and
    // Done button that follow are positioned from it, so it has to come before them.
    createBlendView(kFirstDividerX + kSectionWidth + 2 * d);
    addDivider(kFirstDividerX + kSectionWidth + 2 * d + blendViewWidth_);

    doneButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    doneButton_->setTitle(twk::LocalizeZString("$$$/PellocMarkingToolEditView/DoneButton/Title=Done"),
                          ui::ControlStateNormal);
    doneButton_->titleLabel()->setFont(PellocMarkingToolUtils::doneButtonTitleFont());
    doneButton_->setTitleColor(ViewConstants::accentColor(), ui::ControlStateNormal);
    doneButton_->setBackgroundColor(ui::Color{1, 1, 1, 1});
    // The inset of one point on all sides keeps the white button from covering the panel's
    // one-point border.
    doneButton_->setFrame(
        cg::insetRect({kFirstDividerX + kSectionWidth + 3 * d + blendViewWidth_, 0, kDoneWidth, h}, {1, 1, 1, 1}));
    twk::UIViewApplyRoundedCornerMask(*doneButton_, ui::RectCornerTopRight | ui::RectCornerBottomRight, 15);
    std::weak_ptr<PellocMarkingToolEditView> weak =
        std::static_pointer_cast<PellocMarkingToolEditView>(shared_from_this());
    doneButton_->addTarget(ns::Selector(this, "doneButtonTapped:",
                                        [weak] {
                                            if (auto self = weak.lock())
                                                self->doneButtonTapped();
                                        }),
                           ui::ControlEventTouchUpInside);
    doneButton_->setAccessibilityLabel(std::string("PellocMarkingToolEditDoneButton"));
    addSubview(doneButton_);

    twk::UIViewApplyRoundedCornersMaskWithBorder(*this, 20, PellocConstants::borderColor(), 1);
    setBackgroundColor(PellocConstants::toolbarBackgroundColor());

    // The first load comes after all controls exist, since toolChanged uses both sliders, the
    // blend section, its label and the Done button.
    toolChanged();
    for (const char* path : kToolPaths)
        ns::ClassObject::named("Model")->addObserver(this, path,
                                                     [this](const std::string&, ns::Object&) { toolChanged(); });
}

void PellocMarkingToolEditView::createBlendView(double x)
{
    const double h = bounds().height();
    blendView_ = ui::View::create();
    blendView_->setFrame(cg::insetRect({x, 0, kInitialBlendViewWidth, h}, {1, 0, 1, 0}));
    blendView_->setBackgroundColor(PellocConstants::toolbarBackgroundColor());
    // Clipping makes the label and the arrow button disappear as toggleBlendView shrinks the width
    // to 0.
    blendView_->setClipsToBounds(true);
    addSubview(blendView_);

    blendModeLabel_ = ui::Label::create({kLabelX, 0, kLabelWidth, h});
    // The longest text is put in just for measuring, so the section need not resize when the mode
    // changes. toolChanged later sets the name of the actual mode.
    blendModeLabel_->setText(PellocMarkingToolUtils::findLongestString());
    blendModeLabel_->setTextAlignment(cg::TextAlignment::Left);
    blendModeLabel_->setFont(PellocMarkingToolUtils::labelTextFont());
    blendModeLabel_->setTextColor(PellocMarkingToolUtils::labelTextColor());
    blendModeLabel_->setLineBreakMode(cg::LineBreakMode::ByTruncatingTail);
    double w = ceilSingle(blendModeLabel_->intrinsicContentSize().width);
    // The initial section width allows for a label of 92, so the section changes by the
    // difference: a text 70 wide makes it 22 narrower, one 110 wide makes it 18 wider. Past 265
    // the section stops growing, the label is held at 215 and longer text is truncated at its
    // tail.
    double sectionWidth = kInitialBlendViewWidth - (kLabelWidth - w);
    if (sectionWidth > kMaxBlendViewWidth) {
        w = kMaxLabelWidth;
        sectionWidth = kMaxBlendViewWidth;
    }
    blendModeLabel_->setFrame({kLabelX, 0, w, h});
    blendView_->addSubview(blendModeLabel_);

    std::weak_ptr<PellocMarkingToolEditView> weak =
        std::static_pointer_cast<PellocMarkingToolEditView>(shared_from_this());
    const ui::Size button = PellocMarkingToolUtils::blendModeButtonSize();
    // The label ends at 15 + w, so the button starts 5 points after it: with w = 70 the label ends
    // at 85 and the button begins at 90.
    blendButtonView_ = MYRUIButtonHelpers::createButtonWithFrame(
        {w + 20, 0, button.width, button.height}, PellocMarkingToolUtils::blendModeButtonHitSize(),
        "pelloc_down_arrow.png", std::string("pelloc_down_arrow.png"),
        ns::Selector(this, "blendButtonTapped:",
                     [weak] {
                         if (auto self = weak.lock())
                             self->blendButtonTapped();
                     }),
        blendView_, MYRButtonImages::Original, std::nullopt);
    blendButtonView_->setTintColor(ViewConstants::accentColor());
    blendButtonView_->setAccessibilityLabel(std::string("PellocMarkingToolEditViewBlendModeButton"));

    blendViewWidth_ = sectionWidth;
    ui::Rect f = blendView_->frame();
    blendView_->setFrame({f.minX(), f.minY(), sectionWidth, f.height()});
    // The panel's frame was passed in for the initial section width, so it is corrected by what
    // the measured width adds or takes away.
    resizeCentred(bounds().width() + (blendViewWidth_ - kInitialBlendViewWidth));
}

void PellocMarkingToolEditView::resizeCentred(double width)
{
    // Through bounds and centre: the tool bar moves the panel by a transform, which a new frame would undo.
    setBounds({0, 0, width, bounds().height()});
    // The centre is derived from the rounded left edge and not from the screen's middle: with a
    // screen of 1024 and a width of 725 it is 150 + 362.5 = 512.5. The vertical position is kept.
    setCenter({centredX(width) + width / 2, center().y});
}

void PellocMarkingToolEditView::toolChanged()
{
    auto tool = currentTool();
    // Without a tool the controls keep their last values.
    if (!tool)
        return;
    // A tool that cannot be edited has nothing to show here, so the panel asks its delegate to end
    // editing and leaves the controls untouched.
    if (!tool->isEditable()) {
        if (auto d = delegate_.lock())
            d->endEditingMarkingToolAnimate(true);
        return;
    }
    toggleBlendView();
    auto& size = *sizeSliderView_->slider();
    // The limits go in before the value because a slider clamps its value to its range. After a
    // tool with a maximum of 10, a width of 20 would otherwise stop at 10.
    size.setMinimumValue(tool->minimumWidth());
    size.setMaximumValue(tool->maximumWidth());
    sizeSliderView_->setDefaultValue(tool->defaultWidth());
    // The stored width goes in through the call that skips snapping, so a width close to the
    // default is shown as it is.
    sizeSliderView_->setValueWithoutSnapping(tool->width(), false);
    auto& flow = *flowSliderView_->slider();
    flow.setMinimumValue(tool->minimumFlow());
    flow.setMaximumValue(tool->maximumFlow());
    flowSliderView_->setDefaultValue(tool->defaultFlow());
    flowSliderView_->setValueWithoutSnapping(tool->flow(), false);
    // An eraser's blend section is collapsed, so its label is left alone.
    if (!tool->isEraser())
        blendModeLabel_->setText(PellocMarkingToolUtils::modeToName(tool->blending()));
}

void PellocMarkingToolEditView::toggleBlendView()
{
    auto tool = currentTool();
    const bool hide = tool && tool->isEraser();
    // The section's width doubles as its state: 0 is collapsed, blendViewWidth_ is open.
    // toolChanged calls this on each reload, and the early return keeps a repeated call from
    // applying the delta twice. The comparison also holds in mid-animation, as an animated frame
    // takes its final value at once.
    const double current = blendView_->frame().width();
    if ((hide && current == 0) || (!hide && current == blendViewWidth_))
        return;
    // One signed difference resizes the panel and moves Done: with a section of 200, hiding
    // narrows the panel by 200 and shifts Done 200 to the left, and showing reverses both.
    const double delta = hide ? -blendViewWidth_ : blendViewWidth_;
    ui::View::animateWithDuration(kBlendDuration, [this, hide, delta] {
        blendModeLabel_->setAlpha(hide ? 0 : 1);
        blendView_->setAlpha(hide ? 0 : 1);
        const ui::Rect b = blendView_->frame();
        blendView_->setFrame({b.minX(), b.minY(), hide ? 0 : blendViewWidth_, b.height()});
        resizeCentred(bounds().width() + delta);
        const ui::Rect done = doneButton_->frame();
        doneButton_->setFrame({done.minX() + delta, done.minY(), done.width(), done.height()});
    });
}

void PellocMarkingToolEditView::sizeSliderValueChanged()
{
    // The value passes through single precision on its way to the command, so 0.1 is sent as about
    // 0.100000001.
    ToolCommands::setWidth(double(float(sizeSliderView_->slider()->value())));
}

void PellocMarkingToolEditView::flowSliderValueChanged()
{
    ToolCommands::setFlow(double(float(flowSliderView_->slider()->value())));
}

void PellocMarkingToolEditView::doneButtonTapped()
{
    if (auto d = delegate_.lock())
        d->endEditingMarkingToolAnimate(true);
}

void PellocMarkingToolEditView::blendButtonTapped()
{
    auto tool = currentTool();
    // The button lies inside the blend section, so its rectangle is converted to the panel's
    // coordinates, the view the popover is presented from.
    const ui::Rect from = blendButtonView_->convertRectToView(blendButtonView_->bounds(), this);
    auto chooser = BlendModeChooserViewController::initWithStyle(ui::TableViewStyle::Plain);
    chooser->setDelegate(std::static_pointer_cast<PellocMarkingToolEditView>(shared_from_this()));
    // The mode is handed over before the popover appears, because the cells read it to place the
    // check mark. Without a tool, the first row is marked.
    chooser->setBlendMode(tool ? tool->blending() : 0);
    chooser->view()->setFrame({0, 0, 100, 100});
    auto popover = VoruzaCommonPopoverController::initWithContentViewController(chooser);
    // The chooser measures itself against its table as it appears, so the table starts out 100 wide.
    popover->setPopoverContentSize({100, 100}, false);
    popover->presentPopoverFromRect(from, std::static_pointer_cast<ui::View>(shared_from_this()),
                                    ui::PopoverArrowDirectionUp, true);
    popover->setDelegate(std::static_pointer_cast<PellocMarkingToolEditView>(shared_from_this()));
    popover->setBackgroundColor(ui::Color{1, 1, 1, 1});
    // The preferred size is computed in the chooser's viewWillAppear, so it is read after
    // presenting and replaces the provisional 100 by 100.
    popover->setPopoverContentSize(chooser->preferredContentSize(), true);
    // Kept so that blendModeChooserDidSelect can dismiss the popover once a mode is picked.
    blendModePopover_ = popover;
}

void PellocMarkingToolEditView::blendModeChooserDidSelect(std::int32_t mode)
{
    ToolCommands::setBlending(mode);
    if (blendModePopover_)
        blendModePopover_->dismissPopoverAnimated(true);
    blendModePopover_ = nullptr;
    // The label is set from the picked mode directly, so it does not depend on a model
    // notification; if toolChanged has already run for this mode, the same name is written again.
    blendModeLabel_->setText(PellocMarkingToolUtils::modeToName(mode));
}
