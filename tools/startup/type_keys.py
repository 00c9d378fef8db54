#!/usr/bin/env python3
# Types the argument into the X window under the pointer through XTest (ctypes,
# no extra packages); a newline presses Return, a tab Tab, a space the space bar.
# scripts/check-run and scripts/check-quit drive a sign-in and setup with it.
import ctypes
import sys
import time

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
xt = ctypes.cdll.LoadLibrary("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XFlush.argtypes = [ctypes.c_void_p]
xt.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xt.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
d = x11.XOpenDisplay(None)
xt.XTestFakeMotionEvent(d, -1, 200, 200, 0)
names = {'@': 'at', '.': 'period', '-': 'minus', '\n': 'Return', '\t': 'Tab', ' ': 'space'}
shifted = {'@'}
shift = x11.XKeysymToKeycode(d, x11.XStringToKeysym(b"Shift_L"))
def key(ch):
    name = names.get(ch, ch)
    code = x11.XKeysymToKeycode(d, x11.XStringToKeysym(name.encode()))
    if ch in shifted: xt.XTestFakeKeyEvent(d, shift, 1, 0)
    xt.XTestFakeKeyEvent(d, code, 1, 0); xt.XTestFakeKeyEvent(d, code, 0, 0)
    if ch in shifted: xt.XTestFakeKeyEvent(d, shift, 0, 0)
    x11.XFlush(d); time.sleep(0.01)
for ch in sys.argv[1]: key(ch)
