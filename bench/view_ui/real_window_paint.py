#!/usr/bin/env python3
"""The program's own repaint and wheel-step times in a real window.

Starts SQ-5 (from a build's bin folder, copied to a folder of its own) on
the X display in DISPLAY with a pattern file, with SQ5_PAINT_LOG set, and
sends real wheel events (xdotool) in the middle of the view: STEPS times a
step in (x1.2), then two steps out (x0.9, then held at the fitted size, so
that every step in starts from the same view). Each step in and the
repaint that follows is a wheel step; the repaint of the fitted view after
the second step out is a repaint. Then the floor of the same pattern in a view of
the same size, on the same cores (view_paint_bench's BM_WindowFloor: the
needle polylines and shape outlines of the fitted view by plain Bresenham,
one thread). Prints the median and the 95th percentile of each, the view's
size and each figure as a ratio to the floor's.

    real_window_paint.py BUILD [STEPS] [TASKSET_CPUS] [--pattern FILE | --kind KIND]

BUILD is a Release tree (build/release) with SQ-5 and view_paint_bench
built; TASKSET_CPUS (say 3, or 0-5) pins the program and the floor with
taskset, and this script and xdotool to the other cores (run the X server
on other cores too: taskset -c 6,7 Xvfb ...; else it and the program take
each other's cores). The pattern is FILE (any pattern document), or one that
view_paint_bench writes: KIND rows (the default: 1,000 elements of 1,000
drops), plot (500 plot strokes of 20 passes of 200 mm on UXM-2516) or
element (one element of 1,000,000 drops).
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def options(argv):
    named, plain = {}, []
    i = 0
    while i < len(argv):
        if argv[i] in ('--pattern', '--kind') and i + 1 < len(argv):
            named[argv[i][2:]] = argv[i + 1]
            i += 2
        else:
            plain.append(argv[i])
            i += 1
    return named, plain


NAMED, ARGS = options(sys.argv[1:])
BUILD = ARGS[0]
STEPS = int(ARGS[1]) if len(ARGS) > 1 else 25
CPUS = ARGS[2] if len(ARGS) > 2 else None
BENCH = os.path.join(BUILD, 'bench', 'view_paint_bench')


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
            return [(w[0], float(w[1]), float(w[2]) if len(w) > 2 else float(w[1]))
                    for w in (line.split() for line in f if line.strip())]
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


def run_floor(pattern, width, height):
    """The median and 95th percentile of BM_WindowFloor for the pattern: wall
    time, then CPU time."""
    command = [BENCH, '--pattern_file=' + pattern, f'--view_size={width}x{height}',
               '--benchmark_filter=BM_WindowFloor', '--benchmark_min_time=2',
               '--benchmark_format=json']
    if CPUS:
        command = ['taskset', '-c', CPUS] + command
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    run = json.loads(out)['benchmarks'][0]
    return (run['median_ms'], run['p95_ms']), (run['cpu_median_ms'], run['cpu_p95_ms'])


def keep_off_cpus():
    """This script (and the xdotool it starts) off the program's cores."""
    if not CPUS:
        return
    chosen = set()
    for part in CPUS.split(','):
        low, _, high = part.partition('-')
        chosen.update(range(int(low), int(high or low) + 1))
    others = os.sched_getaffinity(0) - chosen
    if others:
        os.sched_setaffinity(0, others)


def main():
    keep_off_cpus()
    folder = tempfile.mkdtemp(prefix='sq5_real_window_paint_')
    try:
        source = os.path.join(BUILD, 'bin')
        for name in os.listdir(source):
            path = os.path.join(source, name)
            if os.path.isfile(path) and name != 'SQ-5v5.INI':
                shutil.copy(path, folder)
        pattern = os.path.join(folder, 'pattern.sqd')
        if 'pattern' in NAMED:
            shutil.copy(NAMED['pattern'], pattern)
        else:
            subprocess.run([BENCH, '--pattern_kind=' + NAMED.get('kind', 'rows'),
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
            # Wall and CPU times of each.
            steps, repaints = ([], []), ([], [])
            for _ in range(STEPS):
                # In (x1.2), then out twice (x0.9, then held at the fitted
                # size): every cycle starts from the same view.
                for button, into in ((4, steps), (5, None), (5, repaints)):
                    before = len(read_log(log))
                    xdotool('click', button)
                    # The wheel line, then the paint that follows it.
                    def after_wheel():
                        lines = read_log(log)[before:]
                        at = next((i for i, line in enumerate(lines) if line[0] == 'wheel'), None)
                        if at is None:
                            return None
                        paint = next((line for line in lines[at + 1:] if line[0] == 'paint'), None)
                        return None if paint is None else (lines[at], paint)
                    wheel, paint = wait(after_wheel, 'the wheel step and its repaint', 30.0)
                    for k in (0, 1) if into is not None else ():
                        into[k].append(paint[k + 1] + (wheel[k + 1] if button == 4 else 0))
                    time.sleep(0.05)
        finally:
            process.terminate()
            process.wait(timeout=30)
        floors = run_floor(pattern, w, h)
        print(f'view {w}x{h}, {STEPS} of each; median and 95th percentile, ratio to the floor\'s')
        for k, clock in enumerate(('wall', 'cpu')):
            floor = floors[k]
            print(f'{clock}: floor {floor[0]:.1f} ms, {floor[1]:.1f} ms')
            for name, values in (('repaint', repaints[k]), ('wheel step with its repaint', steps[k])):
                median, p95 = statistics.median(values), percentile(values, 95)
                print(f'{clock}: {name} {median:.1f} ms ({median / floor[0]:.2f}x), '
                      f'{p95:.1f} ms ({p95 / floor[1]:.2f}x)')
    finally:
        shutil.rmtree(folder, ignore_errors=True)


main()
