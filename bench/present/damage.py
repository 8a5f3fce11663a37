#!/usr/bin/env python3
"""Frames a window shows, from XDamage: damage events on window ID for SECONDS, grouped
into frames (events less than 2 ms apart belong to one update). Prints the CLOCK_MONOTONIC
time (ns) of each frame, one a line. Needs only libX11 and libXdamage.
Usage: damage.py WINDOW_ID SECONDS"""
import ctypes
import select
import sys
import time

x11 = ctypes.CDLL("libX11.so.6")
xdamage = ctypes.CDLL("libXdamage.so.1")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
xdamage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                          ctypes.POINTER(ctypes.c_int)]
xdamage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
xdamage.XDamageCreate.restype = ctypes.c_ulong

window = int(sys.argv[1], 0)
seconds = float(sys.argv[2])
display = x11.XOpenDisplay(None)
event_base, error_base = ctypes.c_int(), ctypes.c_int()
if not xdamage.XDamageQueryExtension(display, ctypes.byref(event_base), ctypes.byref(error_base)):
    sys.exit("damage.py: no XDamage")
xdamage.XDamageCreate(display, window, 0)  # raw rectangles: one event per drawing
x11.XFlush(display)
event = (ctypes.c_long * 24)()
fd = x11.XConnectionNumber(display)
end = time.monotonic() + seconds
last = None
while time.monotonic() < end:
    while x11.XPending(display):
        x11.XNextEvent(display, event)
        if ctypes.c_int.from_buffer(event, 0).value != event_base.value:
            continue
        now = time.monotonic_ns()
        if last is None or now - last > 2_000_000:
            print(now)
        last = now
    select.select([fd], [], [], 0.01)
