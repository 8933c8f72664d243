#!/usr/bin/env python3
"""Runs the tests of a build tree one by one, as ctest runs them (command,
folder and environment from ctest), and writes the CPU time each took
(user and system, its child processes included) and its wall time.

    scripts/test_cpu_costs.py BUILD_TREE [-R REGEX] [-j JOBS] [-o FILE]
    scripts/test_cpu_costs.py --compare BEFORE AFTER

On a shared machine the wall times drift with the load; the CPU times are
what to compare between two builds (see DESIGN.md, "Build and CI time").
The output has one line per test: name, user, system and wall seconds and
the exit status; a summary by program goes to standard error. --compare
sums two such files by program.
"""
import argparse
import collections
import json
import os
import subprocess
import sys
import time
from concurrent.futures import ThreadPoolExecutor


def program_of(command):
    name = os.path.basename(command[0])
    if name.endswith('.sh') and len(command) > 2 and name == 'expect_status.sh':
        return 'scenarios (' + os.path.basename(command[2]) + ')'
    return name


def tests_of(tree, regex):
    cmd = ['ctest', '--test-dir', tree, '--show-only=json-v1']
    if regex:
        cmd += ['-R', regex]
    info = json.loads(subprocess.check_output(cmd))
    for test in info['tests']:
        props = {p['name']: p['value'] for p in test.get('properties', [])}
        if props.get('DISABLED') or 'command' not in test:
            continue
        env = dict(os.environ)
        for entry in props.get('ENVIRONMENT', []):
            key, _, value = entry.partition('=')
            env[key] = value
        yield test['name'].split()[0], test['command'], props.get('WORKING_DIRECTORY', tree), env


def run(test):
    name, command, folder, env = test
    start = time.time()
    child = subprocess.Popen(command, cwd=folder, env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    return (name, program_of(command), usage.ru_utime, usage.ru_stime, time.time() - start,
            os.waitstatus_to_exitcode(status))


def read(path):
    rows = {}
    with open(path) as f:
        for line in f:
            name, program, user, system, wall, status = line.rstrip('\n').split('\t')
            rows[name] = (program, float(user) + float(system))
    return rows


def compare(before, after):
    a, b = read(before), read(after)
    sums = collections.defaultdict(lambda: [0.0, 0.0, 0])
    for name, (program, cpu) in a.items():
        sums[program][0] += cpu
        sums[program][1] += b.get(name, (program, 0.0))[1]
        sums[program][2] += 1
    print(f"{'program':40s} {'before':>8s} {'after':>8s} {'tests':>6s}")
    for program, (x, y, n) in sorted(sums.items(), key=lambda kv: -kv[1][0]):
        print(f"{program[:40]:40s} {x:8.1f} {y:8.1f} {n:6d}")
    print(f"{'total':40s} {sum(v[0] for v in sums.values()):8.1f} {sum(v[1] for v in sums.values()):8.1f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('tree', nargs='?')
    parser.add_argument('-R', dest='regex')
    parser.add_argument('-j', dest='jobs', type=int, default=2)
    parser.add_argument('-o', dest='output', default='-')
    parser.add_argument('--compare', nargs=2, metavar=('BEFORE', 'AFTER'))
    args = parser.parse_args()
    if args.compare:
        compare(*args.compare)
        return 0
    if not args.tree:
        parser.error('a build tree or --compare')
    out = sys.stdout if args.output == '-' else open(args.output, 'w')
    sums = collections.defaultdict(lambda: [0.0, 0])
    failed = 0
    with ThreadPoolExecutor(args.jobs) as pool:
        for name, program, user, system, wall, status in pool.map(run, tests_of(args.tree, args.regex)):
            out.write(f"{name}\t{program}\t{user:.2f}\t{system:.2f}\t{wall:.2f}\t{status}\n")
            out.flush()
            sums[program][0] += user + system
            sums[program][1] += 1
            failed += status != 0
    for program, (cpu, n) in sorted(sums.items(), key=lambda kv: -kv[1][0]):
        print(f"{cpu:8.1f} CPU-s {n:5d} tests  {program}", file=sys.stderr)
    print(f"{sum(v[0] for v in sums.values()):8.1f} CPU-s in all, {failed} failed", file=sys.stderr)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
