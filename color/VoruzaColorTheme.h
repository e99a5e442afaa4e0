/*
 * Holds a theme's colours, set when initWithUIColors makes it, and a name and an author that stay
 * empty until their setters run.
 */
#pragma once

#include "platform/graphics/BitmapContext.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// A colour theme of the design libraries: its swatches, name and author.
class VoruzaColorTheme {
public:
    // The list is taken by value and moved in, so later changes to the caller's vector do not
    // reach the theme.
    static std::shared_ptr<VoruzaColorTheme> initWithUIColors(std::vector<cg::Color> colors)
    {
        auto theme = std::make_shared<VoruzaColorTheme>();
        theme->colors_ = std::move(colors);
        return theme;
    }
    // The reference is valid only as long as the theme lives.
    const std::vector<cg::Color>& colors() const { return colors_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& author() const { return author_; }
    void setAuthor(std::string author) { author_ = std::move(author); }

private:
    std::vector<cg::Color> colors_;
    std::string name_;
    std::string author_;
};
