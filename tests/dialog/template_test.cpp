// Dialog templates as compiled, damaged templates, dialog-unit arithmetic
// and the integer text of dialog controls: the parts of the dialog manager
// that need no window.
#include <dlgs.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/src/dialog_numbers.h"
#include "platform/src/dialog_template.h"
#include "platform/src/resources.h"
#include "template_bytes.h"

namespace {

using dialog_test::Bytes;
using glyphmere::ControlClass;
using glyphmere::DialogTemplate;
using glyphmere::TemplateName;

// Parses a copy of the bytes and reports whether the parser took them. The tests reuse one `out`
// across several calls, so after a refusal they look at the result only, not at what `out` holds.
bool ParseCopy(const std::vector<unsigned char>& bytes, DialogTemplate* out) {
  // An exact-size heap copy, so that a read past the end is caught by the
  // address sanitizer.
  std::unique_ptr<unsigned char[]> exact(new unsigned char[bytes.size()]);
  // An empty vector may give a null data(), which memcpy must not get even for zero bytes. The
  // zero-length array still yields a pointer that is not null, so the cut to 0 bytes reaches the
  // parser as size 0.
  if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
  return glyphmere::ParseDialogTemplate(exact.get(), bytes.size(), out);
}

// Copies the dialog resource with ordinal 1 out of the program, so that tests can cut it. A failed
// lookup gives an empty vector instead of a test failure, so callers have to assert on the bytes
// or on the parse.
std::vector<unsigned char> CompiledTemplate() {
  glyphmere::ResourceData data;
  if (!glyphmere::FindResourceData(glyphmere::kResourceDialog,
                                   MAKEINTRESOURCEW(1), &data))
    return {};
  return std::vector<unsigned char>(data.data, data.data + data.size);
}

// One control as the parser should report it. The position in kItems is part of the expectation:
// items are compared index by index, and psh2 at x 130 comes before edt2 at x 110 because the
// template order counts, not the place on screen.
struct ExpectedItem {
  // Only labels failure messages; the parsed item is matched by its index and checked by id.
  const char* name;
  int id;
  const char16_t* class_name;
  ControlClass control_class;
  // The whole style word is compared, so one added or lost style bit fails the test.
  DWORD style;
  // In dialog units, not pixels. The height of 300 for cmb1 is more than the dialog's own 280
  // because it covers the list when dropped down.
  int x, y, cx, cy;
  const char16_t* title;
};

// The template of the comparison dialog, control by control.
const ExpectedItem kItems[] = {
    {"cmb1", 0x470, u"COMBOBOX", ControlClass::kComboBox, 0x50210243, 5, 5, 40,
     300, u""},
    {"edt1", 0x480, u"EDIT", ControlClass::kEdit, 0x50810000, 55, 5, 25, 15,
     u""},
    {"psh1", 0x400, u"BUTTON", ControlClass::kButton, 0x50010000, 85, 5, 20, 15,
     u"<"},
    {"psh2", 0x401, u"BUTTON", ControlClass::kButton, 0x50010000, 130, 5, 20,
     15, u">"},
    {"edt2", 0x481, u"EDIT", ControlClass::kEdit, 0x50810800, 110, 5, 15, 15,
     u""},
    {"chx1", 0x410, u"BUTTON", ControlClass::kButton, 0x50010003, 155, 5, 30,
     14, u"Bold"},
};

// Checks everything ahead of the items. The parse is asserted first, since the fields mean nothing
// after a refusal.
TEST(CompiledTemplate, HeaderIsTheComparisonDialog) {
  DialogTemplate parsed;
  ASSERT_TRUE(ParseCopy(CompiledTemplate(), &parsed));
  EXPECT_EQ(parsed.style, 0x00CF0840u);
  EXPECT_EQ(parsed.ex_style, 0u);
  EXPECT_EQ(parsed.x, 0);
  EXPECT_EQ(parsed.y, 0);
  // Sizes stay in dialog units here; at base units 7 by 14, 250 by 280 become 438 by 490 pixels.
  EXPECT_EQ(parsed.cx, 250);
  EXPECT_EQ(parsed.cy, 280);
  EXPECT_EQ(parsed.menu.kind, TemplateName::Kind::kNone);
  EXPECT_EQ(parsed.window_class.kind, TemplateName::Kind::kNone);
  EXPECT_EQ(parsed.caption, u"Glyphmere");
  // A template carries a point size and face name after its caption only when its style has
  // DS_SETFONT (0x40), and 0x00CF0840 has that bit.
  EXPECT_TRUE(parsed.has_font);
  EXPECT_EQ(parsed.point_size, 9);
  EXPECT_EQ(parsed.face_name, u"MS Shell Dlg");
  EXPECT_EQ(parsed.items.size(), std::size(kItems));
}

TEST(CompiledTemplate, ItemsInTabOrder) {
  DialogTemplate parsed;
  ASSERT_TRUE(ParseCopy(CompiledTemplate(), &parsed));
  // Has to stop the test on a mismatch, because the loop indexes parsed.items with the positions
  // of kItems.
  ASSERT_EQ(parsed.items.size(), std::size(kItems));
  for (size_t i = 0; i < std::size(kItems); i++) {
    const ExpectedItem& want = kItems[i];
    const glyphmere::DialogItemTemplate& item = parsed.items[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(item.id, want.id);
    EXPECT_EQ(item.style, want.style);
    EXPECT_EQ(item.ex_style, 0u);
    EXPECT_EQ(item.x, want.x);
    EXPECT_EQ(item.y, want.y);
    EXPECT_EQ(item.cx, want.cx);
    EXPECT_EQ(item.cy, want.cy);
    // Our resource compiler writes the class as a name, not an atom.
    EXPECT_EQ(item.class_name.kind, TemplateName::Kind::kString);
    EXPECT_EQ(item.class_name.text, want.class_name);
    // The parser keeps the class as written and also resolves it to a ControlClass; both are
    // checked, so an unrecognised name cannot hide behind correct text.
    EXPECT_EQ(item.control_class, want.control_class);
    EXPECT_EQ(item.title.kind, TemplateName::Kind::kString);
    EXPECT_EQ(item.title.text, want.title);
    EXPECT_TRUE(item.creation_data.empty());
  }
}

// Feeds every proper prefix of the compiled template to the parser, odd sizes included, which
// split a 16-bit word. The full size is left out because that one must parse.
TEST(DamagedTemplate, EveryTruncationIsRefused) {
  std::vector<unsigned char> full = CompiledTemplate();
  // Without this, a failed lookup would leave the loop with no sizes to try and the test would
  // pass having checked nothing.
  ASSERT_FALSE(full.empty());
  DialogTemplate parsed;
  // The last item ends with its creation data word; cutting anywhere before
  // it loses a field.
  for (size_t size = 0; size < full.size(); size++) {
    std::vector<unsigned char> cut(full.begin(), full.begin() + size);
    EXPECT_FALSE(ParseCopy(cut, &parsed)) << "cut to " << size << " bytes";
  }
}

// Each case departs from a readable template in one respect, named by `what`, so a failure tells
// which check the parser missed.
TEST(DamagedTemplate, BadFieldsAreRefused) {
  struct Case {
    const char* what;
    std::vector<unsigned char> bytes;
  };
  // One item, well formed, for reference.
  std::vector<unsigned char> good =
      Bytes().Header(WS_POPUP, 1).Item(7, 0x80, u"OK").Word(0).bytes;
  // The creation data word gives a size in bytes that includes its own two, so 1 is impossible,
  // and 40 asks for far more than the single word that follows. The extended form opens with the
  // words 1 and 0xFFFF; read as a plain header they would be the style 0xFFFF0001, so the parser
  // has to tell the two forms apart before it trusts the fields.
  std::vector<Case> cases = {
      {"more items than the data holds",
       Bytes().Header(WS_POPUP, 2).Item(7, 0x80, u"OK").Word(0).bytes},
      {"creation data size 1 (it counts its own word)",
       Bytes().Header(WS_POPUP, 1).Item(7, 0x80, u"OK").Word(1).bytes},
      {"creation data longer than the template",
       Bytes().Header(WS_POPUP, 1).Item(7, 0x80, u"OK").Word(40).Word(0).bytes},
      {"unterminated caption", Bytes()
                                   .Dword(WS_POPUP)
                                   .Dword(0)
                                   .Word(0)
                                   .Word(0)
                                   .Word(0)
                                   .Word(1)
                                   .Word(1)
                                   .Word(0)
                                   .Word(0)
                                   .Word('A')
                                   .bytes},
      {"font size without a face name", Bytes()
                                            .Dword(WS_POPUP | DS_SETFONT)
                                            .Dword(0)
                                            .Word(0)
                                            .Word(0)
                                            .Word(0)
                                            .Word(1)
                                            .Word(1)
                                            .Word(0)
                                            .Word(0)
                                            .Word(0)
                                            .Word(9)
                                            .bytes},
      {"ordinal menu cut after 0xFFFF", Bytes()
                                            .Dword(WS_POPUP)
                                            .Dword(0)
                                            .Word(0)
                                            .Word(0)
                                            .Word(0)
                                            .Word(1)
                                            .Word(1)
                                            .Word(0xFFFF)
                                            .bytes},
      {"the extended form", Bytes()
                                .Word(1)
                                .Word(0xFFFF)
                                .Dword(0)
                                .Dword(0)
                                .Dword(WS_POPUP)
                                .Word(0)
                                .Word(0)
                                .Word(0)
                                .Word(1)
                                .Word(1)
                                .Word(0)
                                .Word(0)
                                .Word(0)
                                .bytes},
  };
  DialogTemplate parsed;
  // Shows that the byte builder produces an acceptable template. Otherwise the cases below could
  // be refused for a mistake they all share.
  ASSERT_TRUE(ParseCopy(good, &parsed));
  for (const Case& c : cases)
    EXPECT_FALSE(ParseCopy(c.bytes, &parsed)) << c.what;
}

// Covers the forms a name can take: 0xFFFF followed by a number is an ordinal, other text runs to
// a zero word. The second item is spelled out because Item() writes only an atom class with a
// string title, and this one needs the reverse. It therefore calls Align() itself, as items start
// on a four-byte boundary.
TEST(TemplateFields, OrdinalsAtomsAndCreationData) {
  std::vector<unsigned char> bytes =
      Bytes()
          .Dword(WS_POPUP)
          .Dword(0)
          .Word(2)
          .Word(1)
          .Word(2)
          .Word(30)
          .Word(40)
          .Word(0xFFFF)
          .Word(12)            // menu 12
          .String(u"MyClass")  // class by name
          .String(u"")         // no caption
          .Item(10, 0x85, u"")
          .Word(6)
          .Word(0xBEEF)
          .Word(0x1234)  // 4 bytes of creation data
          .Align()
          .Dword(WS_CHILD)
          .Dword(0)
          .Word(0)
          .Word(0)
          .Word(5)
          .Word(5)
          .Word(11)
          .String(u"sTaTiC")
          .Word(0xFFFF)
          .Word(99)
          .Word(0)
          .bytes;
  DialogTemplate parsed;
  ASSERT_TRUE(ParseCopy(bytes, &parsed));
  EXPECT_EQ(parsed.menu.kind, TemplateName::Kind::kOrdinal);
  EXPECT_EQ(parsed.menu.ordinal, 12);
  EXPECT_EQ(parsed.window_class.kind, TemplateName::Kind::kString);
  EXPECT_EQ(parsed.window_class.text, u"MyClass");
  EXPECT_EQ(parsed.caption, u"");
  // The style is WS_POPUP without DS_SETFONT, so the item must be looked for right after the
  // caption. Reading a font there would take the item's bytes for a point size.
  EXPECT_FALSE(parsed.has_font);
  ASSERT_EQ(parsed.items.size(), 2u);
  EXPECT_EQ(parsed.items[0].control_class, ControlClass::kComboBox);
  // The size word 6 counts itself, which leaves four bytes, and the size word is not part of the
  // result. Words are stored low byte first, so 0xBEEF and 0x1234 come out as EF BE 34 12.
  EXPECT_EQ(parsed.items[0].creation_data,
            (std::vector<uint8_t>{0xEF, 0xBE, 0x34, 0x12}));
  EXPECT_EQ(parsed.items[1].id, 11);
  // The mixed-case spelling must still match, as window class names ignore case.
  EXPECT_EQ(parsed.items[1].control_class, ControlClass::kStatic);
  EXPECT_EQ(parsed.items[1].title.kind, TemplateName::Kind::kOrdinal);
  EXPECT_EQ(parsed.items[1].title.ordinal, 99);
}

// Atoms 0x80 to 0x85 map to the six control classes, and 0x86 is just past them. Names must match
// in full, whatever their case: "ComboBoxEx32" only begins like a known class and "EDI" is only
// the start of one, so both are unknown.
TEST(TemplateFields, ClassesByAtomAndName) {
  struct Case {
    TemplateName name;
    ControlClass expected;
  };
  auto atom = [](uint16_t value) {
    TemplateName name;
    name.kind = TemplateName::Kind::kOrdinal;
    name.ordinal = value;
    return name;
  };
  auto named = [](const char16_t* text) {
    TemplateName name;
    name.kind = TemplateName::Kind::kString;
    name.text = text;
    return name;
  };
  const Case cases[] = {
      {atom(0x80), ControlClass::kButton},
      {atom(0x81), ControlClass::kEdit},
      {atom(0x82), ControlClass::kStatic},
      {atom(0x83), ControlClass::kListBox},
      {atom(0x84), ControlClass::kScrollBar},
      {atom(0x85), ControlClass::kComboBox},
      {atom(0x86), ControlClass::kUnknown},
      {named(u"Button"), ControlClass::kButton},
      {named(u"edit"), ControlClass::kEdit},
      {named(u"COMBOBOX"), ControlClass::kComboBox},
      {named(u"ComboBoxEx32"), ControlClass::kUnknown},
      {named(u"EDI"), ControlClass::kUnknown},
      {named(u""), ControlClass::kUnknown},
  };
  for (const Case& c : cases)
    EXPECT_EQ(glyphmere::ClassOf(c.name), c.expected)
        << std::string(c.name.text.begin(), c.name.text.end()) << " / "
        << c.name.ordinal;
}

// With 130 * 7 / 4 = 227.5 the result is 228, and -228 whichever operand carries the minus sign. A
// zero divisor gives -1 instead of a trap. INT_MAX * 2 / 2 fits the result although the product
// does not fit 32 bits, so the product needs a wider type.
TEST(DialogUnits, MulDivRoundsHalfAwayFromZero) {
  struct Case {
    int a, b, c, expected;
  };
  const Case cases[] = {
      {130, 7, 4, 228},  // 227.5
      {30, 7, 4, 53},    // 52.5
      {14, 14, 8, 25},   // 24.5
      {5, 7, 4, 9},      // 8.75
      {15, 7, 4, 26},    // 26.25
      {-130, 7, 4, -228},
      {130, -7, 4, -228},
      {130, 7, -4, -228},
      {1, 1, 3, 0},
      {2, 1, 3, 1},
      {7, 1, 0, -1},
      {INT_MAX, 2, 2, INT_MAX},
  };
  for (const Case& c : cases)
    EXPECT_EQ(glyphmere::MulDivRound(c.a, c.b, c.c), c.expected)
        << c.a << " * " << c.b << " / " << c.c;
}

// Both divisions drop the remainder, which puts the steps at exact widths: 338 / 26 is 13, and (13
// + 1) / 2 is 7, while 337 / 26 is 12, and (12 + 1) / 2 is 6.
TEST(DialogUnits, BaseUnitFromLetterWidth) {
  struct Case {
    int width, expected;
  };
  // (width / 26 + 1) / 2 in integers.
  const Case cases[] = {{385, 7}, {363, 7}, {338, 7}, {337, 6},
                        {390, 8}, {416, 8}, {0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(glyphmere::BaseUnitFromLetterWidth(c.width), c.expected)
        << c.width;
}

TEST(DialogUnits, ComparisonDialogAtSevenByFourteen) {
  glyphmere::DialogUnits units;
  units.base_x = 7;
  units.base_y = 14;
  EXPECT_EQ(units.X(250), 438);
  EXPECT_EQ(units.Y(280), 490);
  struct Case {
    const char* name;
    int x, y, cx, cy;
    RECT expected;
  };
  const Case cases[] = {
      {"edt1", 55, 5, 25, 15, {96, 9, 140, 35}},
      {"psh1", 85, 5, 20, 15, {149, 9, 184, 35}},
      {"psh2", 130, 5, 20, 15, {228, 9, 263, 35}},
      {"edt2", 110, 5, 15, 15, {193, 9, 219, 35}},
      {"chx1", 155, 5, 30, 14, {271, 9, 324, 34}},
      {"cmb1 dropped down", 5, 5, 40, 300, {9, 9, 79, 534}},
  };
  for (const Case& c : cases) {
    // Position and size are rounded separately and then added. For chx1 the top is 8.75, so 9, and
    // the height 24.5, so 25, which puts the bottom at 34. Converting the bottom edge 5 + 14 = 19
    // in one step would give 33.25, so 33.
    RECT rect = glyphmere::ItemRect(units, c.x, c.y, c.cx, c.cy);
    EXPECT_EQ(rect.left, c.expected.left) << c.name;
    EXPECT_EQ(rect.top, c.expected.top) << c.name;
    EXPECT_EQ(rect.right, c.expected.right) << c.name;
    EXPECT_EQ(rect.bottom, c.expected.bottom) << c.name;
  }
}

// Blanks and one sign may lead, then digits are read up to the first other character: "12-ab" is
// 12 and "0x10" is 0, both successes. Without a digit, or with a number too large, the result is 0
// and ok is false, so only ok tells a failure from a real zero.
TEST(DialogNumbers, ReadingSigned) {
  struct Case {
    const char16_t* text;
    int value;
    bool ok;
  };
  const Case cases[] = {
      {u"", 0, false},
      {u"-", 0, false},
      {u"- 7", 0, false},
      {u"a12", 0, false},
      {u"-5", -5, true},
      {u"12a", 12, true},
      {u"12-ab", 12, true},
      {u" 7", 7, true},
      {u"\t7", 7, true},  // a tab is a blank too
      {u"+3", 3, true},
      {u"007", 7, true},
      {u"7 ", 7, true},
      {u"2147483647", 2147483647, true},
      {u"2147483648", 0, false},
      {u"99999999999", 0, false},
      {u"0x10", 0, true},
      {u"-0", 0, true},
      {u"-2147483647", -2147483647, true},
      {u"-2147483648", 0, false},  // beyond INT_MAX in magnitude
      {u"\x0661", 0, false},       // not an ASCII digit
  };
  for (const Case& c : cases) {
    // Starts as the opposite of what is expected, so a call that leaves ok unwritten fails the
    // case.
    bool ok = !c.ok;
    UINT value = glyphmere::ParseDialogInt(c.text, true, &ok);
    // Narrows the text to single bytes for the failure message only; the parser gets the original
    // characters.
    std::string shown(c.text,
                      c.text + std::char_traits<char16_t>::length(c.text));
    // A negative number comes back in a UINT, -5 as 4294967291, and the cast restores it.
    EXPECT_EQ(static_cast<int>(value), c.value) << '"' << shown << '"';
    EXPECT_EQ(ok, c.ok) << '"' << shown << '"';
  }
}

// A plus sign is still accepted, but "-5" stops before any digit and fails. The limit is that of a
// 32-bit UINT: 2147483648, refused when reading signed, is valid here, and 4294967296 is the first
// value refused.
TEST(DialogNumbers, ReadingUnsigned) {
  struct Case {
    const char16_t* text;
    UINT value;
    bool ok;
  };
  // Without a sign check, '-' is just a character that is not a digit.
  const Case cases[] = {
      {u"-5", 0, false},         {u"+3", 3, true},
      {u" 42x", 42, true},       {u"4294967295", 4294967295u, true},
      {u"4294967296", 0, false}, {u"2147483648", 2147483648u, true},
      {u"", 0, false},
  };
  for (const Case& c : cases) {
    bool ok = !c.ok;
    UINT value = glyphmere::ParseDialogInt(c.text, false, &ok);
    std::string shown(c.text,
                      c.text + std::char_traits<char16_t>::length(c.text));
    EXPECT_EQ(value, c.value) << '"' << shown << '"';
    EXPECT_EQ(ok, c.ok) << '"' << shown << '"';
  }
}

// The flag decides how the same 32 bits are read: 0xFFFFFFE0 is -32 when signed and 4294967296 -
// 32 = 4294967264 when not. 0x80000000 has no positive counterpart in an int, so negating it as an
// int would overflow. Its text "-2147483648" is also one that ParseDialogInt refuses, so that
// value does not survive a round trip.
TEST(DialogNumbers, Writing) {
  struct Case {
    UINT value;
    bool is_signed;
    const char16_t* text;
  };
  const Case cases[] = {
      {20, true, u"20"},
      {0, true, u"0"},
      {static_cast<UINT>(-32), true, u"-32"},
      {static_cast<UINT>(-32), false, u"4294967264"},
      {0x80000000u, true, u"-2147483648"},
      {0x7FFFFFFFu, true, u"2147483647"},
      {0xFFFFFFFFu, false, u"4294967295"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(glyphmere::FormatDialogInt(c.value, c.is_signed), c.text)
        << c.value << (c.is_signed ? " signed" : " unsigned");
}

}  // namespace
