/*
 * Adapts the in-memory recording form to the interface that random plays drive, so the same checks
 * run on it as on a real window. A pupil's event becomes a direct Click, Select or Tick on the
 * form, and the reads are answered from the form's recorded state. Message boxes are collected by
 * position: the size of the form's box list is noted before acting, and whatever was appended
 * since is returned. Ticks due inside a box pass through a shared counter that Do fills and the
 * form's open-box callback drains.
 */
#include <memory>

#include "play.h"
#include "recording_form.h"
#include "window.h"

namespace {

// The recording window under a play. It keeps places in twips and no sizes, and stacks nothing:
// a control takes a click when it is shown, enabled, and its middle lies inside its container.
class RecordingProbe final : public WindowProbe {
 public:
  explicit RecordingProbe(std::uint64_t seed) {
    form_.SetLogging(false);
    form_.DrawFrom(SeedDraws(seed));
    // The callback holds this, so the probe must stay at one address for as long as the form can
    // call it.
    form_.WhileMessageBoxOpen([this](const MessageBoxShown&) {
      for (; ticksInBox_ > 0; --ticksInBox_) form_.Tick();
    });
  }

  const char* Side() const override { return "engine"; }

  std::vector<BoxRead> Do(Event event, int ticksInBox) override {
    const std::size_t before = form_.MessageBoxes().size();
    ticksInBox_ = ticksInBox;
    switch (event) {
      case Event::Option1:
      case Event::Option2:
      case Event::Option3:
      case Event::Option4:
        form_.Select(OptionOf(event));
        break;
      case Event::Tick:
      case Event::TickInBox:
        form_.Tick();
        break;
      case Event::Command4Key:
        form_.Click(Control::Command4);
        break;
      default:
        form_.Click(ButtonOf(event));
        break;
    }
    // An event that opened no box leaves its ticks unspent; without this reset they would fire in
    // a box opened by a later call.
    ticksInBox_ = 0;
    return BoxesSince(before);
  }

  std::vector<BoxRead> PressAfterTheEnd() override {
    const std::size_t before = form_.MessageBoxes().size();
    // Command1 is pressed only if the test never started.
    if (form_.State().StartCount == 0) form_.Click(Control::Command1);
    for (Control button : {Control::Command2, Control::Command3, Control::Command4}) {
      form_.Click(button);
    }
    form_.Tick();
    return BoxesSince(before);
  }

  // Nothing here runs on a real clock: the form ticks only when Do, the box callback or
  // PressAfterTheEnd tells it to.
  int OwnTicks() override { return 0; }

  std::string Trouble() override {
    if (form_.CallsAfterEnd() == 0) return {};
    return std::to_string(form_.CallsAfterEnd()) + " call(s) reached the window after it closed";
  }

  const TestState& State() const override { return form_.State(); }
  bool Shown(Control control) const override {
    return control == Control::Form1 ? !form_.WindowClosed() : form_.Runtime()[control].visible;
  }
  std::string Caption(Control control) const override { return form_.Runtime()[control].caption; }
  bool Selected(Control option) const override { return form_.IsSelected(option); }
  PlaceRead Place(Control control) const override {
    const form1::ControlState& shown = form_.Runtime()[control];
    return {shown.left, shown.top, 0, 0};
  }
  int FromTwips(int twips) const override { return twips; }
  bool Clickable(Control control) const override {
    const form1::ControlState& shown = form_.Runtime()[control];
    const expected::Rect size = expected::Look(control).twips;
    const expected::Rect inside = expected::IsOption(control)
                                      ? expected::Look(Control::Frame1).twips
                                      : expected::Window.clientTwips;
    // Options are measured against Frame1, other controls against the window's client area. The
    // middle must lie strictly inside: with left 100 and width 400 it is at 300, which passes for
    // a container 301 wide but not for one 300 wide.
    return Shown(Control::Form1) && shown.visible && shown.enabled &&
           shown.left + size.width / 2 < inside.width &&
           shown.top + size.height / 2 < inside.height;
  }
  // Every command button is a tab stop.
  bool ReachableByKey(Control control) const override {
    const form1::ControlState& shown = form_.Runtime()[control];
    return Shown(Control::Form1) && shown.visible && shown.enabled;
  }
  bool TimerRunning() const override { return form_.Runtime()[Control::Timer1].enabled; }
  bool Ended() const override { return form_.Ended(); }
  int DrawsTaken() const override { return form_.DrawsTaken(); }
  int Seedings() const override { return form_.Seedings(); }
  int DrawsBeforeSeeding() const override { return form_.DrawsBeforeSeeding(); }

 private:
  static Control OptionOf(Event event) {
    // Relies on both enums listing the four options consecutively in the same order:
    // Event::Option3 is two past Event::Option1, which gives Control::Option3.
    return static_cast<Control>(static_cast<int>(Control::Option1) + static_cast<int>(event) -
                                static_cast<int>(Event::Option1));
  }
  static Control ButtonOf(Event event) {
    switch (event) {
      case Event::Command1:
        return Control::Command1;
      case Event::Command2:
        return Control::Command2;
      case Event::Command3:
        return Control::Command3;
      default:
        return Control::Command4;
    }
  }

  std::vector<BoxRead> BoxesSince(std::size_t before) const {
    std::vector<BoxRead> boxes;
    for (std::size_t i = before; i < form_.MessageBoxes().size(); ++i) {
      const MessageBoxShown& box = form_.MessageBoxes()[i];
      // The OK-only flag is a constant here, not something read from the box.
      boxes.push_back({box.title, box.prompt, box.style, true});
    }
    return boxes;
  }

  RecordingForm form_;
  // Zero except while Do is running, so boxes shown by PressAfterTheEnd receive no ticks.
  int ticksInBox_ = 0;
};

}  // namespace

std::unique_ptr<WindowProbe> OpenRecordingWindow(std::uint64_t seed) {
  return std::make_unique<RecordingProbe>(seed);
}
