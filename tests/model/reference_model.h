#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "forms_toolkit.h"
#include "texts.h"

// A reference model of one window's test, written from the rules of the test and not from the
// engine: it shares no code with the handlers. It knows the question texts through the bank's
// table (plain data) but keeps its own answer key and its own layouts of the option buttons.

// Everything a pupil can do at the window.
enum class Event : std::uint8_t {
  Command1,
  Option1,
  Option2,
  Option3,
  Option4,
  Command2,
  Command3,
  Command4,     // a mouse click: only while the button is on screen
  Command4Key,  // from the keyboard: also while the button stands off screen at the last question
  Tick,
  TickInBox,  // a second passes while the message box of the event before is still open
};

// Draws uniform in [0, 1). Two streams of the same seed give the same draws, so the engine's
// window and the model each read their own copy.
class DrawStream {
 public:
  explicit DrawStream(std::uint64_t seed) : bits_(seed) {}
  double Next();
  int Taken() const { return taken_; }

 private:
  std::mt19937_64 bits_;
  int taken_ = 0;
};

enum class Phase { Waiting, Running, GradeShown };
enum class Check { Open, Refused, Evaluated };

// What one event did, as the model sees it.
enum class Step {
  Started,
  Selected,
  CheckBeforeStart,
  CheckRefused,        // Open to Refused
  CheckRefusedAgain,   // Refused m to Refused m + 1
  CheckEvaluated,      // Open to Evaluated
  CheckEvaluatedLate,  // Refused to Evaluated
  CheckIgnored,        // Evaluated stays Evaluated
  NextRefused,
  NextAccepted,
  NextAtLastQuestion,  // the keyboard press at 22 after the answer: nothing to move to
  ExitRefused,
  EndedWithoutGrade,  // before the start, or fewer than five questions
  Graded,
  EndedAfterGrade,
  Ticked,
  TickedInBox,
  TickInBoxStopped,  // the grade's box: the clock stopped before it opened
  Count,
};

std::string_view NameOf(Step step);

struct ExpectedBox {
  std::string_view prompt;
  MsgBoxStyle style;
};

struct Model {
  explicit Model(std::uint64_t drawSeed) : draws(drawSeed) {}

  DrawStream draws;
  Phase phase = Phase::Waiting;
  bool ended = false;
  int question = 0;  // position on display
  Check check = Check::Open;
  int refusals = 0;  // empty checks while Refused
  int errors = 0;
  bool errorsShown = false;     // the error count has been written at least once
  int selected = 0;             // the option button selected, 1 to 4; 0 for none
  std::array<int, 23> order{};  // question at each position 1 to 22
  int layoutRoll = 0;
  int elapsed = 0;
  bool accepted = false;  // the status line says the answer was taken
  int exitPresses = 0;    // 0 running, 1 grade shown, 2 ended by the press after the grade
  int grade = 0;
  std::optional<ExpectedBox> box;  // the message box of the last event
};

bool Started(const Model& model);
bool Reachable(const Model& model, Event event);
// Precondition: Reachable(model, event).
Step Apply(Model& model, Event event);

// The right option button of a question, 1 to 4.
int AnswerSlotOf(int questionId);

// A caption: a fixed text, or a whole number written in decimal.
struct Caption {
  std::string_view text;
  int number = -1;  // -1: the text
  bool Matches(std::string_view shown) const;
  std::string Text() const;
};

// A control as the pupil sees it.
struct Shown {
  Caption caption;
  bool visible = true;
  bool selected = false;
  int left = 0;
  int top = 0;
};

// Captions and visibility for the labels, the frame and the buttons; selection for the option
// buttons; places for the option buttons, Command4 and Picture1.
Shown Expected(const Model& model, Control control);
bool TimerRunning(const Model& model);
