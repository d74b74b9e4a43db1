#!/usr/bin/python3
"""Writes fuzz_text's own seeds: small fonts with Hebrew letters, points and
the positioning that shaping applies to them, each followed by a line of
text and the bytes that choose the size and the rendering
(tools/fuzz_text_input.h).

    make_text_seeds.py OUTDIR

The fonts ("pointed", "composed", "far-marks") have rectangle glyphs at
1000 units per em:
  pointed    bet, shin and lamed with mark-to-base anchors for dagesh,
             qamats, shin dot and meteg, and a mark-to-mark anchor on qamats
             for meteg, as real Hebrew fonts have;
  composed   the same, and bet with dagesh substituted by one glyph;
  far-marks  the same as pointed but bet's anchors 30 em away: dagesh
             30 em to the right of bet, qamats 30 em below it, as a damaged
             font can put its marks; at 100 px that is 3000 px, far past
             the bound of 4 em and 8 px within which the picture draws.
The test that replays the seeds (tests/sheet_core/text_seeds_test.cpp)
keeps FAR_* in step.

Needs Debian's python3-fonttools (run with /usr/bin/python3).
"""

import os
import sys

from fontTools.feaLib.builder import addOpenTypeFeaturesFromString
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

UNITS_PER_EM = 1000

# name: (code point or None, advance, box (xmin, ymin, xmax, ymax)).
GLYPHS = {
    ".notdef": (None, 600, (100, 0, 500, 700)),
    "space": (0x0020, 400, None),
    "bet": (0x05D1, 600, (50, 0, 550, 600)),
    "shin": (0x05E9, 700, (50, 0, 650, 600)),
    "lamed": (0x05DC, 500, (50, 0, 450, 900)),
    "dagesh": (0x05BC, 0, (-40, -40, 40, 40)),
    "qamats": (0x05B8, 0, (-100, -60, 100, 0)),
    "shindot": (0x05C1, 0, (-40, -40, 40, 40)),
    "meteg": (0x05BD, 0, (-10, -120, 10, 0)),
    "betdagesh": (0xFB31, 600, (50, 0, 550, 600)),
}

# Bet's anchors in far-marks, in font units.
FAR_DAGESH_X = 30000
FAR_QAMATS_Y = -30000

FEATURES = """
languagesystem DFLT dflt;
languagesystem hebr dflt;
table GDEF {
  GlyphClassDef [bet shin lamed betdagesh space], , [dagesh qamats shindot meteg], ;
} GDEF;
markClass dagesh <anchor 0 0> @CENTER;
markClass shindot <anchor 0 0> @ABOVE;
markClass qamats <anchor 0 0> @BELOW;
markClass meteg <anchor 0 0> @METEG;
feature mark {
  pos base bet <anchor %(dagesh_x)d 300> mark @CENTER <anchor 300 %(qamats_y)d> mark @BELOW
      <anchor 150 -20> mark @METEG;
  pos base shin <anchor 350 300> mark @CENTER <anchor 620 680> mark @ABOVE
      <anchor 350 -20> mark @BELOW;
  pos base lamed <anchor 250 300> mark @CENTER <anchor 250 -20> mark @BELOW;
  pos base betdagesh <anchor 300 -20> mark @BELOW;
} mark;
feature mkmk {
  pos mark qamats <anchor 60 -60> mark @METEG;
} mkmk;
"""

COMPOSE = """
feature ccmp {
  sub bet dagesh by betdagesh;
} ccmp;
"""


def build(features):
    fb = FontBuilder(UNITS_PER_EM, isTTF=True)
    order = list(GLYPHS)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(
        {cp: name for name, (cp, _, _) in GLYPHS.items() if cp is not None})
    glyphs = {}
    for name, (_, _, box) in GLYPHS.items():
        pen = TTGlyphPen(None)
        if box is not None:
            x0, y0, x1, y1 = box
            pen.moveTo((x0, y0))
            pen.lineTo((x0, y1))
            pen.lineTo((x1, y1))
            pen.lineTo((x1, y0))
            pen.closePath()
        glyphs[name] = pen.glyph()
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({
        name: (advance, box[0] if box else 0)
        for name, (_, advance, box) in GLYPHS.items()
    })
    fb.setupHorizontalHeader(ascent=900, descent=-300)
    fb.setupNameTable({"familyName": "Text Seed", "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=900, sTypoDescender=-300, usWinAscent=900,
                usWinDescent=300)
    fb.setupPost()
    addOpenTypeFeaturesFromString(fb.font, features)
    return fb.font


# The tail of a seed: the text's UTF-8, its length, the size bytes (below
# 0xE0 the size is 1 + low % 48; from 0xE0 on, 1 + the pair % 256) and the
# rendering byte (hinting in the low three bits, interpreter in the next two).
def tail(text, size_high, size_low, rendering):
    data = text.encode("utf-8")
    assert len(data) <= 128
    return data + bytes([len(data), size_high, size_low, rendering])


BET_POINTED = "\u05D1\u05BC\u05B8\u05BD"  # bet, dagesh, qamats, meteg
LINES = [
    BET_POINTED + "\u05E9\u05C1\u05B8 \u05DC\u05BC",
    "\u05E9\u05C1\u05BC \u05D1\u05BC",
]


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    outdir = argv[1]
    os.makedirs(outdir, exist_ok=True)
    pointed = dict(dagesh_x=300, qamats_y=-20)
    far = dict(dagesh_x=FAR_DAGESH_X, qamats_y=FAR_QAMATS_Y)
    fonts = {
        "pointed": FEATURES % pointed,
        "composed": FEATURES % pointed + COMPOSE,
        "far-marks": FEATURES % far,
    }
    # 20 px native; 12 px light on interpreter 35; 100 px mono on 40.
    tails = {
        "20px": (0x00, 19, 0x00),
        "12px-light-35": (0x00, 11, 0x0A),
        "100px-mono-40": (0xE0, 99, 0x13),
    }
    for name, features in fonts.items():
        font = build(features)
        path = os.path.join(outdir, name + ".ttf.tmp")
        font.save(path)
        with open(path, "rb") as f:
            data = f.read()
        os.remove(path)
        for k, line in enumerate(LINES, 1):
            for tail_name, (high, low, rendering) in tails.items():
                seed = os.path.join(outdir, "%s-%d-%s" % (name, k, tail_name))
                with open(seed, "wb") as f:
                    f.write(data + tail(line, high, low, rendering))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
