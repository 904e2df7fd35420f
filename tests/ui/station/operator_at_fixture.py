#!/usr/bin/python3
"""The station window as the operator at the fixture meets it: tovan-station
on a real X server with a window manager, keys pressed through XTEST
(xdotool), and what the window shows read through the accessibility tree
(AT-SPI), as a screen reader reads it.

A device (tovan-sim on a pseudo-terminal) is flashed and starts storing what
it was sent; meanwhile Enter presses nothing, Esc asks with No the default
and Enter answers No, so the device goes on storing. Stop answered Yes then
ends the station during the storing wait: the device's tile must tell the
operator to keep it powered until its lamp goes out, never to flash it
again; the idle tile must say that no device is taken; the log holds the
device's started record and its interrupted end, which names it.

usage: operator_at_fixture.py TOVAN_STATION TOVAN_SIM OPENBOX_RC
Run inside xvfb-run and dbus-run-session (the CTest entry does)."""
import json
import os
import subprocess
import sys
import tempfile
import time

import pyatspi

STATION, SIM, OPENBOX_RC = sys.argv[1:4]
CAPTION = "T7W & M5K 量産書き込みステーション"
GUARD = 60  # seconds: against a hang, never a speed requirement


T0 = time.monotonic()


def step(what):
    print(f"{time.monotonic() - T0:6.1f} s  {what}", flush=True)


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


def texts_of(node):
    """Every accessible object under `node` that shows, as (role, text)."""
    found = []
    try:
        if not node.getState().contains(pyatspi.STATE_SHOWING):
            return found
        text = node.name
        try:
            text = text or node.queryText().getText(0, -1)
        except NotImplementedError:
            pass
        found.append((node.getRoleName(), text, node))
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                found.extend(texts_of(child))
    except Exception:  # an object gone while read: read again next time
        pass
    return found


def station_app():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "tovan-station":
            return app
    return None


def shown():
    app = station_app()
    return texts_of(app) if app else []


def until(what, check):
    deadline = time.monotonic() + GUARD
    while time.monotonic() < deadline:
        got = check()
        if got:
            return got
        time.sleep(0.1)
    fail(f"{what}; the window shows: {[t for _, t, _ in shown()]}")


def tile(port):
    """The showing texts of the tile whose first line is `port`, in order."""
    texts = [(role, text) for role, text, _ in shown()]
    for i, (role, text) in enumerate(texts):
        if role == "label" and text == port:
            return [t for r, t in texts[i + 1:i + 6] if r == "label"]
    return None


def tile_says(port, *parts):
    words = tile(port)
    return words if words and all(any(p in w for w in words) for p in parts) else None


def question():
    """The question box, as (its text, its Yes button), or None."""
    for role, text, node in shown():
        if role in ("alert", "dialog") and text != CAPTION:
            labels = [t for r, t, _ in texts_of(node) if r == "label" and t]
            buttons = {t: n for r, t, n in texts_of(node) if r == "push button"}
            return " ".join(labels), buttons
    return None


def keys(*names, to=CAPTION):
    """Keys through XTEST to the window captioned `to`, once it is active."""
    subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", f"^{to}$", "windowactivate", "--sync"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["xdotool", "key", "--delay", "80", *names], check=True)


def press(button_text):
    for role, text, node in shown():
        if role == "push button" and text == button_text:
            node.queryAction().doAction(0)
            return
    fail(f"no button {button_text}")


def main():
    work = tempfile.mkdtemp(prefix="tovan-operator-")
    image = os.path.join(work, "fw.bin")
    with open(image, "wb") as f:
        f.write(os.urandom(3000))
    log = os.path.join(work, "line.jsonl")
    device = os.path.join(work, "dev")
    idle = os.path.join(work, "none")
    children = []
    try:
        children.append(subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        children.append(subprocess.Popen(["openbox", "--config-file", OPENBOX_RC],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        children.append(subprocess.Popen([SIM, "--serve", "--link", device],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        until("the device's port", lambda: os.path.exists(device))
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        station = subprocess.Popen([STATION, "--image", image, "--log", log, "--port", device, "--port", idle,
                                    "--start"], env=env, cwd=work)
        children.append(station)

        until("the device storing", lambda: tile_says("dev", "書き込み中"))

        step("storing")
        # Enter, as a barcode scanner sends after every scan: nothing.
        keys("Return")
        time.sleep(1)
        if question():
            fail(f"Enter during the storing wait asked {question()[0]}")
        if not tile_says("dev", "書き込み中") or station.poll() is not None:
            fail(f"Enter stopped the station: {tile('dev')}")

        step("Enter pressed nothing")
        # Esc asks, No the default: Enter answers it and the device goes on.
        keys("Escape")
        asked, _ = until("Esc's question", question)
        if "1 台の機器が書き込み中です。停止しますか？" not in asked:
            fail(f"Esc asked {asked}")
        step("Esc asked")
        keys("Return", to="tovan-station")
        until("the question answered", lambda: question() is None)
        if not tile_says("dev", "書き込み中"):
            fail(f"answered No, the station stopped all the same: {tile('dev')}")

        step("answered No")
        # Stop, answered Yes, in the storing wait.
        press("停止")
        asked, buttons = until("Stop's question", question)
        yes = [t for t in buttons if "Yes" in t or "はい" in t]
        if not yes:
            fail(f"no Yes among {list(buttons)}")
        buttons[yes[0]].queryAction().doAction(0)
        said = until("the stopped device's advice",
                     lambda: tile_says("dev", "中断", "電源を切らないで下さい", "ランプ消灯後に外して下さい"))
        if any("もう一度" in w for w in said):
            fail(f"a device stopped while storing is told to be flashed again: {said}")
        until("the idle tile saying no device is taken", lambda: tile_says("none", "受付停止"))

        with open(log, encoding="utf-8") as f:
            records = [json.loads(line) for line in f if line.strip()]
        outcomes = [r.get("outcome") for r in records]
        if outcomes != ["started", "interrupted"] or records[1].get("started") != records[0].get("seq"):
            fail(f"the log holds {records}")

        # Stopped, Esc closes the window.
        keys("Escape")
        try:
            status = station.wait(GUARD)
        except subprocess.TimeoutExpired:
            fail("the window did not close on Esc once stopped")
        if status != 0:
            fail(f"tovan-station exited {status}")
        print("operator at the fixture: all checks passed")
    finally:
        for child in reversed(children):
            if child.poll() is None:
                child.terminate()
                try:
                    child.wait(10)
                except subprocess.TimeoutExpired:
                    child.kill()
        subprocess.run(["rm", "-rf", work], check=False)


main()
