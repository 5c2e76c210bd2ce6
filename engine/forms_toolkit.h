#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The window's controls, by their own names. Every operation below takes one of these.
enum class Control {
  Form1,
  Label1,   // the question
  Label2,   // the school year
  Label3,   // "Ошибок:"
  Label4,   // the error count
  Label5,   // "Вопрос:"
  Label6,   // the question number
  Label7,   // "Ответ принят"
  Label8,   // "из 22"
  Label9,   // the author line
  Label10,  // the clock's heading
  Label11,  // the clock's minutes
  Label12,  // the clock's colon
  Label13,  // the clock's seconds
  Label14,  // the grade
  Label15,  // the note on grading
  Frame1,   // holds the four answer options
  Option1,
  Option2,
  Option3,
  Option4,
  Command1,  // start the test
  Command2,  // check the answer
  Command3,  // finish and grade
  Command4,  // next question
  Timer1,    // the clock's second
  Picture1,  // the title picture
};

// The controls' names as the window carries them: what accessibility, the tests and their
// failure messages know a control by.
inline constexpr std::array<std::string_view, 27> ControlNames = {
    "Form1",    "Label1",   "Label2",   "Label3",   "Label4",  "Label5",  "Label6",
    "Label7",   "Label8",   "Label9",   "Label10",  "Label11", "Label12", "Label13",
    "Label14",  "Label15",  "Frame1",   "Option1",  "Option2", "Option3", "Option4",
    "Command1", "Command2", "Command3", "Command4", "Timer1",  "Picture1"};

static_assert(ControlNames.back() == "Picture1");

inline std::string NameOf(Control control) {
  return std::string(ControlNames.at(static_cast<std::size_t>(control)));
}

struct Rgb {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
  friend bool operator==(Rgb, Rgb) = default;
};

// The values are the message box styles' own numbers: icon plus OK button only.
enum class MsgBoxStyle : int {
  Question = 32,
  Information = 64,
};

// Everything the engine needs of the window. Places are in twips within the control's container;
// texts are UTF-8 and shown exactly, spaces included.
class FormsToolkit {
 public:
  virtual ~FormsToolkit() = default;

  virtual void SetCaption(Control control, std::string_view text) = 0;
  virtual std::string GetCaption(Control control) const = 0;
  // Option buttons: selected or not. Selecting one clears the other three.
  virtual bool GetValue(Control control) const = 0;
  // False on an option button unselects it and raises nothing. True on a command button runs its
  // Click handler to its end, hidden or not, before returning.
  virtual void SetValue(Control control, bool value) = 0;
  virtual void SetVisible(Control control, bool visible) = 0;
  virtual void SetBackColor(Control control, Rgb color) = 0;
  // Width and height stay.
  virtual void Move(Control control, int left, int top) = 0;
  // False on Timer1: no further Timer event.
  virtual void SetEnabled(Control control, bool enabled) = 0;
  // Modal: returns when the pupil has closed it.
  virtual void MsgBox(std::string_view prompt, MsgBoxStyle style, std::string_view title) = 0;
  virtual void Randomize() = 0;
  // Uniform in [0, 1).
  virtual double Rnd() = 0;
  // No further event of any control is handled afterwards; the caller returns at once.
  virtual void End() = 0;
};
