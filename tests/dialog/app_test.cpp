// The comparison dialog with its real procedure on the layer: the start
// state, stepping through the character list, the size box, following the
// window size, Enter, Escape and the close box, and one paint per change,
// all driven through the layer's testing interface as a user would.
#include <dlgs.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "Glyphmere.h"
#include "dialog/dialog.h"
#include "support/support.h"

namespace {

namespace layer = glyphmere::testing;
using support::Commands;
using support::Count;
using support::ItemText;
using support::MessageRecord;
using support::Settle;
using support::WaitForPaints;

// The character list in viewing order: points and punctuation, the Yiddish
// ligatures with geresh and gershayim, then the letters.
std::u16string CharacterList() {
  std::u16string list;
  for (char16_t c = 0x05B0; c <= 0x05C3; c++) list.push_back(c);
  for (char16_t c = 0x05F0; c <= 0x05F4; c++) list.push_back(c);
  for (char16_t c = 0x05D0; c <= 0x05EA; c++) list.push_back(c);
  return list;
}

class ComparisonDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One font for every face: what is drawn does not matter here.
    ASSERT_TRUE(
        support::OpenFaces(support::OneFont(support::DemoFonts().files[2][0])));
  }
  static void TearDownTestSuite() { support::CloseFaces(); }

  void SetUp() override {
    ASSERT_EQ(cchText, 52);
    ich = 0;
  }

  // Runs the dialog with `body` inside its modal loop, after the first
  // paint; the result of DialogBoxParamW.
  INT_PTR Run(const std::function<void(HWND)>& body) {
    return support::RunDialog(DialogProc, body);
  }

  // Kept for the whole test, so that the log of the dialog that ended last
  // can still be read after Run.
  layer::MessageLog log_;
};

HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }
int Paints(HWND dialog) { return Count(dialog, WM_PAINT); }

// Waits for the paint that `change` causes and checks that it is the only
// one.
void ExpectOnePaint(HWND dialog, const std::function<void()>& change,
                    const char* what) {
  Settle();
  int before = Paints(dialog);
  change();
  EXPECT_TRUE(WaitForPaints(dialog, before + 1)) << what;
  Settle();
  EXPECT_EQ(Paints(dialog), before + 1) << what;
}

std::u16string One(char16_t c) { return std::u16string(1, c); }

std::u16string Number(int n) {
  std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

TEST_F(ComparisonDialogTest, StartState) {
  Run([](HWND dialog) {
    WCHAR text[16];
    std::vector<std::u16string> entries;
    for (int i = 0; i < SendDlgItemMessageW(dialog, cmb1, CB_GETCOUNT, 0, 0);
         i++) {
      SendDlgItemMessageW(dialog, cmb1, CB_GETLBTEXT, i,
                          reinterpret_cast<LPARAM>(text));
      entries.emplace_back(text);
    }
    EXPECT_EQ(entries, (std::vector<std::u16string>{u"Win", u"Ros", u"Wine"}));
    EXPECT_EQ(SendDlgItemMessageW(dialog, cmb1, CB_GETCURSEL, 0, 0), 0);
    // The fitted size of the 438 x 490 client: area (87, 40, 438, 400).
    EXPECT_EQ(ItemText(dialog, edt1), u"351");
    EXPECT_EQ(ItemText(dialog, edt2), One(0x05B0));
    EXPECT_EQ(IsDlgButtonChecked(dialog, chx1), BST_UNCHECKED);
    EXPECT_EQ(layer::WaitForFocus(), Item(dialog, cmb1));
    Settle();
    EXPECT_EQ(Paints(dialog), 1);
    // The first paint comes after the first WM_SIZE, and so uses the
    // fitted size.
    std::vector<MessageRecord> log = layer::DialogMessages(dialog);
    auto is = [](UINT message) {
      return [message](const MessageRecord& r) { return r.message == message; };
    };
    auto first_size = std::find_if(log.begin(), log.end(), is(WM_SIZE));
    auto first_paint = std::find_if(log.begin(), log.end(), is(WM_PAINT));
    ASSERT_NE(first_size, log.end());
    EXPECT_LT(first_size, first_paint);
    EXPECT_EQ(Count(log, WM_SIZE), 1);
  });
}

TEST_F(ComparisonDialogTest, SteppingThroughTheList) {
  const std::u16string list = CharacterList();
  Run([&](HWND dialog) {
    HWND previous = Item(dialog, psh1);
    HWND next = Item(dialog, psh2);
    // "<" on the first character rewrites it and repaints.
    ExpectOnePaint(
        dialog, [&] { layer::Click(previous); }, "< at the first character");
    EXPECT_EQ(ich, 0);
    EXPECT_EQ(ItemText(dialog, edt2), One(list[0]));
    for (size_t i = 1; i < list.size(); i++) {
      ExpectOnePaint(
          dialog, [&] { layer::Click(next); }, "> on the way");
      EXPECT_EQ(ItemText(dialog, edt2), One(list[i])) << "character " << i;
    }
    EXPECT_EQ(ich, 51);
    // ">" on the last character stays there and still repaints.
    ExpectOnePaint(
        dialog, [&] { layer::Click(next); }, "> at the last character");
    EXPECT_EQ(ich, 51);
    EXPECT_EQ(ItemText(dialog, edt2), One(list[51]));
    ExpectOnePaint(
        dialog, [&] { layer::Click(previous); }, "< from the last character");
    EXPECT_EQ(ItemText(dialog, edt2), One(list[50]));
    // The size was left alone.
    EXPECT_EQ(ItemText(dialog, edt1), u"351");
  });
}

// "<" goes back all the way: from the second character to the first.
TEST_F(ComparisonDialogTest, StepBackReachesTheFirstCharacter) {
  const std::u16string list = CharacterList();
  Run([&](HWND dialog) {
    ExpectOnePaint(
        dialog, [&] { layer::Click(Item(dialog, psh2)); }, ">");
    EXPECT_EQ(ItemText(dialog, edt2), One(list[1]));
    ExpectOnePaint(
        dialog, [&] { layer::Click(Item(dialog, psh1)); }, "<");
    EXPECT_EQ(ich, 0);
    EXPECT_EQ(ItemText(dialog, edt2), One(list[0]));
  });
}

TEST_F(ComparisonDialogTest, TypingInTheSizeBox) {
  Run([](HWND dialog) {
    HWND size = Item(dialog, edt1);
    ASSERT_TRUE(layer::SetFocus(size));
    ASSERT_TRUE(layer::SelectText(size, 0, -1));
    // Every keystroke repaints, the deletion included.
    ExpectOnePaint(
        dialog, [&] { layer::PressKey(size, VK_DELETE); }, "delete");
    for (char16_t c : std::u16string(u"123"))
      ExpectOnePaint(
          dialog, [&] { layer::TypeText(size, One(c)); }, "digit");
    BOOL ok = FALSE;
    EXPECT_EQ(GetDlgItemInt(dialog, edt1, &ok, TRUE), 123u);
    EXPECT_TRUE(ok);
    // A fourth digit fits, a fifth does not: no change, no paint.
    ExpectOnePaint(
        dialog, [&] { layer::TypeText(size, u"4"); }, "4th digit");
    Settle();
    int paints = Paints(dialog);
    layer::TypeText(size, u"5");
    Settle();
    EXPECT_EQ(ItemText(dialog, edt1), u"1234");
    EXPECT_EQ(Paints(dialog), paints);
    // Text that is not a number reads as 0.
    ASSERT_TRUE(layer::SelectText(size, 0, -1));
    ExpectOnePaint(
        dialog, [&] { layer::TypeText(size, u"x"); }, "letter");
    EXPECT_EQ(GetDlgItemInt(dialog, edt1, &ok, TRUE), 0u);
    EXPECT_FALSE(ok);
  });
}

// The wiring only: a resize writes the fitted size over a typed one (the
// rule's table is the geometry test's).
TEST_F(ComparisonDialogTest, ResizingWritesTheFittedSize) {
  Run([](HWND dialog) {
    SetDlgItemTextW(dialog, edt1, u"77");
    ExpectOnePaint(
        dialog, [&] { EXPECT_TRUE(support::ResizeView(dialog, 400, 440)); },
        "resize");
    // 400 x 440: area (80, 40, 400, 360), min(320, 320).
    EXPECT_EQ(ItemText(dialog, edt1), u"320");
  });
}

TEST_F(ComparisonDialogTest, MinimiseAndRestore) {
  Run([](HWND dialog) {
    SetDlgItemTextW(dialog, edt1, u"77");
    Settle();
    int paints = Paints(dialog);
    ASSERT_TRUE(layer::Minimize(dialog));
    // Minimised, the client area is 0 x 0: area (0, 40, 0, 32).
    ASSERT_TRUE(
        layer::WaitUntil([&] { return ItemText(dialog, edt1) == u"-32"; }));
    Settle();
    EXPECT_EQ(Paints(dialog), paints) << "no paint while minimised";
    ExpectOnePaint(
        dialog, [&] { layer::Restore(dialog); }, "restore");
    EXPECT_EQ(ItemText(dialog, edt1), u"351");
    ExpectOnePaint(
        dialog, [&] { layer::Maximize(dialog); }, "maximise");
    layer::WindowInfo info;
    ASSERT_TRUE(layer::GetWindowInfo(dialog, &info));
    EXPECT_TRUE(info.maximized);
    // Maximised, the size fits whatever client area the screen gives.
    RECT client;
    GetClientRect(dialog, &client);
    int w = client.right - client.right / 5;
    int h = (client.bottom - 40) - (client.bottom - 40) / 5;
    EXPECT_EQ(ItemText(dialog, edt1), Number(std::min(w, h)));
  });
}

TEST_F(ComparisonDialogTest, SourceAndWeightKeepCharacterAndSize) {
  Run([](HWND dialog) {
    for (int i = 0; i < 5; i++) layer::Click(Item(dialog, psh2));
    SetDlgItemTextW(dialog, edt1, u"64");
    ExpectOnePaint(
        dialog, [&] { layer::PressKey(Item(dialog, cmb1), VK_DOWN); },
        "source");
    EXPECT_EQ(SendDlgItemMessageW(dialog, cmb1, CB_GETCURSEL, 0, 0), 1);
    ExpectOnePaint(
        dialog, [&] { layer::Click(Item(dialog, chx1)); }, "bold");
    EXPECT_EQ(IsDlgButtonChecked(dialog, chx1), BST_CHECKED);
    EXPECT_EQ(ich, 5);
    EXPECT_EQ(ItemText(dialog, edt2), One(0x05B5));
    EXPECT_EQ(ItemText(dialog, edt1), u"64");
  });
}

// Enter and Escape from each focus, as the platform's dialog manager
// handles them.
struct KeyCase {
  const char* focus;
  int id;  // the focused control
  UINT key;
  unsigned modifiers;
  INT_PTR result;  // 0: the dialog goes on
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.focus; }

class EnterAndEscape : public ComparisonDialogTest,
                       public ::testing::WithParamInterface<KeyCase> {};

TEST_P(EnterAndEscape, FromEveryFocus) {
  const KeyCase c = GetParam();
  INT_PTR result = Run([&](HWND dialog) {
    HWND control = Item(dialog, c.id);
    ASSERT_TRUE(layer::SetFocus(control));
    ASSERT_EQ(layer::WaitForFocus(), control);
    int clicks = Commands(layer::DialogMessages(dialog), c.id, BN_CLICKED);
    layer::PressKey(control, c.key, c.modifiers);
    Settle();
    if (c.result == 0) {
      // Enter on "<" or ">" clicks it instead.
      std::vector<MessageRecord> log = layer::DialogMessages(dialog);
      EXPECT_EQ(Commands(log, c.id, BN_CLICKED), clicks + 1);
      EXPECT_EQ(Commands(log, IDOK, BN_CLICKED), 0);
      EXPECT_EQ(ich, c.id == psh2 ? 1 : 0);
    }
  });
  if (c.result == 0) {
    EXPECT_EQ(result, layer::kHookReturned);
    return;
  }
  EXPECT_EQ(result, c.result);
  std::vector<MessageRecord> log = layer::LastDialogMessages();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().message, static_cast<UINT>(WM_COMMAND));
  EXPECT_EQ(log.back().wparam, MAKEWPARAM(c.result, 0));
  EXPECT_EQ(log.back().lparam, 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    DialogKeyboard, EnterAndEscape,
    ::testing::Values(
        KeyCase{"source list", cmb1, VK_RETURN, layer::kNone, IDOK},
        KeyCase{"source list", cmb1, VK_ESCAPE, layer::kNone, IDCANCEL},
        KeyCase{"size box", edt1, VK_RETURN, layer::kNone, IDOK},
        KeyCase{"size box", edt1, VK_RETURN, layer::kKeypad, IDOK},
        KeyCase{"size box", edt1, VK_ESCAPE, layer::kNone, IDCANCEL},
        KeyCase{"previous", psh1, VK_RETURN, layer::kNone, 0},
        KeyCase{"previous", psh1, VK_ESCAPE, layer::kNone, IDCANCEL},
        KeyCase{"next", psh2, VK_RETURN, layer::kNone, 0},
        KeyCase{"next", psh2, VK_ESCAPE, layer::kNone, IDCANCEL},
        KeyCase{"character box", edt2, VK_RETURN, layer::kNone, IDOK},
        KeyCase{"character box", edt2, VK_ESCAPE, layer::kNone, IDCANCEL},
        KeyCase{"bold", chx1, VK_RETURN, layer::kNone, IDOK},
        KeyCase{"bold", chx1, VK_ESCAPE, layer::kNone, IDCANCEL}),
    [](const ::testing::TestParamInfo<KeyCase>& info) {
      std::string name = std::string(info.param.focus) + "_" +
                         (info.param.key == VK_ESCAPE ? "Escape"
                          : info.param.modifiers & layer::kKeypad ? "KeypadEnter"
                          : "Enter");
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });
// clang-format on

TEST_F(ComparisonDialogTest, DroppedDownListTakesEnterAndEscape) {
  INT_PTR result = Run([](HWND dialog) {
    HWND source = Item(dialog, cmb1);
    for (UINT key : {VK_RETURN, VK_ESCAPE}) {
      ASSERT_TRUE(layer::ShowDropDown(source, true));
      ASSERT_TRUE(
          layer::WaitUntil([&] { return layer::IsDroppedDown(source); }));
      // The key goes to the list while it is down.
      layer::PressKey(source, key);
      EXPECT_TRUE(
          layer::WaitUntil([&] { return !layer::IsDroppedDown(source); }));
      Settle();
    }
    std::vector<MessageRecord> log = layer::DialogMessages(dialog);
    EXPECT_EQ(Commands(log, IDOK, 0), 0);
    EXPECT_EQ(Commands(log, IDCANCEL, 0), 0);
    // Closed again, Escape ends the dialog.
    layer::PressKey(source, VK_ESCAPE);
  });
  EXPECT_EQ(result, IDCANCEL);
}

TEST_F(ComparisonDialogTest, CloseBoxCancels) {
  INT_PTR result = Run([](HWND dialog) {
    ASSERT_TRUE(layer::CloseBox(dialog));
    layer::WaitUntil([&] {
      return Commands(layer::DialogMessages(dialog), IDCANCEL, 0) > 0;
    });
  });
  EXPECT_EQ(result, IDCANCEL);
}

}  // namespace
