// Helpers of the dialog tests. The environment is pinned before anything
// starts the toolkit: Qt's offscreen platform, and a fontconfig setup that
// sees only the DejaVu fonts, so the dialog font and its base units are the
// same on every machine.
#include "dialog_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <cstdlib>

#include "platform/qt/dialog_testing.h"

namespace dialog_test {
namespace {

static int module;

// Set before main(); ctest sets the same values.
const bool environment_pinned = [] {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("FONTCONFIG_FILE", GLYPHMERE_SOURCE_DIR "/tests/dialog/fonts.conf", 0);
  return true;
}();

}  // namespace

INT_PTR RunDialog(DLGPROC procedure, const std::function<void(HWND)>& body,
                  LPARAM param) {
  glyphmere::testing::RunInNextDialog([&body](HWND dialog) {
    if (!WaitForPaints(dialog, 1)) {
      ADD_FAILURE() << "the dialog was never painted";
      return;
    }
    body(dialog);
  });
  return DialogBoxParamW(reinterpret_cast<HINSTANCE>(&module),
                         MAKEINTRESOURCEW(1), nullptr, procedure, param);
}

bool WaitUntil(const std::function<bool()>& done) {
  return QTest::qWaitFor(done, 5000);
}

void Settle() {
  for (int i = 0; i < 4; i++) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

std::vector<MessageRecord> Messages(HWND dialog) {
  return glyphmere::testing::DialogMessages(dialog);
}

int Count(const std::vector<MessageRecord>& messages, UINT message) {
  int count = 0;
  for (const MessageRecord& record : messages)
    if (record.message == message) count++;
  return count;
}

int Count(HWND dialog, UINT message) {
  return Count(Messages(dialog), message);
}

int Commands(const std::vector<MessageRecord>& messages, int id, UINT code) {
  int count = 0;
  for (const MessageRecord& record : messages)
    if (record.message == WM_COMMAND && LOWORD(record.wparam) == id &&
        HIWORD(record.wparam) == code)
      count++;
  return count;
}

bool WaitForPaints(HWND dialog, int count) {
  return WaitUntil([&] { return Count(dialog, WM_PAINT) >= count; });
}

QWidget* Item(HWND dialog, int id) {
  return glyphmere::testing::WidgetOf(GetDlgItem(dialog, id));
}

std::u16string ItemText(HWND dialog, int id) {
  WCHAR buffer[256];
  UINT length = GetDlgItemTextW(dialog, id, buffer, 256);
  return std::u16string(buffer, buffer + length);
}

QWidget* FocusWidget(HWND dialog) {
  QWidget* window = glyphmere::testing::WidgetOf(dialog);
  if (!QTest::qWaitForWindowActive(window)) return nullptr;
  return QApplication::focusWidget();
}

}  // namespace dialog_test
