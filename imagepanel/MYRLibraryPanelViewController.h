#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

class MYRLibraryPanelViewController;
class VoruzaLibraryComposite;

// What the library panel asks of the one who configures it: its texts and colour, the two lists, and what
// to do when the user picks another library or taps the add button.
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

// A panel of one design-library element type: a tab for the application's own elements, shown first, a tab
// for the current library's, a list of the libraries to pick from, and an add button.
class MYRLibraryPanelViewController : public ui::ViewController {
public:
    static constexpr double kWidth = 320;
    static constexpr double kHeight = 480;
    static constexpr double kHeaderHeight = 132;

    enum class Elements { All, BuiltInOnly };
    enum class AddButton { Hidden, Shown };
    static std::shared_ptr<MYRLibraryPanelViewController>
    createForElementType(std::string elementType, std::vector<std::string> contentTypeFilter, Elements elements,
                         AddButton addButton, std::weak_ptr<MYRLibraryPanelDelegate> delegate);
    const char* className() const override { return "MYRLibraryPanelViewController"; }

    const std::string& elementType() const { return elementType_; }
    const std::vector<std::string>& contentTypeFilter() const { return contentTypeFilter_; }
    std::shared_ptr<MYRLibraryPanelDelegate> delegate() const { return delegate_.lock(); }
    const std::shared_ptr<VoruzaLibraryComposite>& currentLibrary() const { return currentLibrary_; }
    // Shows another library; nothing for the same one. The delegate is not told.
    void setCurrentLibrary(std::shared_ptr<VoruzaLibraryComposite> library);

    // What the user does.
    void showBuiltInElements();
    void showLibraryElements();
    // Opens the list of libraries, or closes it when open.
    void toggleLibraryList();
    void pickLibrary(const std::shared_ptr<VoruzaLibraryComposite>& library);
    void addButtonTapped();

    const std::shared_ptr<ui::Button>& builtInButton() const { return builtInButton_; }
    const std::shared_ptr<ui::Button>& libraryButton() const { return libraryButton_; }
    const std::shared_ptr<ui::Button>& addButton() const { return addButton_; }
    const std::shared_ptr<ui::View>& builtInView() const { return builtInView_; }
    const std::shared_ptr<ui::View>& libraryView() const { return libraryView_; }
    const std::shared_ptr<ui::View>& libraryList() const { return libraryList_; }
    bool isShowingBuiltInElements() const { return showingBuiltIn_; }

    void loadView() override;
    void viewWillAppear(bool animated) override;

protected:
    friend class ui::ViewController;
    MYRLibraryPanelViewController() = default;

private:
    void updateLibraryTitle();
    void updateTabs();
    std::shared_ptr<MYRLibraryPanelViewController> self();

    std::string elementType_;
    std::vector<std::string> contentTypeFilter_;
    Elements elements_ = Elements::All;
    AddButton addButtonShown_ = AddButton::Shown;
    std::weak_ptr<MYRLibraryPanelDelegate> delegate_;
    std::shared_ptr<VoruzaLibraryComposite> currentLibrary_;
    std::shared_ptr<ui::Button> builtInButton_;
    std::shared_ptr<ui::Button> libraryButton_;
    std::shared_ptr<ui::Button> addButton_;
    std::shared_ptr<ui::View> content_;
    std::shared_ptr<ui::View> builtInView_;
    std::shared_ptr<ui::View> libraryView_;
    std::shared_ptr<ui::View> libraryList_;
    bool showingBuiltIn_ = true;
};
