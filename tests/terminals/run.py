#!/usr/bin/env python3
"""Runs cellua in real terminal emulators on a virtual X display and checks
what a script receives for real X key and mouse events, and that the palette
shows and is given back.

  run.py CELLUA [TERMINAL...]

Each terminal runs keylog.lua; xdotool types every key of windows-keys.tsv
into it and the key-down records logged are compared with the Windows
records there. A key listed for the terminal in limits.tsv (the terminal
sends nothing, or the same bytes as another key) is counted apart, never as
a fault. Then palette.lua: pixels of xwd screenshots before, during and after
the run. Exits 1 when a key is decoded wrong or the palette check fails.
"""
import os
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
COLS, ROWS = 80, 25
# Modifier and lock keys: their own records are left out unless the key
# tested is one of them.
MODIFIER_VKS = {0x10, 0x11, 0x12, 0x14, 0x5B, 0x5C, 0x90, 0x91}
LOCK_BITS = 0x20 | 0x40 | 0x80

TERMINALS = {
    "xterm": ["xterm", "-geometry", f"{COLS}x{ROWS}", "-e"],
    "rxvt-unicode": ["urxvt", "+sb", "-geometry", f"{COLS}x{ROWS}", "-e"],
    "st": ["st", "-g", f"{COLS}x{ROWS}", "-e"],
    "kitty": ["kitty", "--config", "NONE", "-o", f"initial_window_width={COLS}c",
              "-o", f"initial_window_height={ROWS}c", "-o", "remember_window_size=no"],
    "alacritty": ["alacritty", "--config-file", "/dev/null", "-o", f"window.dimensions.columns={COLS}",
                  "-o", f"window.dimensions.lines={ROWS}", "-e"],
}


def read_table(name):
    rows = []
    with open(os.path.join(HERE, name)) as f:
        for line in f:
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                rows.append(line.split("\t"))
    return rows


def start_display():
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=[w], stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            sys.exit("Xvfb did not start")
        number += chunk
    os.close(r)
    os.environ["DISPLAY"] = ":" + number.decode().strip()
    return xvfb


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout


class Run:
    """One terminal running one shell command, its log file and its window."""

    def __init__(self, terminal, command, log):
        env = dict(os.environ)
        for name in ("TERM", "COLORTERM", "XTERM_VERSION", "VTE_VERSION", "KONSOLE_VERSION", "TMUX"):
            env.pop(name, None)
        env["LIBGL_ALWAYS_SOFTWARE"] = "1"
        self.log = log
        self.proc = subprocess.Popen(TERMINALS[terminal] + ["sh", "-c", command], env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = None

    def lines(self):
        try:
            with open(self.log) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def wait_for(self, text, seconds):
        end = time.time() + seconds
        while time.time() < end:
            if text in self.lines():
                return True
            time.sleep(0.05)
        return False

    def find_window(self):
        for _ in range(50):
            ids = xdotool("search", "--onlyvisible", "--pid", str(self.proc.pid)).split()
            if ids:
                self.window = ids[-1]
                xdotool("mousemove", "--window", self.window, "2", "2")
                xdotool("windowfocus", self.window)
                return True
            time.sleep(0.1)
        return False

    def geometry(self):
        g = dict(l.split("=") for l in xdotool("getwindowgeometry", "--shell", self.window).split())
        return int(g["WIDTH"]), int(g["HEIGHT"])

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()


def wait_quiet(run, since, first_wait, quiet=0.08):
    """The log lines after line `since`, once nothing new came for `quiet`."""
    end = time.time() + first_wait
    count = since
    last_change = time.time()
    while time.time() < end:
        lines = run.lines()
        if len(lines) != count:
            count = len(lines)
            last_change = time.time()
        elif count > since and time.time() - last_change >= quiet:
            break
        time.sleep(0.01)
    return run.lines()[since:]


def key_downs(lines, expected_vk):
    downs = []
    for line in lines:
        f = line.split()
        if len(f) == 5 and f[0] == "D":
            vk, scan, ch, state = (int(x, 16) for x in f[1:])
            if vk in MODIFIER_VKS and vk != expected_vk:
                continue
            downs.append((vk, scan, ch, state & ~LOCK_BITS))
    return downs


def check_keys(terminal, cellua, limits, work):
    log = os.path.join(work, terminal + ".keys.log")
    run = Run(terminal, f"exec {cellua} {os.path.join(HERE, 'keylog.lua')} 2>{log}", log)
    result = {"main": [0, 0, 0], "keypad": [0, 0, 0], "limits": 0, "faults": []}
    try:
        if not run.wait_for("ready", 20) or not run.find_window():
            result["faults"].append("did not start")
            return result
        time.sleep(0.5)
        block = "main"
        for keys, vk, scan, ch, state, name in read_table("windows-keys.tsv"):
            if keys.startswith("KP_") or keys == "Num_Lock":
                block = "keypad"
            want = (int(vk, 16), int(scan, 16), int(ch, 16), int(state, 16))
            since = len(run.lines())
            xdotool("key", keys)
            # A key that gives nothing costs the whole wait: it is long enough
            # for a loaded machine, so that no late record lands on the next key.
            got = key_downs(wait_quiet(run, since, 1.0), want[0])
            if got == [want]:
                verdict = 0
            else:
                verdict = 2 if not got else 1
            limited = (terminal, keys) in limits
            if verdict and limited:
                result["limits"] += 1
                continue
            result[block][verdict] += 1
            if verdict:
                shown = " ".join("%02X/%02X/%02X/%04X" % g for g in got) or "nothing"
                result["faults"].append(f"{name} ({keys}): want {'%02X/%02X/%02X/%04X' % want}, got {shown}")
            elif limited:
                result.setdefault("notes", []).append(f"{name}: listed as a limit but decoded right")
        check_mouse(run, result, (terminal, "wheel") in limits)
    finally:
        run.stop()
    return result


def check_mouse(run, result, wheel_limited):
    width, height = run.geometry()
    cell_w, cell_h = width / COLS, height / ROWS

    def at(x, y):
        return str(int((x + 0.5) * cell_w)), str(int((y + 0.5) * cell_h))

    steps = [
        (["mousemove", "--window", run.window, *at(10, 5)], ["M 10 5"]),
        (["click", "1"], ["P 0", "R 0"]),
        (["click", "5"], ["W 65416"]),
        (["mousemove", "--window", run.window, *at(12, 6)], ["M 12 6"]),
        (["click", "4"], ["W 120"]),
    ]
    for args, want in steps:
        since = len(run.lines())
        xdotool(*args)
        got = [l for l in wait_quiet(run, since, 1.0, 0.15) if l.split()[0] in "MPRW"]
        if wheel_limited and want[0][0] == "W" and got and set(got) == set(want):
            continue
        if got != want:
            result["faults"].append(f"mouse {' '.join(args[:2])}: want {want}, got {got}")


def xwd_pixels(window):
    """The window's pixels as a function of (x, y) giving 0xRRGGBB."""
    for _ in range(20):
        data = subprocess.run(["xwd", "-silent", "-id", window], capture_output=True).stdout
        if len(data) >= 100:
            break
        time.sleep(0.1)
    else:
        raise RuntimeError("xwd gave no screenshot of window " + window)
    h = struct.unpack(">25I", data[:100])
    header_size, width, height, byte_order, bpp, bytes_per_line, ncolors = h[0], h[4], h[5], h[7], h[11], h[12], h[19]
    rmask, gmask, bmask = h[14], h[15], h[16]
    pixels = data[header_size + ncolors * 12:]
    fmt = "<I" if byte_order == 0 else ">I"

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    def pixel(x, y):
        v = struct.unpack_from(fmt, pixels, y * bytes_per_line + x * (bpp // 8))[0]
        return ((v & rmask) >> shift(rmask)) << 16 | ((v & gmask) >> shift(gmask)) << 8 | ((v & bmask) >> shift(bmask))

    return pixel, width, height


def check_palette(terminal, cellua, work):
    log = os.path.join(work, terminal + ".palette.log")
    marker = os.path.join(work, terminal + ".palette.done")
    blocks = "i=0; while [ $i -lt 24 ]; do printf '\\033[44m%40s\\033[41m%40s\\033[0m\\r\\n' '' ''; i=$((i+1)); done"
    command = (f"printf '\\033[H\\033[2J'; {blocks}; sleep 1; {cellua} {os.path.join(HERE, 'palette.lua')} 2>{log}; "
               f"printf '\\033[H\\033[2J'; {blocks}; echo done >{marker}; sleep 60")
    run = Run(terminal, command, log)
    faults = []
    try:
        if not run.find_window():
            return ["palette: no window"]
        time.sleep(0.8)

        def sample():
            pixel, width, height = xwd_pixels(run.window)
            return pixel(width // 5, height * 2 // 5), pixel(width * 4 // 5, height * 2 // 5)

        before = sample()
        if not run.wait_for("ready", 20):
            return ["palette: the script did not start"]
        time.sleep(0.4)
        during = sample()
        if during != (0x123456, 0xA1B2C3):
            faults.append("palette shown: want 123456/A1B2C3, got %06X/%06X" % during)
        xdotool("key", "Escape")
        for _ in range(100):
            if os.path.exists(marker):
                break
            time.sleep(0.05)
        # A terminal drawing in software may take a while to repaint once
        # the colours are back; a palette never given back shows for good.
        deadline = time.time() + 5
        time.sleep(0.4)
        after = sample()
        while after != before and time.time() < deadline:
            time.sleep(0.2)
            after = sample()
        if after != before:
            faults.append("palette given back: want %06X/%06X, got %06X/%06X" % (before + after))
    finally:
        run.stop()
    return faults


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    cellua = os.path.abspath(sys.argv[1])
    terminals = sys.argv[2:] or list(TERMINALS)
    limits = {(r[0], r[1]) for r in read_table("limits.tsv")}
    xvfb = start_display()
    failed = False
    started = time.time()
    print("| terminal | main keys right / wrong / missing | keypad right / wrong / missing | limits | palette |")
    print("|---|---|---|---|---|")
    details = []
    try:
        with tempfile.TemporaryDirectory() as work:
            for terminal in terminals:
                r = check_keys(terminal, cellua, limits, work)
                try:
                    palette = check_palette(terminal, cellua, work)
                except RuntimeError as e:
                    palette = [f"palette: {e}"]
                ok = not r["faults"] and not palette
                failed |= not ok
                m, k = r["main"], r["keypad"]
                print(f"| {terminal} | {m[0]} / {m[1]} / {m[2]} | {k[0]} / {k[1]} / {k[2]} | {r['limits']} | "
                      f"{'right' if not palette else 'wrong'} |", flush=True)
                details += [f"{terminal}: {f}" for f in r["faults"] + palette + r.get("notes", [])]
    finally:
        xvfb.terminate()
    for d in details:
        print(d)
    print(f"{len(terminals)} terminals in {time.time() - started:.0f} s")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
