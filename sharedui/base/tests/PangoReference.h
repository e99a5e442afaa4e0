/*
 * Sets up one Pango layout for a font and a wrapping width, then measures texts with it, so that
 * tests have a height to compare with.
 */
#pragma once

// A text's height straight from Pango, beside the platform's measuring: the same font map, face and width.

#include "platform/graphics/Text.h"

#include <pango/pangocairo.h>

#include <string>

namespace ogqtest {

struct PangoText {
    // The struct owns one reference to each object and releases both in the destructor, which is
    // why copying is forbidden.
    PangoContext* context = nullptr;
    PangoLayout* layout = nullptr;
    PangoText(const cg::Font& font, double width)
    {
        context = pango_font_map_create_context(cg::sharedFontMap());
        cairo_font_options_t* options = cairo_font_options_create();
        // Hinting would fit glyphs and their advances to the pixel grid, which changes widths and
        // can move a line break.
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(context, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(context, FALSE);
        layout = pango_layout_new(context);
        PangoFontDescription* desc = pango_font_description_new();
        pango_font_description_set_family(desc, font.family.c_str());
        // Pango counts in units of 1/PANGO_SCALE; an absolute size is not scaled by the screen's
        // resolution as one in points would be.
        pango_font_description_set_absolute_size(desc, font.size * PANGO_SCALE);
        // A numeric weight above 0 wins over the bold flag.
        pango_font_description_set_weight(desc, font.weight > 0 ? PangoWeight(font.weight)
                                                : font.bold     ? PANGO_WEIGHT_BOLD
                                                                : PANGO_WEIGHT_NORMAL);
        pango_layout_set_font_description(layout, desc);
        // The layout keeps its own copy of the description.
        pango_font_description_free(desc);
        pango_layout_set_width(layout, int(width * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    }
    ~PangoText()
    {
        g_object_unref(layout);
        g_object_unref(context);
    }
    PangoText(const PangoText&) = delete;
    PangoText& operator=(const PangoText&) = delete;

    // The logical extents' height of the text, its last line cut with "…" when `height` is given.
    double height(const std::string& text, double heightLimit = -1)
    {
        // A limit of 0 or less sets nothing. Pango heeds the height only when ellipsizing is on,
        // and both settings stay for later calls.
        if (heightLimit > 0) {
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
            pango_layout_set_height(layout, int(heightLimit * PANGO_SCALE));
        }
        pango_layout_set_text(layout, text.data(), int(text.size()));
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        return double(logical.height) / PANGO_SCALE;
    }
};

} // namespace ogqtest
