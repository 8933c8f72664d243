#!/usr/bin/env python3
"""Compares the product's unity-batch objects with the same sources compiled
file by file, function by function, and lists the functions whose code
refers to other symbols or constants in the batch.

In a batch, every file's anonymous namespace is one namespace: a name that
one file keeps there (a constant, a helper) can be found by another file's
code instead of the name that file means, without any error. Such a change
shows in the code: another immediate, another callee.

    scripts/check_unity_objects.py UNITY_TREE FILE_BY_FILE_TREE [TARGET ...]

Both trees configured alike but for -DSQ5_UNITY=OFF in the second and
built (the second's product targets are enough, ccache makes them cheap).
Differences of the sanitizers' instrumentation alone (a global whose
definition the batch sees) are not listed; a global reference variable
(`T& g_X = state.x`) that the batch reads through its object
(`g_X` alone, `state` batched) is harmless but listed. Exit status 1 when a function
differs; its target's file then belongs in sq5_compile_alone(...) (the
file whose anonymous-namespace name was taken, not the one that took it).
"""
import collections
import glob
import os
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

UNITY, SINGLE = sys.argv[1], sys.argv[2]
ONLY = set(sys.argv[3:])
# Instrumentation and layout: sanitizer calls, shadow arithmetic, sections.
NOISE = re.compile(r'^(__asan|__ubsan|__sanitizer|_Unwind|\.data|\.bss|\.rodata|\.text'
                   r'|\$0xf[0-9a-f]{2,}$|\$0x7fff8000$|\$0x[0-7]$|\$0x41b58ab3$|\$0x45e0360e$)')


def functions(obj):
    """Symbol -> set of the symbols and immediates its code refers to, for
    the functions the object defines (T, t) once."""
    sizes = {}
    nm = subprocess.run(['nm', '-S', '--defined-only', obj], capture_output=True, text=True).stdout
    for line in nm.splitlines():
        p = line.split()
        if len(p) == 4 and p[2] in 'Tt':
            sizes[p[3]] = None if p[3] in sizes else int(p[1], 16)
    dump = subprocess.run(['objdump', '-d', '-r', '--no-show-raw-insn', obj],
                          capture_output=True, text=True).stdout
    result, current, start, refs = {}, None, 0, set()
    for line in dump.splitlines():
        m = re.match(r'^([0-9a-f]+) <(.+)>:$', line)
        if m:
            if current and sizes.get(current):
                result[current] = refs
            current, start, refs = m.group(2), int(m.group(1), 16), set()
            continue
        m = re.match(r'^\s*([0-9a-f]+):\s*(.*)$', line)
        if not m or current is None or not sizes.get(current):
            continue
        if int(m.group(1), 16) >= start + sizes[current]:
            continue
        text = m.group(2)
        refs.update(re.findall(r'\$-?0x[0-9a-f]+', text))
        r = re.match(r'^R_X86_64_\w+\s+(\S+)', text)
        if r:
            refs.add(re.sub(r'[+-]0x[0-9a-f]+$', '', r.group(1)))
    if current and sizes.get(current):
        result[current] = refs
    return {s: {x for x in refs if not NOISE.match(x)} for s, refs in result.items()}


def objects(tree, unity):
    found = collections.defaultdict(list)
    for obj in glob.glob(os.path.join(tree, '**', '*.o'), recursive=True):
        rel = os.path.relpath(obj, tree)
        if rel.startswith(('tests/', 'bench/', 'fuzz/', 'CMakeFiles/')) or 'autogen' in rel:
            continue
        if unity != ('/Unity/' in rel):
            continue
        target = re.search(r'([^/]+)\.dir/', rel)
        if target and (not ONLY or target.group(1) in ONLY):
            found[target.group(1)].append(obj)
    return found


def compare(target, batched, single):
    reference, twice = {}, set()
    for obj in single:
        for symbol, refs in functions(obj).items():
            if symbol in reference:
                twice.add(symbol)
            reference[symbol] = (os.path.basename(obj)[:-2], refs)
    differ = []
    for obj in batched:
        for symbol, refs in functions(obj).items():
            if symbol in twice or symbol not in reference:
                continue
            source, expected = reference[symbol]
            if refs != expected:
                differ.append((source, symbol, sorted(expected - refs), sorted(refs - expected)))
    return target, differ


batched, single = objects(UNITY, True), objects(SINGLE, False)
failed = False
with ThreadPoolExecutor(2) as pool:
    for target, differ in pool.map(lambda t: compare(t, batched[t], single.get(t, [])), sorted(batched)):
        print(f'{target}: {len(differ)} function(s) differ')
        for source, symbol, alone, together in differ:
            failed = True
            print(f'  {source}: {symbol}\n    alone {alone}\n    batched {together}')
sys.exit(1 if failed else 0)
