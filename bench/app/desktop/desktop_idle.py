#!/usr/bin/env python3
"""Whether each screen sleeps at rest in the real window under Xvfb: the tour, the organizer's list and its grid,
the settings, the drawing screen, the colour panel over it, the pen's clipboard browser, and the organizer after a
closed sign-in screen, each reached as a person reaches it and left alone for 20 s once it has settled. For each:
the processor time of every thread (goal at most 0.2 % of a core) and the main thread's voluntary context
switches, its wake-ups (goal at most 2 a second), read from /proc. Each figure is a median over runs beside its goal.
The organizer after the share menu's sign-in screen was shown and closed signed out also reads the process's clock
ticks (user and system, /proc/PID/stat) over 10 s: goal 0.
The clipboard browser signs in through the account helper, which needs a session bus:
`dbus-run-session -- python3 bench/app/desktop/desktop_idle.py PROGRAM [RUNS] [tour organizer page browser signin]`."""
import os
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.join(HERE, "..", "..", "..", "app", "tests")
sys.path.insert(0, TESTS)
sys.path.insert(0, os.path.join(TESTS, "roads"))
import desktop_account as account  # noqa: E402
import desktop_clipboard_browser as clipboard  # noqa: E402
import desktop_drawing as drawing  # noqa: E402
import desktop_home as home_screen  # noqa: E402
from desktop_input import process_cpu_seconds as cpu_seconds  # noqa: E402
import desktop_settings as settings  # noqa: E402
import desktop_sign_in_close as sign_in_close  # noqa: E402
import desktop_tool_menus as menus  # noqa: E402
import desktop_window  # noqa: E402

IDLE_SECONDS = 20
# Past what settling leaves behind it (a page's backup a few seconds after it opens, a fade's last frame).
QUIET_SECONDS = 8
SHARE_GOAL, WAKE_GOAL = 0.2, 2
TICK_SECONDS, TICK_GOAL = 10, 0


def voluntary_switches(pid):
    with open(f"/proc/{pid}/task/{pid}/status") as f:
        return next(int(line.split()[1]) for line in f if line.startswith("voluntary_ctxt_switches"))


def threads_by_share(pid, before):
    """Each thread's processor time since `before` (a map from thread to seconds), busiest first."""
    spent = []
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                seconds = int(f.read().split()[0]) / 1e9
            with open(f"/proc/{pid}/task/{task}/comm") as f:
                name = f.read().strip()
        except FileNotFoundError:
            continue
        spent.append((seconds - before.get(task, 0), f"{name}/{task}"))
    return sorted(spent, reverse=True)


def thread_seconds(pid):
    out = {}
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                out[task] = int(f.read().split()[0]) / 1e9
        except FileNotFoundError:
            pass
    return out


def measure(session, screen_name):
    """The screen left alone: its share of a core (%) and main-thread wake-ups a second."""
    time.sleep(QUIET_SECONDS)
    pid = session.process.pid
    spent, woke, each = cpu_seconds(pid), voluntary_switches(pid), thread_seconds(pid)
    start = time.monotonic()
    time.sleep(IDLE_SECONDS)
    elapsed = time.monotonic() - start
    share = 100 * (cpu_seconds(pid) - spent) / elapsed
    wakes = (voluntary_switches(pid) - woke) / elapsed
    busiest = ", ".join(f"{name} {100 * s / elapsed:.2f}%" for s, name in threads_by_share(pid, each)[:3])
    print(f"{screen_name}: {share:.3f} % of a core, {wakes:.2f} wakes/s (busiest: {busiest})", flush=True)
    return share, wakes


def tour(screen, session, _home):
    drawing.wait_for(lambda: drawing.tour_shown(screen.shot()), 120, "the tour did not show" + session.ending())
    screen.stable(time.monotonic() + 60, drawing.tour_shown)
    return {"tour": measure(session, "tour")}


def organizer(screen, session, _home):
    """The list with one project, the settings over it, then the grid."""
    found = {}
    alive = lambda: session.process.poll() is None  # noqa: E731
    drawing.pass_the_tour(screen, screen.shot, alive, "idle")
    drawing.make_first_project(screen, screen.shot, alive, "idle")
    screen.stable(time.monotonic() + 30, home_screen.is_list)
    found["organizer list"] = measure(session, "organizer list")

    settings.click_until(screen, settings.SETTINGS, settings.settings_shown, 30, "no settings" + session.ending())
    screen.stable(time.monotonic() + 30, settings.settings_shown, (62, 0, 726, 768))
    found["settings"] = measure(session, "settings")
    settings.click_until(screen, settings.BESIDE, home_screen.is_list, 30, "the settings stayed")
    screen.stable(time.monotonic() + 30, home_screen.is_list)

    screen.xdotool("mousemove", *map(str, home_screen.CARD))
    for _ in range(8):
        screen.xdotool("keydown", "ctrl", "click", "5", "click", "5", "click", "5", "keyup", "ctrl")
        if drawing.poll(lambda: home_screen.is_grid(screen.shot()), 5):
            break
    screen.stable(time.monotonic() + 30, home_screen.is_grid)
    drawing.check(home_screen.is_grid(screen.shot()), "the pinch did not reach the grid")
    screen.xdotool("mousemove", "1000", "700")
    found["organizer grid"] = measure(session, "organizer grid")
    return found


def page(screen, session, _home):
    """The drawing screen, then the colour panel over it."""
    found = {}
    drawing.click_through(screen, session, "idle")
    screen.xdotool("mousemove", "1000", "740")
    found["drawing screen"] = measure(session, "drawing screen")
    deadline = time.monotonic() + 30
    screen.stable(deadline, lambda r: drawing.selection_bar(r))
    screen.xdotool("mousemove", *map(str, drawing.PEN), "click", "1")
    screen.stable(deadline, lambda r: drawing.selection_bar(r) and drawing.selection_bar(r)[0] >= 370)
    screen.xdotool("mousemove", *map(str, menus.COLOR_BUTTON), "click", "1", "mousemove", "1000", "740")
    screen.stable(deadline, lambda r: menus.wheel(r) is not None)
    found["colour panel"] = measure(session, "colour panel")
    return found


def clipboard_browser(screen, session, _home):
    blank = screen.shot()
    screen.xdotool("key", "backslash")
    drawing.wait_for(lambda: screen.shot() != blank, 20, "the '\\' key connected no pen")
    screen.stable(time.monotonic() + 20, lambda r: True)
    clipboard.open_browser(screen, session, "idle")
    screen.stable(time.monotonic() + 20, clipboard.link_card)
    return {"clipboard browser": measure(session, "clipboard browser")}


def signed_out(reach):
    def run(executable, display, home):
        screen = drawing.Screen(display, None)
        session = drawing.Session(executable, display, home, "idle")
        try:
            found = reach(screen, session, home)
            session.terminate()
            return found
        finally:
            session.close()
    return run


def signed_in_browser(executable, display, home):
    account.start_keyring(home)
    service = clipboard.Service()
    screen = drawing.Screen(display, None)
    folder, log = account.install_browser(home)
    session = drawing.Session(executable, display, home, "idle-browser", account.environment(home, service, folder))
    try:
        account.open_first_page(screen, session, home, log, "idle")
        found = clipboard_browser(screen, session, home)
        session.terminate()
        return found
    finally:
        session.close()
        service.stop()


def clock_ticks(pid):
    """The process's user and system time in clock ticks, as /proc/PID/stat counts them."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def closed_sign_in(executable, display, home):
    """Signed out, the share menu's Send to Tamsor shows its sign-in screen, which is closed; back on the organizer,
    its clock ticks over 10 s, then its share and wakes."""
    service = account.Service()
    screen = drawing.Screen(display, None)
    folder, log = account.install_browser(home)
    # Signed out nothing is kept in a keyring: the session's own lack of a bus does.
    environment = {"PELLOC_CONFIGURATION": account.write_configuration(home, service),
                   "PATH": folder + os.pathsep + os.environ.get("PATH", "")}
    session = drawing.Session(executable, display, home, "idle-sign-in", environment)
    try:
        sign_in_close.first_page_with_a_stroke(screen, session, "idle")
        before = len(account.opened(log))
        drawing.click_until(screen, drawing.SHARE, lambda r: drawing.menu_top(r) is not None, 30, "no share menu")
        top = drawing.menu_top(screen.stable(time.monotonic() + 30, lambda r: drawing.menu_top(r) is not None))
        screen.xdotool("mousemove", str(drawing.MENU_X),
                       str(top + sign_in_close.TAMSOR_ROW * drawing.MENU_ROW + drawing.MENU_ROW // 2), "click", "1")
        sign_in_close.wait_sign_in(screen, session, log, False, before, "idle")
        sign_in_close.close_sign_in(screen, session, lambda r: drawing.share_icon(r) > 20, "idle")
        drawing.click_until(screen, drawing.CLOSE, drawing.shows_home, 30, "no organizer" + session.ending())
        if drawing.poll(lambda: drawing.is_veiled_home(screen.shot()), 3):
            drawing.click_until(screen, (900, 700), drawing.is_home, 30, "the veil stayed")
        screen.stable(time.monotonic() + 30, drawing.is_home)
        screen.xdotool("mousemove", "1000", "740")
        time.sleep(QUIET_SECONDS)
        pid = session.process.pid
        ticks = clock_ticks(pid)
        time.sleep(TICK_SECONDS)
        ticks = clock_ticks(pid) - ticks
        print(f"organizer after a closed sign-in screen: {ticks} clock ticks over {TICK_SECONDS} s "
              f"(goal {TICK_GOAL}){'' if ticks <= TICK_GOAL else '  MISSED'}", flush=True)
        found = {"organizer after a closed sign-in screen": measure(session, "organizer after a closed sign-in")}
        session.terminate()
        return found
    finally:
        session.close()
        service.stop()


SCREENS = {"tour": signed_out(tour), "organizer": signed_out(organizer), "page": signed_out(page),
           "browser": signed_in_browser, "signin": closed_sign_in}


def main():
    executable = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    chosen = sys.argv[3:] or list(SCREENS)
    figures = {}
    for _ in range(runs):
        for name in chosen:
            server, display = desktop_window.start_xvfb()
            try:
                with tempfile.TemporaryDirectory(prefix="pelloc-idle-") as home:
                    for screen_name, (share, wakes) in SCREENS[name](executable, display, home).items():
                        figures.setdefault(screen_name, []).append((share, wakes))
            except drawing.Failure as e:
                print(f"{name}: {e}")
            finally:
                server.terminate()
                server.wait()
    load = open("/proc/loadavg").read().split()[:3]
    print(f"{runs} runs of {IDLE_SECONDS} s; the machine's load average at the end: {' '.join(load)} on "
          f"{os.cpu_count()} cores")
    for name, values in figures.items():
        share = statistics.median(v[0] for v in values)
        wakes = statistics.median(v[1] for v in values)
        print(f"{name}: {share:.3f} % of a core (goal {SHARE_GOAL}), {wakes:.2f} wakes a second (goal {WAKE_GOAL})"
              f"{'' if share <= SHARE_GOAL and wakes <= WAKE_GOAL else '  MISSED'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
