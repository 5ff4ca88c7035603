#!/usr/bin/python3
"""Puts the sources of one target into the batches of a unity build.

Usage: scripts/unity-clashes.py <file.cpp>...   (the sources of one target)

A unity build compiles several files as one: what one file keeps to itself (an anonymous
namespace, static) becomes visible to the files after it, where a helper of the same name is a
redefinition or, worse, a better overload that a call silently takes. Two files clash when one
declares at file level a name the other declares otherwise (itself, or through a header of the
project it includes); clashing files never share a batch. Prints, separated by ";", each batched
file as "<batch>=<path>": in the order given, each file joins the first batch of fewer than
BATCH files that it clashes with none of. A file alone in its batch is left out (CMake compiles
it on its own). The reading is by pattern, not a compiler: a clash it misses shows as a compile
error of the unity build.
"""
import os
import re
import sys

BATCH = 8

DECLARATION = [
    re.compile(r"^(?:template\s*<[^>]*>\s*)?(?:struct|class|enum(?:\s+class)?|union)\s+(\w+)"),
    re.compile(r"^using\s+(\w+)\s*="),
    re.compile(r"^typedef\s+.*?(\w+)\s*;"),
    # functions and variables: a type, then the name, then "(", "[", "=", "{" or ";"
    re.compile(r"^(?:template\s*<[^>]*>\s*)?(?:static\s+|inline\s+|constexpr\s+|const\s+|extern\s+)*"
               r"[\w:<>,\s\*&]+?[\s\*&]+(\w+)\s*(?:\(|\[|=|\{|;)"),
]
SRC = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")) + os.sep
NOT_NAMES = {"TEST", "TEST_F", "TEST_P", "TYPED_TEST", "INSTANTIATE_TEST_SUITE_P", "INSTANTIATE_TEST_CASE_P",
             "operator", "main", "Q_OBJECT", "return", "if", "for", "while", "switch"}


def strip(text):
    """The code without comments, string and character literals (kept as empty quotes)."""
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    text = re.sub(r'R"(\w*)\((?:.|\n)*?\)\1"', '""', text)
    text = re.sub(r'"(?:\\.|[^"\\\n])*"', '""', text)
    text = re.sub(r"'(?:\\.|[^'\\\n])*'", "''", text)
    return text


def file_level_names(path):
    """Names declared at namespace level (outside any function or class) of a file, each with
    whether it names a function, or for a type alias ("using P = T;") its declaration."""
    try:
        text = strip(open(path, encoding="utf-8", errors="replace").read())
    except OSError:
        return {}
    text = re.sub(r"^\s*#.*$", "", text, flags=re.M)
    names, depth_kinds, statement = {}, [], ""
    for ch in text:
        at_namespace_level = all(k == "namespace" for k in depth_kinds)
        if ch == "{":
            head = statement.strip()
            if at_namespace_level:
                for rx in DECLARATION:
                    m = rx.match(head)
                    if m and m.group(1) not in NOT_NAMES:
                        names[m.group(1)] = rx is DECLARATION[-1] and head[m.end() - 1] == "("
                        break
            depth_kinds.append("namespace" if re.match(r"^(?:inline\s+)?namespace\b", head) or
                               re.match(r'^extern\s+""$', head) else "block")
            statement = ""
        elif ch == "}":
            if depth_kinds:
                depth_kinds.pop()
            statement = ""
        elif ch == ";":
            head = statement.strip()
            if at_namespace_level:
                # (a class named before its definition, "class X;", is no declaration of its own,
                # nor is "using namespace N;" or "using N::name;")
                forward = re.match(r"^(?:template\s*<[^>]*>\s*)?(?:struct|class|enum(?:\s+class)?|union)\s+\w+$", head) \
                    or re.match(r"^using\s+(?:namespace\s+)?[\w:]+$", head)
                for rx in [] if forward else DECLARATION[1:]:
                    m = rx.match(head + ";")
                    if m and m.group(1) not in NOT_NAMES:
                        names[m.group(1)] = rx is DECLARATION[-1] and (head + ";")[m.end() - 1] == "("
                        if rx is DECLARATION[1]:
                            names[m.group(1)] = " ".join(head.split())
                        break
            statement = ""
        else:
            statement += ch
    return names


def helper_headers(path, seen=None):
    """The project's headers a file includes (found beside it, in tests/common or src/),
    directly or through another of them."""
    seen = set() if seen is None else seen
    here = os.path.dirname(path)
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    folders = [here, os.path.join(root, "tests", "common"), os.path.join(root, "src")]
    try:
        text = open(path, encoding="utf-8", errors="replace").read()
    except OSError:
        return seen
    for name in re.findall(r'^\s*#\s*include\s*"([^"]+)"', text, flags=re.M):
        for folder in folders:
            candidate = os.path.normpath(os.path.join(folder, name))
            if os.path.isfile(candidate):
                if candidate not in seen:
                    seen.add(candidate)
                    helper_headers(candidate, seen)
                break
    return seen


def origins_of(files):
    """For each file, where each file-level name it sees is declared: the file itself, a header,
    "src" (a function of the libraries' headers), or for a type alias its declaration: the same
    alias declared twice names the same type and may be seen together."""
    header_names = {}
    # name -> where it is declared (the file itself or a header), for each file
    origins = {}
    for f in files:
        where = {}
        for name, kind in file_level_names(f).items():
            where.setdefault(name, set()).add(kind if isinstance(kind, str) else f)
        for h in helper_headers(f):
            if h not in header_names:
                header_names[h] = file_level_names(h)
            for name, kind in header_names[h].items():
                # the functions the libraries' headers declare are made to be seen together
                where.setdefault(name, set()).add(
                    kind if isinstance(kind, str) else "src" if kind and h.startswith(SRC) else h)
        # A name the file defines that a header it includes declares is that header's (the
        # definition of a function or class the header declares).
        for name, places in where.items():
            if f in places and len(places) > 1:
                places.discard(f)
        origins[f] = where
    return origins


def clash(a, b):
    """Whether two files' names (as origins_of gives them) keep them out of one batch."""
    return any(a[name] != b[name] for name in a.keys() & b.keys())


def main():
    files = [os.path.abspath(f) for f in sys.argv[1:] if f.endswith((".cpp", ".cc", ".cxx"))]
    origins = origins_of(files)
    batches = []
    for f in files:
        for batch in batches:
            if len(batch) < BATCH and not any(clash(origins[f], origins[g]) for g in batch):
                batch.append(f)
                break
        else:
            batches.append([f])
    batched = [str(i) + "=" + f for i, batch in enumerate(batches) if len(batch) > 1 for f in batch]
    print(";".join(batched), end="")
    return 0


if __name__ == "__main__":
    sys.exit(main())
