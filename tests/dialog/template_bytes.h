// Dialog template bytes written field by field, for the templates the
// program does not carry: damaged ones, and dialogs placed or styled
// otherwise than the comparison dialog.
#ifndef GLYPHMERE_TESTS_DIALOG_TEMPLATE_BYTES_H
#define GLYPHMERE_TESTS_DIALOG_TEMPLATE_BYTES_H

#include <windows.h>

#include <cstdint>
#include <vector>

namespace dialog_test {

class Bytes {
 public:
  Bytes& Word(uint16_t value) {
    bytes.push_back(static_cast<unsigned char>(value & 0xFF));
    bytes.push_back(static_cast<unsigned char>(value >> 8));
    return *this;
  }
  Bytes& Dword(uint32_t value) {
    return Word(static_cast<uint16_t>(value & 0xFFFF))
        .Word(static_cast<uint16_t>(value >> 16));
  }
  Bytes& String(const char16_t* text) {
    for (; *text != 0; text++) Word(*text);
    return Word(0);
  }
  Bytes& Align() {
    while (bytes.size() % 4 != 0) bytes.push_back(0);
    return *this;
  }
  // A dialog header without font: style, no extended style, `count` items,
  // at (x, y), cx x cy units, no menu, default class, caption "T".
  Bytes& Header(uint32_t style, uint16_t count, int16_t x = 0, int16_t y = 0,
                int16_t cx = 10, int16_t cy = 10) {
    return Dword(style)
        .Dword(0)
        .Word(count)
        .Word(static_cast<uint16_t>(x))
        .Word(static_cast<uint16_t>(y))
        .Word(static_cast<uint16_t>(cx))
        .Word(static_cast<uint16_t>(cy))
        .Word(0)
        .Word(0)
        .String(u"T");
  }
  // An item with an atom class and a string title, up to its creation data.
  Bytes& Item(uint16_t id, uint16_t atom, const char16_t* title) {
    Align();
    return Dword(WS_CHILD | WS_VISIBLE)
        .Dword(0)
        .Word(1)
        .Word(2)
        .Word(3)
        .Word(4)
        .Word(id)
        .Word(0xFFFF)
        .Word(atom)
        .String(title);
  }
  std::vector<unsigned char> bytes;
};

}  // namespace dialog_test

#endif  // GLYPHMERE_TESTS_DIALOG_TEMPLATE_BYTES_H
