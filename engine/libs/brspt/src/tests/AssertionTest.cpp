/*
 * Pins the exact text of failed conditions in the Bezier and filter code, as seen by a caller that
 * catches standard exceptions. Tables pair a failing call with its expected message, and messageOf
 * turns the thrown exception into a string to compare. The condition part is the source expression
 * itself, so renaming a variable inside a checked condition breaks these tests.
 */
#include "engine/libs/brspt/src/brs1_assertion.h"
#include "engine/libs/brspt/src/brs1_xy_bezier.h"
#include "engine/libs/brspt/src/brs1_xy_filter.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<brs1_lcd_xy_point> samples(std::initializer_list<brs1_xy_point> points)
{
    std::vector<brs1_lcd_xy_point> s;
    for (const auto& p : points) {
        // Value-initialised, so length, mark and tangents start at zero and only the position is
        // set.
        brs1_lcd_xy_point q{};
        q.x = p.x;
        q.y = p.y;
        s.push_back(q);
    }
    return s;
}

// Boundaries of the application catch std::exception; a failed condition must arrive there with its text.
std::string messageOf(const std::function<void()>& f)
{
    // A call that returns normally, or throws another type, yields the placeholder text below, so
    // the caller's comparison fails as well.
    try {
        f();
    } catch (const std::logic_error& e) {
        EXPECT_NE(dynamic_cast<const brs1_assertion*>(&e), nullptr);
        return e.what();
    } catch (...) {
        ADD_FAILURE() << "not a std::logic_error";
    }
    return "(nothing thrown)";
}

} // namespace

TEST(Brs1Assertion, IsAStandardExceptionCarryingTheConditionFileAndLine)
{
    // Here (5 - 1) % 3 = 1: one point too many for a single cubic, two too few for a pair.
    const std::vector<brs1_xy_point> five(5, brs1_xy_point{1, 2});
    try {
        brs1_xy_bezier b(five, 3);
        FAIL() << "accepted 5 points of degree 3";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "(d == 0 ? p.size() == 1 : (p.size() - 1) % d == 0) && 0 <= d && d <= _max_d, "
                               "file libs/brspt/src/brs1_xy_bezier, line 130");
        const auto* a = dynamic_cast<const brs1_assertion*>(&e);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->message(), e.what());
        EXPECT_NE(dynamic_cast<const brs1_exception<std::string>*>(&e), nullptr);
    }
}

TEST(Brs1Assertion, EveryDocumentedFailure)
{
    const std::string bezier = ", file libs/brspt/src/brs1_xy_bezier, line ";
    const std::string filter = ", file libs/brspt/src/brs1_xy_filter, line ";
    // The fit checks its arguments in one condition, so the six calls expecting this text break
    // one clause each: no samples, pt = 0, d = 6, ct = 1.5, st = -0.1 and fn = -1.
    const std::string fitArgs =
        "!s.empty() && 0 <= d && d <= _max_d && 0 < pt && -1 <= ct && ct <= 1 && 0 <= st && 0 <= fn" + bezier + "209";
    const auto corner = samples({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}});
    struct Case {
        std::function<void()> call;
        std::string message;
    } cases[] = {
        {[] {
             brs1_xy_bezier({brs1_xy_point{0, 0}, brs1_xy_point{1, 1}}, 0);
         },
         "(d == 0 ? p.size() == 1 : (p.size() - 1) % d == 0) && 0 <= d && d <= _max_d" + bezier + "130"},
        {[] {
             // The divisibility clause already fails, as (2 - 1) % 6 = 1.
             brs1_xy_bezier({brs1_xy_point{0, 0}, brs1_xy_point{1, 1}}, 6);
         },
         "(d == 0 ? p.size() == 1 : (p.size() - 1) % d == 0) && 0 <= d && d <= _max_d" + bezier + "130"},
        {[] { brs1_xy_bezier({}, 3, 1, 0.5f, 0, 0); }, fitArgs},
        {[&] { brs1_xy_bezier(corner, 3, 0, 0.5f, 0, 0); }, fitArgs},
        {[&] { brs1_xy_bezier(corner, 6, 1, 0.5f, 0, 0); }, fitArgs},
        {[&] { brs1_xy_bezier(corner, 3, 1, 1.5f, 0, 0); }, fitArgs},
        {[&] { brs1_xy_bezier(corner, 3, 1, 0.5f, -0.1f, 0); }, fitArgs},
        {[&] { brs1_xy_bezier(corner, 3, 1, 0.5f, 0, -1); }, fitArgs},
        {[&] {
             std::vector<brs1_lb_xy_point> o;
             // The fit itself has to succeed here; it is the negative flatness tolerance of the
             // sampling call that is refused.
             brs1_xy_bezier(corner, 3, 1, 0.5f, 0, 0).sample_points(-1, 0, o);
         },
         "0 <= ft && 0 <= lt" + bezier + "277"},
        // Smoothing needs two samples in every run.
        {[] {
             brs1_xy_bezier(samples({{3, 4}}), 3, 1, 0.5f, 0.5f, 0);
         },
         "f < l - 1" + bezier + "874"},
        // A single point cannot follow several samples.
        {[] {
             brs1_xy_bezier(samples({{0, 0}, {10, 0}, {20, 0}}), 0, 1, -1, 0, 0);
         },
         "fsp != lsp" + bezier + "1306"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(messageOf(c.call), c.message);

    using F = brs1_xy_filter;
    // Coordinates don't matter, because the calls below fail on point counts or on open. For
    // up_sample, 5 points into 9 would put two midpoints on one edge, and 5 into 4 leaves r at -1.
    brs1_xy_point pts[9] = {};
    brs1_xy_point out[9] = {};
    // One slot is enough: the call with n = 0 is refused before anything is written.
    float values[1];
    struct FilterCase {
        std::function<void()> call;
        std::string condition;
        int line;
    } filterCases[] = {
        {[&] { F::up_sample(pts, pts, out, 1); }, "m == 0", 14},
        {[&] { F::up_sample(pts, pts + 5, out, 9); }, "0 < c && c < (l - f)", 22},
        {[&] { F::up_sample(pts, pts + 5, out, 4); }, "r == r0", 30},
        {[&] { F::laplacian_eigenvalues(values, 0, 1); }, "n > 0", 136},
        {[&] { F::dc_transform(pts, pts + 1); }, "1 < n", 154},
        {[&] { F::inverse_dc_transform(pts, pts + 1); }, "1 < n", 165},
        {[&] { F::fourier_transform(pts, pts + 1, 1); }, "1 < n", 177},
        {[&] { F::fourier_transform(pts, pts, 1); }, "0 < n", 223},
        {[&] { F::fourier_transform(pts, pts + 9, 0); }, "false", 224},
        {[&] { F::inverse_fourier_transform(pts, pts + 1, 1); }, "1 < n", 233},
        {[&] { F::inverse_fourier_transform(pts, pts, 1); }, "0 < n", 280},
        {[&] { F::inverse_fourier_transform(pts, pts + 9, 0); }, "false", 281},
        {[&] { F::low_pass_filter(pts, pts + 9, 0, 0.5f); }, "false", 224},
    };
    // The closed low-pass expects 224 instead of 318, because the nested fourier_transform refuses
    // it first.
    for (const auto& c : filterCases)
        EXPECT_EQ(messageOf(c.call), c.condition + filter + std::to_string(c.line));
}
