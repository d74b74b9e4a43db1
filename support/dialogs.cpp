// Running dialogs for the tests, the benchmark and the tools: template 1
// with a procedure and test code inside its modal loop, waiting until what a
// change caused has arrived, and reading the message log and item texts.
#include <dlgs.h>

#include <memory>

#include "dialog/dialog.h"
#include "support/support.h"

namespace support {

namespace testing = glyphmere::testing;

HINSTANCE Instance() {
  // The layer's resource calls accept any handle; this one is ours alone.
  static int module;
  return reinterpret_cast<HINSTANCE>(&module);
}

namespace {

// Runs template 1 with `procedure`; `body` runs once the first WM_PAINT has
// arrived, which the message log shows. `keep_log` false drops the log then,
// so that a long run keeps nothing of what it does.
INT_PTR Run(DLGPROC procedure, const std::function<void(HWND)>& body,
            LPARAM param, bool keep_log) {
  auto log = std::make_unique<testing::MessageLog>();
  bool hook_ran = false, painted = false;
  testing::RunInNextDialog([&](HWND dialog) {
    hook_ran = true;
    painted = WaitForPaints(dialog, 1);
    if (!painted) return;
    if (!keep_log) log.reset();
    body(dialog);
  });
  INT_PTR result = DialogBoxParamW(Instance(), MAKEINTRESOURCEW(1), nullptr,
                                   procedure, param);
  // A dialog that could not be created never ran the hook; it must not run
  // in the next one.
  if (!hook_ran) testing::RunInNextDialog(nullptr);
  return hook_ran && !painted ? kNeverPainted : result;
}

}  // namespace

INT_PTR RunDialog(DLGPROC procedure, const std::function<void(HWND)>& body,
                  LPARAM param) {
  return Run(procedure, body, param, true);
}

bool WithProgramDialog(const std::function<void(HWND)>& body) {
  bool ran = false;
  Run(
      DialogProc,
      [&](HWND dialog) {
        ran = true;
        body(dialog);
        EndDialog(dialog, IDCANCEL);
      },
      0, false);
  return ran;
}

void Settle() {
  // What one round handles can post more (a notification's repaint, a
  // paint's follow-up), so later rounds take what the earlier ones caused.
  for (int round = 0; round < 3; round++) testing::PumpMessages();
}

int Count(const std::vector<MessageRecord>& messages, UINT message) {
  int count = 0;
  for (const MessageRecord& record : messages)
    if (record.message == message) count++;
  return count;
}

int Count(HWND dialog, UINT message) {
  return Count(testing::DialogMessages(dialog), message);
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
  return testing::WaitUntil([&] { return Count(dialog, WM_PAINT) >= count; });
}

std::u16string ItemText(HWND dialog, int id) {
  WCHAR buffer[256];
  UINT length = GetDlgItemTextW(dialog, id, buffer, 256);
  return std::u16string(buffer, buffer + length);
}

}  // namespace support
