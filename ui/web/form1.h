#pragma once

#include "clock_random.h"
#include "form1_runtime.h"

namespace webui {

// The program's one window on the page. Its controls are the page's elements, which
// page_markup.cpp wrote from the layout table at build time; this draws on them what the runtime
// tells it and hands it the pupil's clicks and the timer's ticks. One per page.
class Form1 final {
 public:
  explicit Form1(RandomSource& random);
  Form1(const Form1&) = delete;
  Form1& operator=(const Form1&) = delete;

  form1::Form1Runtime& Runtime() { return runtime_; }
  const TestState& State() const { return runtime_.State(); }

 private:
  form1::Form1Runtime runtime_;
};

}  // namespace webui
