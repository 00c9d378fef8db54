#!/usr/bin/env python3
# Asks the top-level X window titled as the argument to close, as a window manager
# does on its close button or Alt+F4: a WM_DELETE_WINDOW client message (ctypes,
# no extra packages). Exits 1 when no such window is mapped. scripts/check-quit
# quits the application with it.
import ctypes
import sys

from x_windows import titled, x11


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]

d = x11.XOpenDisplay(None)
if not d:
    sys.exit("no X display")
protocols = x11.XInternAtom(d, b"WM_PROTOCOLS", 0)
delete = x11.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
sent = 0
for w in titled(d, sys.argv[1]):
    event = Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = w
    event.xclient.message_type = protocols
    event.xclient.format = 32
    event.xclient.data[0] = delete
    event.xclient.data[1] = 0  # CurrentTime
    x11.XSendEvent(d, w, 0, 0, ctypes.byref(event))
    sent += 1
x11.XSync(d, 0)
sys.exit(0 if sent else 1)
