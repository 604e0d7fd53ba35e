// A message for the user before it is put into words: which text of the string table and
// the values for its "%1", "%2", ... Code that runs away from the string table (a worker
// thread, a file format below it) returns one, and whoever shows it renders it in the
// user's language with StringTable::text(message).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "texts/model/textid.h"

namespace scorch {

struct Message {
  Message() = default;
  // NOLINTNEXTLINE(google-explicit-constructor): a bare text id is a message of its own
  Message(TextId textId, std::vector<std::string> textValues = {}, std::vector<Message> textParts = {},
          std::string textDetail = {})
      : id(textId), values(std::move(textValues)), parts(std::move(textParts)), detail(std::move(textDetail)) {}

  TextId id{};
  // The values of "%1", "%2", ... in order (file names, counts).
  std::vector<std::string> values;
  // Messages that fill the placeholders after `values`, each rendered in the same language
  // ("Cannot convert "%1": %2." with the reason as a message of its own); those beyond the
  // text's placeholders follow it after a blank ("Cannot create file "%1"." and why).
  std::vector<Message> parts;
  // Words that follow the rendered text as they are (a reason the system gave): after a
  // blank, or on the next line when they begin with a line break.
  std::string detail;
  // The parts beyond the text's placeholders each on a line of its own, rather than after a
  // blank (a list of items below a heading).
  bool partsOnLines = false;

  bool operator==(const Message&) const = default;
};

}  // namespace scorch
