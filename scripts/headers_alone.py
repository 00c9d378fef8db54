"""Each header compiled alone: `#include "it.h"` as the whole translation unit, with the
flags and precompiled headers of the target that builds its folder (from the configured and
built build folder). What the target's precompiled header holds counts as included, as every
file of the target gets it. The units are parsed by libclang in a few worker processes
(scripts/clang_units.py), each unit on its own; a header that passed is not parsed again
while it and what it reached read the same (scripts/kept_outcomes.py)."""
import concurrent.futures
import json
import multiprocessing
import os
import re
import shlex
import subprocess

import clang_units
import kept_outcomes

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def targets(build):
    """target -> (compiler and flags without source and output, folders of its sources)."""
    found = {}
    for e in json.load(open(os.path.join(build, "compile_commands.json"))):
        args = e["arguments"] if "arguments" in e else shlex.split(e["command"])
        where = re.search(r"CMakeFiles/([\w-]+)\.dir/", " ".join(args))
        if not where:
            continue
        target = where.group(1)
        if e["file"].endswith("cmake_pch.hxx.cxx"):
            continue  # the precompiled header's own compile
        sources = [e["file"]]
        if "/Unity/" in e["file"] and os.path.isfile(e["file"]):
            sources = re.findall(r'#include "([^"]+)"', open(e["file"]).read())
        if target not in found:
            flags, skip = [], 0
            for i, a in enumerate(args):
                if skip:
                    skip -= 1
                    continue
                if a in ("-o", "-MF", "-MT"):
                    skip = 1
                    continue
                if a in ("-c", "-MD") or i == len(args) - 1:
                    continue
                flags.append(a)
            pch = _pch_of(flags)
            if pch and not os.path.isfile(pch):
                # Not built (a target outside the test command's): its sources get no precompiled header.
                flags = [a for i, a in enumerate(flags) if not _pch_flag(flags, i)]
            found[target] = (flags, e["directory"], set())
        found[target][2].update(os.path.dirname(os.path.realpath(f)) for f in sources)
    return found


def _pch_of(flags):
    """The precompiled header the flags name, or None."""
    return next((flags[i + 3] for i, a in enumerate(flags[:-3]) if a == "-Xclang" and flags[i + 1] == "-include-pch"),
                None)


def _pch_inputs(build, pch):
    """The files a precompiled header was built from, as the build recorded them (ninja's deps
    log): a unit reads them through it, though its own includes of them are skipped."""
    if not pch:
        return []
    run = subprocess.run(["ninja", "-C", build, "-t", "deps", os.path.relpath(pch, build)], capture_output=True,
                         text=True)
    return [os.path.join(build, line.strip()) for line in run.stdout.splitlines()[1:] if line.strip()]


def _pch_flag(flags, i):
    """Whether flags[i] is part of a `-Xclang -include(-pch) -Xclang <file>` group."""
    for start in range(max(0, i - 3), i + 1):
        group = flags[start:start + 4]
        if len(group) == 4 and group[0] == "-Xclang" and group[1] in ("-include", "-include-pch") and \
                group[2] == "-Xclang" and start <= i < start + 4:
            return True
    return False


def owner(header, found):
    """The target whose sources sit nearest the header: its own folder, else the closest above."""
    folder = os.path.dirname(header)
    while folder.startswith(ROOT):
        # A target with precompiled headers before one without (a library before the program
        # built from its folder's main.cpp): what they hold counts as included either way.
        hits = sorted((t for t, (_, _, folders) in found.items() if folder in folders),
                      key=lambda t: ("-include-pch" not in found[t][0], t))
        if hits:
            # The test program's folders are its own; among app's layers the one named after the folder.
            named = [t for t in hits if t.replace("corvane_", "") in header.split("/")]
            return (named or hits)[0]
        folder = os.path.dirname(folder)
    return None


def _parse_alone(job):
    """In a worker: the header's unit parsed; (header, errors, files reached)."""
    header, flags, directory, work = job
    unit = os.path.join(work, re.sub(r"\W", "_", os.path.relpath(header, ROOT)) + ".cpp")
    with open(unit, "w") as out:
        out.write(f'#include "{header}"\n')
    os.chdir(directory)
    errors, reached, failure = clang_units.parse(unit, flags[1:] + ["-fsyntax-only", "-Wno-error"])
    if failure:
        errors.append(f"{os.path.relpath(header, ROOT)}: {failure}")
    return header, errors, reached


def check(build, headers, jobs_at_once):
    """(problems, how many headers were checked, headers no target builds a folder of)."""
    # Below the build's priority; the workers inherit it.
    os.nice(10)
    found = targets(build)
    work = os.path.join(build, "includes")
    os.makedirs(work, exist_ok=True)
    todo, kept, orphans, checked = [], {}, [], 0
    for header in headers:
        target = owner(header, found)
        if target is None:
            orphans.append(header)
            continue
        checked += 1
        flags, directory = found[target][:2]
        entry = kept_outcomes.entry("includes", os.path.relpath(header, ROOT), *flags)
        if not kept_outcomes.passed(entry):
            kept[header] = (entry, _pch_of(flags))
            todo.append((header, flags, directory, work))
    if not todo:
        return [], checked, orphans
    compiler = todo[0][1][0]
    if not clang_units.load(compiler):
        return [f"check-includes: no libclang of {compiler}'s version (Debian: libclang1-N) to parse the headers"], \
            checked, orphans
    inputs = {pch: _pch_inputs(build, pch) for _, pch in kept.values()}
    problems = []
    # Forked after libclang is loaded: the workers share it and start at once.
    with concurrent.futures.ProcessPoolExecutor(jobs_at_once, mp_context=multiprocessing.get_context("fork")) as pool:
        for header, errors, reached in pool.map(_parse_alone, todo, chunksize=4):
            for line in errors[:3]:
                problems.append(f"{os.path.relpath(header, ROOT)} does not compile alone: "
                                + line.replace(ROOT + "/", ""))
            if not errors:
                entry, pch = kept[header]
                kept_outcomes.keep(entry, reached + inputs[pch])
    return problems, checked, orphans
