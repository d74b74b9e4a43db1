// Helpers of the dialog tests: running a dialog with test code inside its
// modal loop, waiting for what the dialog procedure receives, and reading
// its message log.
#ifndef GLYPHMERE_TESTS_DIALOG_DIALOG_SUPPORT_H
#define GLYPHMERE_TESTS_DIALOG_DIALOG_SUPPORT_H

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/qt/dialog_testing.h"

class QWidget;

namespace dialog_test {

using glyphmere::testing::MessageRecord;

// Runs dialog template 1 with `procedure`, calling `body` inside the modal
// loop once the first WM_PAINT has arrived. Returns DialogBoxParamW's result.
INT_PTR RunDialog(DLGPROC procedure, const std::function<void(HWND)>& body,
                  LPARAM param = 0);

// Waits, handling events, until `done` holds; false after a timeout.
bool WaitUntil(const std::function<bool()>& done);

// Handles every pending event (paints and posted calls included), so that
// what a change causes has arrived.
void Settle();

std::vector<MessageRecord> Messages(HWND dialog);
int Count(const std::vector<MessageRecord>& messages, UINT message);
int Count(HWND dialog, UINT message);
// WM_COMMAND records with this identifier and notification code.
int Commands(const std::vector<MessageRecord>& messages, int id, UINT code);

// Waits for WM_PAINT number `count` of the dialog.
bool WaitForPaints(HWND dialog, int count);

QWidget* Item(HWND dialog, int id);
std::u16string ItemText(HWND dialog, int id);

// The widget that has the keyboard focus, after waiting for the dialog's
// window to become active.
QWidget* FocusWidget(HWND dialog);

}  // namespace dialog_test

#endif  // GLYPHMERE_TESTS_DIALOG_DIALOG_SUPPORT_H
