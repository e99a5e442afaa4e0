#pragma once

#include "platform/foundation/objects/Value.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ui/lists/CollectionView.h"
#include "sharedui/base/OGQSettingsConstants.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class Label;
}

// The keys of a description paragraph: an optional sub-header and its body.
inline constexpr const char kOGQSettingsMenuDescriptionSubHeader[] = "subHeader";
inline constexpr const char kOGQSettingsMenuDescriptionBody[] = "body";

// The about menu's formatted text: a title, then paragraphs of a bold sub-header and a light body.
class OGQSettingsMenuDescriptionCell : public ui::CollectionViewCell, public OGQSettingsMenuCellProtocol {
public:
    using ParagraphList = std::vector<ns::DictionaryPtr>;

    static std::shared_ptr<OGQSettingsMenuDescriptionCell> initWithFrame(const ui::Rect& frame);
    const char* className() const override { return "OGQSettingsMenuDescriptionCell"; }
    static std::string identifier() { return "settingsMenuDescriptionCell"; }
    static cg::TextAttributes headerAttributes();
    static cg::TextAttributes subHeaderAttributes();
    static cg::TextAttributes bodyAttributes();
    // The title and a blank line, then each paragraph's sub-header on its own line and its body and a blank
    // line. A paragraph without a body shows its sub-header only.
    static cg::AttributedString stringForTitle(const std::string& title, const ParagraphList& paragraphList);
    static double heightForTitle(const std::string& title, const ParagraphList& paragraphList, double width);

    void setTitle(const std::string& title, const ParagraphList& paragraphList);
    double leftInset() const { return leftInset_; }
    void setLeftInset(double inset);

    const std::shared_ptr<ui::Label>& textBox() const { return textBox_; }

protected:
    friend class ui::View;
    OGQSettingsMenuDescriptionCell() = default;

private:
    std::shared_ptr<ui::Label> textBox_;
    double leftInset_ = 0;
};
