#pragma once

#include "platform/foundation/objects/Value.h"
#include "platform/graphics/BitmapContext.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A colour theme: its colours in swatch order, name, author, tags, harmony rule and mood.
class VoruzaColorTheme {
public:
    static std::shared_ptr<VoruzaColorTheme> initWithUIColors(std::vector<cg::Color> colors);
    // The colours of a stored theme's "swatches" value; the other fields stay empty for the caller.
    static std::shared_ptr<VoruzaColorTheme> initWithDCXSwatches(const ns::Value& swatches);
    // One colour per usable swatch, in order; none when the data is not an array.
    static std::optional<std::vector<cg::Color>> swatchesToUIColorArray(const ns::Value& swatches);
    // The stored rule and mood strings as values: none is 1, an unknown string 0.
    static unsigned long themeRuleWithString(const std::optional<std::string>& rule);
    static unsigned long themeMoodWithString(const std::optional<std::string>& mood);

    const std::vector<cg::Color>& colors() const { return colors_; }
    void setColors(std::vector<cg::Color> colors) { colors_ = std::move(colors); }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& author() const { return author_; }
    void setAuthor(std::string author) { author_ = std::move(author); }
    const std::vector<std::string>& tags() const { return tags_; }
    void setTags(std::vector<std::string> tags) { tags_ = std::move(tags); }
    unsigned long rule() const { return rule_; }
    void setRule(unsigned long rule) { rule_ = rule; }
    unsigned long mood() const { return mood_; }
    void setMood(unsigned long mood) { mood_ = mood; }

private:
    std::vector<cg::Color> colors_;
    std::string name_;
    std::string author_;
    std::vector<std::string> tags_;
    unsigned long rule_ = 0;
    unsigned long mood_ = 0;
};
