"""Each header and each .cpp file compiled alone, from the configured and built build folder:
a header as `#include "it.h"` for the whole translation unit, with the flags and precompiled
headers of the target that builds its folder; a .cpp file as itself, with the flags and
precompiled headers of the target that builds it, as the default build (one object per
file) compiles it, where the test command's unity batches would lend it what the files
before it include and declare. What a target's precompiled header holds counts as included,
as every file of the target gets it. The units are parsed by libclang in a few worker
processes (scripts/clang_units.py), each on its own; one that passed is not parsed again
while it and every project file it reached read the same (scripts/kept_outcomes.py)."""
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


def _flags(args):
    """The compiler and its flags, without source, output and dependency file."""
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
    return flags


def sources(build):
    """Each .cpp file of the checkout that the build compiles after another in a unity batch,
    or on its own in a target of `all` it has not built (the benchmarks) -> (target, its
    flags, folder), once (the first target that compiles it: the fuzz targets' copy of the
    model reads the same). A file the build compiled as it would alone (on its own, or first
    in its batch) needs no second compile, nor does one of a target outside `all` (the
    screenshot tool, built on its own by scripts/shots); each is among the second answer,
    every .cpp file of the checkout the build compiles."""
    run = subprocess.run(["ninja", "-C", build, "-t", "inputs", "all"], capture_output=True, text=True)
    of_all = set(run.stdout.split())
    found, every = {}, set()
    for e in json.load(open(os.path.join(build, "compile_commands.json"))):
        args = e["arguments"] if "arguments" in e else shlex.split(e["command"])
        where = re.search(r"CMakeFiles/([\w-]+)\.dir/", " ".join(args))
        if not where or e["file"].endswith(("cmake_pch.hxx.cxx", "mocs_compilation.cpp")):
            continue
        output = args[args.index("-o") + 1] if "-o" in args else ""
        built = os.path.isfile(os.path.join(e["directory"], output))
        files = [e["file"]]
        if "/Unity/" in e["file"] and os.path.isfile(e["file"]):
            files = re.findall(r'#include "([^"]+)"', open(e["file"]).read())
        every.update(os.path.realpath(f) for f in files)
        if "/Unity/" in e["file"]:
            # The first file of a built batch compiled as it would alone.
            files = files[1 if built else 0:]
        elif built or os.path.relpath(os.path.join(e["directory"], output), build) not in of_all:
            continue
        for f in files:
            path = os.path.realpath(f)
            if path.startswith(ROOT + "/") and not path.startswith(os.path.join(ROOT, "build") + "/"):
                found.setdefault(path, (where.group(1), _flags(args), e["directory"]))
    return found, every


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
            found[target] = (_flags(args), e["directory"], set())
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
    """In a worker: the file's unit parsed; (file, errors, files reached). A header is
    included by a unit of its own; a .cpp file is the unit. Errors only: warnings are the
    build's."""
    path, flags, directory, work = job
    unit = path
    if path.endswith(".h"):
        unit = os.path.join(work, re.sub(r"\W", "_", os.path.relpath(path, ROOT)) + ".cpp")
        with open(unit, "w") as out:
            out.write(f'#include "{path}"\n')
    os.chdir(directory)
    errors, reached, failure = clang_units.parse(unit, flags[1:] + ["-fsyntax-only", "-Wno-error", "-w"])
    if failure:
        errors.append(f"{os.path.relpath(path, ROOT)}: {failure}")
    return path, errors, reached


def _opens_with(source, header):
    """Whether the .cpp file's first line of code includes the header, so that compiling the
    file alone compiles the header alone first."""
    for line in open(source, encoding="utf-8", errors="replace"):
        line = line.strip()
        if not line or line.startswith("//"):
            continue
        m = re.match(r'#\s*include\s*"([^"]+)"', line)
        return bool(m) and (header.endswith("/" + m.group(1)) or
                            os.path.normpath(os.path.join(os.path.dirname(source), m.group(1))) == header)
    return False


def check(build, headers, jobs_at_once):
    """(problems, headers checked, headers no target builds a folder of, .cpp files compiled
    alone here, every .cpp file the build compiles)."""
    # Below the build's priority; the workers inherit it.
    os.nice(10)
    found = targets(build)
    compiled, every = sources(build)
    work = os.path.join(build, "includes")
    os.makedirs(work, exist_ok=True)
    todo, kept, orphans, checked = [], {}, [], 0
    for header in headers:
        target = owner(header, found)
        if target is None:
            orphans.append(header)
            continue
        checked += 1
        # Its own .cpp file, of the same target, opens with it: compiled alone below.
        source = compiled.get(os.path.realpath(header[:-2] + ".cpp"))
        if source and source[0] == target and _opens_with(header[:-2] + ".cpp", header):
            continue
        flags, directory = found[target][:2]
        entry = kept_outcomes.entry("includes", os.path.relpath(header, ROOT), *flags)
        if not kept_outcomes.passed(entry):
            kept[header] = (entry, _pch_of(flags))
            todo.append((header, flags, directory, work))
    for path, (_, flags, directory) in sorted(compiled.items()):
        entry = kept_outcomes.entry("sources", os.path.relpath(path, ROOT), *flags)
        if not kept_outcomes.passed(entry):
            kept[path] = (entry, _pch_of(flags))
            todo.append((path, flags, directory, work))
    if not todo:
        return [], checked, orphans, len(compiled), every
    compiler = todo[0][1][0]
    if not clang_units.load(compiler):
        return [f"check-includes: no libclang of {compiler}'s version (Debian: libclang1-N) to parse the files"], \
            checked, orphans, len(compiled), every
    inputs = {pch: _pch_inputs(build, pch) for _, pch in kept.values()}
    # The largest first, so that no long unit starts last.
    todo.sort(key=lambda job: -os.path.getsize(job[0]))
    problems = []
    # Forked after libclang is loaded: the workers share it and start at once.
    with concurrent.futures.ProcessPoolExecutor(jobs_at_once, mp_context=multiprocessing.get_context("fork")) as pool:
        for path, errors, reached in pool.map(_parse_alone, todo, chunksize=2):
            for line in errors[:3]:
                problems.append(f"{os.path.relpath(path, ROOT)} does not compile alone: " + line.replace(ROOT + "/", ""))
            if not errors:
                entry, pch = kept[path]
                kept_outcomes.keep(entry, reached + inputs[pch] + [path])
    return problems, checked, orphans, len(compiled), every
