/*
 * Declares three pages of the pen setup wizard: a greeting, a choice of writing style and a
 * closing summary. A page is split into a ui::View that holds the labels and pictures and a
 * controller derived from the step controller, through which it reports to the wizard. Data flows
 * into the summary through setters on its controller and view. On the style page it flows out: the
 * controller implements the view's delegate, and that call stores the chosen number. The
 * constructors are protected, so other code obtains shared objects from create().
 */
#pragma once

#include "device/setup/VoruzaDevicePenSetupStepViewController.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/kernel/View.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// The greeting page: any touch on it completes the step.
class VoruzaDevicePenSetupHelloView : public ui::View {
public:
    // The frame may be left empty at creation, because VoruzaDevicePenSetupView::setupPage sets
    // the frame of a page's view when it places the page.
    static std::shared_ptr<VoruzaDevicePenSetupHelloView> create(const ui::Rect& frame = {});
    const char* className() const override { return "VoruzaDevicePenSetupHelloView"; }
    // A pen that is not factory-fresh, or no pen.
    static bool isPenSetup();
    // Returns the member by const reference: a caller can change the label but can't replace it.
    // Copy the pointer to keep the label beyond the view's life.
    const std::shared_ptr<ui::Label>& welcomeMessage() const { return welcome_; }
    const std::shared_ptr<ui::Label>& secondMessage() const { return second_; }
    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaDevicePenSetupHelloView() = default;

private:
    std::shared_ptr<ui::Label> welcome_, second_;
    std::shared_ptr<ui::ImageView> penImage_;
};

class VoruzaDevicePenSetupHelloViewController : public VoruzaDevicePenSetupStepViewController {
public:
    static std::shared_ptr<VoruzaDevicePenSetupHelloViewController> create();
    const char* className() const override { return "VoruzaDevicePenSetupHelloViewController"; }
    void loadView() override;
    void touchesBegan(const ui::TouchSet& touches, ui::Event* event) override;

protected:
    friend class ui::ViewController;
    VoruzaDevicePenSetupHelloViewController() = default;
};

// The last page: the pen's name, account line, colour on its light and writing style.
class VoruzaDevicePenSetupSummaryView : public ui::View {
public:
    static std::shared_ptr<VoruzaDevicePenSetupSummaryView> create(const ui::Rect& frame = {});
    const char* className() const override { return "VoruzaDevicePenSetupSummaryView"; }

    void setEmailAddress(const std::string& email);
    void setPenName(const std::string& name);
    // None or the clear colour shows the empty light.
    void setPenColor(const std::optional<cg::Color>& colour);
    void setWritingStyleImage(const cg::Image& image);
    static bool isPenSetup();
    // The image's shape, by its alpha, filled with the colour.
    static cg::Image colorImage(const cg::Image& image, const cg::Color& withColor);

    // These getters return references into the view, so copy a value that has to outlive it.
    const std::string& emailAddress() const { return email_; }
    const std::string& penName() const { return name_; }
    const std::optional<cg::Color>& penColor() const { return colour_; }
    const cg::Image& writingStyleImage() const { return styleImage_; }
    const std::shared_ptr<ui::Label>& summaryMessage() const { return summary_; }
    const std::shared_ptr<ui::Label>& penNameLabel() const { return nameLabel_; }
    const std::shared_ptr<ui::Label>& emailLabel() const { return emailLabel_; }
    const std::shared_ptr<ui::ImageView>& writingStyleImageView() const { return styleView_; }
    const std::shared_ptr<ui::ImageView>& colorIconImageView() const { return ledView_; }

    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaDevicePenSetupSummaryView() = default;

private:
    void setUp();

    std::string email_, name_;
    // Optional, so that "no colour given" stays distinct from a clear colour for readers of
    // penColor(), though both look the same on the page.
    std::optional<cg::Color> colour_;
    cg::Image styleImage_;
    std::shared_ptr<ui::Label> summary_, nameLabel_, emailLabel_, colorLabel_;
    std::shared_ptr<ui::ImageView> penImage_, styleView_, ledView_;
    std::shared_ptr<ui::View> navBorder_;
};

// The address, name and colour have fields both here and in the view. Whoever changes a setter has
// to think of both copies.
class VoruzaDevicePenSetupSummaryViewController : public VoruzaDevicePenSetupStepViewController {
public:
    static std::shared_ptr<VoruzaDevicePenSetupSummaryViewController> create();
    const char* className() const override { return "VoruzaDevicePenSetupSummaryViewController"; }
    void loadView() override;

    const std::string& emailAddress() const { return email_; }
    void setEmailAddress(const std::string& email);
    const std::optional<cg::Color>& penColor() const { return colour_; }
    void setPenColor(const std::optional<cg::Color>& colour);
    const std::string& penName() const { return name_; }
    void setPenName(const std::string& name);
    // Shown as its picture; a value outside the table shows none.
    void setWritingStyle(unsigned long style);
    // No field of this class holds the summary view, unlike writingStyleView() below, which
    // returns a stored pointer.
    std::shared_ptr<VoruzaDevicePenSetupSummaryView> summaryView();

protected:
    friend class ui::ViewController;
    VoruzaDevicePenSetupSummaryViewController() = default;

private:
    std::string email_, name_;
    std::optional<cg::Color> colour_;
};

class VoruzaDevicePenSetupWritingStyleViewDelegate {
public:
    virtual ~VoruzaDevicePenSetupWritingStyleViewDelegate() = default;
    // Empty by default, so an implementer that doesn't care about the choice needn't override it.
    virtual void newWritingStyleSpecified(unsigned long) {}
};

// Six pictures, one per way of holding the pen, under an introduction.
class VoruzaDevicePenSetupWritingStyleView : public ui::View {
public:
    static std::shared_ptr<VoruzaDevicePenSetupWritingStyleView> create(const ui::Rect& frame = {});
    const char* className() const override { return "VoruzaDevicePenSetupWritingStyleView"; }

    // Held weakly: a controller that owns the view and is also its delegate would otherwise form a
    // cycle, and neither would be freed.
    void setDelegate(std::weak_ptr<VoruzaDevicePenSetupWritingStyleViewDelegate> d) { delegate_ = std::move(d); }
    // Marks that style's button; 0 marks right horizontal, others outside the six none. Deselects nothing.
    void selectButtonForWritingStyle(unsigned long style);
    void updateAccentColor();
    void writingStyleButtonPressed(ui::Button& button);
    // Left horizontal, right horizontal, left average, right average, left vertical, right vertical.
    const std::vector<std::shared_ptr<ui::Button>>& writingStyleButtons() const { return buttons_; }
    const std::shared_ptr<ui::Label>& introLabel() const { return intro_; }

    void layoutSubviews() override;

protected:
    friend class ui::View;
    VoruzaDevicePenSetupWritingStyleView() = default;

private:
    void setUp();

    std::weak_ptr<VoruzaDevicePenSetupWritingStyleViewDelegate> delegate_;
    std::shared_ptr<ui::Label> intro_;
    // Callers find a button by its place in this vector, so the order listed at
    // writingStyleButtons() is part of the interface.
    std::vector<std::shared_ptr<ui::Button>> buttons_;
};

// Both a wizard step and the listener of its own kind of view, so one object can hold the view and
// receive its choice.
class VoruzaDevicePenSetupWritingStyleViewController : public VoruzaDevicePenSetupStepViewController,
                                                       public VoruzaDevicePenSetupWritingStyleViewDelegate {
public:
    static std::shared_ptr<VoruzaDevicePenSetupWritingStyleViewController> create();
    const char* className() const override { return "VoruzaDevicePenSetupWritingStyleViewController"; }
    void loadView() override;

    std::uint64_t writingStyle() const { return style_; }
    void setWritingStyle(std::uint64_t style) { style_ = style; }
    // Stores the number just as setWritingStyle does. Neither marks a button nor completes the
    // step; marking is a separate call to selectButtonForWritingStyle.
    void newWritingStyleSpecified(unsigned long style) override { style_ = style; }
    // Null until view_ has been assigned. The style can be set before that, since its setters
    // touch style_ alone.
    std::shared_ptr<VoruzaDevicePenSetupWritingStyleView> writingStyleView() const { return view_; }

protected:
    friend class ui::ViewController;
    VoruzaDevicePenSetupWritingStyleViewController() = default;

private:
    // If this starting 0 is handed to selectButtonForWritingStyle unchanged, right horizontal gets
    // marked.
    std::uint64_t style_ = 0;
    std::shared_ptr<VoruzaDevicePenSetupWritingStyleView> view_;
};
