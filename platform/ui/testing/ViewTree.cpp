/*
 * Gives tests a view hierarchy as text or as a flat list, and the visible windows as a picture.
 * Both tree walks are recursive and put a parent before its children.
 */
#include "platform/ui/testing/ViewTree.h"

#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/Window.h"

#include <cstdio>
#include <sstream>

namespace ui::testing {

namespace {
void describe(const View& v, int depth, std::ostringstream& out)
{
    Rect f = v.frame();
    char buf[160];
    // Bounded by the buffer: a longer line is cut, not overrun. A view at the origin reads like
    // "View (0 0; 320 480)", and its children start two spaces further in.
    std::snprintf(buf, sizeof buf, "%s (%g %g; %g %g)", v.className(), f.minX(), f.minY(), f.width(), f.height());
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << buf;
    if (v.isHidden()) {
        out << " hidden";
    }
    if (v.alpha() != 1) {
        out << " alpha=" << v.alpha();
    }
    if (v.tag() != 0) {
        out << " tag=" << v.tag();
    }
    out << "\n";
    for (const auto& sub : v.subviews()) {
        describe(*sub, depth + 1, out);
    }
}

void collect(const View& v, std::vector<std::shared_ptr<View>>& out)
{
    for (const auto& sub : v.subviews()) {
        // The root itself is not in the list; each subview is followed by its own descendants
        // before its next sibling.
        out.push_back(sub);
        collect(*sub, out);
    }
}
} // namespace

std::string describeViewTree(const View& root)
{
    std::ostringstream out;
    describe(root, 0, out);
    return out.str();
}

std::vector<std::shared_ptr<View>> allSubviews(const View& root)
{
    std::vector<std::shared_ptr<View>> out;
    collect(root, out);
    return out;
}

cg::Image screenPicture(double scale)
{
    auto app = Application::sharedApplication();
    const auto shown = app->visibleWindows();
    if (shown.empty()) {
        return {};
    }
    const auto key = app->keyWindow();
    // The key window sets the area only; without one, the last of the visible windows does.
    return app->compositeVisibleWindows(key ? key->frame() : shown.back()->frame(), scale);
}

} // namespace ui::testing
