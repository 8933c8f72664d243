#!/usr/bin/env python3
"""Writes the toolbar images of the editor into resources/icons/.

One SVG file per toolbar command, named after the command's constant in
app/command_ids.h without its "k", in snake case (kFileNew -> file_new.svg).
Every image is drawn on a 24 x 24 grid with a few shared pieces (needle
drops, stitches, command marks, badges), so that the bars look like one set.
The SVG files are the source that the program is built with; this script
only keeps them consistent. Run it from the repository root after a change:

    python3 scripts/make_icons.py
"""
import math
import os
import sys

INK = '#2b2b2b'        # outlines of objects (pages, devices, frames)
SHAPE = '#1d5fa8'      # shapes (outlines the user draws)
THREAD = '#2b2b2b'     # thread between needle drops
NEEDLE = '#1e8c3a'     # needle drops
ADD = '#1e8c3a'
DELETE = '#c62828'
MOVE = '#d9730d'
FEED = '#7a7a7a'
HOLE = '#6a3d9a'       # perforation holes


def svg(*parts):
    body = '\n'.join('  ' + p for p in parts if p)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" '
            'viewBox="0 0 24 24">\n' + body + '\n</svg>\n')


def pts(points):
    return ' '.join(f'{x:g},{y:g}' for x, y in points)


def line(points, colour=INK, width=1.5, dash=None, cap='round'):
    extra = f' stroke-dasharray="{dash}"' if dash else ''
    return (f'<polyline points="{pts(points)}" fill="none" stroke="{colour}" '
            f'stroke-width="{width:g}" stroke-linecap="{cap}" stroke-linejoin="round"{extra}/>')


def polygon(points, colour=INK, width=1.5, fill='none', dash=None):
    extra = f' stroke-dasharray="{dash}"' if dash else ''
    return (f'<polygon points="{pts(points)}" fill="{fill}" stroke="{colour}" '
            f'stroke-width="{width:g}" stroke-linejoin="round"{extra}/>')


def path(d, colour=INK, width=1.5, fill='none', dash=None):
    extra = f' stroke-dasharray="{dash}"' if dash else ''
    return (f'<path d="{d}" fill="{fill}" stroke="{colour}" stroke-width="{width:g}" '
            f'stroke-linecap="round" stroke-linejoin="round"{extra}/>')


def rect(x, y, w, h, colour=INK, width=1.5, fill='none', r=0, dash=None):
    extra = f' stroke-dasharray="{dash}"' if dash else ''
    return (f'<rect x="{x:g}" y="{y:g}" width="{w:g}" height="{h:g}" rx="{r:g}" '
            f'fill="{fill}" stroke="{colour}" stroke-width="{width:g}"{extra}/>')


def circle(cx, cy, r, colour=INK, width=1.5, fill='none', dash=None):
    extra = f' stroke-dasharray="{dash}"' if dash else ''
    return (f'<circle cx="{cx:g}" cy="{cy:g}" r="{r:g}" fill="{fill}" '
            f'stroke="{colour}" stroke-width="{width:g}"{extra}/>')


def dot(x, y, colour=NEEDLE, r=1.6):
    return f'<circle cx="{x:g}" cy="{y:g}" r="{r:g}" fill="{colour}"/>'


def text(x, y, s, size=11, colour=INK, weight='bold'):
    return (f'<text x="{x:g}" y="{y:g}" font-family="DejaVu Sans Mono, monospace" '
            f'font-size="{size:g}" font-weight="{weight}" fill="{colour}" '
            f'text-anchor="middle">{s}</text>')


def stitches(points, colour=THREAD, needle=NEEDLE, width=1.2):
    """Thread through the points with a needle drop at each."""
    return '\n  '.join([line(points, colour, width)] + [dot(x, y, needle) for x, y in points])


def running(x0, y0, x1, y1, n):
    return [(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n) for i in range(n + 1)]


def arrow(x0, y0, x1, y1, colour=MOVE, width=1.6, head=3.2):
    a = math.atan2(y1 - y0, x1 - x0)
    h1 = (x1 - head * math.cos(a - 0.5), y1 - head * math.sin(a - 0.5))
    h2 = (x1 - head * math.cos(a + 0.5), y1 - head * math.sin(a + 0.5))
    return line([(x0, y0), (x1, y1)], colour, width) + '\n  ' + line([h1, (x1, y1), h2], colour, width)


def plus_badge(x=18.5, y=18.5, colour=ADD):
    return (circle(x, y, 5, colour, 0, fill='#ffffff') + '\n  ' +
            line([(x - 3.2, y), (x + 3.2, y)], colour, 2) + '\n  ' + line([(x, y - 3.2), (x, y + 3.2)], colour, 2))


def cross_badge(x=18.5, y=18.5, colour=DELETE):
    s = 2.8
    return (circle(x, y, 5, colour, 0, fill='#ffffff') + '\n  ' +
            line([(x - s, y - s), (x + s, y + s)], colour, 2) + '\n  ' + line([(x - s, y + s), (x + s, y - s)], colour, 2))


def move_badge(x=18, y=18, colour=MOVE):
    s = 4.5
    return '\n  '.join([
        circle(x, y, 5.8, colour, 0, fill='#ffffff'),
        arrow(x, y, x + s, y, colour, 1.3, 2), arrow(x, y, x - s, y, colour, 1.3, 2),
        arrow(x, y, x, y + s, colour, 1.3, 2), arrow(x, y, x, y - s, colour, 1.3, 2)])


def gauge(x=18, y=18, colour=INK):
    """A speed gauge: half dial with a needle."""
    return '\n  '.join([
        circle(x, y, 5.6, colour, 0, fill='#ffffff'),
        path(f'M{x-4.5},{y+1.5} A4.5,4.5 0 1 1 {x+4.5},{y+1.5}', colour, 1.3),
        line([(x, y + 1), (x + 2.6, y - 2.6)], DELETE, 1.5), dot(x, y + 1, colour, 1.1)])


def pencil(x=14, y=18, colour=MOVE):
    return '\n  '.join([
        polygon([(x, y + 4), (x + 1, y + 1), (x + 8, y - 6), (x + 10, y - 4), (x + 3, y + 3)],
                colour, 1.2, fill='#ffffff'),
        line([(x + 1, y + 1), (x + 3, y + 3)], colour, 1)])


def perforation_badge(x=19, y=19):
    return '\n  '.join([circle(x, y, 4.6, HOLE, 0, fill='#ffffff'),
                        circle(x, y, 3.2, HOLE, 1.3), dot(x, y, HOLE, 1.1)])


def mark(letter, leader=True, box=(5, 2, 16), fill='#808080'):
    """A machine-control command as the view marks it: a grey box with a
    white letter, yellow upper and left edges, black lower and right edges,
    joined to its needle drop by a blue leader line."""
    x, y, s = box
    parts = []
    if leader:
        parts += [line([(2.5, 21.5), (x + 1, y + s - 1)], '#0000ff', 1.2), dot(2.5, 21.5, NEEDLE, 1.8)]
    parts += [f'<rect x="{x}" y="{y}" width="{s}" height="{s}" fill="{fill}"/>',
              line([(x + s - 0.5, y + 0.5), (x + 0.5, y + 0.5), (x + 0.5, y + s - 0.5)], '#ffff00', 1, cap='square'),
              line([(x + 0.5, y + s - 0.5), (x + s - 0.5, y + s - 0.5), (x + s - 0.5, y + 0.5)], '#000000', 1, cap='square')]
    if letter:
        esc = {'<': '&lt;', '&': '&amp;', '>': '&gt;'}.get(letter, letter)
        parts.append(text(x + s / 2, y + s / 2 + 4.3, esc, 13, '#ffffff'))
    return '\n  '.join(parts)


def page(x=4, y=2, w=14, h=19, fold=5):
    return polygon([(x, y), (x + w - fold, y), (x + w, y + fold), (x + w, y + h), (x, y + h)], INK, 1.4, '#ffffff') + \
        '\n  ' + line([(x + w - fold, y), (x + w - fold, y + fold), (x + w, y + fold)], INK, 1.2)


def magnifier(sign=None, extra=''):
    parts = [circle(10, 10, 6.5, INK, 1.8, '#ffffff'), line([(14.8, 14.8), (21, 21)], INK, 3)]
    if sign in ('+', '-'):
        parts.append(line([(7, 10), (13, 10)], INK, 1.8))
    if sign == '+':
        parts.append(line([(10, 7), (10, 13)], INK, 1.8))
    if extra:
        parts.append(extra)
    return svg(*parts)


def floppy(x=3, y=3, s=14):
    return '\n  '.join([polygon([(x, y), (x + s - 3, y), (x + s, y + 3), (x + s, y + s), (x, y + s)], INK, 1.4, '#ffffff'),
                        rect(x + 3, y, s - 7, 5, INK, 1.2), rect(x + 2.5, y + s - 6, s - 5, 6, INK, 1.2)])


def card(x=4, y=3):
    return polygon([(x, y), (x + 9, y), (x + 13, y + 4), (x + 13, y + 15), (x, y + 15)], INK, 1.4, '#ffffff') + \
        '\n  ' + '\n  '.join(line([(x + 3 + 2.5 * i, y + 1.5), (x + 3 + 2.5 * i, y + 5)], INK, 1.2) for i in range(3))


def chip(x=3, y=5, w=13, h=11):
    legs = []
    for i in range(4):
        lx = x + 2 + i * 3
        legs += [line([(lx, y - 2.5), (lx, y)], INK, 1.2), line([(lx, y + h), (lx, y + h + 2.5)], INK, 1.2)]
    return '\n  '.join([rect(x, y, w, h, INK, 1.4, '#ffffff', 1)] + legs)


def palette(glyph):
    """A tool palette window with a glyph of its tools inside."""
    return svg(rect(2, 2, 20, 20, INK, 1.3, '#ffffff', 1.5), rect(2, 2, 20, 4, INK, 1.3, '#c8d3e0', 1.5), glyph)


def holes(points, r=1.6):
    return '\n  '.join(circle(x, y, r, HOLE, 1.2) for x, y in points)


POLY = [(3, 18), (8, 6), (13, 15), (20, 5)]
CURVE = 'M3,18 C6,4 12,4 13,12 S19,20 21,6'
STITCH = running(2.5, 16, 21.5, 8, 5)


ICONS = {
    # ---- standard bar ----
    'file_new': svg(page(), line([(7, 11), (15, 11)], INK, 1), line([(7, 14), (15, 14)], INK, 1),
                    line([(7, 17), (12, 17)], INK, 1)),
    'file_open': svg(path('M2,7 V20 H18 L22,11 H7 L3,20', INK, 1.5, '#ffffff'),
                     path('M2,7 V5 H8 L10,7 H17 V11', INK, 1.5)),
    'file_close': svg(page(), cross_badge(16.5, 17)),
    'file_print': svg(rect(6, 2, 12, 7, INK, 1.4, '#ffffff'), rect(2, 9, 20, 9, INK, 1.5, '#e6e6e6', 1.5),
                      rect(6, 14, 12, 8, INK, 1.4, '#ffffff'), line([(8, 17), (16, 17)], INK, 1),
                      line([(8, 19.5), (14, 19.5)], INK, 1), dot(18.5, 11.5, ADD, 1)),
    'print_preview': svg(page(3, 2, 13, 18), circle(15, 14, 4.2, INK, 1.6, '#ffffff'),
                         line([(18, 17), (21.5, 21)], INK, 2.4)),
    'file_save': svg(floppy(3, 3, 18), line([(8, 17), (16, 17)], INK, 1)),
    'digitizer_input': svg(rect(2, 5, 20, 14, INK, 1.4, '#ffffff', 1.5), rect(4.5, 7.5, 12, 9, FEED, 1, dash='1.5 1.5'),
                           circle(13, 12, 3.5, SHAPE, 1.4), line([(13, 7.5), (13, 16.5)], SHAPE, 1),
                           line([(8.5, 12), (17.5, 12)], SHAPE, 1), line([(16, 14.5), (21, 19.5)], INK, 2)),
    'online_connection': svg(rect(2, 4, 9, 7, INK, 1.4, '#ffffff', 1), line([(4.5, 14), (8.5, 14)], INK, 1.4),
                             line([(6.5, 11), (6.5, 14)], INK, 1.4),
                             path('M13,20 V9 H21 V13 H17 V20 Z', INK, 1.4, '#ffffff'),
                             line([(19, 13), (19, 16)], INK, 1.4), dot(19, 17.5, NEEDLE, 1.2),
                             arrow(8, 18, 13.5, 18, SHAPE, 1.3, 2.2), arrow(13.5, 18, 8, 18, SHAPE, 1.3, 2.2)),
    'keyboard_input': svg(rect(2, 6, 20, 13, INK, 1.4, '#ffffff', 1.5),
                          *[rect(4.5 + 3.3 * i, 8.5 + 3.2 * j, 2, 1.8, INK, 0.9) for j in range(2) for i in range(5)],
                          line([(7, 16), (17, 16)], INK, 1.6)),
    'template_input': svg(rect(2, 3, 20, 18, INK, 1.3, '#ffffff', 1.5),
                          path('M7,12 A3,3 0 0 1 10,9 H17 V15 H10 A3,3 0 0 1 7,12 Z', SHAPE, 1.5),
                          *[line([(10 + 1.4 * i, 7.6), (10.7 + 1.4 * i, 9)], THREAD, 0.9) for i in range(5)],
                          *[line([(10 + 1.4 * i, 15), (10.7 + 1.4 * i, 16.4)], THREAD, 0.9) for i in range(5)],
                          line([(17, 8), (17, 16)], THREAD, 2)),
    'import_bitmap': svg(rect(2, 4, 20, 16, INK, 1.4, '#ffffff', 1), circle(8, 9, 2, MOVE, 1.3),
                         path('M3,19 L9,13 L13,16 L17,11 L21,16', SHAPE, 1.5)),
    'layers': svg(polygon([(12, 3), (21, 8), (12, 13), (3, 8)], SHAPE, 1.5, '#dbe7f5'),
                  line([(3, 12.5), (12, 17.5), (21, 12.5)], INK, 1.5), line([(3, 16.5), (12, 21.5), (21, 16.5)], INK, 1.5)),
    'show_extents': svg(rect(6, 6, 12, 12, SHAPE, 1.2, dash='2 1.5'), arrow(9, 9, 3, 3, INK, 1.4, 2.5),
                        arrow(15, 9, 21, 3, INK, 1.4, 2.5), arrow(9, 15, 3, 21, INK, 1.4, 2.5), arrow(15, 15, 21, 21, INK, 1.4, 2.5)),
    'element_info': svg(stitches(running(2.5, 20, 12, 13, 3)), circle(16, 8, 6, SHAPE, 1.5, '#ffffff'),
                        line([(16, 7.5), (16, 11.5)], SHAPE, 1.8), dot(16, 4.9, SHAPE, 1)),
    'command_info': svg(mark('C', leader=False, box=(2, 9, 12)), circle(17, 7, 5.5, SHAPE, 1.5, '#ffffff'),
                        line([(17, 6.5), (17, 10)], SHAPE, 1.8), dot(17, 4.2, SHAPE, 1)),
    'zoom_in': magnifier('+'),
    'zoom_out': magnifier('-'),
    'zoom_initial': magnifier(None, rect(6.5, 7.5, 7, 5, SHAPE, 1.2)),
    'redisplay': svg(path('M19,12 A7,7 0 1 1 16.5,6.6', INK, 1.8), polygon([(14, 3.5), (19.5, 4.5), (17, 9.5)], INK, 1, INK)),
    # ---- element pointer ----
    'pointer_first': svg(line([(5, 5), (5, 19)], INK, 2), polygon([(19, 5), (8, 12), (19, 19)], INK, 1.4, '#5b87c5')),
    'pointer_previous': svg(polygon([(17, 5), (6, 12), (17, 19)], INK, 1.4, '#5b87c5')),
    'pointer_next': svg(polygon([(7, 5), (18, 12), (7, 19)], INK, 1.4, '#5b87c5')),
    'pointer_last': svg(polygon([(5, 5), (16, 12), (5, 19)], INK, 1.4, '#5b87c5'), line([(19, 5), (19, 19)], INK, 2)),
    # ---- tool palettes shown or hidden ----
    'shape_bar': palette(line([(5, 19), (9, 10), (13, 16), (19, 9)], SHAPE, 1.6)),
    'sewing_bar': palette(stitches(running(5, 18, 19, 10, 4))),
    'needle_point_bar': palette('\n  '.join([line([(5, 18), (11, 10), (19, 15)], FEED, 0.8), dot(5, 18, NEEDLE, 2),
                                             dot(11, 10, DELETE, 2.2), dot(19, 15, NEEDLE, 2)])),
    'sewing_change_bar': palette(stitches(running(5, 18, 14, 11, 3)) + '\n  ' +
                                 path('M15,16 A3.5,3.5 0 1 0 18.5,12.5', MOVE, 1.4)),
    'command_bar1': palette(mark('1', leader=False, box=(7, 9, 11))),
    'command_bar2': palette(mark('2', leader=False, box=(7, 9, 11))),
    'perforation_bar': palette(holes([(7, 11), (12, 11), (17, 11), (7, 17), (12, 17), (17, 17)], 1.7)),
    # ---- edit items ----
    'edit_cut': svg(circle(7, 18, 3, INK, 1.6), circle(17, 18, 3, INK, 1.6), line([(9, 15.5), (16, 3)], INK, 1.6),
                    line([(15, 15.5), (8, 3)], INK, 1.6)),
    'edit_copy': svg(rect(3, 3, 11, 14, INK, 1.4, '#ffffff', 1), rect(10, 7, 11, 14, INK, 1.4, '#ffffff', 1)),
    'edit_paste': svg(rect(4, 4, 14, 17, INK, 1.4, '#e8d9b5', 1.5), rect(8, 2, 6, 4, INK, 1.2, '#ffffff', 1),
                      rect(10, 10, 11, 12, INK, 1.4, '#ffffff', 1)),
    'edit_undo': svg(path('M8,9 H15 A5,5 0 0 1 15,19 H9', INK, 1.8), polygon([(3, 9), (8.5, 5), (8.5, 13)], INK, 1, INK)),
    'edit_redo': svg(path('M16,9 H9 A5,5 0 0 0 9,19 H15', INK, 1.8), polygon([(21, 9), (15.5, 5), (15.5, 13)], INK, 1, INK)),
    'cancel_function': svg(polygon([(5, 3), (5, 19), (9, 15), (12, 21), (14.5, 20), (11.5, 14), (17, 14)], INK, 1.4, '#ffffff')),
    # ---- machine data ----
    'fd_input': svg(floppy(2, 2, 14), arrow(19, 10, 19, 21, SHAPE, 1.8)),
    'fd_output': svg(floppy(2, 2, 14), arrow(19, 21, 19, 10, MOVE, 1.8)),
    'media_input': svg(card(2, 2), arrow(19.5, 10, 19.5, 21, SHAPE, 1.8)),
    'media_output': svg(card(2, 2), arrow(19.5, 21, 19.5, 10, MOVE, 1.8)),
    'rom_input': svg(chip(2, 5, 12, 10), arrow(19, 9, 19, 21, SHAPE, 1.8)),
    'rom_transfer': svg(chip(2, 5, 12, 10), arrow(19, 21, 19, 9, MOVE, 1.8)),
    'rom_delete': svg(chip(2, 5, 12, 10), cross_badge(18, 18)),
    # ---- delete and transform ----
    'delete': svg(path('M5,7 H19 M9,7 V4 H15 V7 M6.5,7 L8,21 H16 L17.5,7', INK, 1.5),
                  line([(10, 10), (10.5, 18)], INK, 1.1), line([(14, 10), (13.5, 18)], INK, 1.1)),
    'scale': svg(rect(3, 10, 8, 8, SHAPE, 1.3, dash='1.5 1.2'), rect(3, 3, 18, 15, SHAPE, 1.5), arrow(8, 14, 17, 6, MOVE, 1.6)),
    'rotate': svg(polygon([(8, 18), (16, 18), (12, 10)], SHAPE, 1.5), path('M4,13 A8,8 0 0 1 18,6', MOVE, 1.5),
                  polygon([(19.5, 3.5), (20, 9), (15.5, 7)], MOVE, 1, MOVE)),
    'mirror': svg(line([(12, 2), (12, 22)], INK, 1.2, '2 1.5'), polygon([(10, 5), (10, 19), (3, 19)], SHAPE, 1.5),
                  polygon([(14, 5), (14, 19), (21, 19)], SHAPE, 1.5, dash='2 1.2')),
    'translate': svg(rect(2.5, 12, 8, 8, SHAPE, 1.2, dash='1.5 1.2'), rect(13.5, 4, 8, 8, SHAPE, 1.6), arrow(8, 14, 15, 9, MOVE, 1.6)),
    'sewing_order_dialog': svg(rect(2, 2, 20, 20, INK, 1.3, '#ffffff', 1.5),
                               *[text(6.5, 8.5 + 5.5 * i, str(i + 1), 6, SHAPE) for i in range(3)],
                               *[line([(10, 6.5 + 5.5 * i), (19, 6.5 + 5.5 * i)], THREAD, 1.4) for i in range(3)]),
    # ---- shape input ----
    'polyline': svg(line(POLY, SHAPE, 1.6), *[dot(x, y, INK, 1.4) for x, y in POLY]),
    'polygon': svg(polygon([(12, 3), (21, 10), (17.5, 20), (6.5, 20), (3, 10)], SHAPE, 1.6),
                   *[dot(x, y, INK, 1.4) for x, y in [(12, 3), (21, 10), (17.5, 20), (6.5, 20), (3, 10)]]),
    'arc': svg(path('M3,19 A10,10 0 0 1 21,19', SHAPE, 1.8), dot(3, 19, INK, 1.5), dot(12, 10.4, INK, 1.5), dot(21, 19, INK, 1.5)),
    'circle': svg(circle(12, 12, 8.5, SHAPE, 1.8), dot(12, 12, INK, 1.2), line([(12, 12), (20.5, 12)], INK, 0.8, '1.2 1')),
    'open_spline': svg(path(CURVE, SHAPE, 1.8), dot(3, 18, INK, 1.4), dot(13, 12, INK, 1.4), dot(21, 6, INK, 1.4)),
    'closed_spline': svg(path('M12,3 C19,3 22,10 18,15 C15,19 16,22 10,21 C4,20 2,15 4,10 C5,6 8,3 12,3 Z', SHAPE, 1.8),
                         dot(12, 3, INK, 1.4), dot(18, 15, INK, 1.4), dot(4, 10, INK, 1.4)),
    'open_compound': svg(path('M3,19 L9,7 A6,6 0 0 1 20,11', SHAPE, 1.8), line([(20, 11), (21, 19)], SHAPE, 1.8),
                         dot(3, 19, INK, 1.4), dot(9, 7, INK, 1.4), dot(20, 11, INK, 1.4)),
    'closed_compound': svg(path('M4,20 V8 A8,8 0 0 1 20,8 V20 Z', SHAPE, 1.8),
                           dot(4, 20, INK, 1.4), dot(4, 8, INK, 1.4), dot(20, 8, INK, 1.4), dot(20, 20, INK, 1.4)),
    'point_data': svg(*['\n  '.join([line([(x - 2.2, y - 2.2), (x + 2.2, y + 2.2)], SHAPE, 1.4),
                                      line([(x - 2.2, y + 2.2), (x + 2.2, y - 2.2)], SHAPE, 1.4)])
                        for x, y in [(4, 18), (9, 11), (15, 15), (20, 6)]]),
    'add_shape_point': svg(line([(2, 17), (8, 6), (18, 6)], SHAPE, 1.6), dot(2, 17, INK, 1.4), dot(8, 6, INK, 1.4),
                           dot(18, 6, INK, 1.4), plus_badge(13, 16)),
    'move_shape_point': svg(line([(2, 19), (9, 9), (21, 12)], SHAPE, 1.2, '1.5 1.2'), line([(2, 19), (15, 4), (21, 12)], SHAPE, 1.6),
                            dot(9, 9, FEED, 1.4), dot(15, 4, MOVE, 2), arrow(9.5, 8.5, 13.8, 5.2, MOVE, 1.3, 2.2)),
    'delete_shape_point': svg(line([(2, 17), (8, 6), (18, 6)], SHAPE, 1.6), dot(2, 17, INK, 1.4), dot(8, 6, INK, 1.4),
                              dot(18, 6, INK, 1.4), cross_badge(14, 16)),
    'split_shape': svg(line([(2, 18), (9, 11)], SHAPE, 1.8), line([(13, 9), (22, 4)], SHAPE, 1.8),
                       line([(8, 6), (14, 14)], DELETE, 1.3, '1.5 1.2')),
    'offset_shape': svg(path('M3,17 C7,7 15,7 21,13', SHAPE, 1.8), path('M3,22 C8,12 15,12 21,18', SHAPE, 1.3, dash='2 1.5'),
                        arrow(12, 9.5, 12, 14.5, MOVE, 1.3, 2.2)),
    'change_shape_kind': svg(line([(2, 10), (6, 3), (10, 10)], SHAPE, 1.5), path('M13,20 A5,5 0 0 1 22,20', SHAPE, 1.5),
                             arrow(7, 14, 13, 17, MOVE, 1.4, 2.4)),
    'corner_arc': svg(line([(4, 20), (4, 12)], SHAPE, 1.8), path('M4,12 A8,8 0 0 1 12,4', SHAPE, 1.8), line([(12, 4), (20, 4)], SHAPE, 1.8),
                      line([(4, 12), (4, 4), (12, 4)], FEED, 1, '1.5 1.2'), dot(4, 12, INK, 1.3), dot(12, 4, INK, 1.3)),
    # ---- sewing input: each shows its stitch ----
    'point_sewing': svg(*[dot(x, y, NEEDLE, 2.1) for x, y in [(4, 18), (9, 8), (15, 15), (20, 6)]],
                        line([(4, 18), (9, 8), (15, 15), (20, 6)], FEED, 0.8, '1 1.5')),
    'normal_sewing': svg(stitches(STITCH)),
    'zigzag_sewing': svg(stitches([(2.5, 16), (5.5, 7), (9, 17), (12, 8), (15.5, 18), (18.5, 9), (21.5, 18)])),
    'staggered_sewing': svg(stitches([(2.5, 12), (6, 7), (9.5, 12), (13, 17), (16.5, 12), (20, 7)]),
                            line([(2, 12), (22, 12)], FEED, 0.8, '1 1.5')),
    'satin_sewing': svg(path('M3,6 C9,3 15,3 21,6', FEED, 0.9), path('M3,18 C9,15 15,15 21,18', FEED, 0.9),
                        line([(3, 6), (4.5, 18), (6, 5.2), (7.5, 17.1), (9, 4.6), (10.5, 16.6), (12, 4.3), (13.5, 16.5),
                              (15, 4.5), (16.5, 16.8), (18, 5), (19.5, 17.3), (21, 6)], THREAD, 1)),
    'area_tatami': svg(polygon([(4, 4), (20, 3), (21, 20), (3, 19)], SHAPE, 1.4),
                       *[line([(4.3, y), (20.5, y)], THREAD, 1.1) for y in (7, 10, 13, 16)],
                       *[dot(x, y, NEEDLE, 0.9) for y, xs in [(7, (8, 14)), (10, (11, 17)), (13, (8, 14)), (16, (11, 17))]
                         for x in xs]),
    'back_tack': svg(stitches(running(2.5, 9, 21.5, 9, 4)), stitches([(21.5, 9), (17, 15), (12.5, 15), (8, 15)]),
                     polygon([(5.5, 15), (9, 12.5), (9, 17.5)], THREAD, 0.8, THREAD)),
    'feed': svg(line([(3, 18), (19, 7)], FEED, 1.6, '2.5 2'), polygon([(21.5, 5), (15, 6.5), (18.5, 11)], FEED, 0.8, FEED),
                dot(3, 18, NEEDLE, 2)),
    'multiple_sewing': svg(stitches(running(2.5, 7, 21.5, 7, 4)), stitches(running(2.5, 12, 21.5, 12, 4)),
                           stitches(running(2.5, 17, 21.5, 17, 4))),
    'repeat_input': svg(stitches(running(2.5, 18, 21.5, 18, 4)), path('M6,12 A6,5 0 1 1 12,15', MOVE, 1.5),
                        polygon([(3.5, 9.5), (6, 14), (8.8, 10)], MOVE, 0.8, MOVE)),
    'horizontal_zigzag': svg(path('M6,2 C3,8 3,16 6,22', FEED, 0.9), path('M18,2 C21,8 21,16 18,22', FEED, 0.9),
                             line([(5.5, 3), (18.5, 4.5), (4.7, 6), (19.3, 7.5), (4.2, 9), (19.8, 10.5), (4, 12),
                                   (20, 13.5), (4.2, 15), (19.8, 16.5), (4.7, 18), (19.3, 19.5), (5.5, 21)], THREAD, 0.9)),
    'delete_sewing': svg(stitches(running(2.5, 12, 21.5, 6, 4)), cross_badge(15, 17)),
    # ---- needle-point edits ----
    'add_needle_point': svg(stitches([(2.5, 8), (9, 8), (21.5, 8)]), dot(15.25, 8, ADD, 2), plus_badge(15, 17)),
    'move_needle_point': svg(line([(3, 16), (12, 16), (21, 16)], FEED, 1, '1.5 1.2'),
                             stitches([(3, 16), (12, 5), (21, 16)]), dot(12, 5, MOVE, 2.2), arrow(12, 15, 12, 8, MOVE, 1.3, 2.2)),
    'delete_needle_point': svg(stitches([(2.5, 8), (9, 8), (21.5, 8)]), dot(15.25, 8, DELETE, 2), cross_badge(15, 17)),
    'join_point_sewing': svg(*[dot(x, 7, NEEDLE, 2) for x in (3, 8)], *[dot(x, 7, '#1d5fa8', 2) for x in (16, 21)],
                             path('M5,11 V15 H19 V11', MOVE, 1.5), line([(12, 15), (12, 20)], MOVE, 1.5)),
    'point_sewing_speed': svg(*[dot(x, y, NEEDLE, 2) for x, y in [(3, 6), (8, 10), (3, 14), (12, 4)]], gauge(16, 17)),
    'split_sewing_element': svg(stitches(running(2, 12, 10, 12, 2)), stitches(running(14, 12, 22, 12, 2)),
                                line([(12, 4), (12, 20)], DELETE, 1.4, '2 1.5')),
    'move_point_group': svg(rect(2, 2, 12, 12, INK, 1, dash='1.5 1.2'), *[dot(x, y, NEEDLE, 1.7) for x, y in [(5, 10), (8, 5), (11, 10)]],
                            move_badge(17, 17)),
    'move_point_group_keys': svg(rect(2, 2, 12, 10, INK, 1, dash='1.5 1.2'),
                                 *[dot(x, y, NEEDLE, 1.7) for x, y in [(5, 9), (8, 5), (11, 9)]],
                                 *[rect(x, y, 5, 4.5, INK, 1.1, '#ffffff', 0.8) for x, y in [(14, 13.5), (8.5, 18.5), (14, 18.5), (19.5, 18.5)]]),
    'split_feed_element': svg(line([(2, 12), (10, 12)], FEED, 1.6, '2 1.6'), line([(14, 12), (22, 12)], FEED, 1.6, '2 1.6'),
                              dot(2, 12, NEEDLE, 1.8), dot(22, 12, NEEDLE, 1.8), line([(12, 4), (12, 20)], DELETE, 1.4, '2 1.5')),
    # ---- sewing changes ----
    'change_sewing_order': svg(stitches(running(2, 6, 10, 6, 2)), stitches(running(14, 18, 22, 18, 2)),
                               text(6, 14, '2', 7, SHAPE), text(18, 11, '1', 7, SHAPE),
                               path('M12,5 C19,5 20,9 20,12', MOVE, 1.3), path('M12,19 C5,19 4,15 4,15.5', MOVE, 1.3)),
    'change_sewing_attributes': svg(stitches([(2, 16), (5, 8), (8, 16), (11, 8), (14, 16)]), pencil(12, 16)),
    'change_sewing_pitch': svg(stitches(running(2.5, 8, 21.5, 8, 3)), line([(8.8, 14), (15.2, 14)], MOVE, 1.3),
                               line([(8.8, 12), (8.8, 16)], MOVE, 1.3), line([(15.2, 12), (15.2, 16)], MOVE, 1.3),
                               polygon([(8.8, 14), (11, 12.8), (11, 15.2)], MOVE, 0.6, MOVE),
                               polygon([(15.2, 14), (13, 12.8), (13, 15.2)], MOVE, 0.6, MOVE)),
    'change_sewing_speed': svg(stitches(running(2, 8, 22, 4, 4)), gauge(12, 17)),
    'change_feed_speed': svg(line([(2, 7), (22, 4)], FEED, 1.6, '2.5 2'), dot(2, 7, NEEDLE, 1.8), gauge(12, 17)),
    'change_sewing_direction': svg(stitches(running(2.5, 12, 21.5, 12, 4)), arrow(6, 6, 18, 6, MOVE, 1.4, 2.5),
                                   arrow(18, 18, 6, 18, SHAPE, 1.4, 2.5)),
    'delete_identical_points': svg(stitches([(2.5, 16), (9, 8), (15, 8), (21.5, 16)]), circle(11.5, 8, 3.6, DELETE, 1.3),
                                   cross_badge(18.5, 18.5)),
    # ---- machine-control commands: their marks as the view shows them ----
    'second_origin': svg(mark('G')),
    'scale_reference_point': svg(line([(12, 3), (12, 21)], '#fa6578', 1.4), line([(3, 12), (21, 12)], '#fa6578', 1.4),
                                 rect(7, 7, 10, 10, SHAPE, 1.2, dash='1.5 1.2'), arrow(12, 12, 20, 4, MOVE, 1.3, 2.4)),
    'stop': svg(mark('S')),
    'thread_trim': svg(mark('C')),
    'clamp_reverse': svg(mark('K')),
    'presser_height': svg(mark('H')),
    'external_output': svg(mark('O')),
    'external_input': svg(mark('I')),
    'delay': svg(mark('D')),
    'one_rotation': svg(mark('R')),
    'third_tension': svg(mark('T')),
    'active_tension': svg(mark('A')),
    'area_division': svg(mark('#')),
    'knife_drive': svg(mark('-')),
    'presser_increment': svg(mark('=')),
    'machine_stop': svg(mark(']')),
    'sewing_speed': svg(mark('V')),
    'feed_speed': svg(mark('J')),
    'presser_lift_feed': svg(mark('U')),
    'active_tension2': svg(mark('B')),
    'thickness_detection': svg(mark('M')),
    'option1': svg(mark('X')),
    'option2': svg(mark('Y')),
    'change_parameter': svg(mark('', box=(3, 2, 14)), pencil(11, 17)),
    'delete_machine_command': svg(mark('', box=(3, 2, 14)), cross_badge(17, 17)),
    'mark1': svg(mark('1')),
    'mark2': svg(mark('2')),
    'colour_change': svg(mark('P')),
    'easing_amount': svg(mark('F')),
    'needle_bar_rotation': svg(mark('@')),
    # ---- perforation ----
    'perf_sewing_order': svg(holes([(3, 6), (7.5, 6), (12, 6)]), holes([(12, 18), (16.5, 18), (21, 18)]),
                             text(5, 15, '2', 7, SHAPE), text(19, 12, '1', 7, SHAPE),
                             path('M14,6 C19,6 20,9 20,10', MOVE, 1.3)),
    'perf_sewing_direction': svg(holes([(3, 12), (7.5, 12), (12, 12), (16.5, 12), (21, 12)]),
                                 arrow(6, 6, 18, 6, MOVE, 1.4, 2.5), arrow(18, 18, 6, 18, SHAPE, 1.4, 2.5)),
    'perf_external_output': svg(mark('O', box=(5, 2, 14)), perforation_badge()),
    'perf_needle_bar_rotation': svg(mark('@', box=(5, 2, 14)), perforation_badge()),
    'perf_correction_points': svg(holes([(4, 18), (9, 13), (14, 8)]), circle(18, 7, 3.3, DELETE, 1.3),
                                  line([(18, 1.5), (18, 12.5)], DELETE, 1.1), line([(12.5, 7), (23.5, 7)], DELETE, 1.1)),
    'perf_auto_pattern': svg(holes([(4, 8), (9, 8), (14, 8), (4, 13), (9, 13), (14, 13), (4, 18), (9, 18), (14, 18)], 1.4),
                             line([(13, 21), (21, 5)], INK, 1.8), path('M19,2 V6 M17,4 H21', MOVE, 1.3),
                             path('M22,8 V10 M21,9 H23', MOVE, 1)),
}


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'resources', 'icons')
    os.makedirs(root, exist_ok=True)
    for stale in os.listdir(root):
        if stale.endswith('.svg') and stale[:-4] not in ICONS:
            os.remove(os.path.join(root, stale))
    for name, body in sorted(ICONS.items()):
        with open(os.path.join(root, name + '.svg'), 'w', encoding='utf-8') as f:
            f.write(body)
    print(f'{len(ICONS)} images in {os.path.normpath(root)}')
    return 0


if __name__ == '__main__':
    sys.exit(main())
