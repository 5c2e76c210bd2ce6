/*
 * Keeps a plain-data picture of the quiz and works out from it what the window should show. Apply
 * drops the last message box, passes the event to Start, CheckAnswer, MoveOn or Finish where one
 * applies, and returns the Step that tells which transition was taken. Expected then reads the
 * resulting Model, without changing it, to give one control's caption, visibility, selection and
 * place. Apply does not test whether the event is possible, so callers ask Reachable first. Random
 * numbers are taken in Start alone, through the model's own DrawStream.
 */
#include "reference_model.h"

#include <charconv>
#include <cmath>
#include <cstddef>

#include "bank.h"
#include "texts.h"
#include "toolkit_terms.h"
#include "window.h"

namespace {

// Positions and question numbers both run from 1 to 22, so arrays indexed by them have 23 slots
// and leave slot 0 unused.
constexpr int Questions = 22;
constexpr int FewestGraded = expected::QuestionsForAGrade;

using expected::Place;

// Each option button's place, by row from the top: the top one where all four open.
constexpr std::array<Place, 4> Rows = {{
    {expected::Look(Control::Option1).twips.left, expected::Look(Control::Option1).twips.top},
    {expected::MovedOptionLeft, expected::MovedOptionTops[0]},
    {expected::MovedOptionLeft, expected::MovedOptionTops[1]},
    {expected::MovedOptionLeft, expected::MovedOptionTops[2]},
}};

constexpr Place OpeningPlace(Control control) {
  return {expected::Look(control).twips.left, expected::Look(control).twips.top};
}

// ExpectedBox holds a view of the prompt, so the text behind it must outlive the model's box.
ExpectedBox Box(const expected::Message& message) {
  return {message.prompt, StyleOf(message.icon)};
}

// floor(u × count), as the draws of the start are turned into whole numbers.
int Scaled(double u, int count) { return static_cast<int>(std::floor(u * count)); }

bool Graded(const Model& model) { return model.phase == Phase::GradeShown; }

int OptionNumber(Control control) {
  switch (control) {
    case Control::Option1:
      return 1;
    case Control::Option2:
      return 2;
    case Control::Option3:
      return 3;
    case Control::Option4:
      return 4;
    default:
      return 0;
  }
}

int OptionNumber(Event event) {
  switch (event) {
    case Event::Option1:
      return 1;
    case Event::Option2:
      return 2;
    case Event::Option3:
      return 3;
    case Event::Option4:
      return 4;
    default:
      return 0;
  }
}

// Two steps: the position gives a question number, and that number less one is the index in the
// bank. With question 3 and order[3] = 7, entry 6 is read. Needs a started model, as order[0] is 0
// and would give an index below zero.
const expected::Question& QuestionOnDisplay(const Model& model) {
  return expected::Bank().at(
      static_cast<std::size_t>(model.order[static_cast<std::size_t>(model.question)] - 1));
}

Place PlaceOfOption(const Model& model, int option) {
  if (!Started(model)) return Rows[0];
  for (const expected::Arrangement& arrangement : expected::Arrangements) {
    // Both ends of a range belong to it, so a roll equal to firstRoll or lastRoll picks this
    // arrangement.
    if (model.layoutRoll < arrangement.firstRoll || model.layoutRoll > arrangement.lastRoll) {
      continue;
    }
    // The row in which the arrangement lists the option is also the index of its place in Rows.
    std::size_t row = 0;
    while (OptionNumber(arrangement.rows.at(row)) != option) ++row;
    return Rows[row];
  }
  return {-1, -1};  // a roll outside every range: no place the window can match
}

// Puts the questions in random order by drawing again whenever a number is already placed, then
// takes one more draw for the layout. Both the number of draws and their order matter to anything
// that reads an equal stream alongside.
void Start(Model& model) {
  std::array<bool, Questions + 1> placed{};
  for (int position = 1; position <= Questions; ++position) {
    int c = 0;
    // Scaled gives 0 to 21, hence the 1 added: a draw of 0.5 gives 11 + 1 = 12. A second 0.5 gives
    // 12 again and is thrown away, so one position may use up several draws.
    do c = Scaled(model.draws.Next(), Questions) + 1;
    while (placed[static_cast<std::size_t>(c)]);
    placed[static_cast<std::size_t>(c)] = true;
    model.order[static_cast<std::size_t>(position)] = c;
  }
  // The roll lies between 50 and 199: a draw of 0 gives 50, 0.5 gives 75 + 50 = 125, and the
  // largest double below 1 gives 199.
  model.layoutRoll = Scaled(model.draws.Next(), 150) + 50;
  // The elapsed time is not reset here, because the clock already runs before the start and
  // carries on.
  model.phase = Phase::Running;
  model.question = 1;
  model.check = Check::Open;
  model.selected = 0;
  model.accepted = false;
}

Step CheckAnswer(Model& model) {
  if (!Started(model)) return Step::CheckBeforeStart;
  // An answer counts once: further presses on the same question cannot add a second error.
  if (model.check == Check::Evaluated) return Step::CheckIgnored;
  // Read before check is overwritten below, since the returned Step depends on the state the press
  // found.
  const bool wasRefused = model.check == Check::Refused;
  if (model.selected == 0) {
    model.box = Box(expected::ChooseAnAnswer);
    model.check = Check::Refused;
    model.refusals += 1;
    return wasRefused ? Step::CheckRefusedAgain : Step::CheckRefused;
  }
  if (model.selected != AnswerSlotOf(model.order[static_cast<std::size_t>(model.question)])) {
    model.errors += 1;
  }
  // From the first evaluated answer on, Label4 shows the count, even when it is 0.
  model.errorsShown = true;
  model.accepted = true;
  model.check = Check::Evaluated;
  model.refusals = 0;
  return wasRefused ? Step::CheckEvaluatedLate : Step::CheckEvaluated;
}

Step MoveOn(Model& model) {
  // Cleared ahead of both returns, so a key press at question 22 takes the status text away though
  // the question stays.
  model.accepted = false;
  if (model.check != Check::Evaluated) {
    model.box = Box(expected::PressCheck);
    return Step::NextRefused;
  }
  if (model.question == Questions) return Step::NextAtLastQuestion;
  model.selected = 0;
  model.question += 1;
  model.check = Check::Open;
  return Step::NextAccepted;
}

// Before the start the first test is passed over and question is still 0, so the model ends
// without a grade. After it, the question on display must have been checked.
Step Finish(Model& model) {
  if (Started(model) && model.check != Check::Evaluated) {
    model.box = Box(expected::PressCheckBeforeExit);
    return Step::ExitRefused;
  }
  // The position on display is compared, so leaving at question 4 ends at once while leaving at
  // question 5 shows a grade first.
  if (model.question < FewestGraded) {
    model.ended = true;
    return Step::EndedWithoutGrade;
  }
  // The first press that gets here shows the grade and the second ends the test. Check stays
  // Evaluated in between, because Command4 is no longer reachable once the grade is shown.
  model.exitPresses += 1;
  if (model.exitPresses == 2) {
    model.ended = true;
    return Step::EndedAfterGrade;
  }
  // The phase changes in the same step that sets the box, so a TickInBox for this box already
  // finds the clock stopped.
  model.phase = Phase::GradeShown;
  model.grade = expected::ExactGrade(model.question, model.errors);
  model.box = Box(expected::ShowTheTeacher);
  return Step::Graded;
}

Caption Decimal(int n) { return {"", n}; }

}  // namespace

double DrawStream::Next() {
  ++taken_;
  const std::uint64_t bits = bits_();
  // One draw in sixteen is an edge: 0, the largest double below 1, or a boundary between two
  // candidates or two layouts.
  if ((bits & 15) == 0) {
    // Uses bits above the four just tested, as those are all zero here. k runs from 0 to 24.
    const int k = static_cast<int>((bits >> 4) % 25);
    if (k == 0) return 0.0;
    if (k == 1) return std::nextafter(1.0, 0.0);
    if (k == 2) return 50.0 / 150;
    if (k == 3) return 100.0 / 150;
    // k from 4 to 24 gives 1/22 to 21/22, the points where Scaled passes from one question number
    // to the next.
    return (k - 3) / 22.0;
  }
  // Keeps the top 53 bits, as many as a double holds exactly, so the result cannot round up to 1.
  return static_cast<double>(bits >> 11) * 0x1.0p-53;
}

std::string_view NameOf(Step step) {
  // Indexed by the value of Step, so the texts must stand in the order of the enumerators.
  static constexpr std::array<std::string_view, static_cast<std::size_t>(Step::Count)> Names = {
      "started",
      "option selected",
      "check before the start: nothing",
      "check refused: Open to Refused",
      "check refused again",
      "checked: Open to Evaluated",
      "checked: Refused to Evaluated",
      "check ignored: already Evaluated",
      "next refused",
      "next accepted",
      "next at the last question: nothing",
      "exit refused",
      "ended without a grade",
      "grade shown",
      "ended after the grade",
      "tick",
      "tick while a message box is open",
      "tick while the grade's box is open: clock stopped",
  };
  return Names[static_cast<std::size_t>(step)];
}

bool Started(const Model& model) { return model.phase != Phase::Waiting; }

bool TimerRunning(const Model& model) { return !Graded(model); }

bool Reachable(const Model& model, Event event) {
  if (model.ended) return false;
  switch (event) {
    case Event::Command1:
      return !Started(model);
    case Event::Option1:
    case Event::Option2:
    case Event::Option3:
    // Options can still be selected after the grade is shown.
    case Event::Option4:
      return Started(model);
    case Event::Command2:
    case Event::Command3:
      return true;
    case Event::Command4:
      return Started(model) && !Graded(model) && model.question != Questions;
    case Event::Command4Key:
      return Started(model) && !Graded(model);
    case Event::Tick:
      return TimerRunning(model);
    case Event::TickInBox:
      return model.box.has_value();
  }
  return false;
}

Step Apply(Model& model, Event event) {
  // A tick inside a box belongs to the event that opened it: the box stays that event's.
  if (event != Event::TickInBox) model.box.reset();
  switch (event) {
    case Event::Command1:
      Start(model);
      return Step::Started;
    case Event::Option1:
    case Event::Option2:
    case Event::Option3:
    case Event::Option4:
      // Check is left as it is: selecting after a refusal still leads to CheckEvaluatedLate, and
      // selecting after an evaluation does not reopen the question.
      model.selected = OptionNumber(event);
      return Step::Selected;
    case Event::Command2:
      return CheckAnswer(model);
    case Event::Command3:
      return Finish(model);
    case Event::Command4:
    case Event::Command4Key:
      return MoveOn(model);
    case Event::Tick:
      model.elapsed += 1;
      return Step::Ticked;
    case Event::TickInBox:
      if (!TimerRunning(model)) return Step::TickInBoxStopped;
      model.elapsed += 1;
      return Step::TickedInBox;
  }
  return Step::Count;
}

// Compares the exact decimal form, so "07" does not match 7. Twelve characters are enough for a
// 32-bit int.
bool Caption::Matches(std::string_view shown) const {
  if (number < 0) return shown == text;
  std::array<char, 12> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
  return shown == std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data()));
}

std::string Caption::Text() const {
  return number < 0 ? std::string(text) : std::to_string(number);
}

int AnswerSlotOf(int questionId) {
  return expected::Bank().at(static_cast<std::size_t>(questionId - 1)).answerSlot;
}

Shown Expected(const Model& model, Control control) {
  const bool started = Started(model);
  Shown shown;
  switch (control) {
    case Control::Label1:
      if (started) shown.caption.text = QuestionOnDisplay(model).questionText;
      break;
    case Control::Label4:
      if (model.errorsShown) shown.caption = Decimal(model.errors);
      break;
    case Control::Label6:
      if (started) shown.caption = Decimal(model.question);
      break;
    case Control::Label7:
      if (model.accepted) shown.caption.text = expected::AnswerAccepted;
      shown.visible = !Graded(model);
      break;
    case Control::Label8:
      if (started) shown.caption.text = expected::OutOfQuestions;
      break;
    case Control::Label11:
      // Both clock labels stay empty until the first tick. At 59 seconds they show 0 and 59, at 75
      // seconds 1 and 15.
      if (model.elapsed > 0) shown.caption = Decimal(model.elapsed / 60);
      break;
    case Control::Label13:
      if (model.elapsed > 0) shown.caption = Decimal(model.elapsed % 60);
      break;
    case Control::Label14:
      if (Graded(model)) shown.caption.text = expected::GradeText(model.grade);
      shown.visible = Graded(model);
      break;
    case Control::Frame1:
      if (started) shown.caption.text = expected::FrameCaption;
      break;
    case Control::Option1:
    case Control::Option2:
    case Control::Option3:
    case Control::Option4: {
      const int option = OptionNumber(control);
      if (started) {
        shown.caption.text =
            QuestionOnDisplay(model).optionText[static_cast<std::size_t>(option - 1)];
      }
      shown.visible = started;
      shown.selected = model.selected == option;
      const Place place = PlaceOfOption(model, option);
      shown.left = place.left;
      shown.top = place.top;
      break;
    }
    case Control::Command1:
      shown.caption.text = expected::Look(control).caption;
      shown.visible = !started;
      break;
    case Control::Command2:
      shown.caption.text = expected::Look(control).caption;
      break;
    case Control::Command3:
      shown.caption.text = expected::Look(control).caption;
      break;
    case Control::Command4: {
      shown.caption.text = expected::Look(control).caption;
      shown.visible = started && !Graded(model);
      // At the last question the button is moved away but stays visible, which is why Command4Key
      // can still be reached there.
      const Place place =
          model.question == Questions ? expected::OutOfSight : OpeningPlace(control);
      shown.left = place.left;
      shown.top = place.top;
      break;
    }
    case Control::Picture1: {
      const Place place = started ? expected::OutOfSight : OpeningPlace(control);
      shown.left = place.left;
      shown.top = place.top;
      break;
    }
    default:
      break;
  }
  return shown;
}
