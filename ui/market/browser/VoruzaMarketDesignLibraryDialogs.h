#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/ui/kernel/ViewController.h"
#include "ui/market/browser/VoruzaMarketDesignLibraryViewController.h"

#include <memory>

class VoruzaLibraryComposite;
namespace ui {
class ActivityIndicatorView;
class Button;
class Label;
} // namespace ui

class VoruzaMarketDesignLibraryFirstUseDelegate {
public:
    virtual ~VoruzaMarketDesignLibraryFirstUseDelegate() = default;
    virtual void firstUseDialogAccepted(const std::shared_ptr<VoruzaLibraryComposite>& library) = 0;
    virtual void firstUseDialogCancelled() = 0;
};

// The library chooser: a small header over the picker, sized to the libraries it lists (at most five rows).
class VoruzaMarketDesignLibraryPopoverViewController : public ui::ViewController {
public:
    static constexpr const char* kSceneIdentifier = "VoruzaMarketDesignLibraryPopoverId";
    static constexpr double kWidth = 250;
    static std::shared_ptr<VoruzaMarketDesignLibraryPopoverViewController> create();
    const char* className() const override { return "VoruzaMarketDesignLibraryPopoverViewController"; }

    std::shared_ptr<VoruzaMarketDesignLibraryPickerDelegate> delegate() const { return delegate_.lock(); }
    // Also the embedded picker's.
    void setDelegate(std::weak_ptr<VoruzaMarketDesignLibraryPickerDelegate> delegate);
    const std::shared_ptr<VoruzaMarketDesignLibraryViewController>& designLibTableViewController() const
    {
        return picker_;
    }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    // Height from the row height and the number of libraries: max(n, 2) rows, at most five, and the header.
    void resetPopoverSize();
    void syncFinished();

    std::shared_ptr<ui::View> separator;
    std::shared_ptr<ui::Label> popoverLabel;
    std::shared_ptr<ui::ActivityIndicatorView> spinner;

protected:
    friend class ui::ViewController;
    VoruzaMarketDesignLibraryPopoverViewController() = default;

private:
    void embedPicker();

    std::weak_ptr<VoruzaMarketDesignLibraryPickerDelegate> delegate_;
    std::shared_ptr<VoruzaMarketDesignLibraryViewController> picker_;
    double separatorHeight_ = 1;
    ns::Connection syncNotice_;
};

// What the user sees the first time an asset is saved: where market assets go, the picker, Continue and Cancel.
// The "My Library" row of a user without libraries is only chosen here; the library is made on Continue.
class VoruzaMarketDesignLibraryFirstUseViewController : public ui::ViewController,
                                                        public VoruzaMarketDesignLibraryPickerDelegate {
public:
    static constexpr const char* kSceneIdentifier = "VoruzaMarketDesignLibraryFirstUseId";
    static std::shared_ptr<VoruzaMarketDesignLibraryFirstUseViewController> create();
    const char* className() const override { return "VoruzaMarketDesignLibraryFirstUseViewController"; }

    std::shared_ptr<VoruzaMarketDesignLibraryFirstUseDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VoruzaMarketDesignLibraryFirstUseDelegate> delegate)
    {
        delegate_ = std::move(delegate);
    }
    const std::shared_ptr<VoruzaMarketDesignLibraryViewController>& designLibTableViewController() const
    {
        return picker_;
    }
    const std::shared_ptr<VoruzaLibraryComposite>& selectedComposite() const { return selected_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // The buttons; a null sender is the return key's continue.
    void handleContinue(ui::Button* sender);
    void handleCancel(ui::Button* sender);

    void compositeSelected(const std::shared_ptr<VoruzaLibraryComposite>& library) override;
    void librariesDidFinishLoading() override;
    void newLibraryTextFieldDidChange(ui::TextField& field) override;
    void newLibraryTextFieldDidEnd(ui::TextField& field, bool endedWithKeyboard) override;
    void defaultLibraryChosen() override;

    std::shared_ptr<ui::View> dialog;
    std::shared_ptr<ui::Label> dialogHeader;
    std::shared_ptr<ui::Label> dialogSubheader;
    std::shared_ptr<ui::Label> dialogFooter;
    std::shared_ptr<ui::ActivityIndicatorView> spinner;
    std::shared_ptr<ui::Button> dialogContinueButton;
    std::shared_ptr<ui::Button> dialogCancelButton;

protected:
    friend class ui::ViewController;
    VoruzaMarketDesignLibraryFirstUseViewController() = default;

private:
    std::weak_ptr<VoruzaMarketDesignLibraryFirstUseDelegate> delegate_;
    std::shared_ptr<VoruzaMarketDesignLibraryViewController> picker_;
    std::shared_ptr<VoruzaLibraryComposite> selected_;
    bool continueWithNewLibName_ = false;
    ns::Connection syncNotice_;
};
