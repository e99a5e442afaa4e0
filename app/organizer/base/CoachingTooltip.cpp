/*
 * Builds the tooltip's text by appending runs, each with its own font, to one mutable attributed
 * string.
 */
#include "app/organizer/base/CoachingTooltip.h"

#include "app/model/ViewConstants.h"
#include "kit/Localization.h"

cg::AttributedString CoachingTooltip::text(const std::string& title, const std::string& body, const std::string& ok)
{
    const cg::Color white{1, 1, 1, 1};
    // One helper makes the runs, so the colour is the same throughout and only the font varies.
    auto run = [&white](const std::string& text, const cg::Font& font) {
        cg::TextAttributes a;
        a.font = font;
        a.foregroundColor = white;
        return cg::AttributedString(text, a);
    };
    // A gap is a line break in size 10. The first break ends the line of text before it and the
    // second adds an empty line, so the distance between the blocks follows this small font.
    const cg::AttributedString gap = run("\n", ViewConstants::uiNormalFontWithSize(10));
    cg::MutableAttributedString text(run(twk::LocalizeZString(title), ViewConstants::uiNormalFontWithSize(20)));
    text.appendAttributedString(gap);
    text.appendAttributedString(gap);
    text.appendAttributedString(run(twk::LocalizeZString(body), ViewConstants::uiLightFontWithSize(14)));
    text.appendAttributedString(gap);
    text.appendAttributedString(gap);
    text.appendAttributedString(run(twk::LocalizeZString(ok), ViewConstants::uiNormalFontWithSize(15)));
    return text;
}
