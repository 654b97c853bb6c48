#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# bench_view.py SELLORA RUNS WORKDIR: time to the first page, one zoom step
# and a jump to page 400 in Sellora, zathura and mupdf, on a 500-page text
# PDF and a 100 MB image PDF, on the X display in $DISPLAY (a private Xvfb,
# no window manager). Each figure is the time from the action (start, key)
# until the screen shows its final state, found by polling screenshots with
# the X server's GetImage, as xwd does (about 16 ms apart here); the first
# change of the screen is printed too.
# The viewers are alternated run by run; medians of RUNS.
import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

SETTLE_S = 1.2  # unchanged this long: the screen is final
LIMIT_S = 20


def now_ms():
    return time.monotonic() * 1000


try:
    from Xlib import X, display  # Debian's python3-xlib

    _root = display.Display().screen().root
    _size = _root.get_geometry()

    def shot():
        """The screen's pixels by the X server's GetImage, the request xwd makes, without a process each time."""
        image = _root.get_image(0, 0, _size.width, _size.height, X.ZPixmap, 0xFFFFFFFF)
        return hashlib.md5(image.data).digest()
except ImportError:

    def shot():
        data = subprocess.run(["xwd", "-root", "-silent"], capture_output=True, check=True).stdout
        return hashlib.md5(data).digest()


def watch(before, act):
    """Runs act(), then polls until the screen settles; (first change, final) in ms from act."""
    t0 = now_ms()
    act()
    seen = []  # (ms, hash)
    last_change = now_ms()
    while True:
        h = shot()
        t = now_ms()
        if not seen or h != seen[-1][1]:
            last_change = t
        seen.append((t, h))
        if t - last_change > SETTLE_S * 1000 or t - t0 > LIMIT_S * 1000:
            break
    final = seen[-1][1]
    first = next((t for t, h in seen if h != before), None)
    # The final state counts from the start of its last unbroken run.
    for i in range(len(seen) - 1, -1, -1):
        if seen[i][1] != final:
            done = seen[i + 1][0]
            break
    else:
        done = seen[0][0]
    return (None if first is None else first - t0), done - t0


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def window_of(pid, name, limit_s=10):
    """The viewer's window: by its process where it says so (_NET_WM_PID), else by the file in its title."""
    end = time.monotonic() + limit_s
    while time.monotonic() < end:
        for how in (["--pid", str(pid)], ["--name", name]):
            out = subprocess.run(["xdotool", "search", "--onlyvisible", *how], capture_output=True,
                                 text=True).stdout.split()
            if out:
                return out[-1]
        time.sleep(0.02)
    raise RuntimeError("no window for " + name)


class Viewer:
    def __init__(self, name, command, zoom_keys, jump, zoom_held=()):
        self.name, self.command, self.zoom_keys, self.jump = name, command, zoom_keys, jump
        # Modifiers the zoom key is pressed with: held down before the timed
        # key, as a user's finger is (xdotool takes about 13 ms more for a
        # chord than for its last key, which no user waits for).
        self.zoom_held = zoom_held


def make_text_pdf(sellora_bin, path):
    subprocess.run([os.path.join(sellora_bin, "make_sample_pdf"), path, "--paginas", "500"], check=True)


def make_image_pdf(path, pages=500, size=100 << 20):
    """Pages of one uncompressed RGB image each (a scan's weight, no decoder's work)."""
    per_page = size // pages
    width = 300
    height = max(1, per_page // (3 * width))
    length = 3 * width * height
    kids = " ".join("%d 0 R" % (3 + 3 * i) for i in range(pages))
    with open(path, "wb") as out:
        offsets = {}

        def obj(number, body, stream=None):
            offsets[number] = out.tell()
            out.write(b"%d 0 obj\n" % number + body)
            if stream is not None:
                out.write(b"\nstream\n" + stream + b"\nendstream")
            out.write(b"\nendobj\n")

        out.write(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
        obj(1, b"<< /Type /Catalog /Pages 2 0 R >>")
        obj(2, b"<< /Type /Pages /Kids [%s] /Count %d >>" % (kids.encode(), pages))
        for i in range(pages):
            page, content, image = 3 + 3 * i, 4 + 3 * i, 5 + 3 * i
            obj(page, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] "
                b"/Resources << /XObject << /Im0 %d 0 R >> >> /Contents %d 0 R >>" % (image, content))
            draw = b"q 500 0 0 700 48 71 cm /Im0 Do Q"
            obj(content, b"<< /Length %d >>" % len(draw), draw)
            pixels = bytes(((x * 7 + i * 13) ^ (x >> 5)) & 0xFF for x in range(length))
            obj(image, b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB "
                b"/BitsPerComponent 8 /Length %d >>" % (width, height, length), pixels)
        count = 3 + 3 * pages
        xref = out.tell()
        out.write(b"xref\n0 %d\n0000000000 65535 f \n" % count)
        for n in range(1, count):
            out.write(b"%010d 00000 n \n" % offsets[n])
        out.write(b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (count, xref))


def run_once(viewer, pdf, home):
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_DATA_HOME=os.path.join(home, "data"), GSETTINGS_BACKEND="memory")
    blank = shot()
    proc = None

    def start():
        nonlocal proc
        proc = subprocess.Popen(viewer.command + [pdf], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)

    try:
        first = watch(blank, start)
        wid = window_of(proc.pid, os.path.basename(pdf))
        # The keyboard follows a click into the window (no window manager).
        xdotool("mousemove", "--window", wid, "300", "400", "click", "1")
        time.sleep(0.3)
        for key in viewer.zoom_held:
            xdotool("keydown", key)
        time.sleep(0.1)
        before = shot()
        zoom = watch(before, lambda: xdotool("key", *viewer.zoom_keys))
        for key in viewer.zoom_held:
            xdotool("keyup", key)
        before = shot()
        *prepare, last = viewer.jump(wid)
        for step in prepare:
            step()
        time.sleep(0.1)
        before = shot()
        jump = watch(before, last)
        return first, zoom, jump
    finally:
        if proc is not None:
            proc.kill()
            proc.wait()
        time.sleep(0.2)


def main():
    sellora_bin, runs, work = sys.argv[1], int(sys.argv[2]), sys.argv[3]

    # Keys go where the pointer is (no window manager), as a user's would.
    def keys(wid, *k):
        return lambda: xdotool("key", *k)

    def sellora_jump(wid):
        # The page box, then the number and Enter.
        return [lambda: xdotool("mousemove", "--window", wid, "738", "68", "click", "1"),
                keys(wid, "ctrl+a"), lambda: xdotool("type", "400"), keys(wid, "Return")]

    viewers = [
        Viewer("sellora", [os.path.join(sellora_bin, "sellora")], ["plus"], sellora_jump, zoom_held=["ctrl"]),
        Viewer("zathura", ["zathura"], ["plus"],
               lambda wid: [keys(wid, "4"), keys(wid, "0"), keys(wid, "0"), keys(wid, "G")]),
        Viewer("mupdf", ["mupdf"], ["plus"],
               lambda wid: [keys(wid, "4"), keys(wid, "0"), keys(wid, "0"), keys(wid, "g")]),
    ]
    viewers = [v for v in viewers if shutil.which(v.command[0])]
    docs = {"texto_500p.pdf": None, "imagen_100MB.pdf": None}
    text_pdf, image_pdf = (os.path.join(work, name) for name in docs)
    make_text_pdf(sellora_bin, text_pdf)
    make_image_pdf(image_pdf)
    figures = {}
    for doc in (text_pdf, image_pdf):
        for run in range(runs):
            for viewer in viewers:  # alternated, run by run
                home = tempfile.mkdtemp(dir=work)
                first, zoom, jump = run_once(viewer, doc, home)
                shutil.rmtree(home, ignore_errors=True)
                for what, value in (("first_page", first), ("zoom_step", zoom), ("jump_400", jump)):
                    figures.setdefault((os.path.basename(doc), viewer.name, what), []).append(value)
    for doc in (text_pdf, image_pdf):
        name = os.path.basename(doc)
        for what in ("first_page", "zoom_step", "jump_400"):
            line = ["view", name, what]
            medians = {}
            for viewer in viewers:
                values = figures[(name, viewer.name, what)]
                final = statistics.median(v[1] for v in values)
                changes = [v[0] for v in values if v[0] is not None]
                change = statistics.median(changes) if changes else float("nan")
                medians[viewer.name] = final
                line.append("%s=%.0fms(primer_cambio=%.0f)" % (viewer.name, final, change))
            for peer in ("zathura", "mupdf"):
                if peer in medians and medians[peer] > 0:
                    line.append("ratio_%s=%.2f" % (peer, medians["sellora"] / medians[peer]))
            print(" ".join(line), flush=True)


if __name__ == "__main__":
    main()
