// Input files read with the system's calls, within their bound, and their
// lines.
#include "sheet/io/inputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace sheet {

namespace {

std::string CannotRead(const std::string& path, int reason) {
  return "cannot read " + path + ": " + std::strerror(reason);
}

std::string TooLarge(const std::string& path, size_t limit) {
  return path + ": more than " + std::to_string(limit) +
         " bytes, the most an input file may hold";
}

}  // namespace

ReadStatus ReadWholeFile(const std::string& path, std::string* text,
                         std::string* error, size_t limit) {
  text->clear();
  // Opened without waiting, so that a pipe no program writes to yet is
  // opened at once (and then reads as empty) instead of hanging the run.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = CannotRead(path, errno);
    return ReadStatus::kCannotRead;
  }
  struct stat info;
  int reason = 0;
  int flags = 0;
  if (fstat(fd, &info) != 0) {
    reason = errno;
  } else if (S_ISDIR(info.st_mode)) {
    reason = EISDIR;
  } else if (S_ISREG(info.st_mode) &&
             static_cast<uint64_t>(info.st_size) > limit) {
    // Known from its size: not one byte of it is read.
    close(fd);
    *error = TooLarge(path, limit);
    return ReadStatus::kTooLarge;
  } else if ((flags = fcntl(fd, F_GETFL)) < 0 ||
             fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    reason = errno;
  }
  if (reason != 0) {
    close(fd);
    *error = CannotRead(path, reason);
    return ReadStatus::kCannotRead;
  }
  if (S_ISREG(info.st_mode)) text->reserve(static_cast<size_t>(info.st_size));
  // One byte past the bound tells a file of the bound from a longer one
  // (or one that grows, or a device that never ends).
  char buffer[65536];
  for (;;) {
    size_t want = std::min(sizeof(buffer), limit + 1 - text->size());
    ssize_t n = read(fd, buffer, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      reason = errno;
      break;
    }
    if (n == 0) break;
    text->append(buffer, static_cast<size_t>(n));
    if (text->size() > limit) {
      close(fd);
      text->clear();
      text->shrink_to_fit();
      *error = TooLarge(path, limit);
      return ReadStatus::kTooLarge;
    }
  }
  close(fd);
  if (reason != 0) {
    text->clear();
    *error = CannotRead(path, reason);
    return ReadStatus::kCannotRead;
  }
  return ReadStatus::kRead;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  // A byte-order mark is no character of the first line.
  size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n')
      end++;
    start = end + 1;
  }
  return lines;
}

int32_t NextCodePoint(std::string_view text, size_t* i) {
  const unsigned char* b =
      reinterpret_cast<const unsigned char*>(text.data()) + *i;
  size_t left = text.size() - *i;
  int32_t c = b[0];
  size_t length = 1;
  int32_t lowest = 0;
  if (c < 0x80) {
    *i += 1;
    return c;
  } else if (c >= 0xC2 && c <= 0xDF) {
    length = 2, c &= 0x1F, lowest = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3, c &= 0x0F, lowest = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4, c &= 0x07, lowest = 0x10000;
  } else {
    *i += 1;
    return -1;
  }
  if (left < length) {
    *i += 1;
    return -1;
  }
  for (size_t k = 1; k < length; k++) {
    if ((b[k] & 0xC0) != 0x80) {
      *i += 1;
      return -1;
    }
    c = (c << 6) | (b[k] & 0x3F);
  }
  if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
    *i += 1;
    return -1;
  }
  *i += length;
  return c;
}

std::string Escaped(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    size_t start = i;
    int32_t c = NextCodePoint(text, &i);
    if (c >= 0x20 && c != 0x7F && (c < 0x80 || c >= 0xA0)) {
      out.append(text.substr(start, i - start));
      continue;
    }
    for (size_t k = start; k < i; k++) {
      static const char kHex[] = "0123456789ABCDEF";
      unsigned char byte = static_cast<unsigned char>(text[k]);
      out += "\\x";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 15]);
    }
  }
  return out;
}

}  // namespace sheet
