/*
 * Builds the row of marking tool buttons, its sliding selection bar, the colour button and the
 * coaching tooltips. Taps and presses do not move the bar directly: they change the current tool
 * through ToolCommands, and the menu's observer on the model then runs toolChanged. Brush menu,
 * colour panel and tool editing are left to weakly held delegates. The tooltips are kept in slots
 * shared by the whole process, and closing the tool size one leads on to the one for new brushes.
 * withdrawTooltips and showDueTooltips work as a pair around the time the menu is off screen.
 */
#include "app/tools/PellocMarkingToolMenu.h"

#include "app/drawing/commands/AppModeCommands.h"
#include "app/drawing/DrawingScreenHost.h"
#include "app/drawing/PellocUtils.h"
#include "app/model/AppData.h"
#include "app/model/AppSettings.h"
#include "app/model/AppState.h"
#include "app/model/MarkingTool.h"
#include "app/model/Model.h"
#include "app/model/ViewConstants.h"
#include "app/organizer/base/CoachingCommands.h"
#include "app/organizer/base/CoachingTooltip.h"
#include "app/tools/ToolImages.h"
#include "app/tools/base/PellocConstants.h"
#include "app/tools/base/ToolCommands.h"
#include "brushdata/BrushesManager.h"
#include "imagepanel/MYRPopupMenu.h"
#include "kit/Localization.h"
#include "platform/foundation/text/Data.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/urls/URL.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/gestures/LongPressGestureRecognizer.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"

#include <array>
#include <cmath>
#include <functional>
#include <type_traits>
#include <numbers>

namespace {
// These paths begin at "instance" because they are observed on the Model class object, not on a
// model object. Each names every step down to the watched value.
constexpr const char* kCurrentToolPath = "instance.appData.appState.currentMarkingTool";
constexpr const char* kVideoTutorialPath = "instance.appData.appState.hasSeenPellocModeVideoTutorialView";
constexpr const char* kMarkingToolMenuColorPath = "instance.appData.appState.currentMarkingTool.color";
// toolChanged centres the selection bar by subtracting 20, half of this width, so the two numbers
// must change together.
constexpr double kButtonWidth = 40;
constexpr double kTooltipWidth = CoachingTooltip::kWidth;

// One entry of the menu's layout. The x is the button's left edge inside the menu, and hidden is
// its state before toolChanged first runs. The label goes to accessibility and is not a key, which
// is why two rows can both be "brush"; buttons are found by type.
struct ButtonRow {
    const char* label;
    std::int32_t type;
    double x;
    bool hidden;
};
// The chisel and watercolor rows share x 149, so only one of them may be visible at a time.
// Watercolor starts hidden, and toolChanged swaps the pair when either becomes the current tool.
constexpr std::array<ButtonRow, 7> kButtonRows{{{"pencil", kMarkingTypePencil, 0, false},
                                                {"pen", kMarkingTypePen, 46, false},
                                                {"brush", kMarkingTypeSmallCopic, 94, false},
                                                {"chisel", kMarkingTypeLargeCopic, 149, false},
                                                {"watercolor", kMarkingTypeWatercolor, 149, true},
                                                {"brush", kMarkingTypeBrush, 204, false},
                                                {"eraser", kMarkingTypeEraser, 268, false}}};

// Gives null when the model or its app data does not exist yet, so callers have one pointer to
// test instead of three.
std::shared_ptr<AppState> markingToolMenuAppState()
{
    auto model = Model::instance();
    return model && model->appData() ? model->appData()->appState() : nullptr;
}

std::shared_ptr<MarkingTool> markingToolMenuCurrentTool()
{
    auto state = markingToolMenuAppState();
    return state ? state->currentMarkingTool() : nullptr;
}

std::shared_ptr<ns::ClassObject> markingToolMenuModelClass()
{
    return ns::ClassObject::named("Model");
}

// A tap recogniser and a one-finger long press of that duration on the view, each calling back while it lives.
template <class V>
void addTapAndPress(const std::shared_ptr<V>& view, double pressSeconds,
                    std::type_identity_t<std::function<void(V&, ui::GestureRecognizer&)>> onTap,
                    std::type_identity_t<std::function<void(V&, ui::GestureRecognizer&)>> onPress)
{
    // A weak pointer is captured because the view keeps its recognisers, and a strong one would
    // make a cycle that never frees the view. The callbacks' parameter types take no part in
    // template deduction, so V comes from the view alone and callers can pass plain lambdas.
    std::weak_ptr<V> weak = view;
    auto tap = ui::TapGestureRecognizer::create();
    tap->addTarget(view.get(), "handleTap:", [weak, onTap](ui::GestureRecognizer& g) {
        if (auto self = weak.lock())
            onTap(*self, g);
    });
    view->addGestureRecognizer(tap);
    auto press = ui::LongPressGestureRecognizer::create();
    press->setMinimumPressDuration(pressSeconds);
    press->setNumberOfTouchesRequired(1);
    press->addTarget(view.get(), "handlePress:", [weak, onPress](ui::GestureRecognizer& g) {
        if (auto self = weak.lock())
            onPress(*self, g);
    });
    view->addGestureRecognizer(press);
}

// Returns a reference, so callers both read and assign through it. The array is static: all menus
// share the same three slots, and the values of Tooltip must stay within 0 to 2 to index it.
std::shared_ptr<MYRPopupMenu>& slot(PellocMarkingToolMenu::Tooltip kind)
{
    static std::shared_ptr<MYRPopupMenu> slots[3];
    return slots[static_cast<int>(kind)];
}
} // namespace

// Utilities.

cg::Font PellocMarkingToolUtils::labelTextFont()
{
    return ViewConstants::uiLightFontWithSize(15);
}

cg::Font PellocMarkingToolUtils::doneButtonTitleFont()
{
    return ViewConstants::uiLightFontWithSize(17);
}

std::string PellocMarkingToolUtils::normalBlendMode()
{
    return twk::LocalizeZString("$$$/PellocMarkingToolEditView/NormalBlendMode=Normal");
}

std::string PellocMarkingToolUtils::pigmentBlendMode()
{
    return twk::LocalizeZString("$$$/PellocMarkingToolEditView/PigmentBlendMode=Blend");
}

std::string PellocMarkingToolUtils::minMulBlendMode()
{
    return twk::LocalizeZString("$$$/PellocMarkingToolEditView/Min-MulBlendMode=Combine");
}

// Mode 1 is the pigment name and 2 the min-mul name. Everything else, including 0 and unknown or
// negative numbers, falls back to the normal name, so the result is never empty for want of a
// case.
std::string PellocMarkingToolUtils::modeToName(std::int32_t mode)
{
    switch (mode) {
    case 1:
        return pigmentBlendMode();
    case 2:
        return minMulBlendMode();
    default:
        return normalBlendMode();
    }
}

double PellocMarkingToolUtils::findWidth(const std::string& text)
{
    cg::TextAttributes attributes;
    attributes.font = labelTextFont();
    // Text wider than 215 wraps, so the result reflects the widest line and not the whole string
    // on one line. The height of 1e9 is in effect no limit.
    const cg::Rect box = cg::AttributedString(text, attributes)
                             .boundingRectWithSize({215, 1e9}, cg::StringDrawingUsesLineFragmentOrigin);
    // Rounds up so that a label of this width does not cut its text: 42.2 becomes 43. Narrowing to
    // float first drops tiny excesses, so 42.00000001 stays 42 instead of growing to 43.
    return double(std::ceil(float(box.width())));
}

// Compares the localized names by drawn width and not by character count, since the widest one
// depends on language and font. With widths of 50 for normal, 40 for pigment and 60 for min-mul,
// the first test fails and the second returns min-mul. With 50, 60 and 60 the first test already
// returns pigment.
std::string PellocMarkingToolUtils::findLongestString()
{
    const std::string normal = normalBlendMode(), pigment = pigmentBlendMode(), minMul = minMulBlendMode();
    const double n = findWidth(normal), p = findWidth(pigment), m = findWidth(minMul);
    // Normal wins any tie it is in; a tie of the other two gives either, since both are the widest and the
    // label sized by the answer shows whichever mode is set.
    if (p > n && p >= m)
        return pigment;
    if (m > n && m > p)
        return minMul;
    return normal;
}

// One tool button.

std::shared_ptr<PellocMarkingToolView>
PellocMarkingToolView::initWithFrame(const ui::Rect& frame, std::shared_ptr<MarkingTool> tool,
                                     const std::string& imageName, const std::string& label,
                                     std::weak_ptr<BrushMenuDelegate> brushMenuDelegate,
                                     std::weak_ptr<PellocMarkingToolViewDelegate> markingToolDelegate)
{
    auto view = make<PellocMarkingToolView>();
    view->setFrame(frame);
    view->markingTool_ = std::move(tool);
    view->label_ = label;
    view->brushMenuDelegate_ = std::move(brushMenuDelegate);
    view->markingToolDelegate_ = std::move(markingToolDelegate);
    // The brush's name is empty: it shows its brush's picture instead.
    if (!imageName.empty())
        view->image_ = toolImage(imageName);
    const ui::Rect b = view->bounds();
    view->iconView_ = ui::ImageView::create(view->image_);
    view->iconView_->setFrame(b);
    view->iconView_->setContentMode(ui::ViewContentMode::Top);
    view->iconView_->setAccessibilityLabel(label);
    view->addSubview(view->iconView_);

    view->brushView_ = ui::ImageView::create();
    // Width and height are swapped on purpose, because the quarter turn below swaps them back. In
    // a button 40 wide and 100 high the view is laid out as 100 by 40 and covers 40 by 100 once
    // turned.
    view->brushView_->setFrame({0, 0, b.height(), b.width()});
    view->brushView_->setClipsToBounds(true);
    view->brushView_->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    view->brushView_->setTransform(cg::AffineTransform::rotation(std::numbers::pi / 2));
    // Placed by its centre, which the rotation leaves where it is, and raised by 15 from the
    // middle: a 40 by 100 button gives the point (20, 35).
    view->brushView_->setCenter({b.minX() + b.width() / 2, b.minY() + b.height() / 2 - 15});
    view->addSubview(view->brushView_);

    addTapAndPress(
        view, kPressDuration, [](PellocMarkingToolView& self, ui::GestureRecognizer&) { self.handleTap(); },
        [](PellocMarkingToolView& self, ui::GestureRecognizer&) { self.handlePress(); });

    // Only the brush button follows its tool's guid, as its picture depends on the chosen brush.
    // The callback captures the view raw, so the registration must not outlive the view. The
    // direct call afterwards loads the first picture without waiting for a change.
    if (view->type() == kMarkingTypeBrush && view->markingTool_) {
        view->toolObserver_ = view->markingTool_->addObserver(
            "brushGuid", [raw = view.get()](const std::string&, ns::Object&) { raw->updateBrushTool(); });
        view->updateBrushTool();
    }
    return view;
}

PellocMarkingToolView::~PellocMarkingToolView() = default;

// Gives -1 for a button without a tool.
std::int32_t PellocMarkingToolView::type() const
{
    return markingTool_ ? markingTool_->markingType() : -1;
}

// The outcome depends on whether this button's tool is already current, compared by object and not
// by type. If not, the tool is selected. If it is, a brush opens the brush menu and other tools
// report a reselection. A brush whose menu delegate is gone falls through to the reselection as
// well.
void PellocMarkingToolView::handleTap()
{
    auto current = markingToolMenuCurrentTool();
    const bool same = current && current == markingTool_;
    if (same && current->markingType() == kMarkingTypeBrush) {
        if (auto d = brushMenuDelegate_.lock()) {
            d->openBrushMenuFromView(std::static_pointer_cast<ui::View>(shared_from_this()));
            return;
        }
    }
    if (same) {
        if (auto d = markingToolDelegate_.lock())
            d->markingToolReselected(type());
        return;
    }
    ToolCommands::setCurrentMarkingTool(type());
}

void PellocMarkingToolView::handlePress()
{
    if (!markingTool_ || !markingTool_->isEditable())
        return;
    // The tool is made current before editing is announced, since the editor works on the current
    // tool. Reversing the two would start the edit while another tool is still selected.
    ToolCommands::setCurrentMarkingTool(type());
    if (auto d = markingToolDelegate_.lock())
        d->startEditingMarkingTool(type(), true);
}

void PellocMarkingToolView::updateBrushTool()
{
    // The conditional produces a temporary optional, which this reference keeps alive to the end
    // of the function. It is therefore a copy and does not change if the tool's guid does.
    const auto& guid = markingTool_ ? markingTool_->brushGuid() : std::nullopt;
    if (!guid || guid->empty() || guid == brushGuid_)
        return;
    // Remembered before the picture is looked up, so a repeated notice with the same guid ends at
    // the test above without reading the file again, even if no picture was found the first time.
    brushGuid_ = guid;
    auto brushes = BrushesManager::instance();
    auto info = brushes ? brushes->getBrushInfo(guid) : nullptr;
    // The brush's own tool picture, else its texture.
    std::string text = info ? info->objectForKey("toolPictureURL").stringOr() : std::string();
    if (text.empty() && info)
        text = info->objectForKey("toolTipURL").stringOr();
    if (text.empty())
        return;
    // Read at once on the main thread, so only a local file: any other address keeps the picture.
    auto url = ns::URL::URLWithString(text);
    if (!url || !url->isFileURL())
        return;
    auto data = ns::Data::dataWithContentsOfFile(url->path());
    if (!data)
        return;
    // The image and the view are changed only after a successful decode, so they stay in step. An
    // empty result or an exception leaves the previous picture showing, and the exception is
    // logged instead of reaching the observer that called.
    try {
        cg::Image picture = cg::decodeImage(data->vector());
        if (!picture)
            return;
        image_ = picture;
        brushView_->setImage(picture);
    } catch (const std::exception& e) {
        ns::logWarning("PellocMarkingToolView: the brush picture " + url->path() + " is unreadable: " + e.what());
    }
}

// The colour button.

std::shared_ptr<PellocMarkingToolColorButtonView>
PellocMarkingToolColorButtonView::initWithFrame(const ui::Rect& frame, std::weak_ptr<ColorPanelDelegate> delegate)
{
    auto view = make<PellocMarkingToolColorButtonView>();
    view->setFrame(frame);
    view->delegate_ = std::move(delegate);
    view->outlineView_ = ui::ImageView::create(toolImage("tools_color_outline.png"));
    view->outlineView_->setFrame(view->bounds());
    view->outlineView_->setContentMode(ui::ViewContentMode::Center);
    view->addSubview(view->outlineView_);
    view->automationButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    view->automationButton_->setFrame(view->bounds());
    // With interaction off, touches go past this button to the enclosing view, whose recognisers
    // do the work. The button only carries the accessibility label; switching interaction on would
    // let it take the taps.
    view->automationButton_->setUserInteractionEnabled(false);
    view->automationButton_->setAccessibilityLabel(std::string("colorButton"));
    view->addSubview(view->automationButton_);

    addTapAndPress(
        view, kPressDuration, [](PellocMarkingToolColorButtonView& self, ui::GestureRecognizer&) { self.handleTap(); },
        [](PellocMarkingToolColorButtonView& self, ui::GestureRecognizer& g) { self.handlePress(g); });
    // Observes the whole path down to the colour, so the button has to follow a change of tool as
    // well as a new colour on the same tool. The direct call below sets the first colour, and it
    // needs outlineView_ to exist already.
    view->colorObserver_ = markingToolMenuModelClass()->addObserver(
        kMarkingToolMenuColorPath, [raw = view.get()](const std::string&, ns::Object&) { raw->colorChanged(); });
    view->colorChanged();
    return view;
}

PellocMarkingToolColorButtonView::~PellocMarkingToolColorButtonView() = default;

// Without a current tool the colour is empty, and that empty value is passed on both as background
// and to the lightness test. The outline shows only for colours judged light, which would
// otherwise be hard to tell from a light surrounding.
void PellocMarkingToolColorButtonView::colorChanged()
{
    auto tool = markingToolMenuCurrentTool();
    const std::optional<cg::Color> color = tool ? std::optional<cg::Color>(tool->color()) : std::nullopt;
    setBackgroundColor(color);
    outlineView_->setHidden(!PellocUtils::isLightColor(color));
}

void PellocMarkingToolColorButtonView::handleTap()
{
    if (auto d = delegate_.lock())
        d->openColorPanelFromView(std::static_pointer_cast<ui::View>(shared_from_this()));
}

void PellocMarkingToolColorButtonView::handlePress(ui::GestureRecognizer& press)
{
    // In the tool bar's coordinates: the tool bar covers the whole screen from its top left.
    const ui::View* bar = this;
    // Climbs until it meets the tool bar by class name, or stops at the topmost view if there is
    // none, so bar is never null. Renaming that class would silently change the coordinates used
    // below.
    while (bar->superview() && std::string(bar->className()) != "PellocToolsView")
        bar = bar->superview();
    const ui::Point at = press.locationInView(bar);
    auto host = DrawingScreenHost::current();
    // One long press drives the whole eyedropper gesture: began, any number of changes, then
    // either ended or cancelled. The host is fetched anew for each event and may be null, in which
    // case the movement is skipped.
    switch (press.state()) {
    case ui::GestureRecognizerState::Began:
        // The mode is switched before the host is told to begin, so the eyedropper starts with the
        // app already in its mode. This happens even when there is no host.
        AppModeCommands::setAppMode(AppMode::Eyedropper);
        if (host)
            host->beginMoveEyedropperToPosition(at);
        break;
    case ui::GestureRecognizerState::Changed:
        if (host)
            host->continueMoveEyedropperToPosition(at);
        break;
    case ui::GestureRecognizerState::Ended:
        if (host)
            host->endMoveEyedropperToPosition(at);
        break;
    case ui::GestureRecognizerState::Cancelled:
        if (host)
            host->cancelMoveEyedropper();
        break;
    default:
        break;
    }
}

// The menu.

std::shared_ptr<PellocMarkingToolMenu>
PellocMarkingToolMenu::initWithFrame(const ui::Rect& frame, std::weak_ptr<ColorPanelDelegate> colorPanelDelegate,
                                     std::weak_ptr<BrushMenuDelegate> brushMenuDelegate,
                                     std::weak_ptr<PellocMarkingToolViewDelegate> markingToolDelegate)
{
    auto menu = make<PellocMarkingToolMenu>();
    menu->setFrame(frame);
    // Runs after the frame is set, because the buttons and the selection bar take their height
    // from the bounds.
    menu->build(std::move(colorPanelDelegate), std::move(brushMenuDelegate), std::move(markingToolDelegate));
    return menu;
}

void PellocMarkingToolMenu::build(std::weak_ptr<ColorPanelDelegate> colorPanelDelegate,
                                  std::weak_ptr<BrushMenuDelegate> brushMenuDelegate,
                                  std::weak_ptr<PellocMarkingToolViewDelegate> markingToolDelegate)
{
    // Without an app state no tool is found and the menu has no tool buttons, though the selection
    // bar is still made.
    auto state = markingToolMenuAppState();
    const double height = bounds().height();
    for (const ButtonRow& row : kButtonRows) {
        std::shared_ptr<MarkingTool> tool;
        if (state)
            if (auto it = state->availableMarkingTools().find(std::uint32_t(row.type));
                it != state->availableMarkingTools().end())
                tool = it->second;
        // A tool the app state does not offer gets no button and no entry in markingButtons_, and
        // its place stays empty because each x is fixed. Later lookups by type must therefore
        // allow for a missing entry.
        if (!tool)
            continue;
        auto button = PellocMarkingToolView::initWithFrame({row.x, 0, kButtonWidth, height}, tool, tool->imageName(),
                                                           row.label, brushMenuDelegate, markingToolDelegate);
        button->setHidden(row.hidden);
        addSubview(button);
        markingButtons_[row.type] = button;
    }
    const double barHeight = PellocConstants::selectionBarHeight();
    selectionIndicatorBar_ = ui::View::create();
    // Sits along the bottom edge: with a height of 60 and a bar of 3, its top is at 57. The x of 0
    // is provisional until toolChanged places it.
    selectionIndicatorBar_->setFrame({0, height - barHeight, kButtonWidth, barHeight});
    selectionIndicatorBar_->setBackgroundColor(ViewConstants::accentColor());
    addSubview(selectionIndicatorBar_);
    // The delegate is tested once, here: if it is already gone, the menu has no colour button and
    // colorButton_ stays null.
    if (colorPanelDelegate.lock()) {
        const ui::Size size = PellocConstants::colorButtonSize();
        colorButton_ = PellocMarkingToolColorButtonView::initWithFrame({kColorButtonX, 0, size.width, size.height},
                                                                       colorPanelDelegate);
        addSubview(colorButton_);
    }
    // Needs the buttons and the selection bar made above. It places the bar without animation, so
    // the menu does not appear with the bar sliding in from the left.
    toolChanged(false);
    // The callbacks capture this raw, so the registrations kept in observers_ must end no later
    // than the menu does.
    observers_.push_back(markingToolMenuModelClass()->addObserver(
        kCurrentToolPath, [this](const std::string&, ns::Object&) { toolChanged(true); }));
    observers_.push_back(markingToolMenuModelClass()->addObserver(
        kVideoTutorialPath, [this](const std::string&, ns::Object&) { videoTutorialFlagChanged(); }));
}

PellocMarkingToolMenu::~PellocMarkingToolMenu() = default;

// Requires build to have run, as the bar is used without a test.
void PellocMarkingToolMenu::setIsSelectionBarHidden(bool hidden)
{
    selectionBarHidden_ = hidden;
    selectionIndicatorBar_->setHidden(hidden);
}

// Brings the selection bar and the shared chisel and watercolor place in line with the current
// tool. With no current tool all stays as it was; with a tool that has no button, only the bar
// stays put.
void PellocMarkingToolMenu::toolChanged(bool animated)
{
    auto tool = markingToolMenuCurrentTool();
    if (!tool)
        return;
    const std::int32_t type = tool->markingType();
    auto it = markingButtons_.find(type);
    if (it != markingButtons_.end()) {
        const ui::Rect bar = selectionIndicatorBar_->frame();
        // Centres the 40 wide bar under the button: for the pen at x 46 that is 46 + 20 - 20 = 46.
        // Rounding keeps the bar on whole units if a button ever has a fractional frame.
        const double x = double(std::round(float(it->second->frame().minX() + it->second->frame().width() / 2 - 20)));
        // Only x and the width are set; y and height are read again when the block runs, so the
        // bar keeps its vertical place.
        auto move = [bar = selectionIndicatorBar_, x] {
            const ui::Rect f = bar->frame();
            bar->setFrame({x, f.minY(), kButtonWidth, f.height()});
        };
        (void)bar;
        ui::View::animateWithDuration(animated ? PellocConstants::selectionBarAnimationTime() : 0, move);
    }
    auto slotButton = [this](std::int32_t t) {
        auto found = markingButtons_.find(t);
        return found == markingButtons_.end() ? nullptr : found->second;
    };
    auto marker = slotButton(kMarkingTypeLargeCopic), watercolor = slotButton(kMarkingTypeWatercolor);
    // The swap happens only when one of the pair becomes current. After choosing watercolor and
    // then the pencil, watercolor stays visible, so the place keeps showing the last one used.
    if (marker && watercolor && (type == kMarkingTypeLargeCopic || type == kMarkingTypeWatercolor)) {
        marker->setHidden(type != kMarkingTypeLargeCopic);
        watercolor->setHidden(type != kMarkingTypeWatercolor);
    }
}

// Switches between the large copic and watercolor tools, which share one place. Other types pass
// through unchanged and are simply selected.
void PellocMarkingToolMenu::cycleToolSlot(std::int32_t markingType)
{
    std::int32_t type = markingType;
    if (type == kMarkingTypeLargeCopic)
        type = kMarkingTypeWatercolor;
    else if (type == kMarkingTypeWatercolor)
        type = kMarkingTypeLargeCopic;
    auto model = Model::instance();
    auto settings = model && model->appData() ? model->appData()->appSettings() : nullptr;
    // Watercolor is allowed only when the settings exist and enable it. Otherwise a cycle from
    // large copic goes to watercolor and straight back, and large copic is selected again.
    if (type == kMarkingTypeWatercolor && !(settings && settings->enableWatercolor()))
        type = kMarkingTypeLargeCopic;
    ToolCommands::setCurrentMarkingTool(type);
}

cg::AttributedString PellocMarkingToolMenu::tooltipText(const std::string& title, const std::string& body,
                                                        const std::string& ok)
{
    return CoachingTooltip::text(title, body, ok);
}

std::shared_ptr<MYRPopupMenu> PellocMarkingToolMenu::tooltip(Tooltip kind)
{
    return slot(kind);
}

// Builds the text for the kind, records the menu in its slot and presents it. Callers check the
// slot first where a second copy would matter, since this function replaces whatever the slot
// holds.
void PellocMarkingToolMenu::showTooltip(Tooltip kind, const ui::Rect& from)
{
    cg::AttributedString text;
    auto style = MYRPopupMenu::MenuStyle::Default;
    switch (kind) {
    case Tooltip::ToolSize:
        text = tooltipText("$$$/PellocToolsView/ToolSizeTipTitle=Change Tool Options",
                           "$$$/PellocToolsView/ToolSizeTipBody=Press and hold to change size, flow and blending "
                           "for tools.",
                           "$$$/PellocToolsView/ToolSizeTipOk=OK, got it.");
        break;
    case Tooltip::NewBrushes:
        text = tooltipText("$$$/PellocToolsView/NewBrushesTitle=New Brushes",
                           "$$$/PellocToolsView/NewBrushesBody=Explore new tools or create your own. Tap this tool "
                           "a second time to switch brushes.",
                           "$$$/PellocToolsView/NewBrushesOk=OK, got it.");
        break;
    case Tooltip::Eyedropper:
        text = tooltipText("$$$/PellocToolsView/EyedropperToolTipTitle=Sample Colors",
                           "$$$/PellocToolsView/EyedropperToolTipBody=Long-press here to use eyedropper color "
                           "selection.",
                           "$$$/PellocToolsView/EyedropperToolTipOk=Ok, got it.");
        style = MYRPopupMenu::MenuStyle::Narrow;
        break;
    }
    auto menu = MYRPopupMenu::createWithDescriptors({{text, nullptr, kTooltipWidth}}, ViewConstants::accentColor(),
                                                    {20, 30}, style);
    // Recorded before presenting, so that the tooltip counts as showing from then on and the close
    // callback clears an entry that is already there.
    slot(kind) = menu;
    // Both captures are weak, so a waiting callback keeps neither this menu nor the tooltip alive.
    // shared_from_this requires that this menu is already owned by a shared pointer, so no tooltip
    // can be shown from a constructor.
    std::weak_ptr<PellocMarkingToolMenu> weak = std::static_pointer_cast<PellocMarkingToolMenu>(shared_from_this());
    std::weak_ptr<MYRPopupMenu> weakMenu = menu;
    menu->presentMenu(from, std::static_pointer_cast<ui::View>(shared_from_this()), ui::PopoverArrowDirectionUp, true,
                      [weak, weakMenu, kind](MYRPopupMenu&) {
                          slot(kind) = nullptr;
                          // A tooltip taken away by withdrawTooltips was not closed by the user,
                          // so it is not marked as seen and does not lead on to the next. Only the
                          // new brushes one needs a note to return; the tool size one comes back
                          // through its unset seen flag.
                          if (auto self = weak.lock(); self && self->withdrawing_) {
                              if (kind == Tooltip::NewBrushes)
                                  self->brushTipDue_ = true;
                              return;
                          }
                          switch (kind) {
                          case Tooltip::ToolSize:
                              if (auto self = weak.lock()) {
                                  // Taken away with the tool bar, it leaves the next one for the bar's return.
                                  if (self->isOnScreen())
                                      self->showBrushToolTip();
                                  else
                                      self->brushTipDue_ = true;
                              }
                              CoachingCommands::markToolSizeTooltipAsSeen();
                              break;
                          case Tooltip::NewBrushes:
                              // The callback can run while the popover is still visible, so it is
                              // closed here without animation. The weak pointer may be empty by
                              // then, which counts as nothing to close.
                              if (auto m = weakMenu.lock(); m && m->popover() && m->popover()->isPopoverVisible())
                                  m->popover()->dismissPopoverAnimated(false);
                              break;
                          case Tooltip::Eyedropper:
                              CoachingCommands::markEyedropperTooltipAsSeen();
                              break;
                          }
                      });
}

void PellocMarkingToolMenu::showToolSizeToolTip()
{
    ui::Rect from = pencilMarkerFrame();
    // Moves the anchor 6 down from the marker's frame, and with it the tooltip that points up at
    // it.
    from.origin.y += 6;
    showTooltip(Tooltip::ToolSize, from);
}

void PellocMarkingToolMenu::showBrushToolTip()
{
    showTooltip(Tooltip::NewBrushes, brushMarkerFrame());
}

void PellocMarkingToolMenu::showEyedropperToolTip()
{
    showTooltip(Tooltip::Eyedropper, colorMarkerFrame());
}

// Being in a window is not enough: one hidden ancestor hides the menu too, so the whole chain of
// superviews is checked, starting with the menu itself.
bool PellocMarkingToolMenu::isOnScreen() const
{
    if (!window())
        return false;
    for (const ui::View* view = this; view; view = view->superview())
        if (view->isHidden())
            return false;
    return true;
}

void PellocMarkingToolMenu::videoTutorialFlagChanged()
{
    auto state = markingToolMenuAppState();
    // The flag is told again when set to the same value: a tooltip already showing is not shown twice.
    if (state && state->hasSeenPellocModeVideoTutorialView() && !state->hasSeenToolSizeTooltip() && isOnScreen() &&
        !slot(Tooltip::ToolSize) && !slot(Tooltip::NewBrushes))
        showToolSizeToolTip();
}

void PellocMarkingToolMenu::withdrawTooltips()
{
    // The flag must be up while the close callbacks run, and it drops after the loop, so only
    // callbacks made during the dismissals see it. Without it, closing the tool size tooltip could
    // open the new brushes one in the middle of the loop.
    withdrawing_ = true;
    for (Tooltip kind : {Tooltip::ToolSize, Tooltip::NewBrushes, Tooltip::Eyedropper})
        if (auto tip = slot(kind))
            tip->dismissMenuAnimated(false);
    withdrawing_ = false;
}

// Meant for the moment the menu is visible again; off screen it leaves brushTipDue_ set for a
// later call. If the new brushes tooltip was withdrawn, the flag is cleared and that tooltip
// returns alone. Otherwise the tool size tooltip gets its chance under its usual conditions. A
// withdrawn eyedropper tooltip is not brought back here.
void PellocMarkingToolMenu::showDueTooltips()
{
    if (!isOnScreen())
        return;
    if (brushTipDue_) {
        brushTipDue_ = false;
        if (!slot(Tooltip::NewBrushes))
            showBrushToolTip();
        return;
    }
    videoTutorialFlagChanged();
}
