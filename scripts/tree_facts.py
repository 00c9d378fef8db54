"""Facts about the tree that more than one check needs, read from where they are kept:
Qt's header folders (the usual ones, or where qmake says) and the precompiled headers
each folder's files get (CMakeLists.txt's CORVANE_PCH_* lists and corvane_pch calls)."""
import os
import re
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
QT_ROOTS = ["/usr/include/x86_64-linux-gnu/qt6", "/usr/include/aarch64-linux-gnu/qt6", "/usr/include/qt6"]


def qt_header_roots():
    """Qt's header folders: the usual ones, or where qmake says; none found is an empty list."""
    roots = [r for r in QT_ROOTS if os.path.isdir(r)]
    for tool in ("qmake6", "qtpaths6", "qmake"):
        try:
            out = subprocess.run([tool, "-query", "QT_INSTALL_HEADERS"], capture_output=True, text=True, timeout=10)
        except (OSError, subprocess.TimeoutExpired):
            continue
        path = out.stdout.strip()
        if out.returncode == 0 and os.path.isdir(path) and path not in roots:
            roots.append(path)
    return roots


def _words(text, lists):
    """The headers a CMake argument list names, with ${CORVANE_PCH_*} expanded."""
    found = []
    for word in text.split():
        ref = re.fullmatch(r"\$\{(\w+)\}", word)
        if ref:
            found += lists.get(ref.group(1), [])
        elif word.startswith("<") and word.endswith(">"):
            found.append(word[1:-1])
    return found


def precompiled_headers():
    """(folder prefix, [header names]) for every target that precompiles headers, longest
    prefix first. A target of app/CMakeLists.txt named corvane_X covers app/X/; any other
    covers the folder of its CMakeLists.txt."""
    lists = {}
    top = open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8").read()
    for name, body in re.findall(r"^set\((CORVANE_PCH_\w+)\s+([^)]*)\)", top, re.M):
        lists[name] = _words(body, lists)
    found = []
    for dirpath, dirs, files in os.walk(ROOT):
        dirs[:] = [d for d in dirs if d not in ("build", ".git")]
        if "CMakeLists.txt" not in files:
            continue
        text = open(os.path.join(dirpath, "CMakeLists.txt"), encoding="utf-8").read()
        folder = os.path.relpath(dirpath, ROOT)
        for target, args in re.findall(r"^\s*corvane_pch\((\S+)\s+([^)]*)\)", text, re.M):
            prefix = folder + "/"
            if folder == "app" and target.startswith("corvane_"):
                prefix = f"app/{target[len('corvane_'):]}/"
            found.append((prefix, _words(args, lists)))
    return sorted(found, key=lambda item: -len(item[0]))
