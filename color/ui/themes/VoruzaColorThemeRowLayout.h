#pragma once

#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/GestureRecognizer.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/LayoutConstraint.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/kernel/View.h"

#include <memory>
#include <string>
#include <vector>

namespace voruzacolor {

// The views of a theme row's prototype: a strip of five patches over a background holding the title, the
// author and two buttons. The strip's right edge sits `themeConstraint` points in from the row's, so a
// larger constant shrinks the strip to the left and uncovers what lies behind.
struct ThemeRowOutlets {
    std::shared_ptr<ui::View> backGroundEmptyView;
    std::shared_ptr<ui::View> expandedTheme;
    std::vector<std::shared_ptr<ui::View>> swatches;
    ui::LayoutConstraintPtr themeConstraint;
    std::shared_ptr<ui::Label> themeTitleLabel, themeAuthorLabel;
    std::shared_ptr<ui::Button> firstButton, secondButton;
};

// Builds the prototype into the cell's content view; the buttons' titles are the texts of the given keys.
ThemeRowOutlets buildThemeRow(ui::TableViewCell& cell, const std::string& firstTitleKey,
                              const std::string& secondTitleKey);

// How far an open theme row's strip moves aside on a list `width` wide: the width less a fifth of it,
// truncated and rounded to a multiple of 5 (down for a remainder up to 2, up otherwise).
double openThemeOffset(double width);

// A list's title cut to 30 UTF-16 units, never inside a composed character; a longer one ends in "..."
// in place of its character at unit 29.
std::string shortenedTitle(const std::string& title);

// The strip's swipes run alongside the list's own pan, which would otherwise take every drag in a row.
std::shared_ptr<ui::GestureRecognizerDelegate> swipesAlongsideScrolling();

// The lists' offline banner along the top of `view`, hidden; a tap runs `onTap`.
std::shared_ptr<ui::Button> addOfflineBanner(const std::shared_ptr<ui::View>& view, ns::Selector onTap);
// Styles, titles and shows it, its image at the right end of a list `width` wide.
void showOfflineBanner(ui::Button& banner, double width);

// The position of a view among its superview's subviews; -1 without a superview.
long indexAmongSiblings(const ui::View& view);

} // namespace voruzacolor
