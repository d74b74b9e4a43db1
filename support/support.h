// What the tests, the benchmark and the tools share to run the program's
// pieces without starting the program: the demo font set, the program's
// faces and character list set up as WinMain sets them, a dialog runner that
// keeps the message log, waiting until a dialog has settled, and the glyph
// view driven through the program's own handlers and captured. Speaks Win32
// and the layer's testing interface only (and FreeType, for the reference
// rendering of a glyph).
#ifndef GLYPHMERE_SUPPORT_SUPPORT_H
#define GLYPHMERE_SUPPORT_SUPPORT_H

#include <windows.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <functional>
#include <string>
#include <vector>

#include "platform/testing/layer_testing.h"

namespace support {

using glyphmere::testing::Image;
using glyphmere::testing::MessageRecord;

// An instance handle for the calls that want one; the program's resources
// are linked in, so any handle names them.
HINSTANCE Instance();

// ---------------------------------------------------------------------------
// Fonts and faces.

// Six font files indexed [source][bold], source in the order of the source
// list (0 Win, 1 Ros, 2 Wine).
struct FontSet {
  std::string files[3][2];
};

// The demo font set of scripts/demo-fonts.txt: the Debian fonts that stand
// in for the six files. Empty paths when the file cannot be read.
const FontSet& DemoFonts();
// The local names of the six files, [source][bold] ("win-tahoma.ttf", ...),
// from the program's table.
const FontSet& LocalNames();
// The six files of a folder, under their local names.
FontSet FontsIn(const std::string& folder);
// The same file for all six faces.
FontSet OneFont(const std::string& file);

// Starts FreeType, opens the six faces into the program's globals, loads the
// character list from the resources and puts the current character at 0,
// as WinMain does. The faces are opened by the program's own rule
// (OpenFontFiles) from a folder of links to the six files under their local
// names, made for the call and removed after it. False if FreeType cannot
// start or a face cannot be opened (nothing stays open then; the program's
// message is on standard error).
bool OpenFaces(const FontSet& fonts);
// Ends FreeType, which closes the faces.
void CloseFaces();

// The index of a code point in the character list, or -1.
int CharacterIndex(WCHAR ch);

// FreeType's own chain for one glyph, as the program asks for it but written
// from FreeType's interface alone (the reference the painting tests and the
// benchmark measure the program against): the size set with a width of 0,
// the first Unicode or symbol charmap made current, the lookup retried at
// 0xF000 up, default load flags, normal render. The glyph is in
// face->glyph; false when loading or rendering failed.
bool FreeTypeGlyph(FT_Face face, int size, WCHAR ch);

// ---------------------------------------------------------------------------
// Running dialogs.

// Runs dialog template 1 with `procedure` and a message log, calling `body`
// inside the modal loop once the first WM_PAINT has arrived. Returns
// DialogBoxParamW's result: kHookReturned when `body` returned with the
// dialog still running, kNeverPainted when the first paint never came and
// `body` did not run. The log lives until the dialog has ended; code that
// reads LastDialogMessages afterwards keeps a MessageLog of its own around
// the call.
constexpr INT_PTR kNeverPainted = -3;
INT_PTR RunDialog(DLGPROC procedure, const std::function<void(HWND)>& body,
                  LPARAM param = 0);
// Runs the program's own dialog (DialogProc) the same way and ends it with
// IDCANCEL after `body`; false when `body` did not run. The message log is
// dropped once the first paint has arrived, so that a long run (the
// benchmark's) keeps nothing; Count and WaitForPaints need RunDialog.
bool WithProgramDialog(const std::function<void(HWND)>& body);

// Handles events until nothing the last change caused is pending: posted
// calls, size reports and paints.
void Settle();

int Count(const std::vector<MessageRecord>& messages, UINT message);
int Count(HWND dialog, UINT message);
// WM_COMMAND records with this identifier and notification code.
int Commands(const std::vector<MessageRecord>& messages, int id, UINT code);
// Waits for WM_PAINT number `count` of the dialog; false after a timeout.
bool WaitForPaints(HWND dialog, int count);
// The text of a dialog item.
std::u16string ItemText(HWND dialog, int id);

// ---------------------------------------------------------------------------
// The glyph view.

// What the user chose: the controls' contents and the current character.
struct ViewState {
  int source = 0;
  bool bold = false;
  int character = 0;  // index into the character list
  bool typed_size = false;
  int size = 0;  // written to the size box when typed_size
};

// Gives the dialog a client area of width x height (the size box then holds
// the fitted size the program wrote; a dialog that has that size already is
// resized away and back) and waits for it. Returns false when the client
// area did not reach that size.
bool ResizeView(HWND dialog, int width, int height);
// Brings the dialog's controls and current character to `state` the way a
// user does (the source list by keyboard, "Bold" and "<" ">" by clicks, the
// size through the size box), so that the program's own handlers ask for
// the repaints, then settles: the view is what the program painted.
void ApplyState(HWND dialog, const ViewState& state);
// ResizeView, then ApplyState.
bool ShowView(HWND dialog, int width, int height, const ViewState& state);

// ---------------------------------------------------------------------------
// Pictures.

// Writes `image` as an 8-bit RGB PNG; false when the file cannot be written.
bool WritePng(const std::string& path, const Image& image);

}  // namespace support

#endif  // GLYPHMERE_SUPPORT_SUPPORT_H
