// The sheet's input files and the user's bytes: a file read within its
// bound whatever its kind (a sparse file past it, a device that never ends,
// a pipe, a folder), lines split as editors write them, a line's length
// checked in the size's own 64 bits, and bytes escaped before a terminal
// sees them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "sheet/io/inputs.h"
#include "sheet/report/report.h"
#include "sheet/text/lines.h"

namespace {

std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "/inputs-" + name;
}

// A file of `size` bytes that holds none: a hole, "abc" at its start.
std::string SparseFile(const std::string& name, off_t size) {
  std::string path = TempPath(name);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  EXPECT_GE(fd, 0) << std::strerror(errno);
  EXPECT_EQ(write(fd, "abc", 3), 3);
  EXPECT_EQ(ftruncate(fd, size), 0) << std::strerror(errno);
  close(fd);
  return path;
}

TEST(SheetInputs, ReadWithinTheBound) {
  const off_t bound = static_cast<off_t>(sheet::kMaxInputBytes);
  EXPECT_EQ(sheet::kMaxInputBytes, 64u * 1024 * 1024);
  struct Case {
    const char* name;
    off_t size;
    sheet::ReadStatus status;
  };
  // clang-format off
  const Case cases[] = {
      {"AtTheBound",     bound,               sheet::ReadStatus::kRead},
      {"AByteOver",      bound + 1,           sheet::ReadStatus::kTooLarge},
      // 2 GiB, whose length a 32-bit count takes for a negative one.
      {"TwoGiB",         off_t{2} << 30,      sheet::ReadStatus::kTooLarge},
      {"FourGiBAndTwo",  (off_t{4} << 30) + 2, sheet::ReadStatus::kTooLarge},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = SparseFile(c.name, c.size);
    std::string text, error;
    EXPECT_EQ(sheet::ReadWholeFile(path, &text, &error), c.status) << error;
    if (c.status == sheet::ReadStatus::kRead) {
      EXPECT_EQ(text.size(), static_cast<size_t>(c.size));
      EXPECT_EQ(text.compare(0, 3, "abc"), 0);
    } else {
      EXPECT_TRUE(text.empty());
      EXPECT_EQ(error, path +
                           ": more than 67108864 bytes, the most an input "
                           "file may hold");
    }
    unlink(path.c_str());
  }
}

// A device gives no size: it is read up to the bound and no further.
TEST(SheetInputs, EndlessDeviceStopsAtTheBound) {
  if (access("/dev/zero", R_OK) != 0) GTEST_SKIP() << "no /dev/zero";
  std::string text, error;
  EXPECT_EQ(sheet::ReadWholeFile("/dev/zero", &text, &error, 100000),
            sheet::ReadStatus::kTooLarge);
  EXPECT_EQ(error,
            "/dev/zero: more than 100000 bytes, the most an input file may "
            "hold");
}

TEST(SheetInputs, PipeReadWithinTheBound) {
  struct Case {
    const char* name;
    size_t written;  // by a writer beside the read; SIZE_MAX: no writer
    sheet::ReadStatus status;
  };
  // clang-format off
  const Case cases[] = {
      {"UnderTheBound", 700,      sheet::ReadStatus::kRead},
      {"AtTheBound",    1000,     sheet::ReadStatus::kRead},
      {"OverTheBound",  300000,   sheet::ReadStatus::kTooLarge},
      // Nothing opens it to write: read at once, as empty.
      {"NoWriter",      SIZE_MAX, sheet::ReadStatus::kRead},
  };
  // clang-format on
  // A writer the reader left at its bound gets EPIPE, not the signal.
  auto old_handler = std::signal(SIGPIPE, SIG_IGN);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = TempPath(std::string("fifo-") + c.name);
    unlink(path.c_str());
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
    std::thread writer;
    if (c.written != SIZE_MAX)
      writer = std::thread([&] {
        int fd = open(path.c_str(), O_WRONLY);
        if (fd < 0) return;
        std::string bytes(c.written, 'x');
        for (size_t at = 0; at < bytes.size();) {
          ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
          if (n <= 0) break;  // the reader stopped at its bound
          at += static_cast<size_t>(n);
        }
        close(fd);
      });
    std::string text, error;
    sheet::ReadStatus status = sheet::ReadStatus::kCannotRead;
    // Opened without waiting, the pipe may be read before the writer has
    // opened it; a reader is kept open until the writer is done.
    int keep = c.written != SIZE_MAX ? open(path.c_str(), O_RDONLY) : -1;
    status = sheet::ReadWholeFile(path, &text, &error, 1000);
    if (keep >= 0) close(keep);
    if (writer.joinable()) writer.join();
    EXPECT_EQ(status, c.status) << error;
    if (c.status == sheet::ReadStatus::kRead) {
      EXPECT_EQ(text, std::string(c.written == SIZE_MAX ? 0 : c.written, 'x'));
    }
    unlink(path.c_str());
  }
  std::signal(SIGPIPE, old_handler);
}

TEST(SheetInputs, FolderOrMissingFileIsNotRead) {
  struct Case {
    const char* name;
    std::string path;
    int reason;
  };
  const Case cases[] = {
      {"Folder", ::testing::TempDir(), EISDIR},
      {"Missing", TempPath("no-such-file"), ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = "left over", error;
    EXPECT_EQ(sheet::ReadWholeFile(c.path, &text, &error),
              sheet::ReadStatus::kCannotRead);
    EXPECT_EQ(error, "cannot read " + c.path + ": " + std::strerror(c.reason));
    EXPECT_TRUE(text.empty());
  }
}

TEST(SheetInputs, LinesAsEditorsWriteThem) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  };
  // clang-format off
  const Case cases[] = {
      {"Lf",                 "a\nb\n",               {"a", "b"}},
      {"CrLf",               "a\r\nb\r\n",           {"a", "b"}},
      {"CrAlone",            "a\rb\r",               {"a", "b"}},
      {"Mixed",              "a\rb\nc\r\nd",         {"a", "b", "c", "d"}},
      {"CrCrLfIsTwoEnds",    "a\r\r\nb",             {"a", "", "b"}},
      {"LfCrIsTwoEnds",      "a\n\rb",               {"a", "", "b"}},
      {"NoLastEnd",          "a\nb",                 {"a", "b"}},
      {"ByteOrderMark",      "\xEF\xBB\xBF" "a\nb",  {"a", "b"}},
      {"ByteOrderMarkAlone", "\xEF\xBB\xBF",         {}},
      {"MarkNotAtStartKept", "a\n\xEF\xBB\xBF" "b",  {"a", "\xEF\xBB\xBF" "b"}},
      {"HalfAMark",          "\xEF\xBB" "a",         {"\xEF\xBB" "a"}},
      {"Empty",              "",                     {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sheet::SplitLines(c.text), c.lines);
  }
}

// A line longer than 32 bits can count: its length is the size's own, so
// that ICU's 32-bit decoder never sees a length cut to a few bytes. The
// bytes are a mapping that reserves no memory; only the first page is
// written (alef, then NULs that the old cut would never reach).
TEST(SheetInputs, LineLengthInSixtyFourBits) {
  const size_t sizes[] = {(size_t{1} << 32) + 2, (size_t{1} << 31) + 2};
  const size_t mapped = (size_t{1} << 32) + 4096;
  void* memory = mmap(nullptr, mapped, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (memory == MAP_FAILED) GTEST_SKIP() << "cannot map 4 GiB";
  char* bytes = static_cast<char*>(memory);
  std::memcpy(bytes, "\xD7\x90", 2);
  for (size_t size : sizes) {
    SCOPED_TRACE(size);
    std::u32string line;
    std::string why;
    EXPECT_FALSE(sheet::DecodeLine(std::string_view(bytes, size), &line, &why));
    EXPECT_EQ(why, "more than 256 characters");
  }
  munmap(memory, mapped);
}

TEST(SheetInputs, EscapedForATerminal) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string printed;
  };
  // clang-format off
  const Case cases[] = {
      {"Plain",            "rep/index.html",           "rep/index.html"},
      {"Hebrew",           "\xD7\xA9\xD7\x9C",         "\xD7\xA9\xD7\x9C"},
      {"TitleSequence",    "\x1B]0;owned\x07",         "\\x1B]0;owned\\x07"},
      {"NewLineAndTab",    "a\nb\tc",                  "a\\x0Ab\\x09c"},
      {"Del",              "a\x7F",                    "a\\x7F"},
      {"C1Csi",            "\xC2\x9B" "2J",            "\\xC2\\x9B2J"},
      {"NoBreakSpaceKept", "\xC2\xA0",                 "\xC2\xA0"},
      {"StrayByteThenText","\xFF" "ab",                "\\xFFab"},
      {"CutSequence",      "\xD7" "a",                 "\\xD7a"},
      {"Overlong",         "\xC0\xAF",                 "\\xC0\\xAF"},
      {"Surrogate",        "\xED\xA0\x80",             "\\xED\\xA0\\x80"},
      {"PastUnicode",      "\xF4\x90\x80\x80",         "\\xF4\\x90\\x80\\x80"},
      {"Nul",              std::string("a\0b", 3),     "a\\x00b"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sheet::Escaped(c.bytes), c.printed);
  }
}

// The report's strings: invalid UTF-8 is U+FFFD a byte and what follows
// it is kept; a quote, a backslash and '<' never stand as themselves.
TEST(SheetInputs, ReportStringsKeepWhatFollows) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string literal;
  };
  // clang-format off
  const Case cases[] = {
      {"StrayByte",      "a\xFF" "bc",            "\"a\\uFFFDbc\""},
      {"CutSequence",    "\xD7" "bc",             "\"\\uFFFDbc\""},
      {"CutBeforeAlef",  "\xE0\xD7\x90",         "\"\\uFFFD\\u05D0\""},
      {"Overlong",       "\xC0\xAF" "x",         "\"\\uFFFD\\uFFFDx\""},
      {"QuoteAndScript", "\"</script>\\",        "\"\\\"\\u003C/script>\\\\\""},
      {"LineSeparator",  "\xE2\x80\xA8",         "\"\\u2028\""},
      {"Astral",         "\xF0\x9F\x98\x80",     "\"\\uD83D\\uDE00\""},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sheet::JsString(c.utf8), c.literal);
  }
}

}  // namespace
