#!/usr/bin/env python3
"""The program's own repaint and wheel-step times in a real window.

Starts SQ-5 (from a build's bin folder, copied to a folder of its own) on
the X display in DISPLAY with view_paint_bench's 1,000,000-drop pattern,
with SQ5_PAINT_LOG set, and sends real wheel events (xdotool) in the middle
of the view: STEPS times a step in, then a step back out to the fitted
view. Each step in and the repaint that follows is a wheel step; the
repaint of the fitted view after each step out is a repaint. Prints the
median and the 95th percentile of each, and the view's size.

    real_window_paint.py BUILD [STEPS] [TASKSET_CPUS]

BUILD is a Release tree (build/release) with SQ-5 and view_paint_bench
built; TASKSET_CPUS (say 3, or 0-5) pins the program with taskset.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

BUILD = sys.argv[1]
STEPS = int(sys.argv[2]) if len(sys.argv) > 2 else 25
CPUS = sys.argv[3] if len(sys.argv) > 3 else None


def xdotool(*args):
    subprocess.run(['xdotool', *map(str, args)], check=True)


def read_state(path):
    try:
        with open(path, encoding='utf-8') as f:
            return dict(line.rstrip('\n').split('=', 1) for line in f if '=' in line)
    except FileNotFoundError:
        return {}


def read_log(path):
    try:
        with open(path, encoding='utf-8') as f:
            return [(w, float(v)) for w, v in (line.split() for line in f if line.strip())]
    except FileNotFoundError:
        return []


def wait(condition, what, limit=120.0):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.02)
    sys.exit(f'{what}: not reached')


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, max(0, int(round(p / 100 * len(ordered) + 0.5)) - 1))]


def main():
    folder = tempfile.mkdtemp(prefix='sq5_real_window_paint_')
    try:
        source = os.path.join(BUILD, 'bin')
        for name in os.listdir(source):
            path = os.path.join(source, name)
            if os.path.isfile(path) and name != 'SQ-5v5.INI':
                shutil.copy(path, folder)
        pattern = os.path.join(folder, 'pattern.sqd')
        subprocess.run([os.path.join(BUILD, 'bench', 'view_paint_bench'),
                        '--write_pattern=' + pattern], check=True)
        with open(os.path.join(folder, 'SQ-5v5.INI'), 'w') as f:
            f.write('[LANG]\nLANG_SEL=2\n')
        state, log = os.path.join(folder, 'state.txt'), os.path.join(folder, 'paint.log')
        env = dict(os.environ, SQ5_STATE=state, SQ5_PAINT_LOG=log)
        command = [os.path.join(folder, 'SQ-5'), pattern]
        if CPUS:
            command = ['taskset', '-c', CPUS] + command
        xdotool('mousemove', 0, 0)
        process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        try:
            ready = wait(lambda: (lambda s: s if s.get('ready') == '1' else None)(read_state(state)),
                         'start-up with the pattern')
            x, y, w, h = (int(v) for v in ready['view'].split())
            xdotool('mousemove', x + w // 2, y + h // 2)
            time.sleep(1.0)  # the first paints settle
            steps, repaints = [], []
            for _ in range(STEPS):
                for button, into in ((4, steps), (5, repaints)):
                    before = len(read_log(log))
                    xdotool('click', button)
                    # The wheel line, then the paint that follows it.
                    def after_wheel():
                        lines = read_log(log)[before:]
                        at = next((i for i, (w, _) in enumerate(lines) if w == 'wheel'), None)
                        if at is None:
                            return None
                        paint = next((v for w, v in lines[at + 1:] if w == 'paint'), None)
                        return None if paint is None else (lines[at][1], paint)
                    wheel, paint = wait(after_wheel, 'the wheel step and its repaint', 30.0)
                    into.append(wheel + paint if button == 4 else paint)
                    time.sleep(0.05)
        finally:
            process.terminate()
            process.wait(timeout=30)
        for name, values in (('repaint', repaints), ('wheel step with its repaint', steps)):
            print(f'{name}: median {statistics.median(values):.1f} ms, '
                  f'95th percentile {percentile(values, 95):.1f} ms over {len(values)} '
                  f'(view {w}x{h})')
    finally:
        shutil.rmtree(folder, ignore_errors=True)


main()
