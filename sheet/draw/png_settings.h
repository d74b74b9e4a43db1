// How the pictures are compressed: settings of their own, so that the
// options carry them without the writer.
#ifndef GLYPHMERE_SHEET_PNG_SETTINGS_H
#define GLYPHMERE_SHEET_PNG_SETTINGS_H

namespace sheet {

// How the picture is compressed. The defaults were chosen by measurement
// (bench/README.md): the Up filter, which turns the rows a cell repeats
// (its box's sides, the background between glyphs) into runs of zeros at
// no cost that shows; and compression in pieces on the workers at zlib's
// fastest level, since one stream through libpng costs more than all the
// rest of the run, and the picture is mostly flat runs that the fastest
// matching finds at once.
struct PngSettings {
  int level = 1;     // zlib's, for libpng's rows and the pieces
  int strategy = 0;  // zlib's: Z_DEFAULT_STRATEGY; 3 is Z_RLE
  // libpng's filter mask, which libpng's rows choose from a scanline at a
  // time. The pieces know Up alone: with Up in the mask every scanline that
  // has the one above at hand is filtered Up, else none is filtered.
  int filters = 0x28;  // PNG_FILTER_NONE | PNG_FILTER_UP
  bool pieces = true;
};

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_PNG_SETTINGS_H
