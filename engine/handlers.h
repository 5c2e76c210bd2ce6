#pragma once

#include "forms_toolkit.h"
#include "test_state.h"

// Every handler works on the window's one TestState and reaches the window only through form.
void Command1_Click(TestState& state, FormsToolkit& form);
void Command2_Click(TestState& state, FormsToolkit& form);
void Command3_Click(TestState& state, FormsToolkit& form);
void Command4_Click(TestState& state, FormsToolkit& form);
void Timer1_Timer(TestState& state, FormsToolkit& form);

void ShuffleQuestions(TestState& state, FormsToolkit& form);
void ArrangeOptions(TestState& state, FormsToolkit& form);
void PresentQuestion(const TestState& state, FormsToolkit& form);

using Handler = void (*)(TestState&, FormsToolkit&);

// Which handler a control's Click runs; nullptr where the control has none.
Handler ClickHandlerOf(Control control);
