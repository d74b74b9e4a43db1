// Reading plain dialog templates: a DLGTEMPLATE header with its menu, class,
// caption and font fields, then one DWORD-aligned DLGITEMTEMPLATE record per
// control with its class, title and creation data. Offsets are counted from
// the start of the template, which the resource loader hands over DWORD
// aligned, so the alignment rules hold for the offsets themselves.
#include "dialog_template.h"

#include <cstdint>

namespace glyphmere {
namespace {

// A cursor over the template bytes that refuses to move past the end.
class Reader {
 public:
  Reader(const unsigned char* data, size_t size) : data_(data), size_(size) {}

  bool Word(uint16_t* value) {
    if (offset_ > size_ || size_ - offset_ < 2) return false;
    *value = static_cast<uint16_t>(data_[offset_] | (data_[offset_ + 1] << 8));
    offset_ += 2;
    return true;
  }

  bool Short(int16_t* value) {
    uint16_t word;
    if (!Word(&word)) return false;
    *value = static_cast<int16_t>(word);
    return true;
  }

  bool Dword(DWORD* value) {
    uint16_t low, high;
    if (!Word(&low) || !Word(&high)) return false;
    *value = static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16);
    return true;
  }

  // A zero-terminated UTF-16 string; the terminator is consumed.
  bool String(std::u16string* text) {
    text->clear();
    while (true) {
      uint16_t unit;
      if (!Word(&unit)) return false;
      if (unit == 0) return true;
      text->push_back(static_cast<char16_t>(unit));
    }
  }

  // A menu, class or title field. With `zero_is_none`, a lone 0x0000 means
  // "no value" (menu and class of the dialog); otherwise it is an empty
  // string (control titles).
  bool Name(TemplateName* name, bool zero_is_none) {
    size_t start = offset_;
    uint16_t first;
    if (!Word(&first)) return false;
    if (first == 0xFFFF) {
      name->kind = TemplateName::Kind::kOrdinal;
      return Word(&name->ordinal);
    }
    if (first == 0 && zero_is_none) {
      name->kind = TemplateName::Kind::kNone;
      return true;
    }
    offset_ = start;
    name->kind = TemplateName::Kind::kString;
    return String(&name->text);
  }

  bool Bytes(size_t count, std::vector<uint8_t>* bytes) {
    if (offset_ > size_ || size_ - offset_ < count) return false;
    bytes->assign(data_ + offset_, data_ + offset_ + count);
    offset_ += count;
    return true;
  }

  void AlignDword() { offset_ = (offset_ + 3) & ~static_cast<size_t>(3); }

 private:
  const unsigned char* data_;
  size_t size_;
  size_t offset_ = 0;
};

char16_t Upper(char16_t unit) {
  return (unit >= u'a' && unit <= u'z') ? static_cast<char16_t>(unit - 32)
                                        : unit;
}

bool SameName(const std::u16string& text, const char* name) {
  size_t i = 0;
  for (; i < text.size() && name[i] != '\0'; i++)
    if (Upper(text[i]) != static_cast<char16_t>(name[i])) return false;
  return i == text.size() && name[i] == '\0';
}

bool ParseItem(Reader* reader, DialogItemTemplate* item) {
  reader->AlignDword();
  if (!reader->Dword(&item->style) || !reader->Dword(&item->ex_style) ||
      !reader->Short(&item->x) || !reader->Short(&item->y) ||
      !reader->Short(&item->cx) || !reader->Short(&item->cy) ||
      !reader->Word(&item->id))
    return false;
  if (!reader->Name(&item->class_name, false) ||
      !reader->Name(&item->title, false))
    return false;
  item->control_class = ClassOf(item->class_name);
  // Creation data: a size word counting itself, then the bytes.
  uint16_t data_size;
  if (!reader->Word(&data_size)) return false;
  if (data_size == 0) return true;
  if (data_size < 2) return false;
  return reader->Bytes(data_size - 2u, &item->creation_data);
}

}  // namespace

// The predefined classes by atom and by name.
// clang-format off
const struct {
  uint16_t atom;
  const char* name;
  ControlClass control_class;
} kClasses[] = {
    {0x80, "BUTTON",    ControlClass::kButton},
    {0x81, "EDIT",      ControlClass::kEdit},
    {0x82, "STATIC",    ControlClass::kStatic},
    {0x83, "LISTBOX",   ControlClass::kListBox},
    {0x84, "SCROLLBAR", ControlClass::kScrollBar},
    {0x85, "COMBOBOX",  ControlClass::kComboBox},
};
// clang-format on

ControlClass ClassOf(const TemplateName& name) {
  for (const auto& entry : kClasses) {
    if (name.kind == TemplateName::Kind::kOrdinal && name.ordinal == entry.atom)
      return entry.control_class;
    if (name.kind == TemplateName::Kind::kString &&
        SameName(name.text, entry.name))
      return entry.control_class;
  }
  return ControlClass::kUnknown;
}

bool ParseDialogTemplate(const unsigned char* data, size_t size,
                         DialogTemplate* result) {
  if (data == nullptr || result == nullptr) return false;
  DialogTemplate parsed;
  Reader reader(data, size);
  uint16_t count;
  if (!reader.Dword(&parsed.style) || !reader.Dword(&parsed.ex_style))
    return false;
  // The extended form starts with version 1 and signature 0xFFFF where the
  // plain one has its style.
  if (parsed.style == 0xFFFF0001u) return false;
  if (!reader.Word(&count) || !reader.Short(&parsed.x) ||
      !reader.Short(&parsed.y) || !reader.Short(&parsed.cx) ||
      !reader.Short(&parsed.cy))
    return false;
  if (!reader.Name(&parsed.menu, true) ||
      !reader.Name(&parsed.window_class, true))
    return false;
  // The caption is a string; a lone 0x0000 is the empty caption.
  if (!reader.String(&parsed.caption)) return false;
  if (parsed.style & DS_SETFONT) {
    parsed.has_font = true;
    if (!reader.Word(&parsed.point_size) || !reader.String(&parsed.face_name))
      return false;
  }
  // The list grows as items are read: the count comes from the data and a
  // damaged one must not size anything before the items are there.
  for (uint16_t i = 0; i < count; i++) {
    DialogItemTemplate item;
    if (!ParseItem(&reader, &item)) return false;
    parsed.items.push_back(std::move(item));
  }
  *result = std::move(parsed);
  return true;
}

int MulDivRound(int a, int b, int c) {
  if (c == 0) return -1;
  int64_t product = static_cast<int64_t>(a) * b;
  int64_t half = (c > 0 ? c : -static_cast<int64_t>(c)) / 2;
  bool negative = (product < 0) != (c < 0);
  int64_t magnitude = (product < 0 ? -product : product);
  int64_t divisor = (c < 0 ? -static_cast<int64_t>(c) : c);
  int64_t quotient = (magnitude + half) / divisor;
  int64_t value = negative ? -quotient : quotient;
  if (value > INT32_MAX || value < INT32_MIN) return -1;
  return static_cast<int>(value);
}

int BaseUnitFromLetterWidth(int width) { return (width / 26 + 1) / 2; }

RECT ItemRect(const DialogUnits& units, int x, int y, int cx, int cy) {
  RECT rect;
  rect.left = units.X(x);
  rect.top = units.Y(y);
  rect.right = rect.left + units.X(cx);
  rect.bottom = rect.top + units.Y(cy);
  return rect;
}

}  // namespace glyphmere
