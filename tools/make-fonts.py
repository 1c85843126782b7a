#!/usr/bin/python3
"""Builds the three font resources in resources/fonts.

  fn.ttf  family "qzfont", regular (400)  from Vazirmatn Regular
  fb.ttf  family "qzfont", bold (700)     from Vazirmatn Bold, plus five pictographs at U+E000..U+E004
  ft.ttf  family "Roboto", thin (250)     Debian's Roboto Thin, copied unchanged

Vazirmatn (SIL OFL 1.1, no reserved font name) comes from the npm registry:

    cd /tmp && npm pack vazirmatn@33.0.3 && tar xzf vazirmatn-33.0.3.tgz    # gives /tmp/package

Roboto Thin comes from Debian's fonts-roboto-unhinted (Apache 2.0). fontTools is Debian's python3-fonttools, so run
this with /usr/bin/python3:

    /usr/bin/python3 tools/make-fonts.py [/tmp/package]

The pictographs are the ones the exam page puts before its conditions:
  U+E000 clock (exam time), U+E001 padlock (prerequisite), U+E002 target (pass mark),
  U+E003 clockwise arrow (retake wait), U+E004 check mark (passed).
They are drawn as strokes with round ends, as tall as the digits, and take the colour of the text around them.
"""

import math
import os
import shutil
import sys

from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "resources", "fonts")
ROBOTO = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Thin.ttf"
APACHE = "/usr/share/common-licenses/Apache-2.0"
FAMILY = "qzfont"

# Pictograph geometry in font units (2048 per em). The digits of Vazirmatn run from y = -20 to 1476, so the
# pictographs share that band; the square box is as tall as it is wide.
BOX_HALF = 740
CX = 110 + BOX_HALF
CY = 728
ADVANCE = 2 * CX
STROKE = 200  # a little lighter than the bold digits' stems, so the ring shapes stay open at text sizes
HALF = STROKE / 2
MAX_ARC_STEP = math.radians(45)  # one quadratic segment per 45 degrees keeps circles within a unit of true


def arc(cx, cy, r, a0, a1):
    """Points after the start of a circular arc from angle a0 to a1 (radians, either direction):
    (x, y, on_curve) with one off-curve control per segment."""
    n = max(1, math.ceil(abs(a1 - a0) / MAX_ARC_STEP - 1e-9))
    step = (a1 - a0) / n
    k = r / math.cos(step / 2)
    pts = []
    for i in range(n):
        mid = a0 + step * (i + 0.5)
        end = a0 + step * (i + 1)
        pts.append((cx + k * math.cos(mid), cy + k * math.sin(mid), False))
        pts.append((cx + r * math.cos(end), cy + r * math.sin(end), True))
    return pts


def circle(cx, cy, r):
    start = (cx + r, cy, True)
    return [start] + arc(cx, cy, r, 0, 2 * math.pi)[:-1]


def capsule(x0, y0, x1, y1, w=HALF):
    """A straight stroke with round ends."""
    a = math.atan2(y1 - y0, x1 - x0)
    nx, ny = -math.sin(a), math.cos(a)
    pts = [(x1 + nx * w, y1 + ny * w, True)]
    pts += arc(x1, y1, w, a + math.pi / 2, a - math.pi / 2)
    pts.append((x0 - nx * w, y0 - ny * w, True))
    pts += arc(x0, y0, w, a - math.pi / 2, a - 3 * math.pi / 2)
    return pts


def band(cx, cy, r, a0, a1, w=HALF, round_start=True, round_end=True):
    """A stroke along a circular arc, optionally with round ends."""
    pts = [(cx + (r + w) * math.cos(a0), cy + (r + w) * math.sin(a0), True)]
    pts += arc(cx, cy, r + w, a0, a1)
    ex, ey = cx + r * math.cos(a1), cy + r * math.sin(a1)
    turn = math.pi if a1 > a0 else -math.pi
    if round_end:
        pts += arc(ex, ey, w, a1, a1 + turn)
    else:
        pts.append((cx + (r - w) * math.cos(a1), cy + (r - w) * math.sin(a1), True))
    pts += arc(cx, cy, r - w, a1, a0)
    sx, sy = cx + r * math.cos(a0), cy + r * math.sin(a0)
    if round_start:
        pts += arc(sx, sy, w, a0 + math.pi, a0 + math.pi + turn)
    return pts[:-1] if round_start else pts


def rounded_rect(x0, y0, x1, y1, r):
    pts = [(x1 - r, y0, True)]
    pts += arc(x1 - r, y0 + r, r, -math.pi / 2, 0)
    pts.append((x1, y1 - r, True))
    pts += arc(x1 - r, y1 - r, r, 0, math.pi / 2)
    pts.append((x0 + r, y1, True))
    pts += arc(x0 + r, y1 - r, r, math.pi / 2, math.pi)
    pts.append((x0, y0 + r, True))
    pts += arc(x0 + r, y0 + r, r, math.pi, 3 * math.pi / 2)
    return pts


def signed_area(pts):
    s = 0.0
    for i, (x0, y0, _) in enumerate(pts):
        x1, y1, _ = pts[(i + 1) % len(pts)]
        s += x0 * y1 - x1 * y0
    return s / 2


def oriented(pts, hole=False):
    """TrueType fills by the non-zero rule with outer contours clockwise (y up) and holes counter-clockwise;
    overlapping outer contours then simply add up."""
    clockwise = signed_area(pts) < 0
    return pts if clockwise != hole else list(reversed(pts))


def clock():
    r = BOX_HALF - HALF
    return [
        oriented(circle(CX, CY, r + HALF)),
        oriented(circle(CX, CY, r - HALF), hole=True),
        oriented(capsule(CX, CY, CX, CY + 330)),
        oriented(capsule(CX, CY, CX + 250, CY - 150)),
    ]


def padlock():
    body_top = CY + 40
    shackle_r = 330  # centre line of the shackle
    arc_y = CY + BOX_HALF - HALF - shackle_r
    outer, inner = shackle_r + HALF, shackle_r - HALF
    shackle = [(CX - outer, body_top - 60, True), (CX - outer, arc_y, True)]
    shackle += arc(CX, arc_y, outer, math.pi, 0)
    shackle += [(CX + outer, body_top - 60, True), (CX + inner, body_top - 60, True), (CX + inner, arc_y, True)]
    shackle += arc(CX, arc_y, inner, 0, math.pi)
    shackle.append((CX - inner, body_top - 60, True))
    return [
        oriented(shackle),
        oriented(rounded_rect(CX - 610, CY - BOX_HALF, CX + 610, body_top, 150)),
        oriented(keyhole(CX, CY - 250, 130, 55, 280), hole=True),
    ]


def keyhole(cx, cy, r, slot, depth):
    """One contour, so the round part and the slot do not cancel each other where they meet."""
    phi = math.asin(slot / r)
    left = -math.pi / 2 - phi  # where the slot's left edge meets the circle
    right = left - 2 * math.pi + 2 * phi  # the right edge, reached clockwise over the top
    pts = [(cx - slot, cy - depth, True), (cx + r * math.cos(left), cy + r * math.sin(left), True)]
    pts += arc(cx, cy, r, left, right)
    pts.append((cx + slot, cy - depth, True))
    return pts


def target():
    r = BOX_HALF - HALF
    return [
        oriented(circle(CX, CY, r + HALF)),
        oriented(circle(CX, CY, r - HALF), hole=True),
        oriented(circle(CX, CY, 250)),
    ]


def retake():
    # A clockwise arrow: the band runs from 50 degrees clockwise round to 130 degrees, the head points on.
    r = 580
    a0, a1 = math.radians(50), math.radians(130 - 360)
    head_at = (CX + r * math.cos(a1), CY + r * math.sin(a1))
    tangent = (math.sin(a1), -math.cos(a1))  # direction of travel (clockwise)
    radial = (math.cos(a1), math.sin(a1))
    half_base, length = 250, 300
    tip = (head_at[0] + tangent[0] * length, head_at[1] + tangent[1] * length, True)
    back = (head_at[0] - tangent[0] * 40, head_at[1] - tangent[1] * 40)
    head = [
        (back[0] + radial[0] * half_base, back[1] + radial[1] * half_base, True),
        tip,
        (back[0] - radial[0] * half_base, back[1] - radial[1] * half_base, True),
    ]
    return [oriented(band(CX, CY, r, a0, a1, round_end=False)), oriented(head)]


def check():
    a = (CX - 600, CY + 20)
    b = (CX - 200, CY - 400)
    c = (CX + 610, CY + 430)
    return [
        oriented(capsule(a[0], a[1], b[0], b[1], 115)),
        oriented(capsule(b[0], b[1], c[0], c[1], 115)),
    ]


PICTOGRAPHS = [(0xE000, "uniE000", clock), (0xE001, "uniE001", padlock), (0xE002, "uniE002", target),
               (0xE003, "uniE003", retake), (0xE004, "uniE004", check)]


def draw(contours, glyf):
    pen = TTGlyphPen(glyf)
    for pts in contours:
        pts = [(round(x), round(y), on) for x, y, on in pts]
        # Start every contour on an on-curve point.
        first = next(i for i, p in enumerate(pts) if p[2])
        pts = pts[first:] + pts[:first]
        pen.moveTo(pts[0][:2])
        offs = []
        for x, y, on in pts[1:]:
            if on:
                if offs:
                    pen.qCurveTo(*offs, (x, y))
                    offs = []
                else:
                    pen.lineTo((x, y))
            else:
                offs.append((x, y))
        if offs:
            pen.qCurveTo(*offs, pts[0][:2])
        pen.closePath()
    glyph = pen.glyph()
    glyph.flags[0] |= 0x40  # OVERLAP_SIMPLE: the strokes overlap by design
    return glyph


def add_pictographs(font):
    order = font.getGlyphOrder()
    glyf, hmtx = font["glyf"], font["hmtx"]
    for code, name, shape in PICTOGRAPHS:
        if name in order:
            raise SystemExit(f"{name} already in the font")
        glyph = draw(shape(), glyf)
        glyf.glyphs[name] = glyph
        order.append(name)
        glyph.recalcBounds(glyf)
        if not (glyph.xMin >= 0 and glyph.xMax <= ADVANCE and glyph.yMin >= CY - BOX_HALF - 1
                and glyph.yMax <= CY + BOX_HALF + 1):
            raise SystemExit(f"{name} leaves its box: {glyph.xMin} {glyph.yMin} {glyph.xMax} {glyph.yMax}")
        hmtx.metrics[name] = (ADVANCE, glyph.xMin)
    font.setGlyphOrder(order)
    glyf.glyphOrder = order
    for table in font["cmap"].tables:
        if table.isUnicode():
            for code, name, _ in PICTOGRAPHS:
                table.cmap[code] = name
    font["maxp"].numGlyphs = len(order)
    # Private Use Area bit of the OS/2 Unicode ranges (bit 60).
    font["OS/2"].ulUnicodeRange2 |= 1 << 28


def rename(font, style):
    version = font["head"].fontRevision
    names = {
        1: FAMILY,
        2: style,
        3: f"{version:.3f};{FAMILY}-{style}",
        4: f"{FAMILY} {style}",
        6: f"{FAMILY}-{style}",
    }
    table = font["name"]
    for rec in list(table.names):
        if rec.nameID in (16, 17, 21, 22):
            table.removeNames(nameID=rec.nameID)
    for rec in table.names:
        if rec.nameID in names:
            rec.string = names[rec.nameID]
    for nid, text in names.items():
        if not table.getName(nid, 3, 1, 0x409):
            table.setName(text, nid, 3, 1, 0x409)


def main():
    package = sys.argv[1] if len(sys.argv) > 1 else "/tmp/package"
    ttf = os.path.join(package, "fonts", "ttf")
    if not os.path.isdir(ttf):
        raise SystemExit(f"no Vazirmatn package at {package}; see the top of this script")
    os.makedirs(OUT, exist_ok=True)

    regular = TTFont(os.path.join(ttf, "Vazirmatn-Regular.ttf"), recalcTimestamp=False)
    rename(regular, "Regular")
    regular.save(os.path.join(OUT, "fn.ttf"))

    bold = TTFont(os.path.join(ttf, "Vazirmatn-Bold.ttf"), recalcTimestamp=False)
    rename(bold, "Bold")
    add_pictographs(bold)
    bold.save(os.path.join(OUT, "fb.ttf"))

    shutil.copyfile(ROBOTO, os.path.join(OUT, "ft.ttf"))
    shutil.copyfile(os.path.join(package, "OFL.txt"), os.path.join(OUT, "OFL-Vazirmatn.txt"))
    shutil.copyfile(APACHE, os.path.join(OUT, "LICENSE-Roboto.txt"))
    print("wrote", ", ".join(sorted(os.listdir(OUT))))


if __name__ == "__main__":
    main()
