#pragma once

#include "platform/graphics/Text.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaLibraryComposite;
namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// Told which library the user picked in the list (none for a row out of step with the list).
class MYRLibraryListDelegate {
public:
    virtual ~MYRLibraryListDelegate() = default;
    virtual void currentLibraryChanged(const std::shared_ptr<VoruzaLibraryComposite>& library) = 0;
};

// The row that tops the list: one centred label.
class MYRLibraryListDescriptionCell : public ui::TableViewCell {
public:
    static std::shared_ptr<MYRLibraryListDescriptionCell> initWithStyle(ui::TableViewCellStyle style,
                                                                        const std::string& reuseIdentifier);
    const char* className() const override { return "MYRLibraryListDescriptionCell"; }
    std::string libraryDescription() const;
    void setLibraryDescription(const std::string& text);
    const std::shared_ptr<ui::Label>& label() const { return label_; }

protected:
    friend class ui::View;
    MYRLibraryListDescriptionCell() = default;

private:
    std::shared_ptr<ui::Label> label_;
};

// A library: its name, its count of elements of the list's type, a checkmark when current and a badge when
// shared. A library without such elements reads grey.
class MYRLibraryListLibraryCell : public ui::TableViewCell {
public:
    static std::shared_ptr<MYRLibraryListLibraryCell> initWithStyle(ui::TableViewCellStyle style,
                                                                    const std::string& reuseIdentifier);
    const char* className() const override { return "MYRLibraryListLibraryCell"; }
    static ui::Color largeTextColor(bool enabled);
    static ui::Color smallTextColor(bool enabled);
    static cg::Font largeFont();
    static cg::Font smallFont();
    // The elements of the library of that type with those content types; 0 for none.
    static std::size_t elementCount(const std::shared_ptr<VoruzaLibraryComposite>& library, const std::string& type,
                                    const std::vector<std::string>& contentTypes);

    const std::shared_ptr<VoruzaLibraryComposite>& library() const { return library_; }
    // Refreshes both labels with the names and types set before.
    void setLibrary(std::shared_ptr<VoruzaLibraryComposite> library);
    void setElementName(std::string name) { elementName_ = std::move(name); }
    void setElementNamePlural(std::string name) { elementNamePlural_ = std::move(name); }
    void setElementType(std::string type) { elementType_ = std::move(type); }
    void setContentTypes(std::vector<std::string> types) { contentTypes_ = std::move(types); }
    void setAccentColor(const ui::Color& color);
    void setCurrentLibrary(bool current);
    void setCollaborativeLibrary(bool collaborative);

    const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<ui::Label>& metadataLabel() const { return metadataLabel_; }
    const std::shared_ptr<ui::ImageView>& checkmark() const { return checkmark_; }
    const std::shared_ptr<ui::ImageView>& collaborationIndicator() const { return collaborationIndicator_; }

protected:
    friend class ui::View;
    MYRLibraryListLibraryCell() = default;

private:
    void updateLabels();

    std::shared_ptr<VoruzaLibraryComposite> library_;
    std::string elementName_, elementNamePlural_, elementType_;
    std::vector<std::string> contentTypes_;
    std::shared_ptr<ui::Label> nameLabel_;
    std::shared_ptr<ui::Label> metadataLabel_;
    std::shared_ptr<ui::ImageView> checkmark_;
    std::shared_ptr<ui::ImageView> collaborationIndicator_;
};

// The row at the end while there are fewer than two libraries: where library content comes from, and a link.
class MYRLibraryListLearnMoreCell : public ui::TableViewCell {
public:
    static std::shared_ptr<MYRLibraryListLearnMoreCell> initWithStyle(ui::TableViewCellStyle style,
                                                                      const std::string& reuseIdentifier);
    const char* className() const override { return "MYRLibraryListLearnMoreCell"; }
    void setAccentColor(const ui::Color& color);
    // Opens the learn-more page, an address of the strings table, through the application.
    void learnMoreAction();

    const std::shared_ptr<ui::Label>& textLabelView() const { return text_; }
    const std::shared_ptr<ui::Button>& learnMoreButton() const { return button_; }

protected:
    friend class ui::View;
    MYRLibraryListLearnMoreCell() = default;

private:
    std::shared_ptr<ui::Label> text_;
    std::shared_ptr<ui::Button> button_;
};

// The design libraries, newest first, in which the user picks the current one: a description row, one row per
// library and, while there are fewer than two, the learn-more row. With a choice, a library without elements of
// the list's type cannot be picked.
class MYRLibraryListView : public ui::TableView, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static std::shared_ptr<MYRLibraryListView> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "MYRLibraryListView"; }

    // Reads the libraries again, then the rows.
    void reloadData();
    const std::shared_ptr<VoruzaLibraryComposite>& currentLibrary() const { return currentLibrary_; }
    // A listed library gets the checkmark and is scrolled to; one not listed is only kept.
    void setCurrentLibrary(std::shared_ptr<VoruzaLibraryComposite> library);
    const std::vector<std::shared_ptr<VoruzaLibraryComposite>>& libraries() const { return libraries_; }

    std::shared_ptr<MYRLibraryListDelegate> libraryListDelegate() const { return delegate_.lock(); }
    void setLibraryListDelegate(std::weak_ptr<MYRLibraryListDelegate> delegate) { delegate_ = std::move(delegate); }
    void setLibraryDescription(std::string text) { libraryDescription_ = std::move(text); }
    void setElementName(std::string name) { elementName_ = std::move(name); }
    void setElementNamePlural(std::string name) { elementNamePlural_ = std::move(name); }
    void setElementType(std::string type) { elementType_ = std::move(type); }
    void setContentTypes(std::vector<std::string> types) { contentTypes_ = std::move(types); }
    void setAccentColor(const ui::Color& color) { accentColor_ = color; }

    long numberOfSectionsInTableView(ui::TableView&) override { return 3; }
    long tableViewNumberOfRowsInSection(ui::TableView&, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override;
    bool tableViewCanEditRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override { return false; }
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ns::IndexPath& path) override;
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView&, long) override { return 0.0; }
    std::optional<ns::IndexPath> tableViewWillSelectRowAtIndexPath(ui::TableView&, const ns::IndexPath& path) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ns::IndexPath& path) override;

protected:
    friend class ui::View;
    MYRLibraryListView() = default;

private:
    void loadVoruzaLibraries();
    std::shared_ptr<VoruzaLibraryComposite> libraryAt(long row) const;
    std::shared_ptr<MYRLibraryListLibraryCell> libraryCellAt(long row) const;

    std::weak_ptr<MYRLibraryListDelegate> delegate_;
    std::string libraryDescription_, elementName_, elementNamePlural_, elementType_;
    std::vector<std::string> contentTypes_;
    ui::Color accentColor_{0, 0.48, 1, 1};
    std::shared_ptr<VoruzaLibraryComposite> currentLibrary_;
    std::vector<std::shared_ptr<VoruzaLibraryComposite>> libraries_;
};
