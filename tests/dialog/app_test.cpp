// The comparison dialog with its real procedure on the layer: the start
// state, stepping through the character list, the size box, following the
// window size, Enter, Escape and the close box, and one paint per change.
#include <dlgs.h>
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "Glyphmere.h"
#include "dialog/dialog.h"
#include "dialog_support.h"
#include "faces.h"

namespace {

using dialog_test::Commands;
using dialog_test::Count;
using dialog_test::Item;
using dialog_test::ItemText;
using dialog_test::MessageRecord;
using dialog_test::Messages;
using dialog_test::Settle;
using dialog_test::WaitForPaints;
using dialog_test::WaitUntil;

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
    const char* regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const char* bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    const char* const files[3][2] = {
        {regular, bold}, {regular, bold}, {regular, bold}};
    ASSERT_TRUE(test_faces::OpenFaces(files));
  }
  static void TearDownTestSuite() { test_faces::CloseFaces(); }

  void SetUp() override {
    ASSERT_EQ(cchText, 52);
    ich = 0;
  }

  // Runs the dialog with `body` inside its modal loop, after the first
  // paint; the result of DialogBoxParamW.
  INT_PTR Run(const std::function<void(HWND)>& body) {
    return dialog_test::RunDialog(DialogProc, body);
  }
};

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

void Resize(HWND dialog, int width, int height) {
  QWidget* window = glyphmere::testing::WidgetOf(dialog);
  window->resize(width, height);
  WaitUntil([&] {
    RECT client;
    GetClientRect(dialog, &client);
    return client.right == width && client.bottom == height;
  });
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
    EXPECT_EQ(dialog_test::FocusWidget(dialog), Item(dialog, cmb1));
    Settle();
    EXPECT_EQ(Paints(dialog), 1);
    // The first paint comes after the first WM_SIZE, and so uses the
    // fitted size.
    std::vector<MessageRecord> log = Messages(dialog);
    size_t first_size = 0, first_paint = 0;
    while (log[first_size].message != WM_SIZE) first_size++;
    while (log[first_paint].message != WM_PAINT) first_paint++;
    EXPECT_LT(first_size, first_paint);
    EXPECT_EQ(Count(log, WM_SIZE), 1);
  });
}

TEST_F(ComparisonDialogTest, SteppingThroughTheList) {
  const std::u16string list = CharacterList();
  Run([&](HWND dialog) {
    QWidget* previous = Item(dialog, psh1);
    QWidget* next = Item(dialog, psh2);
    // "<" on the first character rewrites it and repaints.
    ExpectOnePaint(
        dialog, [&] { QTest::mouseClick(previous, Qt::LeftButton); },
        "< at the first character");
    EXPECT_EQ(ich, 0);
    EXPECT_EQ(ItemText(dialog, edt2), One(list[0]));
    for (size_t i = 1; i < list.size(); i++) {
      ExpectOnePaint(
          dialog, [&] { QTest::mouseClick(next, Qt::LeftButton); },
          "> on the way");
      EXPECT_EQ(ItemText(dialog, edt2), One(list[i])) << "character " << i;
    }
    EXPECT_EQ(ich, 51);
    // ">" on the last character stays there and still repaints.
    ExpectOnePaint(
        dialog, [&] { QTest::mouseClick(next, Qt::LeftButton); },
        "> at the last character");
    EXPECT_EQ(ich, 51);
    EXPECT_EQ(ItemText(dialog, edt2), One(list[51]));
    ExpectOnePaint(
        dialog, [&] { QTest::mouseClick(previous, Qt::LeftButton); },
        "< from the last character");
    EXPECT_EQ(ItemText(dialog, edt2), One(list[50]));
    // The size was left alone.
    EXPECT_EQ(ItemText(dialog, edt1), u"351");
  });
}

TEST_F(ComparisonDialogTest, TypingInTheSizeBox) {
  Run([](HWND dialog) {
    auto* size = static_cast<QLineEdit*>(Item(dialog, edt1));
    size->setFocus();
    size->selectAll();
    // Every keystroke repaints, the deletion included.
    ExpectOnePaint(
        dialog, [&] { QTest::keyClick(size, Qt::Key_Delete); }, "delete");
    for (char c : std::string("123"))
      ExpectOnePaint(
          dialog, [&] { QTest::keyClick(size, c); }, "digit");
    BOOL ok = FALSE;
    EXPECT_EQ(GetDlgItemInt(dialog, edt1, &ok, TRUE), 123u);
    EXPECT_TRUE(ok);
    // A fourth digit fits, a fifth does not: no change, no paint.
    ExpectOnePaint(
        dialog, [&] { QTest::keyClick(size, '4'); }, "4th digit");
    Settle();
    int paints = Paints(dialog);
    QTest::keyClick(size, '5');
    Settle();
    EXPECT_EQ(ItemText(dialog, edt1), u"1234");
    EXPECT_EQ(Paints(dialog), paints);
    // Text that is not a number reads as 0.
    size->selectAll();
    ExpectOnePaint(
        dialog, [&] { QTest::keyClicks(size, "x"); }, "letter");
    EXPECT_EQ(GetDlgItemInt(dialog, edt1, &ok, TRUE), 0u);
    EXPECT_FALSE(ok);
  });
}

TEST_F(ComparisonDialogTest, ResizingWritesTheFittedSize) {
  Run([](HWND dialog) {
    struct Case {
      int width, height;
      const char16_t* size;
    };
    const Case cases[] = {
        {400, 440, u"320"}, {600, 300, u"208"}, {373, 481, u"299"},
        {300, 30, u"-8"},   {100, 30, u"-8"},   {250, 40, u"0"},
        {600, 700, u"480"},
    };
    for (const Case& c : cases) {
      // A typed size does not survive a resize.
      SetDlgItemTextW(dialog, edt1, u"77");
      ExpectOnePaint(
          dialog, [&] { Resize(dialog, c.width, c.height); }, "resize");
      EXPECT_EQ(ItemText(dialog, edt1), c.size) << c.width << " x " << c.height;
    }
  });
}

TEST_F(ComparisonDialogTest, MinimiseAndRestore) {
  Run([](HWND dialog) {
    QWidget* window = glyphmere::testing::WidgetOf(dialog);
    SetDlgItemTextW(dialog, edt1, u"77");
    Settle();
    int paints = Paints(dialog);
    window->showMinimized();
    ASSERT_TRUE(WaitUntil([&] { return ItemText(dialog, edt1) == u"-32"; }));
    Settle();
    EXPECT_EQ(Paints(dialog), paints) << "no paint while minimised";
    ExpectOnePaint(
        dialog, [&] { window->showNormal(); }, "restore");
    EXPECT_EQ(ItemText(dialog, edt1), u"351");
    ExpectOnePaint(
        dialog, [&] { window->showMaximized(); }, "maximise");
    // Maximised, the size fits whatever client area the screen gives.
    RECT client;
    GetClientRect(dialog, &client);
    int w = client.right - client.right / 5;
    int h = (client.bottom - 40) - (client.bottom - 40) / 5;
    EXPECT_EQ(ItemText(dialog, edt1),
              QString::number(std::min(w, h)).toStdU16String());
  });
}

TEST_F(ComparisonDialogTest, SourceAndWeightKeepCharacterAndSize) {
  Run([](HWND dialog) {
    for (int i = 0; i < 5; i++)
      QTest::mouseClick(Item(dialog, psh2), Qt::LeftButton);
    SetDlgItemTextW(dialog, edt1, u"64");
    auto* source = static_cast<QComboBox*>(Item(dialog, cmb1));
    source->setFocus();
    ExpectOnePaint(
        dialog, [&] { QTest::keyClick(source, Qt::Key_Down); }, "source");
    EXPECT_EQ(SendDlgItemMessageW(dialog, cmb1, CB_GETCURSEL, 0, 0), 1);
    ExpectOnePaint(
        dialog, [&] { QTest::mouseClick(Item(dialog, chx1), Qt::LeftButton); },
        "bold");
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
  Qt::Key key;
  INT_PTR result;  // 0: the dialog goes on
};

class EnterAndEscape : public ComparisonDialogTest,
                       public ::testing::WithParamInterface<KeyCase> {};

TEST_P(EnterAndEscape, FromEveryFocus) {
  const KeyCase c = GetParam();
  INT_PTR result = Run([&](HWND dialog) {
    QWidget* control = Item(dialog, c.id);
    control->setFocus();
    ASSERT_TRUE(
        WaitUntil([&] { return QApplication::focusWidget() == control; }));
    int clicks = Commands(Messages(dialog), c.id, BN_CLICKED);
    QTest::keyClick(control, c.key);
    Settle();
    if (c.result == 0) {
      // Enter on "<" or ">" clicks it instead.
      EXPECT_EQ(Commands(Messages(dialog), c.id, BN_CLICKED), clicks + 1);
      EXPECT_EQ(Commands(Messages(dialog), IDOK, BN_CLICKED), 0);
      EXPECT_EQ(ich, c.id == psh2 ? 1 : 0);
    }
  });
  if (c.result == 0) {
    EXPECT_EQ(result, glyphmere::testing::kHookReturned);
    return;
  }
  EXPECT_EQ(result, c.result);
  std::vector<MessageRecord> log = glyphmere::testing::LastDialogMessages();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().message, static_cast<UINT>(WM_COMMAND));
  EXPECT_EQ(log.back().wparam, MAKEWPARAM(c.result, 0));
  EXPECT_EQ(log.back().lparam, 0);
}

INSTANTIATE_TEST_SUITE_P(
    DialogKeyboard, EnterAndEscape,
    ::testing::Values(KeyCase{"source list", cmb1, Qt::Key_Return, IDOK},
                      KeyCase{"source list", cmb1, Qt::Key_Escape, IDCANCEL},
                      KeyCase{"size box", edt1, Qt::Key_Return, IDOK},
                      KeyCase{"size box", edt1, Qt::Key_Enter, IDOK},
                      KeyCase{"size box", edt1, Qt::Key_Escape, IDCANCEL},
                      KeyCase{"previous", psh1, Qt::Key_Return, 0},
                      KeyCase{"previous", psh1, Qt::Key_Escape, IDCANCEL},
                      KeyCase{"next", psh2, Qt::Key_Return, 0},
                      KeyCase{"next", psh2, Qt::Key_Escape, IDCANCEL},
                      KeyCase{"character box", edt2, Qt::Key_Return, IDOK},
                      KeyCase{"character box", edt2, Qt::Key_Escape, IDCANCEL},
                      KeyCase{"bold", chx1, Qt::Key_Return, IDOK},
                      KeyCase{"bold", chx1, Qt::Key_Escape, IDCANCEL}),
    [](const ::testing::TestParamInfo<KeyCase>& info) {
      std::string name = std::string(info.param.focus) + "_" +
                         (info.param.key == Qt::Key_Escape  ? "Escape"
                          : info.param.key == Qt::Key_Enter ? "KeypadEnter"
                                                            : "Enter");
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

TEST_F(ComparisonDialogTest, DroppedDownListTakesEnterAndEscape) {
  INT_PTR result = Run([](HWND dialog) {
    auto* source = static_cast<QComboBox*>(Item(dialog, cmb1));
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
      source->showPopup();
      ASSERT_TRUE(WaitUntil([&] { return source->view()->isVisible(); }));
      QTest::keyClick(source->view(), key);
      EXPECT_TRUE(WaitUntil([&] { return !source->view()->isVisible(); }));
      Settle();
    }
    EXPECT_EQ(Commands(Messages(dialog), IDOK, 0), 0);
    EXPECT_EQ(Commands(Messages(dialog), IDCANCEL, 0), 0);
    // Closed again, Escape ends the dialog.
    QTest::keyClick(source, Qt::Key_Escape);
  });
  EXPECT_EQ(result, IDCANCEL);
}

TEST_F(ComparisonDialogTest, CloseBoxCancels) {
  INT_PTR result = Run([](HWND dialog) {
    glyphmere::testing::WidgetOf(dialog)->close();
    WaitUntil([&] { return Commands(Messages(dialog), IDCANCEL, 0) > 0; });
  });
  EXPECT_EQ(result, IDCANCEL);
}

}  // namespace
