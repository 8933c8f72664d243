#!/usr/bin/env python3
"""Starts the real SQ-5 on a virtual X display with a pattern file, once per
language, and checks it the way a user sees it:

- at Initial display the pattern's drawn width and height are within 5 % of
  what the fit zoom of the window gives;
- the Mouse X and Y fields of the bar show the model position of the point
  the pointer is moved to (real pointer events through xdotool);
- the bar shows the pattern's pitch and grid pitch;
- the window title holds the model's kind name without replacement
  characters;
- with the rulers on (View > Scale bar) and three wheel steps of zoom, the
  major ticks of both rulers stand where the pointer reads whole steps of
  the rulers' scale (the rulers follow the zoom and the scroll);
- the sewing button pressed before the shape-input button chains with it:
  both stay pressed, and a polyline drawn then is sewn (the needle count
  grows);

The program reports its title, bar fields and view rectangle through the
file named by SQ5_STATE; the picture comes from the X server (ImageMagick's
import). Run it under xvfb-run: real_window_check.py PROGRAM PATTERN WORK
"""
import os
import shutil
import subprocess
import sys
import time

PROGRAM, PATTERN, WORK = sys.argv[1:4]

# The fixture: a normal-sewing rectangle from (0, 0) to (1200, 800) units at
# 0.1 mm for the model UXM-2516 (edit area -125..125 x -80..80 mm), pitch
# 3 mm, grid 1 mm.
RESOLUTION_MM = 0.1
DATA = (0, 0, 1200, 800)               # min x, min y, max x, max y, units
EDIT_AREA_UM = (-125000, 80000, 125000, -80000)
KIND_NAME = '\u6a19\u6e96'             # the model's kind, CP932 in SQMST.MTS
LANGUAGES = {1: 'JPN', 2: 'ENG', 3: 'CHI'}

failures = []


def fail(text):
    failures.append(text)
    print('FAIL:', text)


def read_state(path):
    try:
        with open(path, encoding='utf-8') as f:
            return dict(line.rstrip('\n').split('=', 1) for line in f if '=' in line)
    except FileNotFoundError:
        return {}


def wait_until(condition, limit, interval=0.05):
    """Polls until condition() holds; whether it did within limit seconds."""
    end = time.monotonic() + limit
    while True:
        if condition():
            return True
        if time.monotonic() > end:
            return False
        time.sleep(interval)


def wait_state(path, condition, what, limit=60.0):
    """Polls the state file until condition holds; the program writes it on
    every change of the title or a bar field."""
    end = time.monotonic() + limit
    state = {}
    while time.monotonic() < end:
        state = read_state(path)
        if state and condition(state):
            return state
        time.sleep(0.1)
    fail(f'{what}: not reached; last state {state}')
    return state


def xdotool(*args):
    subprocess.run(['xdotool', *map(str, args)], check=True)


def visible_windows():
    """The program's windows on the screen (main window, menus, dialogs)."""
    found = subprocess.run(['xdotool', 'search', '--onlyvisible', '--class', 'SQ-5'],
                           capture_output=True, text=True)
    return set(found.stdout.split())


def screen_changes(path, before, settle=0, limit=10.0):
    """Takes the picture again until it differs from `before` (the pixels of
    an earlier picture), and then until it has stayed the same over `settle`
    more pictures (the program has drawn all the last input asked for).
    Returns the picture."""
    end = time.monotonic() + limit
    image = screenshot(path)
    same = 0
    changed = image[2] != before
    while time.monotonic() < end and (not changed or same < settle):
        time.sleep(0.1)
        previous = image
        image = screenshot(path)
        if image[2] != previous[2]:
            same = 0
        else:
            same += 1
        changed = changed or image[2] != before
    return image


def screenshot(path):
    subprocess.run(['import', '-window', 'root', '-depth', '8', path], check=True)
    with open(path, 'rb') as f:
        data = f.read()
    # Binary PPM: "P6\n<w> <h>\n<max>\n" then RGB bytes.
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b'#':
            pos = data.index(b'\n', pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    assert fields[0] == b'P6' and fields[3] == b'255', 'not an 8-bit binary PPM'
    return int(fields[1]), int(fields[2]), data[pos + 1:]


def dark(pixels, width, x, y):
    i = (y * width + x) * 3
    return max(pixels[i], pixels[i + 1], pixels[i + 2]) < 80


def painted(image, rect):
    """Whether the view rectangle shows the view's drawing: most of it is
    the canvas's white. A screen the window has not been drawn on yet (or
    with no window) reads black, which must not pass for a drawing."""
    width, _, pixels = image
    x0, y0, w, h = rect
    white = total = 0
    for y in range(y0 + 2, y0 + h - 2, 5):
        for x in range(x0 + 2, x0 + w - 2, 5):
            i = (y * width + x) * 3
            total += 1
            if min(pixels[i], pixels[i + 1], pixels[i + 2]) >= 240:
                white += 1
    return total > 0 and 2 * white > total


def longest_run(image, rect, horizontal, gap=4):
    """The longest line of dark pixels (stitches are drawn black; the edit
    area is blue, the axes light grey) along rows or columns of the view
    rectangle, needle-point gaps of up to `gap` pixels bridged. Returns
    (length, fixed coordinate, first, last)."""
    width, _, pixels = image
    x0, y0, w, h = rect
    lines = range(y0 + 1, y0 + h - 1) if horizontal else range(x0 + 1, x0 + w - 1)
    along = range(x0 + 1, x0 + w - 1) if horizontal else range(y0 + 1, y0 + h - 1)
    best = (0, 0, 0, 0)
    for fixed in lines:
        first = last = None
        for v in along:
            if not (dark(pixels, width, v, fixed) if horizontal else dark(pixels, width, fixed, v)):
                continue
            if last is not None and v - last <= gap:
                last = v
            else:
                if last is not None and last - first > best[0]:
                    best = (last - first, fixed, first, last)
                first = last = v
        if last is not None and last - first > best[0]:
            best = (last - first, fixed, first, last)
    return best


def fit_zoom(view_w, view_h):
    """The zoom Initial display gives: the edit area widened by 2 mm, and by
    the data bounds with the same margin, fitted into the view."""
    m = int(2000 / (RESOLUTION_MM * 1000))
    res = int(RESOLUTION_MM * 1000)
    max_x = max((EDIT_AREA_UM[2] + 2000) // res, DATA[2] + m)
    max_y = max((EDIT_AREA_UM[1] + 2000) // res, DATA[3] + m)
    min_x = min(int((EDIT_AREA_UM[0] - 2000) / res), DATA[0] - m)
    min_y = min(int((EDIT_AREA_UM[3] - 2000) / res), DATA[1] - m)
    return min(view_w / (max_x - min_x), view_h / (max_y - min_y))


def number(text):
    try:
        return float(text)
    except (TypeError, ValueError):
        return None


def start(language, work):
    folder = os.path.join(work, LANGUAGES[language])
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    # The program, its bundles and the model table in a folder of their own,
    # so that its settings file is written there. The other programs beside
    # it are left out, and so is a settings file an earlier run left beside
    # it: the program starts from the settings written below. The program is linked rather than copied (a sanitizer
    # build is large) and copied only where the file system refuses a link;
    # data files are copied, as the program may write them.
    source = os.path.dirname(PROGRAM)
    for name in os.listdir(source):
        path = os.path.join(source, name)
        if not os.path.isfile(path):
            continue
        if os.path.samefile(path, PROGRAM):
            try:
                os.link(path, os.path.join(folder, name))
                continue
            except OSError:
                pass
        elif os.access(path, os.X_OK) or name.upper() == 'SQ-5V5.INI':
            continue
        shutil.copy(path, folder)
    with open(os.path.join(folder, 'SQ-5v5.INI'), 'w') as f:
        f.write(f'[LANG]\nLANG_SEL={language}\n')
    state = os.path.join(folder, 'state.txt')
    xdotool('mousemove', 0, 0)  # away from where the window will be
    # Its home, configuration and cache folders in the work folder too: no
    # settings, instance counter or data folder of another run is seen.
    home = os.path.join(folder, 'home')
    os.makedirs(home)
    env = dict(os.environ, SQ5_STATE=state, ASAN_OPTIONS='detect_leaks=0', HOME=home,
               XDG_CONFIG_HOME=os.path.join(home, '.config'),
               XDG_CACHE_HOME=os.path.join(home, '.cache'))
    process = subprocess.Popen([os.path.join(folder, 'SQ-5'), PATTERN], env=env)
    return folder, state, process


def focus_program():
    """Gives the keyboard to the program's main window (there is no window
    manager on the virtual display)."""
    found = subprocess.run(['xdotool', 'search', '--name', 'SQ-5'], capture_output=True, text=True)
    for window in found.stdout.split():
        info = subprocess.run(['xwininfo', '-id', window], capture_output=True, text=True).stdout
        if 'IsViewable' in info:
            subprocess.run(['xdotool', 'windowfocus', '--sync', window], stderr=subprocess.DEVNULL)
            return


def ruler_ticks(image, view, horizontal):
    """The client positions of the major ticks of the top (horizontal) or
    left ruler: strokes from 19 to 24 pixels into the strip, where the
    minor ticks start at 21 and the half-way ticks at 16."""
    width, _, pixels = image
    x0, y0, w, h = view
    ticks = []
    along = range(30, w - 10) if horizontal else range(30, h - 10)
    for v in along:
        at = (lambda d: dark(pixels, width, x0 + v, y0 + d)) if horizontal else \
             (lambda d: dark(pixels, width, x0 + d, y0 + v))
        if at(19) and at(22) and not at(16) and not at(17):
            if not ticks or v - ticks[-1] > 3:
                ticks.append(v)
    return ticks


def check_rulers(name, state_path, view):
    picture = os.path.join(os.path.dirname(state_path), 'rulers.ppm')
    focus_program()
    windows = visible_windows()
    xdotool('key', 'alt+v')
    if not wait_until(lambda: visible_windows() - windows, 10.0):
        fail(f'{name}: the View menu does not open on Alt+V')
        return
    xdotool('key', 'm')  # Scale bar (&M)
    wait_until(lambda: not visible_windows() - windows, 10.0)
    x0, y0, w, h = view
    field = read_state(state_path).get('field529')
    xdotool('mousemove', x0 + w // 2, y0 + h // 2)
    wait_until(lambda: read_state(state_path).get('field529') != field, 5.0)
    image = screenshot(picture)
    for step in range(3):
        xdotool('click', 4)  # wheel forward: zoom in about the pointer
        image = screen_changes(picture, image[2], settle=2 if step == 2 else 0)
    for horizontal, field, what in ((True, 'field529', 'top'), (False, 'field535', 'left')):
        ticks = ruler_ticks(image, view, horizontal)
        if len(ticks) < 2:
            fail(f'{name}: the {what} ruler shows {len(ticks)} major tick(s) after the wheel zoom')
            continue
        values = []
        for tick in ticks[:2]:
            px, py = (x0 + tick, y0 + h // 2 + 7) if horizontal else (x0 + w // 2 + 7, y0 + tick)
            # The field as it was before the move: read after it, the
            # program may already have shown the new position.
            before = read_state(state_path).get(field)
            xdotool('mousemove', px, py)
            state = wait_state(state_path, lambda s: s.get(field) != before, f'{name}: {field} at a tick',
                               limit=5.0)
            values.append(number(state.get(field)))
        print(f'{name}: {what} ruler ticks at {ticks[:2]} read {values} mm')
        if None in values or values[0] == values[1]:
            fail(f'{name}: the pointer at the {what} ruler\'s ticks reads {values}')
            continue
        step = abs(values[1] - values[0])
        for value in values:
            if abs(value / step - round(value / step)) > 0.15:
                fail(f'{name}: a major tick of the {what} ruler stands at {value} mm, '
                     f'not on a whole step of {step} mm')


def check_sewing_then_shape(name, state_path, view):
    state = read_state(state_path)
    if 'button1168' not in state or 'button1154' not in state:
        fail(f'{name}: the normal-sewing or polyline button is not shown')
        return
    needles = int(state.get('field492', '0').strip() or 0)
    for button in ('button1168', 'button1154'):  # the sewing kind first
        x, y, _ = state[button].split()
        xdotool('mousemove', x, y, 'click', 1)
        wait_until(lambda: read_state(state_path).get(button, '').endswith(' 1'), 5.0)
    state = wait_state(state_path, lambda s: s.get('button1154', '').endswith(' 1')
                       and s.get('button1168', '').endswith(' 1'),
                       f'{name}: normal sewing and polyline both pressed', limit=5.0)
    if not (state.get('button1154', '').endswith(' 1') and state.get('button1168', '').endswith(' 1')):
        return
    x0, y0, w, h = view
    for fx, fy in ((0.15, 0.25), (0.25, 0.4), (0.3, 0.2)):
        # Each point is clicked once the program has seen the pointer there.
        shown = read_state(state_path)
        shown = (shown.get('field529'), shown.get('field535'))
        xdotool('mousemove', x0 + int(w * fx), y0 + int(h * fy))
        wait_until(lambda: (lambda s: (s.get('field529'), s.get('field535')))(read_state(state_path))
                   != shown, 5.0)
        xdotool('click', 1)
    windows = visible_windows()
    xdotool('click', 3)  # finish: the normal-sewing dialog opens
    if not wait_until(lambda: visible_windows() - windows, 10.0):
        fail(f'{name}: no normal-sewing dialog after finishing the polyline')
        return
    dialog = sorted(visible_windows() - windows)[0]
    # The key goes to the dialog once it has the keyboard.
    def focused():
        found = subprocess.run(['xdotool', 'getwindowfocus'], capture_output=True, text=True)
        return found.stdout.strip() == dialog
    if not wait_until(focused, 2.0):
        subprocess.run(['xdotool', 'windowfocus', '--sync', dialog], stderr=subprocess.DEVNULL)
    xdotool('key', 'Return')
    state = wait_state(state_path, lambda s: int(s.get('field492', '0').strip() or 0) > needles,
                       f'{name}: the polyline sewn (needles above {needles})', limit=10.0)
    print(f'{name}: needles {needles} -> {state.get("field492", "").strip()}')


def check_language(language, work):
    name = LANGUAGES[language]
    folder, state_path, process = start(language, work)
    try:
        state = wait_state(state_path, lambda s: s.get('ready') == '1',
                           f'{name}: start-up with the pattern')
        if not state:
            return
        title = state.get('title', '')
        if '\ufffd' in title or KIND_NAME not in title:
            fail(f'{name}: title {title!r} lacks the kind name {KIND_NAME}')
        if number(state.get('field614')) != 3.0:
            fail(f'{name}: pitch field {state.get("field614")!r}, expected 3.000')
        if number(state.get('field99998')) != 1.0:
            fail(f'{name}: grid field {state.get("field99998")!r}, expected 1.000')
        if not state.get('field492', '').strip():
            fail(f'{name}: needle count field empty')

        view = tuple(int(v) for v in state['view'].split())
        # The first element runs along the bottom from (0, 0) to (1200, 0)
        # and up the right side to (1200, 600): the longest dark row and
        # column of the picture. The program reports ready once the view
        # has been drawn on the screen; the picture is still taken again
        # for a while until the view shows its drawing.
        end = time.monotonic() + 20.0
        while True:
            image = screenshot(os.path.join(folder, 'initial.ppm'))
            drawn = painted(image, view)
            row = longest_run(image, view, True) if drawn else (0, 0, 0, 0)
            column = longest_run(image, view, False) if drawn else (0, 0, 0, 0)
            if (row[0] >= 20 and column[0] >= 20) or time.monotonic() > end:
                break
            time.sleep(0.2)
        zoom = fit_zoom(view[2], view[3])
        print(f'{name}: view {view}, drawn {drawn}, bottom {row}, right side {column}, '
              f'fit zoom {zoom:.4f}')
        if not drawn:
            fail(f'{name}: the view is not drawn on the screen after the ready mark')
            return
        if row[0] < 20 or column[0] < 20:
            fail(f'{name}: no pattern drawn at Initial display')
            return
        bottom_y, right_x = row[1], column[1]
        zoom_y = column[0] / 600
        # The bottom run starts 8 pixels left of the origin (the origin mark).
        zoom_x = (row[0] - 8) / 1200
        for measured, what in ((zoom_x, 'width'), (zoom_y, 'height')):
            if abs(measured - zoom) > 0.05 * zoom:
                fail(f'{name}: the drawn {what} gives a zoom of {measured:.4f}, '
                     f'the fit zoom of the window is {zoom:.4f}')

        # The pointer inside the pattern: the fields show where that is in
        # the model, in mm, as the picture places it.
        px, py = right_x - int(300 * zoom_y), bottom_y - int(200 * zoom_y)
        xdotool('mousemove', px, py)
        want_x = (1200 - (right_x - px) / zoom_y) * RESOLUTION_MM
        want_y = ((bottom_y - py) / zoom_y) * RESOLUTION_MM
        tolerance = 2.5 / zoom_y * RESOLUTION_MM  # two and a half pixels
        def shows_pointer(s):
            x, y = number(s.get('field529')), number(s.get('field535'))
            return (x is not None and y is not None and abs(x - want_x) <= tolerance
                    and abs(y - want_y) <= tolerance)
        state = wait_state(state_path, shows_pointer, f'{name}: Mouse X/Y after a pointer move',
                           limit=10.0)
        mx, my = number(state.get('field529')), number(state.get('field535'))
        print(f'{name}: pointer ({px}, {py}) shows ({mx}, {my}), expected ({want_x:.3f}, {want_y:.3f})')
        if mx is None or my is None or abs(mx - want_x) > tolerance or abs(my - want_y) > tolerance:
            fail(f'{name}: Mouse X/Y show ({mx}, {my}), the pointer is at '
                 f'({want_x:.3f}, {want_y:.3f}) mm')
        check_rulers(name, state_path, view)
        check_sewing_then_shape(name, state_path, view)
    finally:
        process.terminate()
        try:
            process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            process.kill()


for language in (1, 2, 3):
    check_language(language, WORK)

print('all passed' if not failures else f'{len(failures)} failure(s)')
sys.exit(1 if failures else 0)
