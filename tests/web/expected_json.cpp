// Prints the independent record (tests/expected) as JSON for the page's tests, which run in node:
// the record's own values, not the layout table the page is built from.

#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "bank.h"
#include "texts.h"
#include "window.h"

namespace {

// Escapes only the double quote, the backslash and the newline; every other byte, non-ASCII ones
// included, passes through unchanged. The text must therefore hold no other control characters,
// such as a tab, since JSON forbids them raw inside a string. A text of a, a quote and b comes out
// with one backslash before the inner quote.
std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    // The backslash needs escaping as much as the quote: left alone, it would join with the next
    // character into an escape.
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (c == '\n') {
      quoted += "\\n";
    } else {
      quoted += c;
    }
  }
  return quoted + '"';
}

// The channels go out by position, red, green, blue, so a reader depends on this order.
std::string Json(expected::Colour c) {
  return "[" + std::to_string(c.red) + "," + std::to_string(c.green) + "," +
         std::to_string(c.blue) + "]";
}

std::string Json(expected::Rect r) {
  return "{\"left\":" + std::to_string(r.left) + ",\"top\":" + std::to_string(r.top) +
         ",\"width\":" + std::to_string(r.width) + ",\"height\":" + std::to_string(r.height) + "}";
}

std::string Json(expected::Place p) {
  return "{\"left\":" + std::to_string(p.left) + ",\"top\":" + std::to_string(p.top) + "}";
}

// A stream is used because it prints a fractional number briefly: 8.25 stays 8.25, where
// std::to_string would write 8.250000.
std::string Json(const expected::Font& font) {
  std::ostringstream json;
  json << "{\"family\":" << Quoted(font.family) << ",\"points\":" << font.points
       << ",\"pixels\":" << font.pixels << ",\"weight\":" << font.weight << "}";
  return json.str();
}

// Returns the bare word, which the caller passes through Quoted. The empty string is left for a
// value that is none of the enumerators.
std::string_view KindName(expected::Kind kind) {
  switch (kind) {
    case expected::Label:
      return "label";
    case expected::Frame:
      return "frame";
    case expected::OptionButton:
      return "option";
    case expected::CommandButton:
      return "command";
    case expected::PictureBox:
      return "picture";
  }
  return "";
}

// Unlike KindName, the quotes are part of the result, because the fallback has to be a bare null
// and not the string "null".
std::string Json(expected::Align align) {
  switch (align) {
    case expected::Left:
      return "\"left\"";
    case expected::Centre:
      return "\"center\"";
    case expected::Right:
      return "\"right\"";
  }
  return "null";
}

// Question is the one icon tested for; whatever else the message carries is written as
// information.
std::string Json(const expected::Message& message) {
  return "{\"prompt\":" + Quoted(message.prompt) + ",\"icon\":" +
         (message.icon == expected::Icon::Question ? "\"question\"" : "\"information\"") + "}";
}

// Overload resolution picks the Json for T. This template must stay below those overloads: they
// are not in the namespace of the expected types, so argument-dependent lookup would not find one
// declared later.
template <typename T>
std::string JsonOr(const std::optional<T>& value) {
  return value ? Json(*value) : "null";
}

}  // namespace

int main() {
  std::ostringstream json;
  json << "{\"controls\":[";
  // Holds what goes before the next element: nothing for the first, a comma from then on. That way
  // no list ends in a trailing comma, which JSON rejects, and an empty list comes out as []. It is
  // reset before each further list.
  const char* comma = "";
  for (const expected::ControlLook& look : expected::Controls) {
    // Every control gets the same keys; a missing font, colour or alignment becomes null instead
    // of dropping its key. The flag is spelled out as true or false because a stream prints a bool
    // as 1 or 0 by default.
    json << comma << "\n{\"name\":" << Quoted(NameOf(look.control))
         << ",\"kind\":" << Quoted(KindName(look.kind))
         << ",\"container\":" << Quoted(NameOf(look.container)) << ",\"twips\":" << Json(look.twips)
         << ",\"pixels\":" << Json(look.pixels) << ",\"caption\":" << Quoted(look.caption)
         << ",\"font\":" << (look.font ? Json(*look.font) : "null")
         << ",\"textColour\":" << JsonOr(look.textColour)
         << ",\"background\":" << JsonOr(look.background)
         << ",\"alignment\":" << JsonOr(look.alignment)
         << ",\"shown\":" << (look.shown ? "true" : "false") << ",\"tabIndex\":" << look.tabIndex
         << "}";
    comma = ",";
  }
  json << "],\n\"stacking\":[";
  comma = "";
  for (const expected::Overlap& overlap : expected::Stacking) {
    json << comma << "{\"above\":" << Quoted(NameOf(overlap.above))
         << ",\"below\":" << Quoted(NameOf(overlap.below)) << "}";
    comma = ",";
  }
  const expected::WindowLook& window = expected::Window;
  // The title object and its lines array are both left open at the end of this chain, to be closed
  // after the loop over the lines.
  json << "],\n\"window\":{\"caption\":" << Quoted(window.caption)
       << ",\"clientPixels\":" << Json(window.clientPixels)
       << ",\"background\":" << Json(window.background) << ",\"iconPixels\":" << window.iconPixels
       << "},\n\"authorLine\":[" << Quoted(expected::AuthorLineStart) << ","
       << Quoted(expected::AuthorLineEnd) << "],\n\"title\":{\"width\":" << expected::TitleWidth
       << ",\"height\":" << expected::TitleHeight
       << ",\"background\":" << Json(expected::TitleBackground)
       << ",\"lettering\":" << Json(expected::TitleLettering) << ",\"lines\":[";
  comma = "";
  for (std::string_view line : expected::TitleLines) {
    json << comma << Quoted(line);
    comma = ",";
  }
  json << "]},\n\"timerIntervalMs\":" << expected::TimerIntervalMs
       << ",\n\"outOfSightPixels\":" << Json(expected::OutOfSightPixels)
       << ",\n\"movedOptionLeftPixels\":" << expected::MovedOptionLeftPixels
       << ",\n\"movedOptionTopsPixels\":[" << expected::MovedOptionTopsPixels[0] << ","
       << expected::MovedOptionTopsPixels[1] << "," << expected::MovedOptionTopsPixels[2]
       << "],\n\"arrangements\":[";
  comma = "";
  for (const expected::Arrangement& arrangement : expected::Arrangements) {
    json << comma << "{\"firstRoll\":" << arrangement.firstRoll
         << ",\"lastRoll\":" << arrangement.lastRoll << ",\"rows\":[";
    // A separator of its own for the inner list, started afresh for each arrangement, so that the
    // outer comma keeps its state.
    const char* inner = "";
    for (Control row : arrangement.rows) {
      json << inner << Quoted(NameOf(row));
      inner = ",";
    }
    json << "]}";
    comma = ",";
  }
  json << "],\n\"attentionTitle\":" << Quoted(expected::AttentionTitle)
       << ",\n\"messages\":{\"chooseAnAnswer\":" << Json(expected::ChooseAnAnswer)
       << ",\"pressCheck\":" << Json(expected::PressCheck)
       << ",\"pressCheckBeforeExit\":" << Json(expected::PressCheckBeforeExit)
       << ",\"showTheTeacher\":" << Json(expected::ShowTheTeacher)
       << "},\n\"answerAccepted\":" << Quoted(expected::AnswerAccepted)
       << ",\n\"frameCaption\":" << Quoted(expected::FrameCaption)
       << ",\n\"outOfQuestions\":" << Quoted(expected::OutOfQuestions) << ",\n\"gradeTexts\":[";
  comma = "";
  for (std::string_view grade : expected::GradeTexts) {
    json << comma << Quoted(grade);
    comma = ",";
  }
  json << "],\n\"longestCaptions\":[";
  comma = "";
  for (const expected::LaterCaption& later : expected::LongestCaptions) {
    json << comma << "{\"control\":" << Quoted(NameOf(later.control))
         << ",\"when\":" << Quoted(later.when) << ",\"caption\":" << Quoted(later.caption) << "}";
    comma = ",";
  }
  // grades[reached][right]: the grade for `right` right answers of `reached` questions.
  json << "],\n\"grades\":[";
  // A triangular table: row `reached` has reached + 1 entries, and both bounds are inclusive so
  // that no questions and all right answers are covered. With 22 questions that makes 23 rows, the
  // first with a single entry.
  for (int reached = 0; reached <= QuestionCount; ++reached) {
    json << (reached > 0 ? "," : "") << "[";
    for (int right = 0; right <= reached; ++right) {
      // ExactGrade is given the answers that were not right, hence the subtraction: grades[3][1]
      // comes from ExactGrade(3, 2).
      json << (right > 0 ? "," : "") << expected::ExactGrade(reached, reached - right);
    }
    json << "]";
  }
  json << "],\n\"questionsForAGrade\":" << expected::QuestionsForAGrade << ",\n\"bank\":[";
  comma = "";
  // The answer slot is written as the record has it, with no shift to the zero-based positions of
  // the optionText array.
  for (const expected::Question& question : expected::Bank()) {
    json << comma << "\n{\"questionText\":" << Quoted(question.questionText) << ",\"optionText\":[";
    const char* inner = "";
    for (const std::string& option : question.optionText) {
      json << inner << Quoted(option);
      inner = ",";
    }
    json << "],\"answerSlot\":" << question.answerSlot << "}";
    comma = ",";
  }
  json << "]}\n";
  // Output happens once, after the whole text has been built, so an exception on the way leaves no
  // half-written JSON on the standard output.
  std::cout << json.str();
}
