// Glyph rasterisation with FreeType. Every paint prepares the face, renders
// one glyph and converts it; nothing here keeps state between paints.
#include "engine/raster.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include FT_BITMAP_H

#include "Glyphmere.h"

void SetFaceSize(FT_Face face, int size) {
  // The size box is signed; FreeType takes the height unsigned, so a negative
  // size arrives as a huge one, which FreeType caps at 65535 pixels.
  FT_Set_Pixel_Sizes(face, 0, (FT_UInt)size);
}

// The first Unicode or symbol charmap in the face's own order becomes
// current. The walk stops there even when FreeType refuses that charmap (as
// it does a variation-sequence subtable), leaving the current one in place.
void SelectCharmap(FT_Face face) {
  for (int i = 0; i < face->num_charmaps; i++) {
    FT_CharMap charmap = face->charmaps[i];
    if (charmap->encoding == FT_ENCODING_UNICODE ||
        charmap->encoding == FT_ENCODING_MS_SYMBOL) {
      FT_Set_Charmap(face, charmap);
      return;
    }
  }
}

// A glyph that cannot be loaded or rendered is named on standard output with
// puts: the view stays usable, and the name is there for whoever started
// the program from a terminal.
FT_GlyphSlot CreateGlyphSlot(FT_Face face, wchar_t ch) {
  FT_ULong code = (FT_ULong)(WORD)ch;
  FT_UInt index = FT_Get_Char_Index(face, code);
  // Symbol fonts map their characters into the private-use page at 0xF000.
  if (index == 0) index = FT_Get_Char_Index(face, code + 0xF000);
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) {
    puts("FT_Load_Glyph");
    return NULL;
  }
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
    puts("FT_Render_Glyph");
    return NULL;
  }
  return face->glyph;
}

// Writes one image row: the complement of the coverage row (ink dark, no ink
// white) followed by white padding up to the stride. Eight pixels at a time,
// since this runs over every row of every glyph on every paint.
static void WriteGrayRow(BYTE* dst, const BYTE* src, unsigned width,
                         unsigned stride) {
  unsigned x = 0;
  for (; x + 8 <= width; x += 8) {
    uint64_t v;
    memcpy(&v, src + x, 8);
    v = ~v;
    memcpy(dst + x, &v, 8);
  }
  for (; x < width; x++) dst[x] = (BYTE)~src[x];
  memset(dst + width, 0xFF, stride - width);
}

// Turns a bitmap of another pixel mode into 256-level coverage in `gray`:
// FreeType's conversion for the packed modes, rescaled from its few levels to
// 0..255, and the alpha channel for colour bitmaps (into a buffer of our own,
// which *owned receives for free()). Returns FALSE for a mode it does not
// know.
static BOOL ConvertToCoverage(const FT_Bitmap* bitmap, FT_Bitmap* gray,
                              BYTE** owned) {
  switch (bitmap->pixel_mode) {
    case FT_PIXEL_MODE_MONO:
    case FT_PIXEL_MODE_GRAY2:
    case FT_PIXEL_MODE_GRAY4:
    case FT_PIXEL_MODE_LCD:
    case FT_PIXEL_MODE_LCD_V:
    case FT_PIXEL_MODE_GRAY: {
      if (FT_Bitmap_Convert(freetype, bitmap, gray, 1) != 0) return FALSE;
      int levels = gray->num_grays;
      if (levels > 1 && levels < 256) {
        // The converted bitmap keeps the source's row order, so its pitch
        // may be negative; every row is rescaled alike, in memory order.
        unsigned row_bytes =
            (unsigned)(gray->pitch < 0 ? -gray->pitch : gray->pitch);
        for (unsigned y = 0; y < gray->rows; y++) {
          BYTE* row = gray->buffer + (size_t)y * row_bytes;
          for (unsigned x = 0; x < gray->width; x++)
            row[x] = (BYTE)(row[x] * 255 / (levels - 1));
        }
      }
      gray->num_grays = 256;
      return TRUE;
    }
    case FT_PIXEL_MODE_BGRA: {
      unsigned pitch =
          (unsigned)(bitmap->pitch < 0 ? -bitmap->pitch : bitmap->pitch);
      if (pitch < bitmap->width * 4u) return FALSE;
      gray->rows = bitmap->rows;
      gray->width = bitmap->width;
      gray->pitch = (int)bitmap->width;
      gray->pixel_mode = FT_PIXEL_MODE_GRAY;
      gray->num_grays = 256;
      *owned = (BYTE*)malloc((size_t)bitmap->rows * bitmap->width);
      if (*owned == NULL) return FALSE;
      gray->buffer = *owned;
      for (unsigned y = 0; y < bitmap->rows; y++) {
        unsigned from = bitmap->pitch < 0 ? bitmap->rows - 1 - y : y;
        const BYTE* src = bitmap->buffer + (size_t)from * pitch;
        BYTE* dst = gray->buffer + (size_t)y * bitmap->width;
        for (unsigned x = 0; x < bitmap->width; x++) dst[x] = src[4 * x + 3];
      }
      return TRUE;
    }
    default:
      return FALSE;
  }
}

static void ReleaseCoverage(FT_Bitmap* converted, BYTE* owned) {
  if (owned != NULL) {
    free(owned);
    FT_Bitmap_Init(converted);
  } else {
    FT_Bitmap_Done(freetype, converted);
  }
}

HBITMAP ConvertToGrayscaleBitmap(FT_Bitmap bitmap) {
  // Nothing to draw (a space, or a render that left no buffer): no image.
  if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.buffer == NULL)
    return NULL;

  FT_Bitmap converted;
  FT_Bitmap_Init(&converted);
  BYTE* owned = NULL;
  BOOL is_gray =
      bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.num_grays == 256;
  if (!is_gray) {
    BOOL ok = ConvertToCoverage(&bitmap, &converted, &owned);
    bitmap = converted;
    if (!ok) {
      ReleaseCoverage(&converted, owned);
      return NULL;
    }
  }

  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
  } info;
  memset(&info, 0, sizeof(info));
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = (LONG)bitmap.width;
  info.header.biHeight = -(LONG)bitmap.rows;
  info.header.biPlanes = 1;
  info.header.biBitCount = 8;
  info.header.biCompression = BI_RGB;
  for (int i = 0; i < 256; i++) {
    info.colors[i].rgbBlue = (BYTE)i;
    info.colors[i].rgbGreen = (BYTE)i;
    info.colors[i].rgbRed = (BYTE)i;
  }

  void* bits = NULL;
  HBITMAP image = CreateDIBSection(NULL, (const BITMAPINFO*)&info,
                                   DIB_RGB_COLORS, &bits, NULL, 0);
  if (image != NULL) {
    BITMAP object;
    GetObjectW(image, sizeof(BITMAP), &object);
    unsigned stride = (unsigned)object.bmWidthBytes;
    // A negative pitch means the rows are stored bottom-up: the buffer starts
    // at the last row.
    int pitch = bitmap.pitch;
    unsigned row_bytes = (unsigned)(pitch < 0 ? -pitch : pitch);
    unsigned width = bitmap.width < row_bytes ? bitmap.width : row_bytes;
    for (unsigned y = 0; y < bitmap.rows; y++) {
      unsigned from = pitch < 0 ? bitmap.rows - 1 - y : y;
      WriteGrayRow((BYTE*)bits + (size_t)y * stride,
                   bitmap.buffer + (size_t)from * row_bytes, width, stride);
    }
  }
  ReleaseCoverage(&converted, owned);
  return image;
}
