// Text as a line shows it. Most of what the report shows needs no change on
// the way out (plain output, names without controls), and then the text is
// the caller's own bytes: no copy for every name and label of every line.
// Otherwise it holds its rendered copy.
//
// It borrows: what it was made from must outlive it. An operand of the print
// that shows it, or a local beside the names it was made from, does.
#pragma once

#include <string>
#include <string_view>
#include <utility>

class ShownText {
 public:
  // text as it is, borrowed.
  explicit ShownText(std::string_view text) : borrowed_(text) {}
  // A rendered copy, owned.
  explicit ShownText(std::string rendered) : rendered_(std::move(rendered)), owned_(true) {}

  // The view is taken at each call: a short rendered copy lives inside the
  // string, so a view kept across a move would point into the old object.
  std::string_view view() const { return owned_ ? std::string_view(rendered_) : borrowed_; }
  // So that it can be a print's operand as it stands.
  operator std::string_view() const { return view(); }

  friend bool operator==(const ShownText& a, std::string_view b) { return a.view() == b; }

 private:
  std::string_view borrowed_;
  std::string rendered_;
  bool owned_ = false;
};
