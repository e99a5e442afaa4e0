#include "platform/graphics/Text.h"

#include "platform/graphics/TextLayout.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>
#include <mutex>
#include <stdexcept>
#include <unistd.h>

namespace cg {

namespace detail {

// Pango's font maps are not thread-safe; all text work of the library goes through this lock.
std::recursive_mutex& textMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

} // namespace detail

using detail::textMutex;

namespace {

struct NamedFace {
    std::string family;
    int weight = 400;
    bool italic = false;
};

struct FontState {
    FcConfig* config = nullptr;  // our own set of fonts, never the machine's
    PangoFontMap* map = nullptr; // made once: other Pango users of the program may hold it
    bool systemFallback = false;
    std::map<std::string, NamedFace> names; // FontNames.txt of the registered folders
};

// "name<TAB>family<TAB>weight<TAB>slant" lines; '#' starts a comment. Bad lines are skipped.
void readFontNames(FontState& state, const std::string& directory)
{
    std::ifstream in(directory + "/FontNames.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            fields.push_back(line.substr(start, tab - start));
        fields.push_back(line.substr(start));
        if (fields.size() != 4)
            continue;
        int weight = std::atoi(fields[2].c_str());
        if (weight < 100 || weight > 1000)
            continue;
        state.names[fields[0]] = {fields[1], weight, fields[3] == "oblique" || fields[3] == "italic"};
    }
}

FontState& fontState()
{
    static FontState state;
    return state;
}

int addFontFiles(FcConfig* config, const std::string& directory)
{
    std::error_code ec;
    int added = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
        std::string ext = entry.path().extension().string();
        if (ext != ".ttf" && ext != ".otf" && ext != ".ttc")
            continue;
        const auto* file = reinterpret_cast<const FcChar8*>(entry.path().c_str());
        if (FcConfigAppFontAddFile(config, file))
            ++added;
    }
    return added;
}

// The scripts the bundled faces lack, by the languages fontconfig files their coverage under.
constexpr const char* kFallbackLanguages[] = {"zh-cn", "zh-tw", "ja", "ko"};

bool covers(FcConfig* config, const char* language)
{
    FcPattern* pattern = FcPatternCreate();
    FcLangSet* wanted = FcLangSetCreate();
    FcLangSetAdd(wanted, reinterpret_cast<const FcChar8*>(language));
    FcPatternAddLangSet(pattern, FC_LANG, wanted);
    FcLangSetDestroy(wanted);
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* found = FcFontList(config, pattern, objects);
    const bool any = found && found->nfont > 0;
    if (found)
        FcFontSetDestroy(found);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return any;
}

// Adds the machine's preferred sans-serif face of each such script that no face of the set covers yet; the faces
// come after the bundled ones, so Pango takes a glyph from them only where no bundled face has it.
[[nodiscard]] int addFallbackFaces(FcConfig* config)
{
    FcConfig* machine = FcInitLoadConfigAndFonts();
    if (!machine)
        return 0;
    int added = 0;
    for (const char* language : kFallbackLanguages) {
        if (covers(config, language))
            continue;
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
        FcConfigSubstitute(machine, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(machine, pattern, &result);
        FcPatternDestroy(pattern);
        if (!match)
            continue;
        // The best match may be a face without the script, when the machine has none that covers it.
        FcLangSet* languages = nullptr;
        FcChar8* file = nullptr;
        if (FcPatternGetLangSet(match, FC_LANG, 0, &languages) == FcResultMatch &&
            FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>(language)) == FcLangEqual &&
            FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && FcConfigAppFontAddFile(config, file))
            ++added;
        FcPatternDestroy(match);
    }
    FcConfigDestroy(machine);
    return added;
}

std::string executableDirectory()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

void useConfig(FontState& state, FcConfig* config)
{
    if (!state.map) {
        state.map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        if (!state.map)
            throw std::runtime_error("cannot make a Pango font map");
    }
    // Also drops the faces the map had cached from the fonts known before.
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(state.map), config);
    // Setting the same configuration again is no change to Pango; fonts added to it are.
    pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(state.map));
}

PangoFontMap* fontMapLocked()
{
    FontState& state = fontState();
    if (!state.map) {
        FcConfig* config = FcConfigCreate();
        if (addFontFiles(config, executableDirectory() + "/resources/fonts") > 0) {
            state.config = config;
            readFontNames(state, executableDirectory() + "/resources/fonts");
            // None added leaves those scripts as boxes, nothing worse: the machine has no face for them.
            (void)addFallbackFaces(config);
        } else {
            // Without the bundled fonts, text still shows in the machine's fonts rather than not at all.
            FcConfigDestroy(config);
            state.systemFallback = true;
        }
        useConfig(state, state.config);
    }
    return state.map;
}

} // namespace

namespace detail {

PangoFontMap* fontMap()
{
    return fontMapLocked();
}

PangoFontDescription* describe(const Font& font)
{
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, font.family.empty() ? kDefaultFontFamily : font.family.c_str());
    double size = font.size > 0 && font.size < 10000 ? font.size : 12;
    pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
    pango_font_description_set_weight(desc, font.weight > 0 ? PangoWeight(font.weight)
                                            : font.bold     ? PANGO_WEIGHT_BOLD
                                                            : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(desc, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return desc;
}

// Unhinted outlines and metrics: sizes then scale exactly and do not depend on the device.
void setFontOptions(PangoContext* context)
{
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, FALSE);
}

Layout::~Layout()
{
    if (layout)
        g_object_unref(layout);
    if (context)
        g_object_unref(context);
}

} // namespace detail

using detail::describe;
using detail::setFontOptions;

namespace {

using detail::Layout;

void makeLayout(Layout& l, const std::string& utf8, const TextStyle& style, cairo_t* cr)
{
    l.context = pango_font_map_create_context(fontMapLocked());
    setFontOptions(l.context);
    if (cr)
        pango_cairo_update_context(cr, l.context);
    l.layout = pango_layout_new(l.context);
    PangoFontDescription* desc = describe(style.font);
    pango_layout_set_font_description(l.layout, desc);
    pango_font_description_free(desc);
    // Text from files and the network may not be valid UTF-8; Pango would refuse it whole.
    gchar* valid = g_utf8_make_valid(utf8.data(), gssize(utf8.size()));
    pango_layout_set_text(l.layout, valid, -1);
    g_free(valid);
    if (style.wrapWidth > 0) {
        pango_layout_set_width(l.layout, int(style.wrapWidth * PANGO_SCALE));
        pango_layout_set_wrap(l.layout, PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_alignment(l.layout, style.alignment == TextAlignment::Center  ? PANGO_ALIGN_CENTER
                                         : style.alignment == TextAlignment::Right ? PANGO_ALIGN_RIGHT
                                                                                   : PANGO_ALIGN_LEFT);
}

void show(BitmapContext& ctx, const std::string& utf8, const Point& topLeft, const TextStyle& style,
          const Rect* clipBox)
{
    std::lock_guard lock(textMutex());
    if (ctx.isDegenerate() || !std::isfinite(topLeft.x) || !std::isfinite(topLeft.y))
        return;
    cairo_t* cr = ctx.cairo();
    ctx.saveGState();
    if (clipBox)
        ctx.clipToRect(*clipBox);
    cairo_translate(cr, topLeft.x, topLeft.y);
    // Lines run down the page: in a bottom-left context that is towards smaller y.
    cairo_scale(cr, 1, ctx.yDown());
    Layout l;
    makeLayout(l, utf8, style, cr);
    const Color& c = style.color;
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * ctx.alpha());
    cairo_new_path(cr);
    pango_cairo_show_layout(cr, l.layout);
    ctx.restoreGState();
}

} // namespace

void registerFonts(const std::string& directory)
{
    std::lock_guard lock(textMutex());
    FontState& state = fontState();
    FcConfig* config = state.config ? state.config : FcConfigCreate();
    if (addFontFiles(config, directory) == 0) {
        if (!state.config)
            FcConfigDestroy(config);
        throw std::runtime_error("no fonts in " + directory);
    }
    state.config = config;
    state.systemFallback = false;
    readFontNames(state, directory);
    useConfig(state, config);
}

int registerFallbackFaces()
{
    std::lock_guard lock(textMutex());
    fontMapLocked();
    FontState& state = fontState();
    if (!state.config)
        return 0; // the machine's own fonts are in use already
    const int added = addFallbackFaces(state.config);
    if (added > 0)
        useConfig(state, state.config);
    return added;
}

bool registerFontFile(const std::string& path)
{
    return registerFontFiles({path}).front();
}

std::vector<bool> registerFontFiles(const std::vector<std::string>& paths)
{
    std::lock_guard lock(textMutex());
    // The bundled fonts come first, so the set these files join is the one the map keeps.
    fontMapLocked();
    FontState& state = fontState();
    FcConfig* config = state.config ? state.config : FcConfigCreate();
    std::vector<bool> added;
    for (const std::string& path : paths) {
        std::error_code ec;
        added.push_back(std::filesystem::is_regular_file(path, ec) &&
                        FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str())));
    }
    if (std::find(added.begin(), added.end(), true) == added.end()) {
        if (!state.config)
            FcConfigDestroy(config);
        return added;
    }
    state.config = config;
    state.systemFallback = false;
    useConfig(state, config);
    return added;
}

std::optional<Font> Font::fontWithName(const std::string& name, double size)
{
    std::lock_guard lock(textMutex());
    fontMapLocked();
    const auto& names = fontState().names;
    auto it = names.find(name);
    if (it == names.end())
        return std::nullopt;
    Font font{it->second.family, size, it->second.weight >= 600, it->second.italic};
    font.weight = it->second.weight;
    return font;
}

PangoFontMap* sharedFontMap()
{
    std::lock_guard lock(textMutex());
    return fontMapLocked();
}

Size measureText(const std::string& utf8, const TextStyle& style)
{
    std::lock_guard lock(textMutex());
    Layout l;
    makeLayout(l, utf8, style, nullptr);
    PangoRectangle logical;
    pango_layout_get_extents(l.layout, nullptr, &logical);
    return {double(logical.width) / PANGO_SCALE, double(logical.height) / PANGO_SCALE};
}

FontMetrics fontMetrics(const Font& font)
{
    std::lock_guard lock(textMutex());
    Layout l;
    makeLayout(l, "", TextStyle{font}, nullptr);
    PangoFontDescription* desc = describe(font);
    PangoFontMetrics* m = pango_context_get_metrics(l.context, desc, nullptr);
    pango_font_description_free(desc);
    FontMetrics out{double(pango_font_metrics_get_ascent(m)) / PANGO_SCALE,
                    double(pango_font_metrics_get_descent(m)) / PANGO_SCALE,
                    double(pango_font_metrics_get_height(m)) / PANGO_SCALE};
    pango_font_metrics_unref(m);
    if (out.lineHeight <= 0)
        out.lineHeight = out.ascent + out.descent;
    return out;
}

std::string resolvedFontFamily(const Font& font)
{
    std::lock_guard lock(textMutex());
    Layout l;
    makeLayout(l, "", TextStyle{font}, nullptr);
    PangoFontDescription* desc = describe(font);
    PangoFont* loaded = pango_context_load_font(l.context, desc);
    pango_font_description_free(desc);
    if (!loaded)
        return {};
    PangoFontDescription* actual = pango_font_describe(loaded);
    const char* family = pango_font_description_get_family(actual);
    std::string out = family ? family : "";
    pango_font_description_free(actual);
    g_object_unref(loaded);
    return out;
}

void drawText(BitmapContext& context, const std::string& utf8, const Point& topLeft, const TextStyle& style)
{
    show(context, utf8, topLeft, style, nullptr);
}

void drawText(BitmapContext& context, const std::string& utf8, const Rect& box, const TextStyle& style)
{
    TextStyle wrapped = style;
    wrapped.wrapWidth = box.width();
    // The box's top edge is its larger y in a bottom-left context.
    Point topLeft{box.minX(), context.yDown() < 0 ? box.maxY() : box.minY()};
    show(context, utf8, topLeft, wrapped, &box);
}

} // namespace cg
