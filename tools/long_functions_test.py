#!/usr/bin/env python3
"""The long-function list finds each definition's name and length through what could mislead a brace count (braces in
strings, comments and raw strings, lambdas, initialiser braces, classes and namespaces), and lists only the product's
units."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import long_functions  # noqa: E402


def body(lines):
    return "".join("    step();\n" for _ in range(lines))


class LongFunctionsTest(unittest.TestCase):
    def test_each_definition_is_found_with_its_lines(self):
        cases = [
            ("a plain function", "int f(int a)\n{\n    return a;\n}\n", [("f", 1, 4)]),
            ("qualified, const and noexcept", "void A::B::g() const noexcept {\n}\n", [("A::B::g", 1, 2)]),
            ("braces in literals and comments",
             'void h()\n{\n    auto s = "}}";\n    char c = \'{\';\n    // }\n    /* } */\n    auto r = R"x(})x";\n}\n'
             "void i() {}\n",
             [("h", 1, 8), ("i", 9, 9)]),
            ("a lambda is its function's lines", "void j()\n{\n    auto l = [](int x) {\n        return x;\n    };\n}\n",
             [("j", 1, 6)]),
            ("a constructor's initialisers, braces and parentheses",
             "A::A(int a)\n    : x_(a), y_{a, 2}, z_(std::vector<int>{1})\n{\n}\n", [("A::A", 1, 4)]),
            ("inside a namespace and a class",
             "namespace n {\nstruct S {\n    int k() { return 1; }\n};\n}\nnamespace {\nvoid m() {}\n}\n",
             [("k", 3, 3), ("m", 7, 7)]),
            ("operators", "bool operator==(A, A) { return true; }\nint B::operator()(int) const { return 0; }\n",
             [("operator==", 1, 1), ("B::operator()", 2, 2)]),
            ("declarations, initialisers and enums are no definitions",
             "void d();\nint v = f({1});\nenum class E { a, b };\nauto w = [] { return 1; };\nA::A() = default;\n"
             "static const int t[] = {1, 2};\n#define M(x) { x }\n", []),
            ("only a conditional's first branch is read",
             "#if X\nvoid p() {\n#else\nvoid p() {\n#endif\n}\nvoid after() {}\n", [("p", 2, 6), ("after", 7, 7)]),
            ("a trailing return type and a digit separator", "auto q() -> int\n{\n    return 1'000;\n}\n",
             [("q", 1, 4)]),
        ]
        for name, text, expected in cases:
            with self.subTest(name):
                self.assertEqual(long_functions.functions(text), expected)

    def test_only_the_products_long_functions_are_listed(self):
        long = "void big()\n{\n" + body(99) + "}\n"  # 102 lines
        short = "void small()\n{\n" + body(97) + "}\n"  # 100 lines: not over
        with tempfile.TemporaryDirectory() as root:
            for path, text in {"ui/a.cpp": long + short, "ui/tests/t.cpp": long, "bench/b.cpp": long,
                               "ui/testing/d.cpp": long, "ui/a.h": long, "fuzz/f.cpp": long}.items():
                full = os.path.join(root, path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "w") as f:
                    f.write(text)
            self.assertEqual(long_functions.long_functions(root), [(102, "ui/a.cpp", "big")])
            self.assertEqual(long_functions.long_functions(root, over=99),
                             [(102, "ui/a.cpp", "big"), (100, "ui/a.cpp", "small")])


if __name__ == "__main__":
    unittest.main()
