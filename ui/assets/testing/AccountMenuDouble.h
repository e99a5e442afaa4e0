/*
 * Stands in for the account menu in tests: it stores the cloud, delegate and dismiss block a
 * browser hands over and shows a plain labelled view. The delegate is held weakly, so the double
 * does not keep its owner alive. The dismiss block is only stored, so a test has to call it
 * itself.
 */
#pragma once

#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/ViewController.h"
#include "ui/assets/VoruzaAssetBrowserContracts.h"

#include <functional>
#include <memory>

namespace voruza::testing {

// The account menu as the browsers see it: what they set, and a face to look at.
class AccountMenuDouble : public ui::ViewController, public VoruzaCommonAccountMenu {
public:
    static std::shared_ptr<AccountMenuDouble> create() { return make<AccountMenuDouble>(); }
    void setCloud(std::shared_ptr<VoruzaCloud> cloud) override { cloud_ = std::move(cloud); }
    void setDelegate(std::weak_ptr<VoruzaCommonAccountViewControllerDelegate> delegate) override
    {
        delegate_ = std::move(delegate);
        // Set even for an empty delegate, which tells a menu that was never given one from a menu
        // whose delegate has since gone; delegate() returns null in both cases.
        delegated = true;
    }
    void setDismissBlock(std::function<void()> block) override { dismissBlock = std::move(block); }
    void loadView() override
    {
        auto made = ui::View::create({0, 0, 246, 196});
        made->setBackgroundColor(ui::Color{1, 1, 1, 1});
        auto label = ui::Label::create();
        label->setText("My Account");
        label->setFrame({16, 16, 200, 24});
        made->addSubview(label);
        setView(made);
        setPreferredContentSize({246, 196});
    }
    const std::shared_ptr<VoruzaCloud>& cloud() const { return cloud_; }
    std::shared_ptr<VoruzaCommonAccountViewControllerDelegate> delegate() const { return delegate_.lock(); }
    bool delegated = false;
    std::function<void()> dismissBlock;

protected:
    friend class ui::ViewController;
    AccountMenuDouble() = default;

private:
    std::shared_ptr<VoruzaCloud> cloud_;
    std::weak_ptr<VoruzaCommonAccountViewControllerDelegate> delegate_;
};

} // namespace voruza::testing
