#!/usr/bin/env python3
# Clicks inside the top-level X window titled as the first argument, at the point
# given by the next two, through XTest (ctypes, no extra packages): a negative x
# counts from the window's right edge, a negative y from its bottom edge. Exits 1
# when no such window is mapped. scripts/check-quit opens a screen with it.
import ctypes
import sys

from x_windows import titled, x11

xt = ctypes.cdll.LoadLibrary("libXtst.so.6")
xt.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xt.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]


class Attributes(ctypes.Structure):  # XWindowAttributes
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(Attributes)]
x11.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                      ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                      ctypes.POINTER(ctypes.c_ulong)]

d = x11.XOpenDisplay(None)
if not d:
    sys.exit("no X display")
size = Attributes()
viewable = 2  # IsViewable
shown = [w for w in titled(d, sys.argv[1]) if x11.XGetWindowAttributes(d, w, ctypes.byref(size)) and size.map_state == viewable]
if not shown:
    sys.exit(1)
w = shown[0]
x11.XGetWindowAttributes(d, w, ctypes.byref(size))
x, y = int(sys.argv[2]), int(sys.argv[3])
x = x if x >= 0 else size.width + x
y = y if y >= 0 else size.height + y
rx, ry, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
x11.XTranslateCoordinates(d, w, x11.XDefaultRootWindow(d), x, y, ctypes.byref(rx), ctypes.byref(ry), ctypes.byref(child))
xt.XTestFakeMotionEvent(d, -1, rx.value, ry.value, 0)
x11.XSync(d, 0)
xt.XTestFakeButtonEvent(d, 1, 1, 0)
xt.XTestFakeButtonEvent(d, 1, 0, 0)
x11.XSync(d, 0)
