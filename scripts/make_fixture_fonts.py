#!/usr/bin/python3
"""Writes the small TrueType fonts that the glyph engine tests and the
comparison sheet's tests open.

    make_fixture_fonts.py OUTDIR

Every font has the same few rectangle glyphs, with edges on whole pixels at
100 px (1000 units per em, so 10 units are one pixel), and differs only in
its character maps, which tell the tests which charmap a lookup went
through: the Unicode subtables map U+05D0 to "uni", the symbol ones to
"sym". Some fonts also carry a one-bit embedded strike or a glyph that
FreeType refuses to load.

The sheet's fonts ("sheet-*.ttf") are a base font of a few Hebrew
characters and variants of it, each with one known difference, described at
SHEET_GLYPHS below. The text fonts ("text-*.ttf") are small Hebrew fonts
with mark positioning, built from scripts/text-fixture.txt, described at
TEXT_FONTS below.

Needs Debian's python3-fonttools (run with /usr/bin/python3).
"""

import io
import os
import struct
import sys

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTCollection, TTFont, newTable
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable
from fontTools.ttLib.tables.DefaultTable import DefaultTable

UNITS_PER_EM = 1000

# name: (advance, box as (xmin, ymin, xmax, ymax) or None for no outline).
# At 100 px: "uni" is 10 x 50 px at left 10, top 50, advance 30; "sym" is
# 20 x 50 px at left 10, top 50, advance 40; ".notdef" is 40 x 70 px at left
# 10, top 70, advance 60; "em" fills the em square, so at 1 px it is one full
# pixel; "space" has no outline; "tall" reaches 0.3 em above the em square
# and 0.3 em below the baseline.
GLYPHS = {
    ".notdef": (600, (100, 0, 500, 700)),
    "uni": (300, (100, 0, 200, 500)),
    "sym": (400, (100, 0, 300, 500)),
    "em": (1000, (0, 0, 1000, 1000)),
    "space": (500, None),
    "bits": (1200, (100, 0, 1200, 600)),
    "broken": (700, (100, 0, 600, 500)),
    "tall": (500, (100, -300, 400, 1300)),
}
GLYPH_ORDER = list(GLYPHS)

# Hebrew letters alef to tav, and where a symbol font puts them.
LETTERS = range(0x05D0, 0x05EB)
SYMBOL_OFFSET = 0xF000

ALEF, BET, GIMEL = 0x05D0, 0x05D1, 0x05D2

# The Unicode subtable of most fonts: alef, bet and the space.
UNICODE_MAP = {ALEF: "uni", BET: "em", 0x0020: "space"}

# The one-bit strike: glyph "bits" at 12 ppem, 11 x 6 pixels (so rows are two
# bytes and the last five bits of each row are padding), bearing x 1, bearing
# y 5, advance 12. The pattern is asymmetric in both directions so that a
# flipped or shifted copy shows. Kept in step with tests/engine.
STRIKE_PPEM = 12
STRIKE_ROWS = [
    "11000000000",
    "00100000000",
    "00011110000",
    "00000000101",
    "10000000001",
    "11111111111",
]
STRIKE_BEARING_X = 1
STRIKE_BEARING_Y = 5
STRIKE_ADVANCE = 12


class RecordOrder(list):
    """A subtable list that keeps the order given: fontTools sorts the
    encoding records when it writes the cmap, and some fonts here must list
    them out of the usual order."""

    def sort(self, *args, **kwargs):
        pass


def subtable(fmt, platform, encoding, mapping):
    table = CmapSubtable.newSubtable(fmt)
    table.platformID = platform
    table.platEncID = encoding
    table.language = 0
    table.cmap = dict(mapping)
    return table


def variation_subtable():
    # A (0,5) format-14 subtable: alef with VS1 as its default form.
    table = subtable(14, 0, 5, {})
    table.uvsDict = {0xFE00: [(ALEF, None)]}
    return table


def unicode_bmp(mapping=UNICODE_MAP):
    return subtable(4, 3, 1, mapping)


def symbol(mapping):
    return subtable(4, 3, 0, mapping)


def rectangle(box):
    """One rectangle, or an empty glyph for None."""
    return rectangles([box] if box is not None else [])


def font_builder(order, subtables, outlines, metrics, names,
                 units_per_em=UNITS_PER_EM):
    """What every fixture font shares: fixed timestamps, the cmap subtables
    in the record order given, an em of 800 above and 200 below the
    baseline (in thousandths of the em), and no glyph names (FreeType would
    otherwise make up a Unicode charmap from them for the fonts that have
    none)."""
    fb = FontBuilder(units_per_em, isTTF=True)
    fb.updateHead(created=3786825600, modified=3786825600)  # 2024-01-01
    fb.font.recalcTimestamp = False
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({})
    fb.font["cmap"].tables = RecordOrder(subtables)
    fb.setupGlyf(outlines)
    fb.setupHorizontalMetrics(metrics)
    ascent = units_per_em * 8 // 10
    descent = units_per_em - ascent
    fb.setupHorizontalHeader(ascent=ascent, descent=-descent)
    fb.setupNameTable(names)
    fb.setupOS2(sTypoAscender=ascent, sTypoDescender=-descent,
                usWinAscent=ascent, usWinDescent=descent)
    fb.setupPost(keepGlyphNames=False)
    return fb


def build(name, subtables):
    return font_builder(
        GLYPH_ORDER, subtables,
        {g: rectangle(box) for g, (_, box) in GLYPHS.items()},
        {g: (adv, box[0] if box else 0) for g, (adv, box) in GLYPHS.items()},
        {"familyName": "Glyphmere Fixture " + name, "styleName": "Regular"})


def strike_tables(gid):
    """EBLC and EBDT bytes for one 1-bit strike holding glyph `gid`."""
    width = len(STRIKE_ROWS[0])
    height = len(STRIKE_ROWS)
    image = struct.pack(">BBbbB", height, width, STRIKE_BEARING_X,
                        STRIKE_BEARING_Y, STRIKE_ADVANCE)
    for row in STRIKE_ROWS:
        bits = int(row.ljust((width + 7) // 8 * 8, "0"), 2)
        image += bits.to_bytes((width + 7) // 8, "big")
    ebdt = struct.pack(">L", 0x00020000) + image  # image format 1 at offset 4

    # EBLC: header, one BitmapSize record, one IndexSubTableArray entry and
    # an index subtable of format 1 (offsets of the image and its end).
    array_offset = 8 + 48
    subtable_offset = 8  # from the start of the IndexSubTableArray
    index = struct.pack(">HHL", 1, 1, 4) + struct.pack(">LL", 0, len(image))
    array = struct.pack(">HHL", gid, gid, subtable_offset)
    # ascender, descender, widthMax, caret slope (1, 0), caret offset,
    # minOriginSB, minAdvanceSB, maxBeforeBL, minAfterBL, two pad bytes.
    line_metrics = struct.pack(">bbBbbbbbbbbb", 10, -2, STRIKE_ADVANCE, 1, 0,
                               0, 0, 0, 10, -2, 0, 0)
    size = struct.pack(">LLLL", array_offset, len(array) + len(index), 1, 0)
    size += line_metrics + line_metrics
    size += struct.pack(">HHBBBb", gid, gid, STRIKE_PPEM, STRIKE_PPEM, 1, 1)
    assert len(size) == 48
    eblc = struct.pack(">LL", 0x00020000, 1) + size + array + index
    return eblc, ebdt


def raw_table(tag, data):
    table = DefaultTable(tag)
    table.data = data
    return table


def break_glyph(data, glyph, order=GLYPH_ORDER):
    """Makes `glyph` claim more instruction bytes than its record holds, so
    that FT_Load_Glyph fails on it."""
    font = TTFont(io.BytesIO(data))
    gid = order.index(glyph)  # the file keeps no glyph names
    start = font.reader.tables["glyf"].offset + font["loca"][gid]
    (contours,) = struct.unpack_from(">h", data, start)
    assert contours > 0
    at = start + 10 + 2 * contours  # after the header and the end points
    patched = bytearray(data)
    struct.pack_into(">H", patched, at, 0xFFFF)
    return bytes(patched)


def save(fb, path, patch=None):
    out = io.BytesIO()
    fb.save(out)
    data = out.getvalue()
    if patch is not None:
        data = patch(data)
    with open(path, "wb") as f:
        f.write(data)


# The sheet's fonts. Glyphs are rectangles (xmin, ymin, xmax, ymax), with
# edges on multiples of 100 units: whole pixels at 10 and 20 px, fractions
# (gray edges) at 8 and 12 px; nothing hints them. name: (advance,
# rectangles).
SHEET_GLYPHS = {
    ".notdef": (600, [(100, 0, 500, 700)]),
    "alef": (700, [(100, 0, 600, 700)]),
    "bet": (600, [(100, 0, 500, 600)]),
    "gimel": (500, [(100, 0, 400, 700)]),
    "dalet": (600, [(100, 0, 500, 500)]),
    # A bar and two legs.
    "he": (600, [(100, 500, 500, 600), (400, 0, 500, 500), (100, 0, 200, 400)]),
    # A mark with no advance, left of the pen origin and below the baseline.
    "qamats": (0, [(-400, -200, -100, -100)]),
    # No outline: an empty bitmap.
    "blank": (300, []),
}
SHEET_ORDER = list(SHEET_GLYPHS)
SHEET_CMAP = {0x05D0: "alef", 0x05D1: "bet", 0x05D2: "gimel", 0x05D3: "dalet",
              0x05D4: "he", 0x05B8: "qamats", 0x05C3: "blank"}

# The variants, each the base with the changes named here:
#   same     nothing but its name;
#   shifted  bet 200 units wider; gimel moved 100 units right and up, qamats
#            100 units down (whole pixels at 10 and 20 px, so the bitmaps
#            there are the base's, displaced; fractions at 8 and 12 px);
#   differs  the bar of he 200 units longer to the right, and a dot where
#            the base's sof pasuq is blank;
#   longer   as differs, with the bar of he 300 units longer instead of 200
#            (at 10 px a diff_sum one pixel larger than differs', at 20 px
#            four), for a baseline of differs;
#   wider    bet 400 units wider (twice shifted's), so that a mark after it
#            lands further from the base's;
#   missing  dalet not in the character map;
#   failed   gimel's glyph does not load;
#   failed-dalet  dalet's glyph does not load;
#   strike   alef at 12 px from a one-bit strike (the STRIKE_ROWS pattern);
#   bitmap-only  strike without its outlines (no glyf, loca or prep): a font
#            of one size, 12 px, whose only glyph there is alef's;
#   symbol   the characters only in a symbol subtable, at U+F000 + code.
SHEET_CHANGES = {
    "same": {},
    "shifted": {
        "bet": (800, [(100, 0, 500, 600)]),
        "gimel": (500, [(200, 100, 500, 800)]),
        "qamats": (0, [(-400, -300, -100, -200)]),
    },
    "differs": {
        "he": (600, [(100, 500, 700, 600), (400, 0, 500, 500),
                     (100, 0, 200, 400)]),
        "blank": (300, [(100, 0, 200, 100)]),
    },
    "longer": {
        "he": (600, [(100, 500, 800, 600), (400, 0, 500, 500),
                     (100, 0, 200, 400)]),
        "blank": (300, [(100, 0, 200, 100)]),
    },
    "wider": {
        "bet": (1000, [(100, 0, 500, 600)]),
    },
}

# The glyphs of "bound", on both sides of the sheet's bound on how far a
# glyph of a size may reach from its pen origin, each edge with 8 px more:
# 4 em to the left, 10 em to the right, 4 em up or down; at 10 px (10 units
# a pixel) 48 px left, 108 px right, 48 px up or down. alef ends on the
# bound to the right, gimel on it upward and qamats on it to the left; bet,
# dalet and he are one pixel past it, to the right, upward and in their
# advance, and the sof pasuq's dot one pixel past it to the left.
SHEET_BOUND = {
    "alef": (700, [(100, 0, 10800, 700)]),
    "bet": (600, [(100, 0, 10900, 600)]),
    "gimel": (500, [(100, 0, 400, 4800)]),
    "dalet": (600, [(100, 0, 500, 4900)]),
    "he": (10900, [(100, 0, 500, 600)]),
    "qamats": (0, [(-4800, -200, -4500, -100)]),
    "blank": (300, [(-4900, 0, -4800, 100)]),
}


def rectangles(boxes):
    pen = TTGlyphPen(None)
    for x0, y0, x1, y1 in boxes:
        # Clockwise, as TrueType wants outer contours.
        pen.moveTo((x0, y0))
        pen.lineTo((x0, y1))
        pen.lineTo((x1, y1))
        pen.lineTo((x1, y0))
        pen.closePath()
    return pen.glyph()


def build_sheet(name, glyphs, subtable_list, units_per_em=UNITS_PER_EM):
    fb = font_builder(
        SHEET_ORDER, subtable_list,
        {g: rectangles(boxes) for g, (_, boxes) in glyphs.items()},
        {g: (adv, min((b[0] for b in boxes), default=0))
         for g, (adv, boxes) in glyphs.items()},
        {"familyName": "Glyphmere Sheet " + name.capitalize(),
         "styleName": "Regular", "version": "Version 1.000"},
        units_per_em)
    # A control value program that does nothing (PUSHB[0] 0, POP): FreeType
    # takes a font without any bytecode for unhinted and runs its
    # auto-hinter, which would move the edges; with it the outlines are only
    # scaled.
    fb.font["prep"] = raw_table("prep", bytes([0xB0, 0x00, 0x21]))
    return fb


# Fonts for what whole-pixel edges cannot show.
#   edges   1024 units per em, so that at 16 px one unit is 1/64 px, the
#           rasteriser's own step, and an edge lies exactly where it is
#           written. Alef is two rectangles: the first ends half-way across
#           its last column (coverage 128 there), the second covers 34/64 of
#           its last column and 60/64 of its top row, which leaves 127 in
#           that corner pixel. The other glyphs keep the base's numbers.
#   ranked  the base with alef moved 3 units right (at 10 px two 64ths: a
#           little gray on 14 pixels) and one, two and three whole pixels
#           added to bet, gimel and dalet at 10 px: ordered by the pixels
#           that differ alef comes first, by the sum of the differences
#           last.
#   named   the base with its family and version also in German, in records
#           that come before the English (United States) ones.
CANTILLATION = list(range(0x0591, 0x05B0))
EDGE_UNITS_PER_EM = 1024
SHEET_EDGE_CHANGES = {
    "alef": (448, [(64, 0, 160, 192), (256, 0, 354, 188)]),
}
SHEET_RANKED_CHANGES = {
    "alef": (700, [(103, 0, 603, 700)]),
    "bet": (600, [(100, 0, 500, 600), (700, 0, 800, 100)]),
    "gimel": (500, [(100, 0, 400, 700), (600, 0, 700, 200)]),
    "dalet": (600, [(100, 0, 500, 500), (700, 0, 800, 300)]),
}
WINDOWS_GERMAN = 0x0407


def write_sheet_fonts(outdir):
    def path(name):
        return os.path.join(outdir, "sheet-" + name + ".ttf")

    for name in ["base", *SHEET_CHANGES]:
        glyphs = {**SHEET_GLYPHS, **SHEET_CHANGES.get(name, {})}
        save(build_sheet(name, glyphs, [unicode_bmp(SHEET_CMAP)]), path(name))

    without_dalet = {c: g for c, g in SHEET_CMAP.items() if c != 0x05D3}
    save(build_sheet("missing", SHEET_GLYPHS, [unicode_bmp(without_dalet)]),
         path("missing"))

    save(build_sheet("failed", SHEET_GLYPHS, [unicode_bmp(SHEET_CMAP)]),
         path("failed"), lambda data: break_glyph(data, "gimel", SHEET_ORDER))

    save(build_sheet("failed-dalet", SHEET_GLYPHS, [unicode_bmp(SHEET_CMAP)]),
         path("failed-dalet"),
         lambda data: break_glyph(data, "dalet", SHEET_ORDER))

    glyphs = {**SHEET_GLYPHS, **SHEET_BOUND}
    save(build_sheet("bound", glyphs, [unicode_bmp(SHEET_CMAP)]), path("bound"))

    fb = build_sheet("strike", SHEET_GLYPHS, [unicode_bmp(SHEET_CMAP)])
    eblc, ebdt = strike_tables(SHEET_ORDER.index("alef"))
    fb.font["EBLC"] = raw_table("EBLC", eblc)
    fb.font["EBDT"] = raw_table("EBDT", ebdt)
    save(fb, path("strike"))

    def without_outlines(data):
        font = TTFont(io.BytesIO(data))
        for tag in ("glyf", "loca", "prep"):
            if tag in font:
                del font[tag]
        out = io.BytesIO()
        font.save(out)
        return out.getvalue()

    fb = build_sheet("bitmap-only", SHEET_GLYPHS, [unicode_bmp(SHEET_CMAP)])
    fb.font["EBLC"] = raw_table("EBLC", eblc)
    fb.font["EBDT"] = raw_table("EBDT", ebdt)
    save(fb, path("bitmap-only"), without_outlines)

    at_f000 = {c + SYMBOL_OFFSET: g for c, g in SHEET_CMAP.items()}
    save(build_sheet("symbol", SHEET_GLYPHS, [symbol(at_f000)]), path("symbol"))

    save(build_sheet("edges", {**SHEET_GLYPHS, **SHEET_EDGE_CHANGES},
                     [unicode_bmp(SHEET_CMAP)], EDGE_UNITS_PER_EM),
         path("edges"))
    save(build_sheet("ranked", {**SHEET_GLYPHS, **SHEET_RANKED_CHANGES},
                     [unicode_bmp(SHEET_CMAP)]), path("ranked"))

    # A collection of two faces: face 0 the base, face 1 wider (bet 400
    # units wider), each with a family name of its own.
    collection = TTCollection()
    for name in ["base", "wider"]:
        glyphs = {**SHEET_GLYPHS, **SHEET_CHANGES.get(name, {})}
        out = io.BytesIO()
        build_sheet("collection " + name, glyphs,
                    [unicode_bmp(SHEET_CMAP)]).save(out)
        out.seek(0)
        collection.fonts.append(TTFont(out))
    collection.save(os.path.join(outdir, "sheet-collection.ttc"))

    # The cantillation marks U+0591 to U+05AF mapped, each a rectangle of
    # its own (above the letters for the odd code points, below for the
    # even, 50 units further right each), on the base's letters.
    accents = {}
    accent_cmap = dict(SHEET_CMAP)
    for code in CANTILLATION:
        name = "accent%04X" % code
        x = 100 + 50 * (code - CANTILLATION[0])
        y = 800 if code % 2 else -300
        accents[name] = (0, [(x - 1600, y, x - 1500, y + 100)])
        accent_cmap[code] = name
    glyphs = {**SHEET_GLYPHS, **accents}
    fb = font_builder(
        SHEET_ORDER + list(accents), [unicode_bmp(accent_cmap)],
        {g: rectangles(boxes) for g, (_, boxes) in glyphs.items()},
        {g: (adv, min((b[0] for b in boxes), default=0))
         for g, (adv, boxes) in glyphs.items()},
        {"familyName": "Glyphmere Sheet Cantillation", "styleName": "Regular",
         "version": "Version 1.000"})
    fb.font["prep"] = raw_table("prep", bytes([0xB0, 0x00, 0x21]))
    save(fb, path("cantillation"))

    fb = build_sheet("named", SHEET_GLYPHS, [unicode_bmp(SHEET_CMAP)])
    # The table's records are sorted by language when written: 0x0407 lands
    # before 0x0409.
    fb.font["name"].setName("Glyphmere Blatt Benannt", 1, 3, 1, WINDOWS_GERMAN)
    fb.font["name"].setName("Fassung 1.000", 5, 3, 1, WINDOWS_GERMAN)
    save(fb, path("named"))


# The text fonts: letters, a space and points as rectangles, from
# scripts/text-fixture.txt, with GDEF glyph classes, a GPOS "mark" feature
# (each point a mark class of its own, format-1 anchors) and a "mkmk" one
# (meteg on qamats and patah), written with fontTools' feature compiler.
# The variants, each the base with one change:
#   moved        bet's anchor for qamats moved by the file's "moved" line;
#   composed     a "ccmp" ligature draws bet and dagesh as one glyph,
#                "betdagesh", skipping other marks between them;
#   unpositioned no GPOS at all (the shaper's fallback places the marks);
#   missing      qamats not in the character map;
#   failed       the glyphs of qof and holam do not load;
#   drawn        no mark positioning (a GPOS with only an empty kerning
#                feature, so that the shaper does not place the marks by its
#                fallback either): each point's outline is drawn where the
#                base font's anchors put it on bet, moved by bet's anchor
#                less the point's, to the left of a zero-advance origin;
#   wide         bet 40 units wider, its outline unchanged;
#   nodagesh     "composed" with dagesh not in the character map;
#   composedfailed "composed" with holam's glyph not loading.
TEXT_FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                            "text-fixture.txt")


def read_text_fixture(path=TEXT_FIXTURE):
    glyphs = {}  # name: (code or None, advance, rectangles), in order
    marks = {}   # name: its attaching anchor
    bases = {}   # (letter, mark): anchor
    mkmk = {}    # (mark, mark2): anchor
    moved = {}   # (letter, mark): change
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            kind, rest = words[0], words[1:]
            if kind in ("glyph", "mark"):
                name, code = rest[0], rest[1]
                numbers = [int(w) for w in rest[2:]]
                if kind == "mark":
                    marks[name] = tuple(numbers[:2])
                    advance, numbers = 0, numbers[2:]
                else:
                    advance, numbers = numbers[0], numbers[1:]
                assert len(numbers) % 4 == 0, line
                boxes = [tuple(numbers[i:i + 4])
                         for i in range(0, len(numbers), 4)]
                glyphs[name] = (None if code == "-" else int(code[2:], 16),
                                advance, boxes)
            elif kind in ("base", "mkmk", "moved"):
                table = {"base": bases, "mkmk": mkmk, "moved": moved}[kind]
                table[(rest[0], rest[1])] = (int(rest[2]), int(rest[3]))
            else:
                raise ValueError("unknown line: " + line)
    return glyphs, marks, bases, mkmk, moved


def text_features(glyphs, marks, bases, mkmk, compose, position,
                  empty_gpos=False):
    """The feature file of one text font."""
    def anchor(point):
        return "<anchor %d %d>" % point

    letters = [g for g in glyphs if g not in marks and g != ".notdef"
               and g != "space"]
    lines = ["languagesystem DFLT dflt;", "languagesystem hebr dflt;", ""]
    for mark, point in marks.items():
        lines.append("markClass %s %s @%s;" % (mark, anchor(point), mark))
    lines.append("")
    if compose:
        lines += ["@composing = [dagesh];",
                  "lookup compose {",
                  "  lookupflag UseMarkFilteringSet @composing;",
                  "  sub bet dagesh by betdagesh;",
                  "} compose;",
                  "feature ccmp { lookup compose; } ccmp;", ""]
    if position:
        lines.append("feature mark {")
        for letter in letters:
            pairs = [(m, p) for (l, m), p in bases.items() if l == letter]
            if pairs:
                lines.append("  pos base %s %s;" % (letter, " ".join(
                    "%s mark @%s" % (anchor(p), m) for m, p in pairs)))
        lines += ["} mark;", "", "feature mkmk {"]
        for (mark, mark2), point in mkmk.items():
            lines.append("  pos mark %s %s mark @%s;" % (mark, anchor(point),
                                                         mark2))
        lines += ["} mkmk;", ""]
    elif empty_gpos:
        lines += ["feature kern {", "  pos space space 0;", "} kern;", ""]
    lines += ["table GDEF {",
              "  GlyphClassDef [%s], , [%s], ;" % (" ".join(letters),
                                                  " ".join(marks)),
              "} GDEF;"]
    return "\n".join(lines) + "\n"


def build_text(name, glyphs, marks, bases, mkmk, cmap, compose=False,
               position=True, empty_gpos=False):
    order = list(glyphs)
    fb = font_builder(
        order, [unicode_bmp(cmap)],
        {g: rectangles(boxes) for g, (_, _, boxes) in glyphs.items()},
        {g: (adv, min((b[0] for b in boxes), default=0))
         for g, (_, adv, boxes) in glyphs.items()},
        {"familyName": "Glyphmere Text " + name.capitalize(),
         "styleName": "Regular", "version": "Version 1.000"})
    # As for the sheet's fonts: a control value program that does nothing,
    # so that the native mode only scales the outlines.
    fb.font["prep"] = raw_table("prep", bytes([0xB0, 0x00, 0x21]))
    addOpenTypeFeaturesFromString(
        fb.font, text_features(glyphs, marks, bases, mkmk, compose, position,
                               empty_gpos))
    return fb


def write_text_fonts(outdir):
    def path(name):
        return os.path.join(outdir, "text-" + name + ".ttf")

    glyphs, marks, bases, mkmk, moved = read_text_fixture()
    order = list(glyphs)
    cmap = {code: g for g, (code, _, _) in glyphs.items() if code is not None}

    save(build_text("base", glyphs, marks, bases, mkmk, cmap), path("base"))

    shifted = dict(bases)
    for key, (dx, dy) in moved.items():
        x, y = bases[key]
        shifted[key] = (x + dx, y + dy)
    save(build_text("moved", glyphs, marks, shifted, mkmk, cmap),
         path("moved"))

    save(build_text("composed", glyphs, marks, bases, mkmk, cmap,
                    compose=True), path("composed"))
    save(build_text("unpositioned", glyphs, marks, bases, mkmk, cmap,
                    position=False), path("unpositioned"))

    without_qamats = {c: g for c, g in cmap.items() if g != "qamats"}
    save(build_text("missing", glyphs, marks, bases, mkmk, without_qamats),
         path("missing"))

    save(build_text("failed", glyphs, marks, bases, mkmk, cmap),
         path("failed"),
         lambda data: break_glyph(break_glyph(data, "qof", order), "holam",
                                  order))

    drawn = dict(glyphs)
    for mark, (mx, my) in marks.items():
        if ("bet", mark) not in bases:
            continue
        bx, by = bases[("bet", mark)]
        code, advance, boxes = glyphs[mark]
        dx, dy = bx - mx, by - my
        drawn[mark] = (code, advance, [(x0 + dx, y0 + dy, x1 + dx, y1 + dy)
                                       for x0, y0, x1, y1 in boxes])
    save(build_text("drawn", drawn, marks, bases, mkmk, cmap, position=False,
                    empty_gpos=True), path("drawn"))

    wide = dict(glyphs)
    code, advance, boxes = glyphs["bet"]
    wide["bet"] = (code, advance + 40, boxes)
    save(build_text("wide", wide, marks, bases, mkmk, cmap), path("wide"))

    without_dagesh = {c: g for c, g in cmap.items() if g != "dagesh"}
    save(build_text("nodagesh", glyphs, marks, bases, mkmk, without_dagesh,
                    compose=True), path("nodagesh"))
    save(build_text("composedfailed", glyphs, marks, bases, mkmk, cmap,
                    compose=True), path("composedfailed"),
         lambda data: break_glyph(data, "holam", order))


def main(argv):
    if len(argv) != 2:
        sys.exit("usage: make_fixture_fonts.py OUTDIR")
    outdir = argv[1]
    os.makedirs(outdir, exist_ok=True)

    letters_at_f000 = {c + SYMBOL_OFFSET: "sym" for c in LETTERS}
    fonts = {
        # Only a (3,0) subtable, holding the letters in the private-use page,
        # and gimel also at its own code (so the first lookup must win).
        "symbol-only.ttf": [symbol({**letters_at_f000, GIMEL: "uni"})],
        # The variation-sequence subtable first: FreeType makes the (3,1) one
        # current on open, and the symbol one between them shows a walk that
        # went on past the refused subtable.
        "format14-first.ttf": [variation_subtable(), symbol({ALEF: "sym"}),
                               unicode_bmp()],
        "symbol-then-unicode.ttf": [symbol({ALEF: "sym"}), unicode_bmp()],
        "unicode-then-symbol.ttf": [unicode_bmp(), symbol({ALEF: "sym"})],
        # A Macintosh Roman subtable, which the walk passes over, before the
        # symbol one.
        "mac-then-symbol.ttf": [subtable(6, 1, 0, {0x41: "uni"}),
                                symbol(letters_at_f000)],
        # Nothing the walk takes.
        "mac-only.ttf": [subtable(6, 1, 0, {0x41: "uni"})],
        # A full-range Unicode subtable: U+1234 is missing and its retry at
        # U+10234 is mapped, while the 16-bit wrap of that code (U+0234) maps
        # to another glyph.
        "ucs4.ttf": [subtable(12, 3, 10, {0x10234: "sym", 0x0234: "uni"})],
    }
    for name, subtables in fonts.items():
        save(build(name, subtables), os.path.join(outdir, name))

    fb = build("bitmap-strike.ttf", [unicode_bmp({ALEF: "bits"})])
    eblc, ebdt = strike_tables(GLYPH_ORDER.index("bits"))
    fb.font["EBLC"] = raw_table("EBLC", eblc)
    fb.font["EBDT"] = raw_table("EBDT", ebdt)
    save(fb, os.path.join(outdir, "bitmap-strike.ttf"))

    # Ink above the advance box and below the baseline, for the painter.
    save(build("tall-glyph.ttf", [unicode_bmp({ALEF: "tall"})]),
         os.path.join(outdir, "tall-glyph.ttf"))

    fb = build("broken-glyph.ttf", [unicode_bmp({ALEF: "broken"})])
    save(fb, os.path.join(outdir, "broken-glyph.ttf"),
         lambda data: break_glyph(data, "broken"))

    write_sheet_fonts(outdir)
    write_text_fonts(outdir)


if __name__ == "__main__":
    main(sys.argv)
