#pragma once

// Shared by the library's text files; not for its users.

#include "platform/graphics/Text.h"

#include <mutex>

typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoFontDescription PangoFontDescription;

namespace cg::detail {

// Every Pango call of the library runs under this lock.
std::recursive_mutex& textMutex();
// The library's font map; with the lock held.
PangoFontMap* fontMap();
// A new description the caller frees.
PangoFontDescription* describe(const Font& font);
// Unhinted outlines and metrics, so sizes scale exactly.
void setFontOptions(PangoContext* context);

// A context and its layout, released together.
struct Layout {
    PangoContext* context = nullptr;
    PangoLayout* layout = nullptr;
    Layout() = default;
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;
    ~Layout();
};

} // namespace cg::detail
