#!/usr/bin/env python3
"""Lists the product's function definitions that run over a number of lines (100 unless --over says otherwise), the
longest first, with file, name and line count, and prints their total. The product is the tree's .cpp files outside
tests/, testing/, fuzz/, bench/ and tools/.

A function's lines run from the line its name is on to the line of its closing brace. The scan blanks comments,
string, character and raw string literals and preprocessor lines, then walks the braces: namespaces, classes and
linkage blocks are entered, a brace after a parameter list (past qualifiers, a trailing return type or a constructor's
initialisers) opens a function, and anything else at that level (an initialiser, an enum, a lambda) is stepped over.
Lambdas inside a function count as its lines.

It lists; it does not fail over a count."""
import argparse
import os
import re
import sys

LEFT_OUT = {"tests", "testing", "fuzz", "bench", "tools", "build", ".git"}
CONTAINERS = {"namespace", "class", "struct", "union"}
IDENT = re.compile(r"[A-Za-z_][A-Za-z_0-9]*")


def blank(text):
    """The text with comments, literals and preprocessor lines replaced by spaces, newlines kept."""
    out = []
    i, n = 0, len(text)
    line_start = True
    # Each open conditional: whether the scan is past its first branch. Only first branches are read, so an #if and
    # its #else that each open a function's brace count once.
    conditionals = []
    while i < n:
        c = text[i]
        if line_start and c == "#":
            # A directive runs to the end of its line, backslash continuations included.
            j = i
            while j < n and text[j] != "\n":
                j += 2 if text[j] == "\\" and j + 1 < n else 1
            directive = re.match(r"#\s*(\w+)", text[i:j])
            word = directive.group(1) if directive else ""
            if word in ("if", "ifdef", "ifndef"):
                conditionals.append(False)
            elif word in ("else", "elif", "elifdef", "elifndef") and conditionals:
                conditionals[-1] = True
            elif word == "endif" and conditionals:
                conditionals.pop()
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
            continue
        if any(conditionals) and c != "\n":
            # A later branch: blanked up to its line's end, where the next directive may close it.
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
            continue
        if c == "\n":
            out.append(c)
            line_start = True
            i += 1
            continue
        if c in " \t\r":
            out.append(c)
            i += 1
            continue
        line_start = False
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")
                                                         or text[i - 1] in "8uUL" and _prefix_only(text, i)):
            open_paren = text.find("(", i + 2)
            delimiter = text[i + 2:open_paren]
            end = text.find(")" + delimiter + '"', open_paren)
            j = n if end < 0 else end + len(delimiter) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum() and _digit_separator(text, i):
                out.append(" ")
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * (j - i - 2) + c if j - i >= 2 else " " * (j - i))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def _prefix_only(text, i):
    """Whether the letters before R" are only an encoding prefix (u8R, uR, UR, LR) and not the end of a name."""
    j = i
    while j > 0 and (text[j - 1].isalnum() or text[j - 1] == "_"):
        j -= 1
    return text[j:i] in ("u8", "u", "U", "L")


def _digit_separator(text, i):
    """Whether the quote at i sits inside a number (1'000'000) rather than opening a character literal."""
    j = i
    while j > 0 and (text[j - 1].isalnum() or text[j - 1] in "_.'"):
        j -= 1
    return text[j].isdigit()


def _match(code, i, open_char, close_char):
    """The index just past the bracket matching the one at i."""
    depth = 0
    n = len(code)
    while i < n:
        if code[i] == open_char:
            depth += 1
        elif code[i] == close_char:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return n


def _strip_templates(head):
    """The head with its template argument and parameter lists blanked, nested ones included."""
    previous = None
    while previous != head:
        previous = head
        head = re.sub(r"<[^<>;{}]*>", lambda m: " " * len(m.group()), head)
    return head


def _has_initialiser(head):
    """Whether the head holds an = of its own (a variable's initialiser), not one of an operator's name."""
    flat = _strip_templates(head)
    depth = 0
    for k, c in enumerate(flat):
        if c in "([":
            depth += 1
        elif c in ")]":
            depth -= 1
        elif c == "=" and depth == 0:
            before = flat[:k].rstrip("=!<>+-*/%&|^ ")
            if not before.endswith("operator") and not flat[k + 1:k + 2] == "=" and not flat[k - 1:k] in "=!<>":
                return True
    return False


def _opens_container(head):
    """Whether a brace after this head opens a namespace, class or linkage block whose members are walked."""
    words = IDENT.findall(_strip_templates(head))
    if "enum" in words:
        return False
    return bool(words) and (words[0] == "extern" or any(w in CONTAINERS for w in words))


def _name(head, paren):
    """The function's name: the qualified identifier just before its parameter list, operator names included."""
    before = head[:paren].rstrip()
    m = re.search(r"((?:[A-Za-z_][A-Za-z_0-9]*\s*(?:<[^;{}()]*?>)?\s*::\s*)*~?\s*"
                  r"(?:operator\s*(?:\(\s*\)|\[\s*\]|[^\sA-Za-z_0-9(]+|\s[A-Za-z_][A-Za-z_0-9:\s\*&<>]*)"
                  r"|[A-Za-z_][A-Za-z_0-9]*))$", before)
    name = m.group(1) if m else before.split()[-1] if before.split() else "?"
    return re.sub(r"\s+", "", name)


def _body_start(code, i):
    """From just past a function's parameter list, the index of its body's opening brace, or None where the head ends
    in a declaration (a semicolon) first."""
    n = len(code)
    in_initialisers = False
    last = ")"
    while i < n:
        c = code[i]
        if c.isspace():
            i += 1
            continue
        if c in ";=":
            return None
        word = IDENT.match(code, i)
        if word and (i == 0 or not (code[i - 1].isalnum() or code[i - 1] == "_")):
            if word.group() in CONTAINERS or word.group() in ("enum", "extern", "template", "typedef", "using"):
                return None
            last = word.group()[-1]
            i = word.end()
            continue
        if c == "(":
            i = _match(code, i, "(", ")")
            last = ")"
            continue
        if c == "[":
            i = _match(code, i, "[", "]")
            last = "]"
            continue
        if c == ":" and not code.startswith("::", i) and (i == 0 or code[i - 1] != ":"):
            in_initialisers = True
            last = ":"
            i += 1
            continue
        if c == "{":
            if in_initialisers and (last.isalnum() or last in "_>"):
                i = _match(code, i, "{", "}")
                last = "}"
                continue
            return i
        last = c
        i += 1
    return None


def functions(text):
    """(name, first line, last line) of each function defined in a unit's text, outside and inside classes."""
    code = blank(text)
    line_of = []
    line = 1
    for c in code:
        line_of.append(line)
        if c == "\n":
            line += 1
    found = []

    def walk(start, end):
        i = start
        head_start = start
        while i < end:
            c = code[i]
            if c in ";}":
                head_start = i + 1
                i += 1
            elif c == "(":
                head = code[head_start:i]
                after = _match(code, i, "(", ")")
                if re.search(r"\boperator\s*$", head):
                    # operator()'s own parentheses name it; its parameter list follows.
                    i = after
                    continue
                body = None
                if not _has_initialiser(head) and not _opens_container(head) and IDENT.search(head):
                    body = _body_start(code, after)
                if body is None:
                    i = after
                    continue
                close = _match(code, body, "{", "}")
                name_end = head_start + len(head.rstrip())
                found.append((_name(head, len(head)), line_of[max(name_end - 1, head_start)], line_of[close - 1]))
                i = close
                head_start = close
            elif c == "{":
                close = _match(code, i, "{", "}")
                if _opens_container(code[head_start:i]):
                    walk(i + 1, close - 1)
                # Anything else at this level (an enum, an initialiser, a lambda) is stepped over.
                i = close
                head_start = close
            else:
                i += 1

    walk(0, len(code))
    return found


def product_units(root):
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in LEFT_OUT and not d.startswith("."))
        for name in sorted(files):
            if name.endswith(".cpp"):
                yield os.path.join(folder, name)


def long_functions(root, over=100, paths=None):
    """(lines, file, name) of each function over `over` lines, the longest first."""
    listed = []
    for path in paths or product_units(root):
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for name, first, last in functions(text):
            lines = last - first + 1
            if lines > over:
                listed.append((lines, os.path.relpath(path, root), name))
    return sorted(listed, key=lambda item: (-item[0], item[1], item[2]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root", nargs="?", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--over", type=int, default=100, help="list functions over this many lines")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    listed = long_functions(root, args.over)
    for lines, path, name in listed:
        print(f"{lines:5d}  {path}  {name}")
    print(f"{len(listed)} functions over {args.over} lines")
    return 0


if __name__ == "__main__":
    sys.exit(main())
