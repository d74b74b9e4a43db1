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
// The part of an image of `width` x `rows` pixels with its top-left corner
// at `corner` that falls inside `clip`, in the image's own pixels (right
// and bottom exclusive); empty (right == left) when none does.
RECT GetVisibleImageRect(POINT corner, int width, int rows, const RECT* clip);
// The parts of `box` that `image` does not cover, at most four (the band
// above the image, the band below it, and left and right of it between
// them), none of them empty; returns how many went into `parts`.
int GetBoxOutsideImage(const RECT* box, const RECT* image, RECT parts[4]);

#endif  // GLYPHMERE_ENGINE_GEOMETRY_H
