"""Translation units parsed in this process through libclang, the compiler's front end as a
library (of the compiler's own version, with its builtin headers, so it reads the build's
precompiled headers). Each unit is parsed on its own, as `clang++ -fsyntax-only` would:
its own preprocessor and files, nothing kept from one unit to the next. A check that parses
hundreds of small units pays the compiler's start (loading LLVM, fresh memory) once per
process instead of once per unit, most of what such a small unit costs."""
import ctypes
import subprocess

ERROR = 3  # CXDiagnostic_Error; CXDiagnostic_Fatal is 4
LOCATION = 0x1 | 0x2  # CXDiagnostic_DisplaySourceLocation | CXDiagnostic_DisplayColumn


class _String(ctypes.Structure):
    _fields_ = [("data", ctypes.c_void_p), ("flags", ctypes.c_uint)]


_INCLUDED = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_void_p, ctypes.c_uint, ctypes.c_void_p)
_lib = None
_index = None
_resource = None
_loaded = None


def _declare(lib):
    signatures = {
        "clang_createIndex": ([ctypes.c_int, ctypes.c_int], ctypes.c_void_p),
        "clang_parseTranslationUnit2": ([ctypes.c_void_p, ctypes.c_char_p, ctypes.POINTER(ctypes.c_char_p),
                                         ctypes.c_int, ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint,
                                         ctypes.POINTER(ctypes.c_void_p)], ctypes.c_int),
        "clang_disposeTranslationUnit": ([ctypes.c_void_p], None),
        "clang_getNumDiagnostics": ([ctypes.c_void_p], ctypes.c_uint),
        "clang_getDiagnostic": ([ctypes.c_void_p, ctypes.c_uint], ctypes.c_void_p),
        "clang_getDiagnosticSeverity": ([ctypes.c_void_p], ctypes.c_int),
        "clang_formatDiagnostic": ([ctypes.c_void_p, ctypes.c_uint], _String),
        "clang_disposeDiagnostic": ([ctypes.c_void_p], None),
        "clang_getInclusions": ([ctypes.c_void_p, _INCLUDED, ctypes.c_void_p], None),
        "clang_getFileName": ([ctypes.c_void_p], _String),
        "clang_getCString": ([_String], ctypes.c_char_p),
        "clang_disposeString": ([_String], None),
    }
    for name, (arguments, result) in signatures.items():
        function = getattr(lib, name)
        function.argtypes, function.restype = arguments, result


def _text(string):
    text = _lib.clang_getCString(string)
    _lib.clang_disposeString(string)
    return (text or b"").decode("utf-8", "replace")


def load(compiler):
    """Loads the libclang of `compiler`'s version (once); None when it is not installed."""
    global _lib, _index, _resource, _loaded
    if _lib is not None:
        return _loaded
    version = subprocess.run([compiler, "-dumpversion"], capture_output=True, text=True).stdout.strip()
    major = version.split(".")[0]
    for name in (f"libclang-{major}.so.1", f"/usr/lib/llvm-{major}/lib/libclang.so.1"):
        try:
            _lib = ctypes.CDLL(name)
            break
        except OSError:
            continue
    else:
        return None
    _declare(_lib)
    _index = _lib.clang_createIndex(0, 0)
    _resource = subprocess.run([compiler, "-print-resource-dir"], capture_output=True, text=True).stdout.strip()
    _loaded = name
    return name


def parse(source, flags):
    """Parses `source` with the compiler flags `flags` (without the compiler, source or
    output). Returns (its errors as `file:line:col: error: text`, the files it reached,
    a failure of the parser itself or None)."""
    args = flags + ["-resource-dir", _resource]
    argv = (ctypes.c_char_p * len(args))(*[a.encode() for a in args])
    unit = ctypes.c_void_p()
    status = _lib.clang_parseTranslationUnit2(_index, source.encode(), argv, len(args), None, 0, 0,
                                              ctypes.byref(unit))
    if status != 0:
        return [], [], f"libclang could not parse it (error {status})"
    try:
        errors = []
        for i in range(_lib.clang_getNumDiagnostics(unit)):
            diagnostic = _lib.clang_getDiagnostic(unit, i)
            if _lib.clang_getDiagnosticSeverity(diagnostic) >= ERROR:
                errors.append(_text(_lib.clang_formatDiagnostic(diagnostic, LOCATION)))
            _lib.clang_disposeDiagnostic(diagnostic)
        reached = []
        _lib.clang_getInclusions(unit, _INCLUDED(lambda file, *_: reached.append(_text(_lib.clang_getFileName(file)))),
                                 None)
        return errors, reached, None
    finally:
        _lib.clang_disposeTranslationUnit(unit)
