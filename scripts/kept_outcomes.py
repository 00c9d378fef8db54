"""Outcomes of the checks that read the compiled tree, kept as ccache keeps objects: a check
that passed on a file is not run again while the file's text, the text of every project
file it reached and the check's own input (flags, matchers) stay the same. The store
outlives the build folder (`~/.cache/corvane/<check>`), so a fresh clone on the same
machine reuses it; it is keyed by paths relative to the checkout."""
import hashlib
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD_TREE = os.path.join(ROOT, "build") + "/"


def _digest(path):
    try:
        return hashlib.sha1(open(path, "rb").read()).hexdigest()
    except OSError:
        return None


def entry(check, *parts):
    """Where the outcome of `check` on these inputs (a file, its flags, …) is kept."""
    store = os.path.join(os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "corvane", check)
    key = hashlib.sha1("\0".join(parts).replace(ROOT, "@ROOT@").encode()).hexdigest()
    return os.path.join(store, key + ".json")


def passed(where):
    """Whether the kept pass still holds: every project file it reached reads the same."""
    try:
        reached = json.load(open(where))
    except (OSError, ValueError):
        return False
    return all(_digest(os.path.join(ROOT, rel)) == digest for rel, digest in reached.items())


def keep(where, files):
    """Keeps a pass that reached `files` (absolute paths; those outside the checkout, or in its
    build folders, are the system's and the build's)."""
    reached = {}
    for path in files:
        path = os.path.realpath(path)
        if path.startswith(ROOT + "/") and not path.startswith(BUILD_TREE):
            reached[os.path.relpath(path, ROOT)] = _digest(path)
    os.makedirs(os.path.dirname(where), exist_ok=True)
    with open(where + ".new", "w") as out:
        json.dump(reached, out)
    os.replace(where + ".new", where)
