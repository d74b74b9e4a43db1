// View geometry: the drawing area below the control band, the pixel size that
// fits it, and where the glyph, its advance box and the outline go. Both the
// size handler and the painter derive everything from the client rectangle.
#ifndef GLYPHMERE_ENGINE_GEOMETRY_H
#define GLYPHMERE_ENGINE_GEOMETRY_H

#include <windows.h>

// Height of the band at the top of the client area that holds the controls.
#define CONTROL_BAND_HEIGHT 40

RECT GetDrawingArea(const RECT* client);
int GetFittedSize(const RECT* area);
POINT GetPenOrigin(const RECT* area, int size);
// The advance box (right and bottom exclusive) for the pen origin, size and
// advance in whole pixels.
RECT GetAdvanceBox(POINT origin, int size, int advance);
// The rectangle handed to Rectangle() for the outline: one column wider than
// the advance box, since Rectangle leaves out its right and bottom edges.
RECT GetOutlineRect(POINT origin, int size, int advance);
// Top-left corner of the glyph image, from the bitmap offsets (top counted
// upward from the baseline).
POINT GetGlyphImageOrigin(POINT origin, int bitmap_left, int bitmap_top);
// Whole pixels of an advance in 26.6 fixed point, floored.
int GetAdvancePixels(long advance);

#endif  // GLYPHMERE_ENGINE_GEOMETRY_H
