#!/usr/bin/env python3
# Asks the top-level X window titled as the argument to close, as a window manager
# does on its close button or Alt+F4: a WM_DELETE_WINDOW client message (ctypes,
# no extra packages). Exits 1 when no such window is mapped. scripts/check-quit
# quits the application with it.
import ctypes
import sys

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                           ctypes.POINTER(ctypes.c_uint)]
x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]


def windows(d, parent):
    root, up, children, count = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not x11.XQueryTree(d, parent, ctypes.byref(root), ctypes.byref(up), ctypes.byref(children),
                          ctypes.byref(count)):
        return
    for i in range(count.value):
        yield children[i]
        yield from windows(d, children[i])


def title(d, w):
    name = ctypes.c_char_p()
    if x11.XFetchName(d, w, ctypes.byref(name)) and name.value:
        return name.value.decode(errors="replace")
    return None


d = x11.XOpenDisplay(None)
if not d:
    sys.exit("no X display")
wanted = sys.argv[1]
protocols = x11.XInternAtom(d, b"WM_PROTOCOLS", 0)
delete = x11.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
sent = 0
for w in windows(d, x11.XDefaultRootWindow(d)):
    if title(d, w) != wanted:
        continue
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
