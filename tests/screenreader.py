#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader learns of the game over AT-SPI, as Orca would: the windows' roles, the
names of controls and lists, read-only numerals, the column's filled slots and count, and the
notices read out after each problem, check, win, ice cream eaten up and thanks.

    screenreader.py GAME SOUNDS_DIR

Needs a display and a session bus whose AT-SPI bus is running (tst_screenreader.sh starts
both). Starts GAME in a folder of its own and stops it by its pid."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def pump(seconds):
    """Lets AT-SPI deliver what is due for the given time."""
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        if not context.iteration(False):
            time.sleep(0.01)


def wait_for(predicate, seconds):
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        if not context.iteration(False):
            time.sleep(0.02)
    return predicate()


def children(node):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield child


def walk(node):
    yield node
    for child in children(node):
        yield from walk(child)


def states(node):
    return node.get_state_set()


def showing(node):
    return states(node).contains(Atspi.StateType.SHOWING)


def find(root, name, role=None, only_showing=True):
    for node in walk(root):
        if node.get_name() == name and (role is None or node.get_role() == role):
            if not only_showing or showing(node):
                return node
    return None


def text(node):
    return node.get_text(0, node.get_character_count())


def press(node):
    node.do_action(0)


def main():
    game, sounds = sys.argv[1], sys.argv[2]
    folder = tempfile.mkdtemp(prefix="vovedad-screenreader-")
    for name in os.listdir(sounds):
        if name.endswith(".wav"):
            shutil.copy(os.path.join(sounds, name), folder)
    # The game's results file: the build's name in its folder, or the build's absolute path,
    # which is written only where no file is (see tests/GameResultsFile.h).
    results = os.path.join(folder, os.environ.get("VOVEDAD_RESULTS_FILE", "Res.zub"))
    if os.path.isabs(os.environ.get("VOVEDAD_RESULTS_FILE", "")) and os.path.lexists(results):
        print("FAIL %s is there already; the test writes it only where none is" % results)
        return 1
    open(results, "wb").close()

    heard = []  # notices as they appear, in order
    renamed = []  # (role, name) of every name change

    def on_event(event):
        try:
            source = event.source
            if event.type.startswith("object:state-changed:showing"):
                if event.detail1 == 1 and source.get_role() == Atspi.Role.NOTIFICATION:
                    heard.append(source.get_name())
            elif event.type.startswith("object:property-change:accessible-name"):
                renamed.append((source.get_role(), source.get_name()))
        except GLib.Error:
            pass  # an object gone while its event travelled

    listener = Atspi.EventListener.new(on_event)
    listener.register("object:state-changed:showing")
    listener.register("object:property-change:accessible-name")

    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", SDL_AUDIODRIVER="dummy",
               QT_QPA_PLATFORM="xcb")
    log = open(os.path.join(folder, "game.log"), "wb")
    process = subprocess.Popen([game], cwd=folder, env=env, stdout=log, stderr=log)
    try:
        play(heard, renamed)
    finally:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(20)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
        log.close()
        shutil.rmtree(folder, ignore_errors=True)
        if not results.startswith(folder + "/"):
            name = os.path.basename(results)
            for leftover in (results, os.path.join(os.path.dirname(results), "." + name + ".lock")):
                if os.path.lexists(leftover):
                    os.remove(leftover)
    print("%d failed" % len(failures) if failures else "all passed", flush=True)
    return 1 if failures else 0


def the_app():
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        if app.get_name() == "Vovedad +":
            frame = find(app, "VOVEDAD +", Atspi.Role.FRAME)
            if frame is not None and find(frame, "Kolla svaret") is not None:
                return app
    return None


def play(heard, renamed):
    app = wait_for(the_app, 30)
    check(app is not None, "the game is on the AT-SPI bus with its main window")
    if app is None:
        return
    main_window = find(app, "VOVEDAD +")
    check(main_window.get_role() == Atspi.Role.FRAME, "the main window is a frame")

    e1, e2 = find(main_window, "Första talet"), find(main_window, "Andra talet")
    answer, column = find(main_window, "Ditt svar"), find(main_window, "Stapeln")
    check_button, new_button = find(main_window, "Kolla svaret"), find(main_window, "Nytt tal")
    for node, what in ((e1, "first numeral"), (e2, "second numeral")):
        s = states(node)
        check(not s.contains(Atspi.StateType.EDITABLE) and s.contains(Atspi.StateType.READ_ONLY),
              what + " is read-only and not editable")
    check(states(answer).contains(Atspi.StateType.EDITABLE), "the answer field is editable")
    check(column is not None and column.get_description() == "0 av 18",
          "the column tells 0 of 18 at the start")

    def slot(k):
        return find(main_window, "Ruta %d i stapeln, fylld" % k) or \
            find(main_window, "Ruta %d i stapeln, tom" % k)

    def press_and_hear(button):
        """Presses as a screen reader does and waits for what is read out. A pressed button is
        clicked a moment later, as by a mouse, so the next step waits for its notice."""
        before = len(heard)
        press(button)
        wait_for(lambda: len(heard) > before, 5)
        return heard[-1] if len(heard) > before else None

    def answer_with(right):
        total = int(text(e1)) + int(text(e2))
        answer.set_text_contents(str(total if right else total + 1))
        return press_and_hear(check_button)

    def hears(notice, seconds=5):
        return wait_for(lambda: notice in heard, seconds)

    check(answer_with(False) == "Fel", "a wrong answer is read out as Fel")
    check(answer_with(False) == "Fel" and heard.count("Fel") == 2,
          "a second wrong answer is read out again")
    check(answer.get_description() == "Fel", "the answer field says Fel")
    check(column.get_description() == "0 av 18", "a wrong answer leaves the column at 0 of 18")
    check(slot(1).get_name() == "Ruta 1 i stapeln, tom", "slot 1 stays open after a wrong answer")

    check(answer_with(True) == "Rätt! 1 av 18", "a right answer is read out as Rätt with the count")
    check(slot(1).get_name() == "Ruta 1 i stapeln, fylld", "slot 1 is filled")
    check(slot(2).get_name() == "Ruta 2 i stapeln, tom", "slot 2 is open")
    check(column.get_description() == "1 av 18", "the column tells 1 of 18")
    check((Atspi.Role.IMAGE, "Ruta 1 i stapeln, fylld") in renamed,
          "the filled slot's new name was sent")

    check(press_and_hear(new_button) == "Nytt tal: %s plus %s" % (text(e1), text(e2)),
          "a new problem is read out with its addends")
    first = int(text(e1))
    if first > 0:
        check(find(main_window, "Prick %d av %d i första talet" % (first, first)) is not None,
              "the first oval's dots tell how many it shows")

    check(answer_with(True) == "Rätt! 2 av 18", "a second right answer is read out with 2 of 18")
    check(slot(2).get_name() == "Ruta 2 i stapeln, fylld", "slot 2 is filled")
    check(column.get_description() == "2 av 18", "the column tells 2 of 18")

    # The two other windows, opened from the menu by its press actions.
    for item, caption, list_name in (("Information", "Information", "Om spelet"),
                                     ("Visa tidigare resultat", "Tidigare resultat",
                                      "Tidigare resultat")):
        press(find(main_window, item, Atspi.Role.MENU_ITEM, only_showing=False))
        dialog = wait_for(lambda: find(app, caption, Atspi.Role.DIALOG), 10)
        check(dialog is not None, "'%s' opens as a dialog" % caption)
        if dialog is not None:
            check(find(dialog, list_name, Atspi.Role.LIST) is not None,
                  "its list is named '%s'" % list_name)
            button = find(dialog, "Tack för informationen") or find(dialog, "Tillbaka")
            press(button)
            check(wait_for(lambda: find(app, caption, Atspi.Role.DIALOG) is None, 10),
                  "'%s' closes by its button's press action" % caption)

    # A whole round: the win, the reward window, an ice cream eaten up and the thanks.
    for _ in range(16):
        press_and_hear(new_button)
        last = answer_with(True)
    check(last == "Rätt! 18 av 18. Du vann!", "the win is read out")
    check(hears("Grattis, du vann! Välj en glass.", 10), "the reward window's opening is read out")
    reward = find(app, "GRATTIS, DU VANN !", Atspi.Role.FRAME)
    check(reward is not None, "the reward window is a frame")
    if reward is None:
        return
    check(column.get_description() == "0 av 18", "the column is cleared for the next round")
    ice_cream = find(reward, "Glass med en grön, en blå och en rosa kula", Atspi.Role.PUSH_BUTTON)
    press(ice_cream)
    check(hears("Glassen är uppäten.", 20), "the ice cream eaten up is read out")
    check(hears("Tack!", 6), "the thanks are read out")


if __name__ == "__main__":
    sys.exit(main())
