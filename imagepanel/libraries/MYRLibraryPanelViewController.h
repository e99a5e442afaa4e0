#pragma once

#include "imagepanel/libraries/MYRLibraryListView.h"
#include "model/storage/library/VoruzaLibraryManager.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class MYRLibraryPanelViewController;
class VoruzaLibraryComposite;
namespace ui {
class Button;
class NavigationController;
class View;
} // namespace ui

// What the library panel asks of its host: its texts and colour, the two element views, and what to do when
// the user picks another library or taps the add button. An empty text leaves it unset. The appearance and
// add-button calls are optional: a host without them is not told.
class MYRLibraryPanelDelegate {
public:
    virtual ~MYRLibraryPanelDelegate() = default;
    virtual std::string libraryDescription(MYRLibraryPanelViewController& panel) = 0;
    virtual std::string libraryBuiltInLabel(MYRLibraryPanelViewController& panel) = 0;
    virtual std::string libraryElementName(MYRLibraryPanelViewController& panel) = 0;
    virtual std::string libraryElementNamePlural(MYRLibraryPanelViewController& panel) = 0;
    virtual ui::Color libraryAccentColor(MYRLibraryPanelViewController& panel) = 0;
    virtual std::shared_ptr<ui::View> viewForBuiltInElements(MYRLibraryPanelViewController& panel,
                                                             const ui::Rect& frame) = 0;
    virtual std::shared_ptr<ui::View> viewForLibraryElements(MYRLibraryPanelViewController& panel,
                                                             const ui::Rect& frame) = 0;
    // The panel has already made the picked library its current one.
    virtual void currentLibraryChanged(MYRLibraryPanelViewController& panel) = 0;
    virtual void libraryPanelWillAppear(MYRLibraryPanelViewController& /*panel*/, bool /*animated*/) {}
    virtual void addButtonTapped(MYRLibraryPanelViewController& /*panel*/) {}
};

// A 320 x 480 panel offering one element type's built-in elements and those of the current design library:
// a title bar with an optional add button, two mode buttons over a moving selection bar, and "Change Library",
// which pushes the library list inside the panel. While on screen it is registered with the library manager,
// so the library button and an open list follow the libraries.
class MYRLibraryPanelViewController : public ui::ViewController,
                                      public VoruzaLibraryDelegate,
                                      public MYRLibraryListDelegate {
public:
    enum class Elements { All, BuiltInOnly };
    enum class AddButton { Hidden, Shown };
    static std::shared_ptr<MYRLibraryPanelViewController>
    createForElementType(std::string elementType, std::vector<std::string> contentTypes, Elements elements,
                         AddButton addButton, std::weak_ptr<MYRLibraryPanelDelegate> delegate);
    ~MYRLibraryPanelViewController() override;
    const char* className() const override { return "MYRLibraryPanelViewController"; }

    static cg::Color titleBackgroundColor();
    static cg::Color titleTextColor();
    static cg::Color subtitleTextColor();
    static cg::Font largeFont();
    static cg::Font smallFont();

    const std::shared_ptr<VoruzaLibraryComposite>& currentLibrary() const { return currentLibrary_; }
    void setCurrentLibrary(std::shared_ptr<VoruzaLibraryComposite> library);
    void showBuiltInElements();
    // Nothing in a built-in-only panel.
    void showLibraryElements();
    bool showingBuiltInElements() const { return showBuiltInElements_; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Actions of the buttons.
    void showElementViewForButton(const ui::Button& sender);
    void changeLibrary();
    void addButtonHandler();

    // What the library manager asks.
    std::shared_ptr<ns::OperationQueue> libraryQueue() override;
    std::shared_ptr<std::vector<std::string>> assetDownloadLibraryFilter() override { return nullptr; }
    bool autoSyncDownloadedAssets() override { return true; }
    bool syncOnCommit() override { return false; }
    void libraryWasAdded(const std::shared_ptr<VoruzaLibraryComposite>& library) override;
    void libraryWasUpdated(const std::shared_ptr<VoruzaLibraryComposite>& library) override;
    void libraryWasDeleted(const std::string& libraryId) override;
    void libraryWasUnshared(const std::string& libraryId, const std::string& libraryName) override;

    void currentLibraryChanged(const std::shared_ptr<VoruzaLibraryComposite>& library) override;

    std::shared_ptr<MYRLibraryPanelDelegate> delegate() const { return delegate_.lock(); }
    const std::string& elementType() const { return elementType_; }
    const std::vector<std::string>& contentTypes() const { return contentTypes_; }
    bool isRegistered() const { return addedLibraryObserver_; }
    const std::shared_ptr<ui::View>& builtInElementsView() const { return builtInElementsView_; }
    const std::shared_ptr<ui::View>& libraryElementsView() const { return libraryElementsView_; }
    const std::shared_ptr<ui::NavigationController>& libraryNavigationController() const { return navigation_; }
    const std::shared_ptr<ui::Button>& builtInButton() const { return builtInButton_; }
    const std::shared_ptr<ui::Button>& libraryButton() const { return libraryButton_; }
    const std::shared_ptr<ui::Button>& changeLibraryButton() const { return changeLibraryButton_; }
    const std::shared_ptr<ui::Button>& addButton() const { return addButton_; }
    const std::shared_ptr<ui::View>& selectionIndicator() const { return selectionIndicator_; }
    // The list while it is on top of the panel's stack.
    std::shared_ptr<MYRLibraryListView> openLibraryList() const;

protected:
    friend class ui::ViewController;
    MYRLibraryPanelViewController() = default;

private:
    std::shared_ptr<ui::View> createLibraryContainer();
    void updateDelegateViews();
    void updateSelectionIndicatorWithAnimation(bool animated);
    void showLibraryName();
    void addLibraryObserver();
    void removeLibraryObserver();
    void reloadOpenList();
    cg::Color accent();

    std::string elementType_;
    std::vector<std::string> contentTypes_;
    bool builtInOnly_ = false;
    bool showAddButton_ = false;
    std::weak_ptr<MYRLibraryPanelDelegate> delegate_;
    std::shared_ptr<VoruzaLibraryComposite> currentLibrary_;
    bool showBuiltInElements_ = true;
    std::shared_ptr<ui::View> builtInElementsView_;
    std::shared_ptr<ui::View> libraryElementsView_;
    std::shared_ptr<ui::NavigationController> navigation_;
    std::shared_ptr<ui::Button> builtInButton_;
    std::shared_ptr<ui::Button> libraryButton_;
    std::shared_ptr<ui::Button> changeLibraryButton_;
    std::shared_ptr<ui::Button> addButton_;
    std::shared_ptr<ui::View> selectionIndicator_;
    bool addedLibraryObserver_ = false;
};
