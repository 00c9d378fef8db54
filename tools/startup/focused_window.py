#!/usr/bin/env python3
# Exits 0 when the X keyboard focus is on a window titled as the argument (ctypes,
# no extra packages), 1 otherwise: scripts/check-quit waits with it for a dialog to
# take the keys before it types.
import ctypes
import sys

from x_windows import title, x11

x11.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int)]

d = x11.XOpenDisplay(None)
if not d:
    sys.exit("no X display")
focus, revert = ctypes.c_ulong(), ctypes.c_int()
x11.XGetInputFocus(d, ctypes.byref(focus), ctypes.byref(revert))
# 0 is None, 1 is PointerRoot: no window of its own.
sys.exit(0 if focus.value > 1 and title(d, focus.value) == sys.argv[1] else 1)
