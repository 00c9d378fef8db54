# Finds top-level X windows by title (ctypes, no extra packages), for the tools
# that close or click a window of the application.
import ctypes

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                           ctypes.POINTER(ctypes.c_uint)]
x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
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


def titled(d, wanted):
    """Every window under the root titled `wanted`."""
    return [w for w in windows(d, x11.XDefaultRootWindow(d)) if title(d, w) == wanted]

