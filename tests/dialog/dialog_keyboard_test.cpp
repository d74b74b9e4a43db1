// The dialog keyboard of the layer's dialogs, on the test procedure: Tab
// and Shift+Tab in template order from the first tab stop, and Enter and
// Escape from every control the comparison dialog has.
#include <dlgs.h>
#include <gtest/gtest.h>

#include <vector>

#include "test_procedure.h"

namespace dialog_test {
namespace {

using glyphmere::testing::WaitForFocus;

using DialogKeyboardTest = LayerTest;

TEST_F(DialogKeyboardTest, TabFollowsTemplateOrderFromTheFirstTabStop) {
  RunDialog(TestProc, [](HWND dialog) {
    ASSERT_EQ(WaitForFocus(), GetDlgItem(dialog, cmb1));
    // The character box comes after ">" in the template, so Tab goes
    // "<", ">", then back to the box between them.
    for (int id : {edt1, psh1, psh2, edt2, chx1, cmb1}) {
      ASSERT_TRUE(PressKey(WaitForFocus(), VK_TAB));
      EXPECT_EQ(WaitForFocus(), GetDlgItem(dialog, id)) << id;
    }
    // Shift+Tab goes the other way round.
    for (int id : {chx1, edt2, psh2}) {
      ASSERT_TRUE(PressKey(WaitForFocus(), VK_TAB, glyphmere::testing::kShift));
      EXPECT_EQ(WaitForFocus(), GetDlgItem(dialog, id)) << id;
    }
  });
}

struct KeyCase {
  const char* name;
  int focus;
  bool dropped_down;  // the combo box's list is open
  UINT vk;
  unsigned modifiers;
  // The WM_COMMAND that follows (id 0: none), and whether it comes from
  // the focused control (its handle) or from the keyboard (no handle).
  int id;
  bool from_control;
};

// The dialog manager's table: Escape cancels from everywhere; Enter is
// IDOK but on a push button, which it clicks; a dropped-down list takes
// both keys to close itself.
// clang-format off
const KeyCase kKeyCases[] = {
    {"combo Enter",             cmb1, false, VK_RETURN, 0, IDOK, false},
    {"combo Escape",            cmb1, false, VK_ESCAPE, 0, IDCANCEL, false},
    {"open list Enter",         cmb1, true,  VK_RETURN, 0, 0, false},
    {"open list Escape",        cmb1, true,  VK_ESCAPE, 0, 0, false},
    {"size box Enter",          edt1, false, VK_RETURN, 0, IDOK, false},
    {"size box keypad Enter",   edt1, false, VK_RETURN, glyphmere::testing::kKeypad, IDOK, false},
    {"size box Escape",         edt1, false, VK_ESCAPE, 0, IDCANCEL, false},
    {"previous Enter",          psh1, false, VK_RETURN, 0, psh1, true},
    {"previous Escape",         psh1, false, VK_ESCAPE, 0, IDCANCEL, false},
    {"next Enter",              psh2, false, VK_RETURN, 0, psh2, true},
    {"next Escape",             psh2, false, VK_ESCAPE, 0, IDCANCEL, false},
    {"character box Enter",     edt2, false, VK_RETURN, 0, IDOK, false},
    {"character box Escape",    edt2, false, VK_ESCAPE, 0, IDCANCEL, false},
    {"check box Enter",         chx1, false, VK_RETURN, 0, IDOK, false},
    {"check box Escape",        chx1, false, VK_ESCAPE, 0, IDCANCEL, false},
};
// clang-format on

TEST_F(DialogKeyboardTest, EnterAndEscapeFromEveryControl) {
  // Commands are recorded, not acted on, so one dialog serves every case.
  handler = [](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR {
    return message == WM_COMMAND ? TRUE : -1;
  };
  RunDialog(TestProc, [](HWND dialog) {
    for (const char16_t* entry : {u"Win", u"Ros", u"Wine"})
      SendDlgItemMessageW(dialog, cmb1, CB_ADDSTRING, 0,
                          reinterpret_cast<LPARAM>(entry));
    SendDlgItemMessageW(dialog, cmb1, CB_SETCURSEL, 1, 0);
    for (const KeyCase& c : kKeyCases) {
      SCOPED_TRACE(c.name);
      HWND focus = GetDlgItem(dialog, c.focus);
      ASSERT_TRUE(glyphmere::testing::SetFocus(focus));
      if (c.dropped_down) {
        ASSERT_TRUE(glyphmere::testing::ShowDropDown(focus, true));
        ASSERT_TRUE(glyphmere::testing::WaitUntil(
            [&] { return glyphmere::testing::IsDroppedDown(focus); }));
      }
      Settle();
      size_t before = Messages(dialog).size();
      ASSERT_TRUE(PressKey(focus, c.vk, c.modifiers));
      Settle();
      std::vector<MessageRecord> commands;
      std::vector<MessageRecord> log = Messages(dialog);
      for (size_t i = before; i < log.size(); i++)
        if (log[i].message == WM_COMMAND) commands.push_back(log[i]);
      if (c.id == 0) {
        EXPECT_TRUE(commands.empty());
        EXPECT_TRUE(glyphmere::testing::WaitUntil(
            [&] { return !glyphmere::testing::IsDroppedDown(focus); }));
        // The list closed on the entry it had.
        EXPECT_EQ(SendDlgItemMessageW(dialog, cmb1, CB_GETCURSEL, 0, 0), 1);
        continue;
      }
      ASSERT_EQ(commands.size(), 1u);
      EXPECT_EQ(commands[0].wparam, MAKEWPARAM(c.id, BN_CLICKED));
      EXPECT_EQ(commands[0].lparam,
                c.from_control ? reinterpret_cast<LPARAM>(focus) : 0);
    }
  });
}

}  // namespace
}  // namespace dialog_test
