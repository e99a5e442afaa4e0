/*
 * Builds a fixed-size panel: a header with a description, an optional add button and one or two
 * tabs, above a content area where the two lists share one place and are shown in turn. The
 * factory stores the settings, loadView makes the views from them, and taps come back to methods
 * that change showingBuiltIn_ and call updateTabs to bring the views into line. The delegate
 * supplies texts, colour and lists; it is held weakly, so it is locked at each use and may be
 * gone. The list of libraries lies over the content, and libraryList_ being non-null is what marks
 * it as open.
 */
#include "imagepanel/MYRLibraryPanelViewController.h"

#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryManager.h"
#include "platform/ui/Label.h"

namespace {
// The tabs run from 72 to 116, below the description, which ends at 64, and above the divider at
// 131.
constexpr double kTabTop = 72;
constexpr double kTabHeight = 44;
constexpr double kRowHeight = 44;

cg::Font fontOfSize(double size)
{
    cg::Font font;
    font.size = size;
    return font;
}

void styleTab(ui::Button& button, const ui::Color& accent, bool selected)
{
    button.setTitleColor(selected ? accent : ui::Color{0.4, 0.4, 0.4, 1}, ui::ControlStateNormal);
    button.setBackgroundColor(selected ? ui::Color{1, 1, 1, 1} : ui::Color{0.92, 0.92, 0.92, 1});
}
} // namespace

std::shared_ptr<MYRLibraryPanelViewController>
MYRLibraryPanelViewController::createForElementType(std::string elementType, std::vector<std::string> contentTypeFilter,
                                                    Elements elements, AddButton addButton,
                                                    std::weak_ptr<MYRLibraryPanelDelegate> delegate)
{
    auto panel = make<MYRLibraryPanelViewController>();
    // loadView reads these settings once, so they have to be in place before the view is first
    // loaded.
    panel->elementType_ = std::move(elementType);
    panel->contentTypeFilter_ = std::move(contentTypeFilter);
    panel->elements_ = elements;
    panel->addButtonShown_ = addButton;
    panel->delegate_ = std::move(delegate);
    panel->setPreferredContentSize({kWidth, kHeight});
    return panel;
}

std::shared_ptr<MYRLibraryPanelViewController> MYRLibraryPanelViewController::self()
{
    // Works only while a shared_ptr owns the panel, so it cannot be used during construction.
    return std::static_pointer_cast<MYRLibraryPanelViewController>(shared_from_this());
}

void MYRLibraryPanelViewController::loadView()
{
    auto root = ui::View::create({0, 0, kWidth, kHeight});
    root->setBackgroundColor(ui::Color{1, 1, 1, 1});
    setView(root);
    auto d = delegate();
    const ui::Color accent = d ? d->libraryAccentColor(*this) : ui::Color{0, 0.48, 1, 1};
    // The panel owns its buttons, so an action holding it strongly would form a cycle and neither
    // would be freed. A tap after the panel is gone does nothing.
    std::weak_ptr<MYRLibraryPanelViewController> weak = self();
    auto action = [this, weak](const char* name, void (MYRLibraryPanelViewController::*method)()) {
        return ns::Selector(this, name, [weak, method] {
            if (auto s = weak.lock())
                ((*s).*method)();
        });
    };

    // The width is 320 - 30 - 44 = 246, so the text ends at 261, short of the add button at 268.
    // The room is kept even when that button is hidden.
    auto description = ui::Label::create({15, 8, kWidth - 30 - 44, 56});
    description->setNumberOfLines(0);
    description->setFont(fontOfSize(13));
    description->setTextColor(ui::Color{0.4, 0.4, 0.4, 1});
    description->setText(d ? d->libraryDescription(*this) : std::string());
    root->addSubview(description);

    if (addButtonShown_ == AddButton::Shown) {
        addButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
        addButton_->setFrame({kWidth - 52, 14, 44, 44});
        addButton_->setTitle("+", ui::ControlStateNormal);
        addButton_->titleLabel()->setFont(fontOfSize(30));
        addButton_->setTitleColor(accent, ui::ControlStateNormal);
        addButton_->setAccessibilityLabel(std::string("libraryAddButton"));
        addButton_->addTarget(action("addButtonTapped:", &MYRLibraryPanelViewController::addButtonTapped),
                              ui::ControlEventTouchUpInside);
        root->addSubview(addButton_);
    }

    // Two tabs take 160 each; a single one takes the whole 320. Without the second tab,
    // libraryButton_ and libraryView_ stay null, which is why the update methods test them.
    const bool both = elements_ == Elements::All;
    const double tabWidth = both ? kWidth / 2 : kWidth;
    builtInButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    builtInButton_->setFrame({0, kTabTop, tabWidth, kTabHeight});
    builtInButton_->setTitle(d ? d->libraryBuiltInLabel(*this) : std::string(), ui::ControlStateNormal);
    builtInButton_->setAccessibilityLabel(std::string("libraryBuiltInButton"));
    builtInButton_->addTarget(action("showBuiltInElements", &MYRLibraryPanelViewController::showBuiltInElements),
                              ui::ControlEventTouchUpInside);
    root->addSubview(builtInButton_);
    if (both) {
        libraryButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
        libraryButton_->setFrame({tabWidth, kTabTop, tabWidth, kTabHeight});
        libraryButton_->setAccessibilityLabel(std::string("libraryButton"));
        libraryButton_->addTarget(action("libraryButtonTapped", &MYRLibraryPanelViewController::showLibraryElements),
                                  ui::ControlEventTouchUpInside);
        root->addSubview(libraryButton_);
    }
    auto divider = ui::View::create({0, kHeaderHeight - 1, kWidth, 1});
    divider->setBackgroundColor(ui::Color{0.87, 0.87, 0.87, 1});
    root->addSubview(divider);

    content_ = ui::View::create({0, kHeaderHeight, kWidth, kHeight - kHeaderHeight});
    content_->setClipsToBounds(true);
    root->addSubview(content_);
    const ui::Rect listFrame{0, 0, kWidth, kHeight - kHeaderHeight};
    // Asked once each, for the life of the view.
    builtInView_ = d ? d->viewForBuiltInElements(*this, listFrame) : nullptr;
    if (builtInView_)
        content_->addSubview(builtInView_);
    if (both) {
        libraryView_ = d ? d->viewForLibraryElements(*this, listFrame) : nullptr;
        if (libraryView_) {
            libraryView_->setHidden(true);
            content_->addSubview(libraryView_);
        }
    }
    // These calls come last because they work on the buttons and views made above. A library set
    // before the view was loaded gets its title on the tab here.
    showingBuiltIn_ = true;
    updateLibraryTitle();
    updateTabs();
}

void MYRLibraryPanelViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    if (auto d = delegate())
        d->libraryPanelWillAppear(*this, animated);
}

void MYRLibraryPanelViewController::setCurrentLibrary(std::shared_ptr<VoruzaLibraryComposite> library)
{
    // Libraries are compared by pointer, not by name or identifier. Null is accepted and leaves
    // the tab with its general title.
    if (library == currentLibrary_)
        return;
    currentLibrary_ = std::move(library);
    updateLibraryTitle();
}

void MYRLibraryPanelViewController::updateLibraryTitle()
{
    if (!libraryButton_)
        return;
    std::string title = currentLibrary_ ? currentLibrary_->name().value_or(std::string()) : std::string();
    // No library, a library without a name and one with an empty name all end here. A library
    // named "Icons" gives "Icons" and the arrow; without a delegate the arrow stands alone.
    if (title.empty()) {
        auto d = delegate();
        title = d ? d->libraryElementNamePlural(*this) : std::string();
    }
    libraryButton_->setTitle(title + " \u25BE", ui::ControlStateNormal);
}

void MYRLibraryPanelViewController::updateTabs()
{
    auto d = delegate();
    // The accent is asked for at every update, while the add button keeps the colour it got in
    // loadView.
    const ui::Color accent = d ? d->libraryAccentColor(*this) : ui::Color{0, 0.48, 1, 1};
    if (builtInButton_)
        styleTab(*builtInButton_, accent, showingBuiltIn_);
    if (libraryButton_)
        styleTab(*libraryButton_, accent, !showingBuiltIn_);
    // Both lists stay in the view tree and are only hidden, so switching tabs does not ask the
    // delegate for them again.
    if (builtInView_)
        builtInView_->setHidden(!showingBuiltIn_);
    if (libraryView_)
        libraryView_->setHidden(showingBuiltIn_);
}

void MYRLibraryPanelViewController::showBuiltInElements()
{
    // The list of libraries covers the whole content area, so it has to go or it would hide the
    // built-in elements.
    if (libraryList_) {
        libraryList_->removeFromSuperview();
        libraryList_.reset();
    }
    showingBuiltIn_ = true;
    updateTabs();
}

void MYRLibraryPanelViewController::showLibraryElements()
{
    // A tap on the tab already shown opens the list of libraries.
    if (!showingBuiltIn_) {
        toggleLibraryList();
        return;
    }
    showingBuiltIn_ = false;
    updateTabs();
}

void MYRLibraryPanelViewController::toggleLibraryList()
{
    // Opening needs a loaded view, because content_ is null until loadView has run.
    if (libraryList_) {
        libraryList_->removeFromSuperview();
        libraryList_.reset();
        return;
    }
    auto manager = VoruzaLibraryManager::sharedInstance();
    // The rows are made anew at each opening. With no manager or no libraries an empty sheet
    // opens, and the next call closes it.
    const auto libraries = manager ? manager->libraries() : std::vector<std::shared_ptr<VoruzaLibraryComposite>>{};
    libraryList_ = ui::View::create({0, 0, kWidth, content_->bounds().height()});
    libraryList_->setBackgroundColor(ui::Color{1, 1, 1, 1});
    libraryList_->setAccessibilityLabel(std::string("libraryList"));
    double y = 0;
    std::weak_ptr<MYRLibraryPanelViewController> weak = self();
    for (const auto& library : libraries) {
        auto row = ui::Button::buttonWithType(ui::ButtonType::Custom);
        row->setFrame({0, y, kWidth, kRowHeight});
        row->setTitle(library->name().value_or(library->libraryId()), ui::ControlStateNormal);
        row->setTitleColor(library == currentLibrary_ ? ui::Color{0, 0, 0, 1} : ui::Color{0.3, 0.3, 0.3, 1},
                           ui::ControlStateNormal);
        // An open list does not keep a library alive; a tap on the row of one that is gone does
        // nothing.
        std::weak_ptr<VoruzaLibraryComposite> picked = library;
        row->addTarget(ns::Selector(row.get(), "pickLibrary",
                                    [weak, picked] {
                                        auto s = weak.lock();
                                        auto l = picked.lock();
                                        if (s && l)
                                            s->pickLibrary(l);
                                    }),
                       ui::ControlEventTouchUpInside);
        libraryList_->addSubview(row);
        y += kRowHeight;
    }
    content_->addSubview(libraryList_);
}

void MYRLibraryPanelViewController::pickLibrary(const std::shared_ptr<VoruzaLibraryComposite>& library)
{
    // The list closes first, so picking the library that is already current closes it too, without
    // a call to the delegate.
    if (libraryList_) {
        libraryList_->removeFromSuperview();
        libraryList_.reset();
    }
    if (!library || library == currentLibrary_)
        return;
    // The delegate is told here and not in setCurrentLibrary, so it may call that method from its
    // callback without starting a loop.
    setCurrentLibrary(library);
    if (auto d = delegate())
        d->currentLibraryChanged(*this);
}

void MYRLibraryPanelViewController::addButtonTapped()
{
    if (auto d = delegate())
        d->addButtonTapped(*this);
}
