// The controls of the layer's dialogs, each driven as a user and as the
// program drives it: what each shows, edit boxes (notifications, the typing
// limit, integers), the drop-down list (messages and keys), the buttons
// and the check box.
#include <dlgs.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_procedure.h"

namespace dialog_test {
namespace {

using glyphmere::testing::TypeText;

using DialogControlsTest = LayerTest;

WindowInfo InfoOf(HWND window) {
  WindowInfo info;
  EXPECT_TRUE(glyphmere::testing::GetWindowInfo(window, &info));
  return info;
}

void AddSources(HWND dialog) {
  for (const char16_t* entry : {u"Win", u"Ros", u"Wine"})
    SendDlgItemMessageW(dialog, cmb1, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(entry));
}

TEST_F(DialogControlsTest, EveryControlShowsItsTemplateItem) {
  struct Case {
    const char* name;
    int id;
    const char16_t* text;
  };
  // clang-format off
  const Case cases[] = {
      {"cmb1", cmb1, u""},
      {"edt1", edt1, u""},
      {"psh1", psh1, u"<"},
      {"psh2", psh2, u">"},
      {"edt2", edt2, u""},
      {"chx1", chx1, u"Bold"},
  };
  // clang-format on
  RunDialog(TestProc, [&](HWND dialog) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      WindowInfo info = InfoOf(GetDlgItem(dialog, c.id));
      EXPECT_EQ(info.text, c.text);
      EXPECT_TRUE(info.visible);
      EXPECT_TRUE(info.enabled);
      EXPECT_TRUE(info.tab_stop);  // WS_TABSTOP on every item
    }
    EXPECT_EQ(IsDlgButtonChecked(dialog, chx1), BST_UNCHECKED);
  });
}

TEST_F(DialogControlsTest, ClosedComboBoxHasTheHeightOfItsFont) {
  RunDialog(TestProc, [](HWND dialog) {
    // The template's 300 units are the height with the list dropped down;
    // closed, the box is the platform's (9, 9, 79, 31).
    WindowInfo info = InfoOf(GetDlgItem(dialog, cmb1));
    EXPECT_EQ(Show(info.rect), Show({9, 9, 79, 31}));
  });
}

TEST_F(DialogControlsTest, ReadOnlyBoxShowsTheDialogColour) {
  RunDialog(TestProc, [](HWND dialog) {
    glyphmere::testing::Image editable =
        glyphmere::testing::CaptureWindow(GetDlgItem(dialog, edt1));
    glyphmere::testing::Image read_only =
        glyphmere::testing::CaptureWindow(GetDlgItem(dialog, edt2));
    ASSERT_GT(editable.width, 0);
    ASSERT_GT(read_only.width, 0);
    // Inside the frame, where neither box has text: the editable box is
    // white, the read-only one has COLOR_BTNFACE.
    EXPECT_EQ(editable.At(editable.width / 2, editable.height / 2), 0xFFFFFFu);
    EXPECT_EQ(read_only.At(read_only.width / 2, read_only.height / 2),
              0xF0F0F0u);
  });
}

// ---------------------------------------------------------------------------
// Edit boxes.

TEST_F(DialogControlsTest, EditNotifiesInsideSetTextAndOnTyping) {
  RunDialog(TestProc, [](HWND dialog) {
    HWND size = GetDlgItem(dialog, edt1);
    size_t before = Messages(dialog).size();
    ASSERT_TRUE(SetDlgItemTextW(dialog, edt1, u"12"));
    // Inside the call: EN_UPDATE, then EN_CHANGE, with the control handle.
    std::vector<MessageRecord> log = Messages(dialog);
    ASSERT_EQ(log.size(), before + 2);
    EXPECT_EQ(log[before].wparam, MAKEWPARAM(edt1, EN_UPDATE));
    EXPECT_EQ(log[before + 1].wparam, MAKEWPARAM(edt1, EN_CHANGE));
    EXPECT_EQ(log[before + 1].lparam, reinterpret_cast<LPARAM>(size));
    // The same text again still notifies.
    SetDlgItemInt(dialog, edt1, 12, TRUE);
    EXPECT_EQ(Messages(dialog).size(), before + 4);
    EXPECT_EQ(ItemText(dialog, edt1), u"12");

    // Typing: one EN_UPDATE and EN_CHANGE per keystroke.
    ASSERT_TRUE(glyphmere::testing::SetFocus(size));
    ASSERT_TRUE(glyphmere::testing::SelectText(size, 2, 2));
    ASSERT_TRUE(TypeText(size, u"34"));
    EXPECT_EQ(ItemText(dialog, edt1), u"1234");
    EXPECT_EQ(Commands(Messages(dialog), edt1, EN_CHANGE), 4);
    EXPECT_EQ(Commands(Messages(dialog), edt1, EN_UPDATE), 4);
    // A selection is replaced by what is typed.
    ASSERT_TRUE(glyphmere::testing::SelectText(size, 1, 3));
    TypeText(size, u"0");
    EXPECT_EQ(ItemText(dialog, edt1), u"104");

    // The read-only box takes no typing.
    SetDlgItemTextW(dialog, edt2, u"x");
    int changes = Commands(Messages(dialog), edt2, EN_CHANGE);
    TypeText(GetDlgItem(dialog, edt2), u"yz");
    EXPECT_EQ(ItemText(dialog, edt2), u"x");
    EXPECT_EQ(Commands(Messages(dialog), edt2, EN_CHANGE), changes);
  });
}

TEST_F(DialogControlsTest, SizeBoxRefusesTypingOnceFull) {
  RunDialog(TestProc, [](HWND dialog) {
    HWND edit = GetDlgItem(dialog, edt1);
    SetDlgItemTextW(dialog, edt1, u"");
    int changes = Commands(Messages(dialog), edt1, EN_CHANGE);
    // Four digits fit in the 25-unit box; the fifth is refused, silently.
    TypeText(edit, u"88888");
    EXPECT_EQ(ItemText(dialog, edt1), u"8888");
    EXPECT_EQ(Commands(Messages(dialog), edt1, EN_CHANGE), changes + 4);

    // Text the program sets is not limited, and typing stays refused while
    // it overflows; deleting is allowed.
    SetDlgItemTextW(dialog, edt1, u"123456789");
    EXPECT_EQ(ItemText(dialog, edt1), u"123456789");
    glyphmere::testing::SelectText(edit, 9, 9);
    TypeText(edit, u"0");
    EXPECT_EQ(ItemText(dialog, edt1), u"123456789");
    PressKey(edit, VK_BACK);
    EXPECT_EQ(ItemText(dialog, edt1), u"12345678");
  });
}

TEST_F(DialogControlsTest, GetDlgItemIntReadsTheControlText) {
  struct Case {
    const char16_t* text;
    BOOL is_signed;
    UINT value;
    BOOL ok;
  };
  // The reading rule's table is DialogNumbers' (template_test.cpp); here the
  // call reads the control's text with the sign flag and reports success.
  // clang-format off
  const Case cases[] = {
      {u"-5",         TRUE,  static_cast<UINT>(-5), TRUE},
      {u"a12",        TRUE,  0,                     FALSE},
      {u"-5",         FALSE, 0,                     FALSE},
      {u"4294967295", FALSE, 4294967295u,           TRUE},
  };
  // clang-format on
  RunDialog(TestProc, [&](HWND dialog) {
    for (const Case& c : cases) {
      SetDlgItemTextW(dialog, edt1, c.text);
      BOOL ok = 7;
      UINT value = GetDlgItemInt(dialog, edt1, &ok, c.is_signed);
      std::string shown(c.text,
                        c.text + std::char_traits<char16_t>::length(c.text));
      EXPECT_EQ(value, c.value) << '"' << shown << '"' << c.is_signed;
      EXPECT_EQ(ok, c.ok) << '"' << shown << '"' << c.is_signed;
    }
    // SetDlgItemInt writes both kinds.
    SetDlgItemInt(dialog, edt1, static_cast<UINT>(-32), TRUE);
    EXPECT_EQ(ItemText(dialog, edt1), u"-32");
    SetDlgItemInt(dialog, edt1, static_cast<UINT>(-32), FALSE);
    EXPECT_EQ(ItemText(dialog, edt1), u"4294967264");
    // No success flag asked for.
    SetDlgItemTextW(dialog, edt1, u"15");
    EXPECT_EQ(GetDlgItemInt(dialog, edt1, nullptr, TRUE), 15u);
  });
}

// ---------------------------------------------------------------------------
// The drop-down list.

TEST_F(DialogControlsTest, ComboBoxMessages) {
  RunDialog(TestProc, [](HWND dialog) {
    auto send = [&](UINT message, WPARAM wparam, LPARAM lparam) {
      return SendDlgItemMessageW(dialog, cmb1, message, wparam, lparam);
    };
    EXPECT_EQ(send(CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Win")), 0);
    EXPECT_EQ(send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Ros")), 1);
    EXPECT_EQ(send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Wine")), 2);
    EXPECT_EQ(send(CB_GETCOUNT, 0, 0), 3);
    // Adding entries selects none of them.
    EXPECT_EQ(send(CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(send(CB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(send(CB_GETCURSEL, 0, 0), 2);
    WCHAR text[16] = {'x', 'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(send(CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text)), 3);
    EXPECT_EQ(std::u16string(text), u"Ros");
    EXPECT_EQ(send(CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(text)), CB_ERR);
    // Out of range clears the selection.
    EXPECT_EQ(send(CB_SETCURSEL, 5, 0), CB_ERR);
    EXPECT_EQ(send(CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(send(CB_SETCURSEL, 0, 0), 0);
    EXPECT_EQ(ItemText(dialog, cmb1), u"Win");
    // Nothing the program did is a user's selection change.
    EXPECT_EQ(Commands(Messages(dialog), cmb1, CBN_SELCHANGE), 0);
  });
}

TEST_F(DialogControlsTest, ComboBoxKeysChangeTheSelection) {
  RunDialog(TestProc, [](HWND dialog) {
    AddSources(dialog);
    SendDlgItemMessageW(dialog, cmb1, CB_SETCURSEL, 0, 0);
    HWND combo = GetDlgItem(dialog, cmb1);
    ASSERT_EQ(glyphmere::testing::WaitForFocus(), combo);
    struct Step {
      UINT vk;
      int selection;
    };
    // Every key notifies, even Down on the last entry.
    // clang-format off
    const Step steps[] = {
        {VK_DOWN, 1},
        {VK_DOWN, 2},
        {VK_DOWN, 2},
        {VK_UP, 1},
        {VK_HOME, 0},
        {VK_END, 2},
    };
    // clang-format on
    int notified = 0;
    for (const Step& step : steps) {
      PressKey(combo, step.vk);
      notified++;
      EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), step.selection);
      EXPECT_EQ(Commands(Messages(dialog), cmb1, CBN_SELCHANGE), notified);
    }
    // Space does not drop the list down, and the list has no text box to
    // type into.
    PressKey(combo, VK_SPACE);
    Settle();
    EXPECT_FALSE(glyphmere::testing::IsDroppedDown(combo));
    TypeText(combo, u"zz");
    EXPECT_EQ(ItemText(dialog, cmb1), u"Wine");
    // The dropped-down list: the arrows move the selection, Enter closes
    // the list without ending the dialog.
    ASSERT_TRUE(glyphmere::testing::ShowDropDown(combo, true));
    ASSERT_TRUE(
        WaitUntil([&] { return glyphmere::testing::IsDroppedDown(combo); }));
    notified = Commands(Messages(dialog), cmb1, CBN_SELCHANGE);
    PressKey(combo, VK_UP);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Commands(Messages(dialog), cmb1, CBN_SELCHANGE), notified + 1);
    PressKey(combo, VK_RETURN);
    EXPECT_TRUE(
        WaitUntil([&] { return !glyphmere::testing::IsDroppedDown(combo); }));
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Commands(Messages(dialog), cmb1, CBN_SELCHANGE), notified + 1);
    EXPECT_EQ(Commands(Messages(dialog), IDOK, BN_CLICKED), 0);
  });
}

// ---------------------------------------------------------------------------
// Buttons.

TEST_F(DialogControlsTest, ButtonsNotifyClicks) {
  std::vector<UINT> checked_when_notified;
  handler = [&](HWND dialog, UINT message, WPARAM wparam, LPARAM) -> INT_PTR {
    if (message == WM_COMMAND && LOWORD(wparam) == chx1)
      checked_when_notified.push_back(IsDlgButtonChecked(dialog, chx1));
    return -1;
  };
  RunDialog(TestProc, [&](HWND dialog) {
    HWND next = GetDlgItem(dialog, psh2);
    ASSERT_TRUE(glyphmere::testing::Click(next));
    std::vector<MessageRecord> log = Messages(dialog);
    ASSERT_EQ(Commands(log, psh2, BN_CLICKED), 1);
    EXPECT_EQ(log.back().lparam, reinterpret_cast<LPARAM>(next));
    // A click gives a push button the focus.
    EXPECT_EQ(glyphmere::testing::WaitForFocus(), next);
    // Space toggles the check box; BN_CLICKED sees the new state.
    HWND bold = GetDlgItem(dialog, chx1);
    PressKey(bold, VK_SPACE);
    glyphmere::testing::Click(bold);
    EXPECT_EQ(checked_when_notified,
              (std::vector<UINT>{BST_CHECKED, BST_UNCHECKED}));
    EXPECT_EQ(IsDlgButtonChecked(dialog, chx1), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, psh1), BST_UNCHECKED);
  });
}

TEST_F(DialogControlsTest, CheckStateSetByTheProgramDoesNotNotify) {
  RunDialog(TestProc, [](HWND dialog) {
    HWND bold = GetDlgItem(dialog, chx1);
    EXPECT_EQ(SendMessageW(bold, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    SendMessageW(bold, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessageW(bold, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, chx1), BST_CHECKED);
    SendMessageW(bold, BM_SETCHECK, BST_UNCHECKED, 0);
    EXPECT_EQ(IsDlgButtonChecked(dialog, chx1), BST_UNCHECKED);
    Settle();
    EXPECT_EQ(Commands(Messages(dialog), chx1, BN_CLICKED), 0);
    // A push button has no check state.
    EXPECT_EQ(SendDlgItemMessageW(dialog, psh1, BM_GETCHECK, 0, 0),
              BST_UNCHECKED);
  });
}

}  // namespace
}  // namespace dialog_test
