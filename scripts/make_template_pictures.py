#!/usr/bin/env python3
"""Writes the illustrations of the template pages (resources/templates/).

One picture per shape family of the two template models. A dimension the
page asks for is drawn as a blue arrow with a numbered badge; the page puts
the same number in front of the field's label (templates/ui), so the
pictures carry no language. Run from the repository root after a change.
"""
import math
import os

OUT = os.path.join("resources", "templates")
W, H = 320, 240

INK = "#404040"
THREAD = "#2a7a2a"
DIM = "#1f5fbf"
BADGE = "#c0392b"


def svg(body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" '
            f'viewBox="0 0 {W} {H}">\n'
            '<defs><marker id="a" viewBox="0 0 10 10" refX="9" refY="5" markerWidth="7" '
            'markerHeight="7" orient="auto-start-reverse">'
            f'<path d="M0,0 L10,5 L0,10 z" fill="{DIM}"/></marker></defs>\n'
            f'<rect x="0" y="0" width="{W}" height="{H}" fill="#fbfbf8"/>\n'
            + body + "</svg>\n")


def badge(x, y, n):
    return (f'<circle cx="{x}" cy="{y}" r="8" fill="{BADGE}"/>'
            f'<text x="{x}" y="{y + 4}" font-family="sans-serif" font-size="11" '
            f'font-weight="bold" fill="#ffffff" text-anchor="middle">{n}</text>\n')


def arrow(x1, y1, x2, y2):
    return (f'<line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}" stroke="{DIM}" stroke-width="1.4" '
            'marker-start="url(#a)" marker-end="url(#a)"/>\n')


def ext(x1, y1, x2, y2):
    return (f'<line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}" stroke="{DIM}" stroke-width="0.8" '
            'stroke-dasharray="3,2"/>\n')


def dim_h(x1, x2, y, n, from_y=None, to_y=None, badge_dy=-11):
    """A horizontal dimension from x1 to x2 on line y; extension lines from
    the measured points (from_y, to_y) when given."""
    out = ""
    if from_y is not None:
        out += ext(x1, from_y, x1, y)
    if to_y is not None:
        out += ext(x2, to_y, x2, y)
    out += arrow(x1, y, x2, y) + badge((x1 + x2) / 2, y + badge_dy, n)
    return out


def dim_v(y1, y2, x, n, from_x=None, to_x=None, badge_dx=-12):
    out = ""
    if from_x is not None:
        out += ext(from_x, y1, x, y1)
    if to_x is not None:
        out += ext(to_x, y2, x, y2)
    out += arrow(x, y1, x, y2) + badge(x + badge_dx, (y1 + y2) / 2, n)
    return out


def hole(x, y, r=9, first=False):
    fill = "#f3d36b" if first else "#ffffff"
    return f'<circle cx="{x}" cy="{y}" r="{r}" fill="{fill}" stroke="{INK}" stroke-width="2"/>\n'


def origin(x, y):
    return (f'<line x1="{x - 10}" y1="{y}" x2="{x + 10}" y2="{y}" stroke="{BADGE}" stroke-width="1.5"/>'
            f'<line x1="{x}" y1="{y - 10}" x2="{x}" y2="{y + 10}" stroke="{BADGE}" stroke-width="1.5"/>\n')


def thread(points, dashed=False):
    d = " ".join(f"{x},{y}" for x, y in points)
    dash = ' stroke-dasharray="5,3"' if dashed else ""
    return f'<polyline points="{d}" fill="none" stroke="{THREAD}" stroke-width="2"{dash}/>\n'


def button(cx, cy, r):
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="#e8e4da" stroke="{INK}" stroke-width="2"/>\n'


# ---- button sewing ---------------------------------------------------------------
# The origin is the button's centre; the first stitch is the yellow hole.
# Every field of the model has one number: 1 hole spacing across (746), 2
# hole spacing up (747), 3 and 4 the first stitch across and down from the
# origin (748, 749), 5 the lower-left hole's vertical correction (750), 6
# the shank width (751), 7 and 8 the needle drop up and across (752, 753),
# 9 and 10 the scoop positions right and left (754, 755), 11 the wrapping
# swing width (759), 12 its start (760), 13 to 18 height and pitch of the
# areas 1 to 3 (761 to 766).

def four_holes():
    cx, cy = 160, 120
    b = button(cx, cy, 92) + origin(cx, cy)
    l, r, t, btm = cx - 40, cx + 40, cy - 40, cy + 40
    b += thread([(r, btm), (r, t)]) + thread([(l, btm + 0), (l, t)])
    b += hole(l, t) + hole(r, t) + hole(l, btm + 8) + hole(r, btm, first=True)
    b += dim_h(l, r, 28, 1, t - 10, t - 10)
    b += dim_v(t, btm, 262, 2, r + 10, r + 10, badge_dx=14)
    b += dim_h(cx, r, 200, 3, cy, btm + 10)
    b += dim_v(cy, btm, 60, 4, cx - 10, l - 12)
    b += dim_v(btm, btm + 8, 36, 5, l - 10, l - 10)
    return svg(b)


def two_holes_vertical():
    cx, cy = 160, 120
    b = button(cx, cy, 92) + origin(cx, cy)
    x, t, btm = cx + 20, cy - 40, cy + 40
    b += thread([(x, btm), (x, t)]) + hole(x, t) + hole(x, btm, first=True)
    b += dim_v(t, btm, 262, 2, x + 10, x + 10, badge_dx=14)
    b += dim_h(cx, x, 200, 3, cy, btm + 10)
    b += dim_v(cy, btm, 60, 4, cx - 10, x - 10)
    return svg(b)


def two_holes_horizontal():
    cx, cy = 160, 120
    b = button(cx, cy, 92) + origin(cx, cy)
    l, r, y = cx - 40, cx + 40, cy + 20
    b += thread([(l, y), (r, y)]) + hole(l, y) + hole(r, y, first=True)
    b += dim_h(l, r, 28, 1, y - 10, y - 10)
    b += dim_h(cx, r, 200, 3, cy, y + 10)
    b += dim_v(cy, y, 60, 4, cx - 10, l - 10)
    return svg(b)


def three_holes(apex_up):
    cx, cy = 160, 120
    b = button(cx, cy, 92) + origin(cx, cy)
    s = 80
    h = 69
    if apex_up:
        p0 = (cx + s / 2, cy + 35)
        p1 = (cx - s / 2, cy + 35)
        p2 = (cx, cy + 35 - h)
    else:
        p0 = (cx, cy + 35)
        p1 = (cx - s / 2, cy + 35 - h)
        p2 = (cx + s / 2, cy + 35 - h)
    b += thread([p0, p1, p2, p0])
    b += hole(*p1) + hole(*p2) + hole(*p0, first=True)
    side = (p0, p1) if apex_up else (p1, p2)
    b += dim_h(min(side[0][0], side[1][0]), max(side[0][0], side[1][0]), 28, 1,
               side[0][1] - 10, side[1][1] - 10)
    b += dim_h(cx, p0[0], 212, 3, cy, p0[1] + 10) if p0[0] != cx else ""
    b += dim_v(cy, p0[1], 60, 4, cx - 10, p0[0] - 10)
    return svg(b)


def shank_button():
    # Side view: the button on its shank (marble), the needle drops through
    # the shank and the two scoop positions in the fabric.
    b = f'<rect x="40" y="170" width="240" height="14" fill="#d9e3ee" stroke="{INK}"/>\n'
    b += f'<rect x="80" y="46" width="160" height="22" rx="10" fill="#e8e4da" stroke="{INK}" stroke-width="2"/>\n'
    b += f'<rect x="140" y="68" width="40" height="30" fill="#e8e4da" stroke="{INK}" stroke-width="2"/>\n'
    b += origin(160, 170)
    b += thread([(150, 83), (105, 176), (215, 176), (170, 83)])
    b += dim_h(140, 180, 112, 6, 98, 98)
    b += dim_v(83, 170, 256, 7, 170, 160, badge_dx=14)
    b += dim_h(160, 170, 30, 8, 46, 83)
    b += dim_h(160, 215, 210, 9, 184, 184)
    b += dim_h(105, 160, 210, 10, 184, 184)
    b += hole(170, 83, r=4, first=True)
    return svg(b)


def shank_wrapping():
    # The thread wound round the shank, from its start position up through
    # three areas, each of its own height and pitch; the swing width across.
    b = f'<rect x="40" y="196" width="240" height="14" fill="#d9e3ee" stroke="{INK}"/>\n'
    b += f'<rect x="100" y="20" width="120" height="18" rx="8" fill="#e8e4da" stroke="{INK}" stroke-width="2"/>\n'
    b += f'<rect x="140" y="38" width="40" height="158" fill="#f4f1ea" stroke="{INK}" stroke-width="1.5"/>\n'
    zig = []
    y = 186
    for pitch, top in ((14, 140), (10, 96), (7, 52)):
        while y > top:
            zig.append((136 if len(zig) % 2 == 0 else 184, y))
            y -= pitch
    b += thread(zig)
    b += dim_h(136, 184, 226, 11, 196, 196, badge_dy=-10)
    b += dim_v(196, 186, 100, 12, 136, 136)
    b += dim_v(186, 140, 64, 13, 136, 136)
    b += dim_v(140, 96, 64, 15, 136, 136)
    b += dim_v(96, 52, 64, 17, 136, 136)
    b += dim_v(186, 172, 222, 14, 184, 184, badge_dx=14)
    b += dim_v(140, 130, 222, 16, 184, 184, badge_dx=14)
    b += dim_v(96, 89, 250, 18, 184, 184, badge_dx=14)
    return svg(b)


# ---- buttonhole -------------------------------------------------------------------
# A buttonhole upright: the knife cut in the middle, an overcast column on
# each side, the first bar-tack (or end) at the bottom, the second at the
# top. Numbers: 1 cutting length (742), 2 and 3 the knife groove right and
# left (743, 744), 4 overcast width (745), 5 second end length (748), 6 first
# bar-tack length (749), 7 and 8 bar-tack width correction right and left
# (750, 751), 9 and 10 flowing bar-tack offsets left and right (752, 753),
# 11 eyelet length (754), 12 eyelet knife width (756), 13 eyelet knife
# length (759), 14 round end length (760), 15 and 16 the first and second
# gap (764, 765).

CX = 160
CUT_TOP, CUT_BOT = 66, 190


def columns(top, bottom):
    b = ""
    for x in (CX - 24, CX + 8):
        b += f'<rect x="{x}" y="{top}" width="16" height="{bottom - top}" fill="#cfe3cf" stroke="{THREAD}"/>\n'
    b += f'<line x1="{CX}" y1="{CUT_TOP}" x2="{CX}" y2="{CUT_BOT}" stroke="{INK}" stroke-width="2.5"/>\n'
    return b


def bar_tack(y, height):
    return (f'<rect x="{CX - 30}" y="{y}" width="60" height="{height}" fill="#b7d3b7" '
            f'stroke="{THREAD}"/>\n')


def common_dims(top, bottom):
    b = dim_v(CUT_TOP, CUT_BOT, 290, 1, CX, CX, badge_dx=14)
    b += dim_h(CX, CX + 8, 108, 2, None, None, badge_dy=-10)
    b += dim_h(CX - 8, CX, 136, 3, None, None, badge_dy=-10)
    b += dim_h(CX + 8, CX + 24, 160, 4, None, None, badge_dy=-10)
    return b


def buttonhole(top_end, bottom_end):
    top, bottom = 60, 196
    b = ""
    if top_end == "eyelet":
        b += f'<circle cx="{CX}" cy="46" r="24" fill="#cfe3cf" stroke="{THREAD}"/>\n'
        b += f'<circle cx="{CX}" cy="46" r="10" fill="#ffffff" stroke="{INK}" stroke-width="2"/>\n'
        b += columns(64, bottom)
        b += dim_v(22, 70, 240, 11, CX + 24, CX + 24, badge_dx=14)
        b += dim_h(CX - 10, CX + 10, 14, 12, 40, 40)
        b += dim_v(36, 66, 40, 13, CX - 10, CX - 10)
    elif top_end == "radial":
        b += columns(top, bottom)
        for i in range(9):
            a = math.pi * i / 8
            x, y = CX + 30 * math.cos(a), top - 30 * math.sin(a) + 10
            b += f'<line x1="{CX}" y1="{top + 8}" x2="{x:.1f}" y2="{y:.1f}" stroke="{THREAD}" stroke-width="1.5"/>\n'
        b += dim_v(top - 20, top + 10, 240, 14, CX + 30, CX + 30, badge_dx=14)
    elif top_end == "round":
        b += f'<path d="M{CX - 24},{top + 14} A24,24 0 0 1 {CX + 24},{top + 14}" fill="#cfe3cf" stroke="{THREAD}"/>\n'
        b += columns(top + 14, bottom)
        b += dim_v(top - 10, top + 14, 240, 14, CX + 24, CX + 24, badge_dx=14)
    else:  # square: the second bar-tack
        b += bar_tack(top - 16, 16) + columns(top, bottom)
        b += dim_v(top - 16, top, 240, 5, CX + 30, CX + 30, badge_dx=14)
        b += dim_v(top, CUT_TOP, 40, 16, CX - 30, CX, badge_dx=-14)
    if bottom_end == "flowing":
        b += (f'<polygon points="{CX - 30},{bottom} {CX + 30},{bottom} {CX + 40},{bottom + 16} '
              f'{CX - 20},{bottom + 16}" fill="#b7d3b7" stroke="{THREAD}"/>\n')
        b += dim_h(CX - 30, CX - 20, 226, 9, bottom, bottom + 16)
        b += dim_h(CX + 30, CX + 40, 226, 10, bottom, bottom + 16)
        b += dim_v(bottom, bottom + 16, 240, 6, CX + 40, CX + 40, badge_dx=14)
    else:
        b += bar_tack(bottom, 16)
        b += dim_v(bottom, bottom + 16, 240, 6, CX + 30, CX + 30, badge_dx=14)
        b += dim_h(CX + 24, CX + 30, 226, 7, bottom + 16, bottom + 16)
        b += dim_h(CX - 30, CX - 24, 226, 8, bottom + 16, bottom + 16)
    b += dim_v(CUT_BOT, bottom, 40, 15, CX, CX - 30, badge_dx=-14)
    b += common_dims(top, bottom)
    return svg(b)


def underlay():
    # The underlay inside the overcast: 1 width correction (772), 2 roll-in
    # length (775), 3 roll-in width (777), 4 needle-drop correction
    # front/back (778), 5 left/right (779), 6 and 7 position correction left
    # and right (780, 781), 8 joining underlay width (787).
    b = columns(60, 196)
    b += thread([(CX - 18, 190), (CX - 18, 70), (CX + 18, 70), (CX + 18, 190)], dashed=True)
    b += thread([(CX - 18, 190), (CX - 12, 176), (CX - 22, 162), (CX - 14, 150)])
    b += dim_h(CX - 24, CX - 18, 210, 1, 196, 190)
    b += dim_v(150, 190, 40, 2, CX - 22, CX - 22)
    b += dim_h(CX - 22, CX - 12, 140, 3, 162, 176, badge_dy=-10)
    b += dim_v(190, 204, 250, 4, CX + 18, CX + 18, badge_dx=14)
    b += dim_h(CX + 18, CX + 30, 226, 5, 190, 190)
    b += dim_h(CX - 30, CX - 18, 40, 6, 70, 70)
    b += dim_h(CX + 18, CX + 30, 40, 7, 70, 70)
    b += dim_h(CX - 18, CX + 18, 20, 8, 60, 60)
    return svg(b)


def start_end():
    # The sewing start at the bottom and its end at the top: 1 start tack
    # width (802), 2 start pitch (801), 3 and 4 start corrections vertical
    # and horizontal (803, 804), 5 end tack width (805), 6 and 7 end
    # corrections vertical and horizontal (807, 808).
    b = columns(60, 196)
    b += thread([(CX - 10, 200), (CX + 10, 192), (CX - 10, 184), (CX + 10, 176)])
    b += thread([(CX - 10, 72), (CX + 10, 64), (CX - 10, 56)])
    b += dim_h(CX - 10, CX + 10, 226, 1, 200, 200)
    b += dim_v(184, 200, 70, 2, CX - 10, CX - 10)
    b += dim_v(196, 204, 250, 3, CX + 10, CX + 10, badge_dx=14)
    b += dim_h(CX + 24, CX + 38, 214, 4, 196, 196)
    b += dim_h(CX - 10, CX + 10, 28, 5, 56, 56)
    b += dim_v(52, 60, 250, 6, CX + 10, CX + 10, badge_dx=14)
    b += dim_h(CX + 24, CX + 38, 44, 7, 60, 60)
    return svg(b)


PICTURES = {
    "yvk_four_holes": four_holes,
    "yvk_two_holes_vertical": two_holes_vertical,
    "yvk_two_holes_horizontal": two_holes_horizontal,
    "yvk_three_holes_down": lambda: three_holes(False),
    "yvk_three_holes_up": lambda: three_holes(True),
    "yvk_shank_button": shank_button,
    "yvk_shank_wrapping": shank_wrapping,
    # The buttonhole shapes by their first end (the top; half-moon drawn as
    # round), with a straight or a flowing bar-tack at the bottom.
    **{f"kfn_{top}_{bottom}": (lambda t=top, b=bottom: buttonhole(t, b))
       for top in ("square", "radial", "eyelet", "round") for bottom in ("bar", "flowing")},
    "kfn_underlay": underlay,
    "kfn_start_end": start_end,
}

if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for name, make in PICTURES.items():
        with open(os.path.join(OUT, name + ".svg"), "w") as f:
            f.write(make())
