#!/usr/bin/env python3
"""The batch check finds a helper two units overload, a call a neighbour's helper takes and a neighbour's macro, and
passes helpers that cannot meet: another arity, another namespace, a member of the caller's own."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import unity_neighbours as neighbours  # noqa: E402

# A unit before each case's second unit in one batch.
FIRST = """
#include <string>
#define FIRST_LIMIT 4
namespace {
std::string label(int count) { return std::to_string(count); }
double clamp01(double v, double low = 0) { return v < low ? low : v; }
}
namespace first_test {
namespace {
int seed() { return 1; }
}
}
"""


def run(second):
    """The check's exit status and report over a batch of FIRST and SECOND."""
    with tempfile.TemporaryDirectory() as root:
        source, build = os.path.join(root, "src"), os.path.join(root, "build")
        batch_dir = os.path.join(build, "lib", "CMakeFiles", "lib.dir", "Unity")
        os.makedirs(os.path.join(source, "lib"))
        os.makedirs(batch_dir)
        units = []
        for name, text in (("First.cpp", FIRST), ("Second.cpp", second)):
            units.append(os.path.join(source, "lib", name))
            with open(units[-1], "w") as f:
                f.write(text)
        with open(os.path.join(build, "CMakeCache.txt"), "w") as f:
            f.write(f"CMAKE_HOME_DIRECTORY:INTERNAL={source}\n")
        with open(os.path.join(batch_dir, "unity_0_cxx.cxx"), "w") as f:
            f.write("".join(f'#include "{os.path.relpath(unit, source)}"\n' for unit in units))
        out = io.StringIO()
        sys.argv = ["unity_neighbours.py", build]
        with contextlib.redirect_stdout(out):
            status = neighbours.main()
        return status, out.getvalue()


class UnityNeighboursTest(unittest.TestCase):
    def test_meetings_are_found(self):
        cases = [
            ("namespace {\nfloat clamp01(float v) { return v; }\n}\nfloat f() { return clamp01(0.5f); }\n",
             "(anonymous)::clamp01() in lib/First.cpp and lib/Second.cpp"),
            ("#include <string>\nstd::string g() { return label(3); }\n",
             "lib/Second.cpp calls label(), the helper (anonymous)::label of lib/First.cpp"),
            ("int h() { return FIRST_LIMIT; }\n", "lib/Second.cpp names FIRST_LIMIT, a macro of lib/First.cpp"),
        ]
        for second, expected in cases:
            with self.subTest(expected=expected):
                status, report = run(second)
                self.assertEqual(status, 1)
                self.assertIn(expected, report)

    def test_helpers_that_cannot_meet_pass(self):
        cases = [
            # Another arity: no call can take the neighbour's.
            "namespace {\nstd::string label() { return {}; }\n}\n",
            # Another namespace: a call from the global one does not see first_test's helper.
            "namespace second_test {\nnamespace {\nint seed(int s) { return s; }\n}\n}\nint k() { return 2; }\n",
            # The caller's own member hides the neighbour's helper.
            "struct S {\n    int label(int) const { return 0; }\n    int m() const { return label(1); }\n};\n",
        ]
        for second in cases:
            with self.subTest(second=second):
                status, report = run(second)
                self.assertEqual((status, report), (0, ""))


if __name__ == "__main__":
    unittest.main()
