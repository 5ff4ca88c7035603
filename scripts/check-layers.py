#!/usr/bin/python3
"""Checks that the libraries under src/ lean only downwards.

Usage: scripts/check-layers.py [--graphviz <file.dot>] [<source root>]
       (root default: the tree this script lies in)

Reads the libraries each folder's CMakeLists.txt links (the LIBS of vx_subsystem_library and
vx_test_suite, target_link_libraries of other targets) and fails, naming the file and line, when
- a file of src/<folder>/ or tests/<folder>/ includes a header of another src/ folder
  ("<folder>/x.h", or a bare "x.h" found through the include path) whose library the including
  library does not depend on, directly or through its dependencies;
- a library links one of ours whose headers none of its files includes (placeholders of
  subsystems whose code has not landed are left out);
- the libraries depend on each other in a cycle;
- an engine library reaches Qt Widgets, QML, Quick, Network or WebKit through its links;
- with --graphviz, the target graph CMake wrote (cmake --graphviz=<file.dot> <build dir>) has a
  cycle.
Exits 1 after listing every fault, 0 when there is none.
"""
import os
import re
import sys

ENGINE = ["ColorScience", "qmrk_Color", "patchdata", "imageload", "charts", "profilemaker"]
FORBIDDEN_IN_ENGINE = {"Qt5::Widgets", "Qt5::Qml", "Qt5::Quick", "Qt5::Network", "Qt5::WebKitWidgets"}
SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
# Keywords that end a LIBS list.
KEYWORDS = {"QRC", "NAME", "SOURCES", "GUI", "XVFB", "OWNAPP", "DBUS", "SHARDS", "ALONE", "ENVIRONMENT", "PRIVATE",
            "PUBLIC", "INTERFACE"}


def cmake_calls(path, command):
    """The argument words of each call of command in a CMake file, comments removed."""
    if not os.path.isfile(path):
        return []
    text = "\n".join(line.split("#", 1)[0] for line in open(path, encoding="utf-8"))
    return [body.split() for body in re.findall(command + r"\s*\(([^)]*)\)", text)]


def words_after(words, keyword):
    out, taking = [], False
    for w in words:
        if w == keyword:
            taking = True
        elif w in KEYWORDS:
            taking = False
        elif taking:
            out.append(w)
    return out


def read_layers(root):
    """folder -> (library name, linked names), for src/ and tests/ folders."""
    src = {}
    for folder in sorted(os.listdir(os.path.join(root, "src"))):
        cmake = os.path.join(root, "src", folder, "CMakeLists.txt")
        name, links = None, []
        for words in cmake_calls(cmake, "vx_subsystem_library"):
            name = words[0]
            links += words_after(words, "LIBS")
        for words in cmake_calls(cmake, "add_executable"):
            name = name or words[0]
        for words in cmake_calls(cmake, "target_link_libraries"):
            if words and words[0] == name:
                links += [w for w in words[1:] if w not in KEYWORDS]
        if name:
            src[folder] = (name, links)
    tests = {}
    tests_dir = os.path.join(root, "tests")
    for folder in sorted(os.listdir(tests_dir)) if os.path.isdir(tests_dir) else []:
        links = []
        for words in cmake_calls(os.path.join(tests_dir, folder, "CMakeLists.txt"), "vx_test_suite"):
            links += words_after(words, "LIBS")
        if links:
            tests[folder] = ("tests_" + folder, links)
    return src, tests


def source_files(top):
    for base, _, files in os.walk(top):
        for f in sorted(files):
            if f.endswith(SOURCE_SUFFIXES):
                yield os.path.join(base, f)


def graphviz_cycles(path):
    """Cycles of the target graph in a dot file of cmake --graphviz, as lists of target names."""
    text = open(path, encoding="utf-8").read()
    label = dict(re.findall(r'"(node\d+)"\s*\[\s*label\s*=\s*"([^"]*)"', text))
    edges = {}
    for a, b in re.findall(r'"(node\d+)"\s*->\s*"(node\d+)"', text):
        edges.setdefault(a, []).append(b)
    cycles, state = [], {}

    def visit(node, path):
        state[node] = "open"
        for nxt in edges.get(node, []):
            if state.get(nxt) == "open":
                cycles.append([label.get(n, n) for n in path[path.index(nxt):] + [nxt]])
            elif nxt not in state:
                visit(nxt, path + [nxt])
        state[node] = "done"

    for node in sorted(label):
        if node not in state:
            visit(node, [node])
    return cycles


def main():
    args = sys.argv[1:]
    graphviz = None
    if args[:1] == ["--graphviz"] and len(args) >= 2:
        graphviz, args = args[1], args[2:]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    src_root = os.path.join(root, "src")
    src, tests = read_layers(root)
    folder_of = {name: folder for folder, (name, _) in src.items()}
    faults = []

    def ours(links):
        return [folder_of[l] for l in links if l in folder_of]

    deps = {folder: ours(links) for folder, (_, links) in src.items()}

    def reach(start):
        """Folders reachable from start's links, and the path that reaches each."""
        seen, stack = {}, [(d, [d]) for d in start]
        while stack:
            folder, path = stack.pop()
            if folder in seen:
                continue
            seen[folder] = path
            stack += [(d, path + [d]) for d in deps.get(folder, [])]
        return seen

    # Cycles.
    for folder in src:
        path = reach(deps[folder]).get(folder)
        if path:
            cycle = " -> ".join(src[f][0] for f in [folder] + path)
            faults.append(f"src/{folder}/CMakeLists.txt: the libraries depend on each other in a cycle: {cycle}")

    # Qt modules of the user interface reached by the engine: each once, by its shortest chain.
    for folder in ENGINE:
        if folder not in src:
            continue
        chains = {}
        for via, path in [(folder, [])] + sorted(reach(deps[folder]).items()):
            for module in FORBIDDEN_IN_ENGINE & set(src[via][1]):
                chain = [folder] + path
                if module not in chains or len(chain) < len(chains[module]):
                    chains[module] = chain
        for module, chain in sorted(chains.items()):
            faults.append(f"src/{folder}/CMakeLists.txt: the engine library {src[folder][0]} links {module} "
                          f"(through {' -> '.join(src[f][0] for f in chain)})")

    def resolve(including, name):
        """The src/ folders an include may mean: the file beside the includer wins, then the
        folder named by the first component, then every folder holding the path."""
        beside = os.path.normpath(os.path.join(os.path.dirname(including), name))
        if os.path.isfile(beside):
            rel = os.path.relpath(beside, src_root)
            return [rel.split(os.sep)[0]] if not rel.startswith("..") else []
        first = name.split("/", 1)[0]
        if "/" in name and os.path.isfile(os.path.join(src_root, name)):
            return [first]
        return [f for f in src if os.path.isfile(os.path.join(src_root, f, name))]

    def check(kind, folder, name, links):
        allowed = set(reach(ours(links)))
        if kind == "src":
            allowed.add(folder)
        included = set()
        for path in source_files(os.path.join(root, kind, folder)):
            rel_path = os.path.relpath(path, root)
            for number, line in enumerate(open(path, encoding="utf-8", errors="replace"), 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                candidates = resolve(path, m.group(1))
                if not candidates:
                    continue
                hits = [c for c in candidates if c in allowed]
                included.update(hits)
                if not hits:
                    wanted = candidates[0]
                    faults.append(f"{rel_path}:{number}: includes \"{m.group(1)}\" of {src[wanted][0]}, but "
                                  f"{name} does not depend on {src[wanted][0]} ({kind}/{folder}/CMakeLists.txt)")
        return included

    for folder, (name, links) in src.items():
        included = check("src", folder, name, links)
        if not any(source_files(os.path.join(src_root, folder))):
            continue  # a placeholder: its links are those of the code to come
        for dep in ours(links):
            if dep not in included:
                faults.append(f"src/{folder}/CMakeLists.txt: {name} links {src[dep][0]} but includes none of its headers")
    for folder, (name, links) in tests.items():
        check("tests", folder, name, links)

    if graphviz:
        for cycle in graphviz_cycles(graphviz):
            faults.append(f"{graphviz}: the targets depend on each other in a cycle: {' -> '.join(cycle)}")

    for f in faults:
        print(f, file=sys.stderr)
    if faults:
        print(f"check-layers: {len(faults)} fault(s)", file=sys.stderr)
        return 1
    print(f"check-layers: {len(src)} libraries and {len(tests)} test folders lean downwards")
    return 0


if __name__ == "__main__":
    sys.exit(main())
