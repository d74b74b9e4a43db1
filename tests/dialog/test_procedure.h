// The small dialog procedure the layer's dialog manager is driven with, and
// the fixture of those tests: a message log kept for each test, and no
// window left over after it.
#ifndef GLYPHMERE_TESTS_DIALOG_TEST_PROCEDURE_H
#define GLYPHMERE_TESTS_DIALOG_TEST_PROCEDURE_H

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/testing/layer_testing.h"
#include "support/support.h"

namespace dialog_test {

// What every test of the dialog manager uses.
using glyphmere::testing::MessageRecord;
using glyphmere::testing::PressKey;
using glyphmere::testing::WaitUntil;
using glyphmere::testing::WindowInfo;
using support::Commands;
using support::Count;
using support::ItemText;
using support::RunDialog;
using support::Settle;
using support::WaitForPaints;

// What the test procedure does beyond its defaults; a result of -1 leaves
// the message to the defaults.
using Handler = std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)>;
extern Handler handler;

// The defaults: focus on the first tab stop, paint nothing but validate,
// end on IDOK and IDCANCEL.
INT_PTR CALLBACK TestProc(HWND dialog, UINT message, WPARAM wparam,
                          LPARAM lparam);

class LayerTest : public ::testing::Test {
 protected:
  void TearDown() override;

 private:
  glyphmere::testing::MessageLog log_;
};

// The messages the dialog's procedure received so far.
std::vector<MessageRecord> Messages(HWND dialog);

// (left,top,right,bottom), for messages that show both rectangles.
std::string Show(const RECT& rect);

}  // namespace dialog_test

#endif  // GLYPHMERE_TESTS_DIALOG_TEST_PROCEDURE_H
