// How the pictures are compressed: settings of their own, so that the
// options carry them without the writer.
#ifndef GLYPHMERE_SHEET_PNG_SETTINGS_H
#define GLYPHMERE_SHEET_PNG_SETTINGS_H

namespace sheet {

// How the picture is compressed. The defaults were chosen by measurement
// (bench/README.md): the Up filter, which turns the rows a cell repeats
// (its box's sides, the background between glyphs) into runs of zeros at
// no cost that shows; and compression in pieces on the workers with zlib's
// fastest matching, since one stream through libpng costs more than all
// the rest of the run, and the picture is mostly flat runs that the
// fastest matching finds at once. That matching is given a longer search
// (Match below): the text that lines are drawn in repeats from one line
// to the next, further back than the four strings zlib's fastest level
// looks at.
struct PngSettings {
  // zlib's deflateTune for the pieces' fast matching (levels 1 to 3): a
  // match that long or longer ends the search, strings of matches up to
  // `insert` long are entered in the search's table, and up to `chain`
  // earlier strings are tried. All 0: the level's own.
  struct Match {
    int insert = 0, nice = 0, chain = 0;
  };

  int level = 1;     // zlib's, for libpng's rows and the pieces
  int strategy = 0;  // zlib's: Z_DEFAULT_STRATEGY; 3 is Z_RLE
  // libpng's filter mask, which libpng's rows choose from a scanline at a
  // time. The pieces know Up alone: with Up in the mask every scanline that
  // has the one above at hand is filtered Up, else none is filtered.
  int filters = 0x28;  // PNG_FILTER_NONE | PNG_FILTER_UP
  bool pieces = true;
  Match match = {16, 258, 32};
};

}  // namespace sheet

#endif  // GLYPHMERE_SHEET_PNG_SETTINGS_H
