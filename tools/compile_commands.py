"""The build's own compile commands, for the checks that compile units another way than the build does
(tools/check_units_alone.py, tools/check_other_compiler.py, tools/check_other_configuration.py)."""
import os
import re
import shlex
import subprocess

BATCHED = re.compile(r'^#include "([^"]+)"', re.M)


def source_root(build):
    """The checkout a build folder was configured from."""
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        return re.search(r"^CMAKE_HOME_DIRECTORY:INTERNAL=(.*)$", f.read(), flags=re.M).group(1)


def batch_units(batch, root):
    """The units a batch file holds, as absolute paths: the batches name them from the source root."""
    with open(batch) as f:
        return [os.path.normpath(os.path.join(root, unit)) for unit in BATCHED.findall(f.read())]


def ninja_commands(build, target=None):
    """Each compile step of the build (or of one target) as its words, launcher and settings included."""
    argv = ["ninja", "-C", build, "-t", "commands"] + ([target] if target else [])
    out = subprocess.run(argv, capture_output=True, text=True, check=True).stdout
    return [shlex.split(line) for line in out.splitlines() if " -c " in line and " -o " in line]


def source_of(words):
    return words[words.index("-c") + 1]


def is_header_build(words):
    return "-x" in words and words[words.index("-x") + 1].endswith("-header")


def unit_commands(build):
    """Maps each unit (an absolute path) to the words of the step that compiles it, a batch opened to its units."""
    units, root = {}, source_root(build)
    for words in ninja_commands(build):
        if is_header_build(words):
            continue
        source = source_of(words)
        path = source if os.path.isabs(source) else os.path.join(build, source)
        if "/Unity/unity_" in path:
            members = batch_units(path, root)
        else:
            members = [path]
        for unit in members:
            units.setdefault(os.path.normpath(unit), words)
    return units


COMPILERS = ("c++", "g++", "gcc", "cc", "clang++", "clang")


def compiler_words(words):
    """The step's compiler and its arguments, without the launcher before it: the compiler a launcher's setting
    names (CCACHE_COMPILER, the check units') stands in for the one on the line, as it does in the build."""
    at = next(i for i, w in enumerate(words) if "=" not in w and os.path.basename(w) in COMPILERS)
    named = [w.split("=", 1)[1] for w in words[:at] if w.startswith("CCACHE_COMPILER=")]
    return (named[-1:] or [words[at]]) + words[at + 1:]


def syntax_check(words, source):
    """The step's compiler and options with its output, dependency file and source swapped for a check of source
    that stops once it is read (-fsyntax-only: every declaration and instantiation checked, no code made)."""
    argv, skip = [], False
    for word in compiler_words(words):
        if skip:
            skip = False
            continue
        if word in ("-o", "-MF", "-MT", "-MQ", "-c"):
            skip = True
            continue
        if word in ("-MD", "-MMD"):
            continue
        argv.append(word)
    return argv + ["-fsyntax-only", source]
