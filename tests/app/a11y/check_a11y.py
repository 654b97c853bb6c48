#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Drives the real Sellora window as a screen reader user would, through
# AT-SPI (pyatspi on the session bus this runs on) and xdotool keys only.
#
#   check_a11y.py tree EXPECTATIONS SELLORA PDF P12 WRONG_PASSWORD
#   check_a11y.py sign EXPECTATIONS SELLORA PDF P12 PASSWORD
#
# EXPECTATIONS has one tab-separated line per fact the test holds to:
#   main|dialog <role> <name>        a control the window lists
#   maintab|dialogtab <name>         the focus stops, in Tab order
#   word <key> <text>                a text the run needs (titles, prefixes)
# Prints one "FAIL ..." line per broken expectation; exit status 0 when
# there is none, 1 otherwise, 2 when the window never appeared.
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402
import pyatspi  # noqa: E402

failures = []


def fail(message):
    failures.append(message)
    print("FAIL " + message, flush=True)


def pump(seconds):
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def wait_for(what, seconds=15.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            got = what()
        except Exception:  # the tree changes while it is read
            got = None
        if got:
            return got
        pump(0.1)
    return None


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=False)


def x_window(title):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"],
                         capture_output=True, text=True).stdout.split()
    return out[0] if out else None


def key(window_title, *keys):
    window = x_window(window_title)
    if window is None:
        fail("no X window titled " + window_title)
        return
    xdotool("windowfocus", "--sync", window, "key", "--delay", "30", *keys)
    pump(0.3)


def type_text(window_title, text):
    window = x_window(window_title)
    if window is None:
        fail("no X window titled " + window_title)
        return
    xdotool("windowfocus", "--sync", window, "type", "--delay", "15", text)
    pump(0.3)


def read_expectations(path):
    facts = {"main": [], "dialog": [], "maintab": [], "dialogtab": [], "word": {}}
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if parts[0] == "word":
                facts["word"][parts[1]] = parts[2]
            elif parts[0] in ("main", "dialog"):
                facts[parts[0]].append((parts[1], parts[2]))
            elif parts[0] in ("maintab", "dialogtab"):
                facts[parts[0]].append(parts[1])
    return facts


def find_app(process):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == process.pid:
            return app
    return None


def window_named(app, title):
    for w in app:
        if w is not None and w.name == title:
            return w
    return None


def controls(window):
    """The accessibles of the window's controls (its drawing area's children)."""
    for child in window:
        if child is not None and child.getRole() == pyatspi.ROLE_PANEL:
            return [c for c in child if c is not None]
    return []


def named(window, name, role=None):
    for c in controls(window):
        if c.name == name and (role is None or c.getRoleName() == role):
            return c
    return None


def focused(window):
    for c in controls(window):
        if c.getState().contains(pyatspi.STATE_FOCUSED):
            return c
    return None


def notification(window):
    for c in controls(window):
        if c.getRole() == pyatspi.ROLE_NOTIFICATION:
            return c
    return None


def text_of(accessible):
    t = accessible.queryText()
    return t.getText(0, -1)


def check_listing(window, expected, where):
    listed = [(c.getRoleName(), c.name) for c in controls(window) if c.getRole() != pyatspi.ROLE_NOTIFICATION]
    for role, name in expected:
        if (role, name) not in listed:
            fail("%s: no %s named %r among %r" % (where, role, name, listed))
    for role, name in listed:
        if not name:
            fail("%s: a %s without a name" % (where, role))


def check_tab_order(window, title, expected, where):
    # From where the focus is now, the stops follow each other in this order.
    seen = []
    for _ in range(len(expected) + 1):
        key(title, "Tab")
        f = wait_for(lambda: focused(window), 3)
        seen.append(f.name if f else None)
    # The cycle may start anywhere: find the first expected stop in it.
    if expected[0] not in seen:
        fail("%s: Tab never reached %r; saw %r" % (where, expected[0], seen))
        return
    at = seen.index(expected[0])
    cycle = (seen[at:] + seen[:at])[: len(expected)]
    if cycle != expected:
        fail("%s: Tab order %r, expected %r" % (where, cycle, expected))


class Announcements:
    """What the window's notifications said, in order, as the events came."""

    def __init__(self):
        self.said = []
        self.listener = Atspi.EventListener.new(self.on_event)
        self.listener.register("object:state-changed:showing")

    def on_event(self, event):
        try:
            if event.source.get_role() == Atspi.Role.NOTIFICATION and event.detail1 == 1:
                self.said.append(event.source.get_name())
        except Exception:
            pass

    def wait_containing(self, text, seconds=15.0):
        return wait_for(lambda: any(text in s for s in self.said), seconds)


def every_string(accessible, depth=0):
    """Names, descriptions and texts of an accessible and all below it."""
    out = [accessible.name or "", accessible.description or ""]
    try:
        out.append(text_of(accessible))
    except NotImplementedError:
        pass
    except Exception:
        pass
    if depth < 4:
        for c in accessible:
            if c is not None:
                out.extend(every_string(c, depth + 1))
    return out


def pdftotext(pdf, page):
    out = subprocess.run(["pdftotext", "-layout", "-f", str(page), "-l", str(page), pdf, "-"],
                         capture_output=True, text=True).stdout
    return out[:-1] if out.endswith("\f") else out


def run_tree(facts, app, process, pdf, p12, wrong_password):
    words = facts["word"]
    main_title = words["mainTitle"]
    main = wait_for(lambda: window_named(app, main_title))
    if main is None:
        fail("no main window named %r" % main_title)
        return
    announcements = Announcements()
    page = wait_for(lambda: named(main, words["pageName"]))
    check_listing(main, facts["main"], "main window")

    # The page reads as pdftotext reads it, and a page change is announced.
    if page is None:
        fail("no page object")
    else:
        if text_of(page) != pdftotext(pdf, 1):
            fail("page 1 text %r is not pdftotext's %r" % (text_of(page)[:80], pdftotext(pdf, 1)[:80]))
        key(main_title, "Next")
        if not wait_for(lambda: text_of(page) == pdftotext(pdf, 2)):
            fail("page 2 text %r is not pdftotext's" % text_of(page)[:80])
        if not announcements.wait_containing(words["pageTwoOf"]):
            fail("page change not announced; heard %r" % announcements.said)
        key(main_title, "Prior")

    check_tab_order(main, main_title, facts["maintab"], "main window")

    # "Firmar" pressed through its action opens the certificate dialog.
    firmar = named(main, words["signButton"], "push button")
    if firmar is None:
        fail("no Firmar button")
        return
    firmar.queryAction().doAction(0)
    dialog_title = words["dialogTitle"]
    dialog = wait_for(lambda: window_named(app, dialog_title))
    if dialog is None:
        fail("doAction on Firmar opened no dialog named %r" % dialog_title)
        return
    if dialog.getRole() != pyatspi.ROLE_DIALOG:
        fail("the certificate dialog's role is %s" % dialog.getRoleName())
    wait_for(lambda: controls(dialog))
    check_listing(dialog, facts["dialog"], "certificate dialog")
    check_tab_order(dialog, dialog_title, facts["dialogtab"], "certificate dialog")

    # A PKCS#12 file with a wrong password: the reason is announced, and the
    # password is told nowhere.
    p12_entry = named(dialog, words["p12Name"], "entry")
    password = named(dialog, words["passwordName"], "password text")
    if p12_entry is None or password is None:
        fail("no PKCS#12 or password entry")
        return
    p12_entry.queryEditableText().setTextContents(p12)
    if not wait_for(lambda: text_of(p12_entry) == p12, 3):
        fail("the PKCS#12 entry does not take its text: %r" % text_of(p12_entry))
    password.queryComponent().grabFocus()
    if not wait_for(lambda: password.getState().contains(pyatspi.STATE_FOCUSED), 3):
        fail("grabFocus did not focus the password entry")
    type_text(dialog_title, wrong_password)
    if text_of(password) != "" or password.queryText().characterCount != 0:
        fail("the password entry tells its text: %r" % text_of(password))
    key(dialog_title, "Return")
    if not announcements.wait_containing(words["pkcs12Outcome"]):
        fail("the PKCS#12 outcome was not announced; heard %r" % announcements.said)
    leaked = [s for s in every_string(dialog) if wrong_password in s]
    if leaked:
        fail("the password shows in %r" % leaked)
    cancel = named(dialog, words["cancelButton"], "push button")
    if cancel is not None:
        cancel.queryAction().doAction(0)
    if not wait_for(lambda: window_named(app, dialog_title) is None, 10):
        fail("Cancelar did not close the dialog")


def run_sign(facts, app, process, pdf, p12, password):
    """Signs with the keyboard alone; prints the signed file's path."""
    words = facts["word"]
    main_title = words["mainTitle"]
    main = wait_for(lambda: window_named(app, main_title))
    if main is None:
        fail("no main window named %r" % main_title)
        return
    wait_for(lambda: named(main, words["pageName"]))
    key(main_title, "F2")
    dialog_title = words["dialogTitle"]
    dialog = wait_for(lambda: window_named(app, dialog_title))
    if dialog is None:
        fail("F2 opened no certificate dialog")
        return
    wait_for(lambda: controls(dialog))

    def tab_to(name, role=None):
        # Keys only: AT-SPI just says where the focus is.
        for _ in range(30):
            f = focused(dialog)
            if f is not None and f.name == name and (role is None or f.getRoleName() == role):
                return True
            key(dialog_title, "Tab")
        fail("Tab never reached %r" % name)
        return False

    if not tab_to(words["p12Name"], "entry"):
        return
    type_text(dialog_title, p12)
    if not tab_to(words["passwordName"], "password text"):
        return
    type_text(dialog_title, password)
    key(dialog_title, "Return")
    sign = wait_for(lambda: named(dialog, words["signButton"], "push button"))
    if not wait_for(lambda: sign.getState().contains(pyatspi.STATE_ENABLED), 20):
        fail("the PKCS#12 certificate was not listed")
        return
    if not tab_to(words["positionName"], "combo box"):
        return
    key(dialog_title, "Down", "Down", "Down", "Down", "Escape")
    position = focused(dialog)
    chosen = position.querySelection().getSelectedChild(0) if position is not None else None
    if chosen is None or chosen.name != words["drawItem"]:
        fail("the position box shows %r" % (chosen.name if chosen else None))
        return
    key(dialog_title, "Return")
    if not wait_for(lambda: window_named(app, dialog_title) is None, 10):
        fail("Enter did not accept the dialog")
        return
    status = wait_for(lambda: named(main, words["statusName"], "status bar"))
    if not wait_for(lambda: text_of(status).startswith(words["drawHintStart"]), 10):
        fail("the drawing did not start: %r" % text_of(status))
        return
    key(main_title, "Right", "Right", "Up", "shift+Right", "shift+Right", "Return")
    if not wait_for(lambda: text_of(status).startswith(words["signedPrefix"]), 60):
        fail("not signed: %r" % text_of(status))
        return
    print("SIGNED " + text_of(status), flush=True)


def main():
    mode, expectations, sellora, pdf, p12, password = sys.argv[1:7]
    facts = read_expectations(expectations)
    env = dict(os.environ)
    env.pop("NO_AT_BRIDGE", None)
    process = subprocess.Popen([sellora, pdf], env=env)
    try:
        app = wait_for(lambda: find_app(process), 30)
        if app is None:
            print("FAIL Sellora never appeared on the accessibility bus", flush=True)
            return 2
        if mode == "tree":
            run_tree(facts, app, process, pdf, p12, password)
        else:
            run_sign(facts, app, process, pdf, p12, password)
    finally:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
