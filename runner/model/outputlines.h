// How a console tool's output becomes lines: the bytes are applied one by one to a line
// buffer with a write position, the way a terminal would show them, so progress lines that
// rewrite themselves with CR leave only their last state.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scorch {

class OutputLineSplitter {
 public:
  // Applies `bytes` and returns the lines they completed, in order, without CR or LF:
  //   LF        delivers the buffer as a line, then empties it and goes back to position 0;
  //   CR        goes back to position 0 but keeps the buffer, so later bytes overwrite it;
  //   BS        goes back one position, never below 0;
  //   TAB       writes eight spaces;
  //   NUL, BEL  write a space;
  //   any other byte is written at the position (overwriting or extending), position + 1.
  std::vector<std::string> feed(std::string_view bytes);

  // What feed() gives, and besides, in order, every line that a CR sends back to its start
  // (a progress line about to be rewritten) as it stood then.
  struct Piece {
    std::string text;
    bool rewritten = false;
  };
  std::vector<Piece> feedPieces(std::string_view bytes);

  // The output has ended: the left-over buffer when it is not empty. Starts afresh.
  std::optional<std::string> finish();

  // Drops the buffer.
  void reset();

 private:
  void put(char c);

  std::string buffer_;
  std::size_t position_ = 0;
};

// Replaces every two spaces by one, pass after pass, until no two spaces are left. Only the
// space character is touched.
std::string collapseSpaces(std::string text);

}  // namespace scorch
