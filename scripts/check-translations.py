#!/usr/bin/python3
"""Checks that every text of the interface has its German form.

Usage: scripts/check-translations.py [--lupdate <lupdate>] [--lconvert <lconvert>] [<source root>]
       (root default: the tree this script lies in)

1. Runs lupdate over src/ (sources, forms, pages) into a temporary TS file and fails, naming
   context and source text, on each text marked for translation (tr, qsTr, QT_TR_NOOP and the
   like, the texts of the .ui forms) that the German translation files do not translate, or only
   as unfinished. The German files are read through lconvert, so that they are taken exactly as
   lrelease takes them.
2. Looks for texts a user sees that do not go through translation at all: a text literal given to
   a QML text property, or to an alert, message box, file dialog or label in the C++ interface
   layers (controller, chart view, framework), and fails naming file and line.
Texts that stay in English by design are in ALLOWED below, each with its reason.
Exits 1 after listing every fault, 0 when there is none.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

GERMAN = ["src/app/translations/vexa_de.ts", "src/qmrkFramework/translations/qmrkFramework_de.ts"]

# (context, text) of texts that stay untranslated; the context is the class or QML file (check 1)
# or the file's base name (check 2).
ALLOWED = {
    # The caption of the report's save dialog is the same in every language.
    ("CppImageWidgetProfiling", "PDF Report File Name"),
    # The picker texts of the preferences: the sizes of the picked area and the kinds of values.
    ("vx_PreferencesDialog", "Raw WB"),
    ("vx_PreferencesDialog", "Raw"),
    # The application menu's title, and the product's name in the window title and the tool bar.
    ("main", "App"),
    ("main", "vexa 5"),
    ("MainToolbar", "Quellmarke vexa"),
    # The kind of job the overview's NEW hands to the controller: a key, never shown.
    ("vexaQt_currentJob", "new job"),
}

# Check 2: QML properties that show a text, and C++ calls whose text arguments are shown.
QML_TEXT = re.compile(r'\b(text|title|titleText|messageText|okText|cancelText|label|placeholderText|toolTipText)'
                      r'\s*:\s*"((?:[^"\\]|\\.)*)"')
CPP_CALLS = re.compile(r'\b(alertCritical|alertWarning|alertInformation|setWindowTitle|setText|setToolTip|addItem'
                       r'|information|warning|critical|question|getSaveFileName|getOpenFileName'
                       r'|getExistingDirectory|checkFileName)\s*\(')
CPP_LAYERS = ["src/controller", "src/chartview", "src/qmrkFramework"]
# A literal counts as a text when it holds a word of letters and is not a key, path or format.
WORD = re.compile(r"[A-Za-z]{2,}")
CPP_LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')
CONSTANT_TEXT = re.compile(r'^const QString k\w+\s*=\s*(?:QStringLiteral|QLatin1String)\("((?:[^"\\]|\\.)*)"\)', re.M)
TRANSLATING = re.compile(r'(\btr|\bqsTr|\btranslate|QT_TR_NOOP|QT_TRANSLATE_NOOP3?)\s*\(\s*$')


def read_ts(path):
    """{(context, source, comment): finished} of a TS file."""
    out = {}
    for ctx in ET.parse(path).getroot().iter("context"):
        name = ctx.findtext("name") or ""
        for m in ctx.iter("message"):
            tr = m.find("translation")
            forms = [f.text for f in tr.iter("numerusform")] if tr is not None else []
            texts = forms if forms else [tr.text if tr is not None else None]
            finished = (tr is not None and tr.get("type") not in ("unfinished", "obsolete", "vanished")
                        and all(t for t in texts))
            key = (name, m.findtext("source") or "", m.findtext("comment") or "")
            out[key] = out.get(key, False) or finished
    return out


def check_marked(root, lupdate, lconvert, work):
    scan = os.path.join(work, "scan.ts")
    subprocess.run([lupdate, "-silent", "-no-obsolete", "-locations", "none", os.path.join(root, "src"),
                    "-ts", scan], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    german = os.path.join(work, "german.ts")
    subprocess.run([lconvert, "-i"] + [os.path.join(root, p) for p in GERMAN] + ["-o", german], check=True)
    known = read_ts(german)
    faults = []
    texts = read_ts(scan)
    for (context, source, comment) in sorted(texts):
        if (context, source) in ALLOWED:
            continue
        # A translator asked with a disambiguation falls back to the entry without one.
        if known.get((context, source, comment)) or (comment and known.get((context, source, ""))):
            continue
        faults.append("%s: %r%s has no German translation" % (context, source,
                                                             " (%s)" % comment if comment else ""))
    return faults, len(texts)


def balanced_call(text, start):
    """The text from start (just after an opening parenthesis) to its closing one."""
    depth, i, quote = 1, start, None
    while i < len(text) and depth:
        c = text[i]
        if quote:
            if c == "\\":
                i += 1
            elif c == quote:
                quote = None
        elif c in "\"'":
            quote = c
        elif c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
        i += 1
    return text[start:i - 1]


def is_text(literal):
    """Words a user reads: not a key, a file name, a path or a format."""
    if not WORD.search(literal) or re.search(r"XXXX|\.(xml|png|svg|qml|pdf|tif|txt|qm)\b", literal):
        return False
    return " " in literal.strip() or bool(re.match(r"^[A-Z][a-z]+$", literal))


def check_unmarked(root):
    faults = []
    qml = os.path.join(root, "src", "controller", "qml")
    for name in sorted(os.listdir(qml)):
        if not name.endswith(".qml"):
            continue
        context = os.path.splitext(name)[0]
        for number, line in enumerate(open(os.path.join(qml, name), encoding="utf-8"), 1):
            if line.lstrip().startswith("//"):
                continue
            for m in QML_TEXT.finditer(line):
                literal = m.group(2)
                if WORD.search(literal) and (context, literal) not in ALLOWED:
                    faults.append("src/controller/qml/%s:%d: %r is shown without qsTr" % (name, number, literal))
    for layer in CPP_LAYERS:
        for folder, dirs, files in os.walk(os.path.join(root, layer)):
            dirs[:] = [d for d in dirs if d not in ("tools", "fuzz")]
            for name in sorted(files):
                if not name.endswith(".cpp"):
                    continue
                path = os.path.join(folder, name)
                context = os.path.splitext(name)[0]
                text = open(path, encoding="utf-8").read()
                for call in CPP_CALLS.finditer(text):
                    args = balanced_call(text, call.end())
                    end = -1
                    for lit in CPP_LITERAL.finditer(args):
                        # the next piece of a literal written over several lines
                        joined = end >= 0 and not args[end:lit.start()].strip()
                        end = lit.end()
                        if joined:
                            continue
                        literal = lit.group(1)
                        before = args[:lit.start()]
                        before = re.sub(r"(QStringLiteral|QLatin1String|QString::fromUtf8)\s*\(\s*$", "", before)
                        if TRANSLATING.search(before) or not is_text(literal) or (context, literal) in ALLOWED:
                            continue
                        number = text.count("\n", 0, call.end() + lit.start()) + 1
                        faults.append("%s:%d: %r is shown without tr" % (os.path.relpath(path, root), number, literal))
                # a title or message kept in a constant of the file
                for const in CONSTANT_TEXT.finditer(text):
                    literal = const.group(1)
                    if is_text(literal) and (context, literal) not in ALLOWED:
                        number = text.count("\n", 0, const.start()) + 1
                        faults.append("%s:%d: %r is shown without tr" % (os.path.relpath(path, root), number, literal))
    return faults


def main():
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser()
    parser.add_argument("--lupdate", default="lupdate")
    parser.add_argument("--lconvert", default="lconvert")
    parser.add_argument("root", nargs="?", default=here)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        faults, count = check_marked(args.root, args.lupdate, args.lconvert, work)
    faults += check_unmarked(args.root)
    for f in faults:
        print(f)
    print("%d texts marked for translation, %d faults" % (count, len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
