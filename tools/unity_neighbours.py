#!/usr/bin/env python3
"""What the units of one batch of a batched build (PELLOC_UNITY_TESTS, PELLOC_UNITY_LIBRARIES) could meet each other
over where the compiler says nothing: a file-scope function two units of a batch define in one namespace, taking as
many arguments (the batch makes them one overload set, and a call may take the neighbour's); a call in a later unit
that a neighbour's helper may take (the unit declares no function or member of that name itself); a neighbour's macro
named in a later unit. A redefinition of the same signature, a type or a variable is a compile error and left to the
compiler. A text scan, not a parser: judge each line it prints by reading the two units; it does not follow the names
a using-directive brings in. Reads the batch files CMake wrote into a build configured batched; exits 1 when it
prints anything.

  tools/unity_neighbours.py BUILD [TARGET...]"""
import collections
import glob
import os
import re
import sys

from compile_commands import batch_units, source_root

IDENT = re.compile(r"[A-Za-z_]\w*")
# A test framework's macro called at namespace scope reads as a function.
MACRO_CALL = re.compile(r"^[A-Z][A-Z0-9_]*$")
# Words before a call that are not its return type.
NOT_TYPES = set("return else throw case new delete co_return co_yield co_await and or not do goto sizeof".split())
KEYWORDS = set(
    """alignas alignof and asm auto bool break case catch char char8_t char16_t char32_t class concept const consteval
    constexpr constinit const_cast continue co_await co_return co_yield decltype default delete do double
    dynamic_cast else enum explicit export extern false float for friend goto if inline int long mutable namespace
    new noexcept not nullptr operator or private protected public register reinterpret_cast requires return short
    signed sizeof static static_assert static_cast struct switch template this thread_local throw true try typedef
    typeid typename union unsigned using virtual void volatile wchar_t while final override""".split())


def strip(text):
    """The text without comments, string and character literals (kept as empty quotes), and with preprocessor lines
    apart: returns (code, macros defined)."""
    out, macros, i, n = [], [], 0, len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if at_line_start and c == "#":
            j = i
            while True:
                j = text.find("\n", j)
                if j < 0:
                    j = n
                    break
                if text[j - 1] != "\\":
                    break
                j += 1
            m = re.match(r"#\s*define\s+([A-Za-z_]\w*)", text[i:j])
            if m:
                macros.append(m.group(1))
            out.append("\n")
            i = j + 1
            continue
        if c == "/" and text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
            continue
        if c == "/" and text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
            out.append(" ")
            continue
        if c == "R" and text.startswith('R"', i):
            m = re.match(r'R"([^(]*)\(', text[i:])
            if m:
                end = text.find(")" + m.group(1) + '"', i)
                i = n if end < 0 else end + len(m.group(1)) + 2
                out.append('""')
                continue
        if c in "\"'":
            # A digit separator (1'000) is not a literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
            continue
        out.append(c)
        if c == "\n":
            at_line_start = True
        elif not c.isspace():
            at_line_start = False
        i += 1
    return "".join(out), macros


def arity(text):
    """The fewest and most arguments a parameter list, "(...)...", takes."""
    depth, parts, current = 0, [], ""
    for c in text:
        if c in "(<[{":
            depth += 1
            if depth == 1 and c == "(":
                continue
        elif c in ")>]}":
            depth -= 1
            if depth == 0:
                break
        if c == "," and depth == 1:
            parts.append(current)
            current = ""
        else:
            current += c
    parts.append(current)
    parts = [p.strip() for p in parts if p.strip() and p.strip() != "void"]
    if any("..." in p for p in parts):
        return (0, 99)
    return (sum(1 for p in parts if "=" not in p), len(parts))


def declared_name(statement):
    """The name a namespace-scope declaration introduces, its kind, and whether it is local to the unit."""
    s = re.sub(r"\[\[.*?\]\]", " ", statement).strip()
    s = re.sub(r"^template\s*<.*?>\s*(?=[A-Za-z_])", "", s, flags=re.S)
    if not s or s.startswith(("extern ", 'extern"', "static_assert", "friend ")):
        return None
    m = re.match(r"using\s+namespace\s+([\w:]+)", s)
    if m:
        return ("using namespace " + m.group(1), "directive", True)
    m = re.match(r"using\s+([A-Za-z_]\w*)\s*=", s)
    if m:
        return (m.group(1), "alias", True)
    m = re.match(r"using\s+(?:typename\s+)?[\w:]*::([A-Za-z_]\w*)\s*$", s)
    if m:
        return (m.group(1), "using", True)
    m = re.match(r"namespace\s+([A-Za-z_]\w*)\s*=", s)
    if m:
        return (m.group(1), "alias", True)
    m = re.match(r"typedef\b.*?([A-Za-z_]\w*)\s*(?:\[[^\]]*\])?\s*$", s, flags=re.S)
    if m:
        return (m.group(1), "alias", True)
    m = re.match(r"(?:struct|class|union|enum(?:\s+class|\s+struct)?)\s+(?:\[\[.*?\]\]\s*)?([A-Za-z_]\w*)\s*"
                 r"(?:final\s*)?(?::[^;{]*)?$", s, flags=re.S)
    if m:
        return (m.group(1), "type", True)
    if re.match(r"(?:struct|class|union|enum)\b", s):
        return None
    # A function: the identifier before its parameter list's parenthesis, unless qualified (a member defined here).
    depth = 0
    for i, c in enumerate(s):
        if c == "<":
            depth += 1
        elif c == ">":
            depth = max(0, depth - 1)
        elif c in "={[;" and depth == 0:
            break
        elif c == "(" and depth == 0:
            head = s[:i].rstrip()
            m = re.search(r"(::\s*)?(~?[A-Za-z_]\w*)$", head)
            if not m or m.group(1) or m.group(2) in KEYWORDS or "operator" in head.split()[-1:]:
                return None
            if re.search(r"\boperator\b", head):
                return None
            return (m.group(2), "function", bool(re.search(r"\bstatic\b", head)), arity(s[i:]))
    # A variable: the identifier before its initialiser.
    m = re.match(r"(.*?)([A-Za-z_]\w*)\s*(?:\[[^\]]*\]\s*)*(?:=|\{|;|$)", s, flags=re.S)
    if not m or m.group(2) in KEYWORDS or not m.group(1).strip() or m.group(1).rstrip().endswith("::"):
        return None
    return (m.group(2), "variable", bool(re.search(r"\b(static|const|constexpr)\b", m.group(1))))


def declared_after_type(code):
    """Names declared as functions, members or lambdas anywhere in the code: a name after a type."""
    return {m.group(2) for m in re.finditer(r"(\w*[\w>&*])\s+(\w+)\s*(?:\(|=\s*\[)", code)
            if m.group(1) not in NOT_TYPES}


def member_names(code):
    """Names declared in the code's class bodies: its members."""
    names, stack, start = set(), [], 0
    for m in re.finditer(r"[{}]", code):
        if m.group() == "{":
            head = code[start:m.start()]
            head = head[max(head.rfind(";"), head.rfind("}"), head.rfind("{")) + 1:]
            stack.append((bool(re.match(r"\s*(template\s*<.*?>\s*)?(class|struct)\b", head, re.S)), m.end()))
        elif stack:
            is_class, begin = stack.pop()
            if is_class:
                names |= declared_after_type(code[begin:m.start()])
        start = m.end()
    return names


def unit_names(path):
    """The unit's file-scope names: {(namespace path, name): (kind, local, (fewest, most) arguments of a function)};
    its macros; its unqualified calls, each with the namespace path it is made in; and every identifier it has."""
    with open(path, errors="replace") as f:
        code, macros = strip(f.read())
    names = {}
    # A stack of scopes: ("ns", name) for each namespace a brace opens ("" when anonymous, None for a language
    # linkage), then ("mark", how many, region) for that brace; ("other", text) for any other brace.
    stack, statement, i, n = [], [], 0, len(code)
    # Where each namespace's body begins and ends, to place the unit's calls: [start, end, path].
    regions = []
    while i < n:
        c = code[i]
        if c == "{":
            text = "".join(statement).strip()
            m = re.match(r"(?:inline\s+)?namespace\s*([\w:]*)\s*$", text)
            at_namespace_scope = all(s[0] in ("ns", "mark") for s in stack)
            if m:
                for part in (m.group(1).split("::") if m.group(1) else [""]):
                    stack.append(("ns", part))
                stack.append(("mark", len(m.group(1).split("::")) if m.group(1) else 1))
                regions.append([i, n, tuple(s[1] for s in stack if s[0] == "ns" and s[1] is not None)])
                stack[-1] = ("mark", stack[-1][1], len(regions) - 1)
                statement = []
            else:
                if at_namespace_scope:
                    if re.match(r'extern\s*""\s*$', text):
                        stack.append(("ns", None))
                        stack.append(("mark", 1))
                        statement = []
                        i += 1
                        continue
                    declared = declared_name(text)
                    if declared:
                        key = (tuple(s[1] for s in stack if s[0] == "ns" and s[1] is not None), declared[0])
                        anonymous = any(s[0] == "ns" and s[1] == "" for s in stack)
                        names[key] = (declared[1], declared[2] or anonymous or declared[1] in ("type", "alias"),
                                      declared[3] if len(declared) > 3 else None)
                stack.append(("other", text))
                statement = []
            i += 1
            continue
        if c == "}":
            if stack and stack[-1][0] == "mark":
                mark = stack.pop()
                count = mark[1]
                if len(mark) > 2:
                    regions[mark[2]][1] = i
                for _ in range(count):
                    stack.pop()
            elif stack:
                stack.pop()
            statement = []
            i += 1
            continue
        if c == ";":
            if all(s[0] in ("ns", "mark") for s in stack):
                declared = declared_name("".join(statement))
                if declared:
                    key = (tuple(s[1] for s in stack if s[0] == "ns" and s[1] is not None), declared[0])
                    anonymous = any(s[0] == "ns" and s[1] == "" for s in stack)
                    kind, local = declared[1], declared[2] or anonymous
                    if kind == "function" and not local:
                        pass  # a declaration of something defined elsewhere
                    elif key not in names:
                        names[key] = (kind, local or kind in ("type", "alias", "using", "directive"),
                                      declared[3] if len(declared) > 3 else None)
            statement = []
            i += 1
            continue
        statement.append(c)
        i += 1
    local = {k: v for k, v in names.items() if v[1]}
    # Unqualified calls only: a member's or a qualified name's call never reaches a neighbour's helper.
    calls = set()
    for call in re.finditer(r"(?<![\w.>:])([A-Za-z_]\w*)\s*\(", code):
        at = max((r for r in regions if r[0] <= call.start() < r[1]), key=lambda r: r[0], default=(0, n, ()))
        calls.add((at[2], call.group(1)))
    words = set(IDENT.findall(code))
    local = {k: v for k, v in local.items() if not (v[0] == "function" and MACRO_CALL.match(k[1]))}
    return local, set(macros), calls, words, code


def batches(build, targets):
    """{target: [[unit path, ...] per batch]} from the batch files of the build."""
    found = collections.defaultdict(list)
    for batch in sorted(glob.glob(os.path.join(build, "**", "CMakeFiles", "*.dir", "Unity", "unity_*.cxx"),
                                  recursive=True)):
        target = re.search(r"CMakeFiles/([^/]+)\.dir/", batch).group(1)
        if targets and target not in targets:
            continue
        units = batch_units(batch, source_root(build))
        if len(units) > 1:
            found[target].append(units)
    return found


def main():
    build, targets = sys.argv[1], set(sys.argv[2:])
    source = source_root(build)
    problems = 0

    def report(target, text):
        nonlocal problems
        print(f"{target}: {text}")
        problems += 1

    def spelt(space, name):
        return "::".join(part or "(anonymous)" for part in space + (name,))

    for target, units_of in sorted(batches(build, targets).items()):
        for units in units_of:
            # The helpers of the batch's units so far: {(namespace path, name): unit}.
            functions, macros_of = {}, {}
            for unit in units:
                names, macros, calls, words, code = unit_names(unit)
                here = os.path.relpath(unit, source)
                mine = {key: info[2] for key, info in names.items() if info[0] == "function"}
                # A function both define in one namespace, taking as many arguments: a silent overload.
                for key in sorted(mine):
                    if key in functions:
                        (low, high), (their_low, their_high) = mine[key] or (0, 99), functions[key][1] or (0, 99)
                        if low <= their_high and their_low <= high:
                            report(target, f"{spelt(*key)}() in {functions[key][0]} and {here}")
                # A call of a name this unit does not define, which a unit before it defines where the call sees it.
                # Its own members and local functions hide a neighbour's helper: a name declared after a type, here
                # or in the project headers it includes.
                defined = {name for (_, name) in names} | declared_after_type(code)
                for header in re.findall(r'^\s*#\s*include\s*"([^"]+)"', open(unit, errors="replace").read(), re.M):
                    if os.path.exists(os.path.join(source, header)):
                        with open(os.path.join(source, header), errors="replace") as f:
                            defined |= member_names(strip(f.read())[0])
                for space, name in sorted(calls):
                    if name in defined:
                        continue
                    for (their_space, their_name), theirs in functions.items():
                        # An anonymous namespace's names are seen from the one around it.
                        seen_from = tuple(part for part in their_space if part)
                        if their_name == name and tuple(part for part in space if part)[: len(seen_from)] == seen_from:
                            report(target,
                                   f"{here} calls {name}(), the helper {spelt(their_space, name)} of {theirs[0]}")
                # A macro of a unit before it, in its text.
                for name in sorted(words & set(macros_of)):
                    if name not in macros:
                        report(target, f"{here} names {name}, a macro of {macros_of[name]}")
                for key, taken in mine.items():
                    functions.setdefault(key, (here, taken))
                for name in macros:
                    macros_of.setdefault(name, here)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
