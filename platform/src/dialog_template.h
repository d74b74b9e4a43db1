// Dialog templates in their compiled form (the plain DLGTEMPLATE layout that
// the resource compiler writes) and the dialog-unit arithmetic that turns
// their coordinates into pixels. No toolkit here: the dialog manager builds
// its windows from what these functions return.
#ifndef GLYPHMERE_PLATFORM_DIALOG_TEMPLATE_H
#define GLYPHMERE_PLATFORM_DIALOG_TEMPLATE_H

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace glyphmere {

// A menu, class or title field: nothing, an ordinal (0xFFFF then a WORD), or
// a zero-terminated UTF-16 string.
struct TemplateName {
  enum class Kind { kNone, kOrdinal, kString };
  Kind kind = Kind::kNone;
  uint16_t ordinal = 0;
  std::u16string text;
};

// The predefined control classes, from an atom or a class name.
enum class ControlClass {
  kButton,     // atom 0x80, "BUTTON"
  kEdit,       // 0x81, "EDIT"
  kStatic,     // 0x82, "STATIC"
  kListBox,    // 0x83, "LISTBOX"
  kScrollBar,  // 0x84, "SCROLLBAR"
  kComboBox,   // 0x85, "COMBOBOX"
  kUnknown,    // any other atom or registered class name
};

struct DialogItemTemplate {
  DWORD style = 0;
  DWORD ex_style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  uint16_t id = 0;
  TemplateName class_name;
  ControlClass control_class = ControlClass::kUnknown;
  TemplateName title;
  std::vector<uint8_t> creation_data;  // without its leading size word
};

struct DialogTemplate {
  DWORD style = 0;
  DWORD ex_style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  TemplateName menu;
  TemplateName window_class;
  std::u16string caption;
  bool has_font = false;  // DS_SETFONT
  uint16_t point_size = 0;
  std::u16string face_name;
  std::vector<DialogItemTemplate> items;
};

// Reads a plain dialog template of `size` bytes. Every field is checked
// against the end of the data: a truncated or damaged template (or the
// extended form, which our resource compiler does not write) gives false and
// nothing is read past `size`.
bool ParseDialogTemplate(const unsigned char* data, size_t size,
                         DialogTemplate* result);

// The class of a class field: atoms 0x80..0x85, or the predefined names
// matched without regard to case.
ControlClass ClassOf(const TemplateName& name);

// a * b / c rounded half away from zero, computed in 64 bits; -1 when c is 0
// (MulDiv's rules).
int MulDivRound(int a, int b, int c);

// Horizontal base unit from the pixel width of the 52 letters A..Z a..z:
// their average width rounded as the platform does, (width / 26 + 1) / 2.
int BaseUnitFromLetterWidth(int width);

// Dialog units to pixels for base units (base_x, base_y): x * base_x / 4 and
// y * base_y / 8, each rounded.
struct DialogUnits {
  int base_x = 0;
  int base_y = 0;
  int X(int dlu) const { return MulDivRound(dlu, base_x, 4); }
  int Y(int dlu) const { return MulDivRound(dlu, base_y, 8); }
};

// The pixel rectangle of an item: the left and top edges converted, and the
// width and height converted on their own, as the dialog manager creates
// controls.
RECT ItemRect(const DialogUnits& units, int x, int y, int cx, int cy);

}  // namespace glyphmere

#endif  // GLYPHMERE_PLATFORM_DIALOG_TEMPLATE_H
