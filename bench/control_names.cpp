/*
 * Looks a widget up by identity: the form is asked for the widget of each control in the table
 * until one is the same pointer, and that control's name is returned.
 */
#include "control_names.h"

#include <array>
#include <utility>

std::string ControlNameOf(const Form1& form, const QWidget* widget) {
  using enum Control;
  // Fewer than 26 entries would still compile, leaving null names at the end that must not become
  // a std::string.
  static constexpr std::array<std::pair<Control, const char*>, 26> Names = {{
      {Form1, "Form1"},       {Label1, "Label1"},     {Label2, "Label2"},
      {Label3, "Label3"},     {Label4, "Label4"},     {Label5, "Label5"},
      {Label6, "Label6"},     {Label7, "Label7"},     {Label8, "Label8"},
      {Label9, "Label9"},     {Label10, "Label10"},   {Label11, "Label11"},
      {Label12, "Label12"},   {Label13, "Label13"},   {Label14, "Label14"},
      {Label15, "Label15"},   {Frame1, "Frame1"},     {Option1, "Option1"},
      {Option2, "Option2"},   {Option3, "Option3"},   {Option4, "Option4"},
      {Command1, "Command1"}, {Command2, "Command2"}, {Command3, "Command3"},
      {Command4, "Command4"}, {Picture1, "Picture1"},
  }};
  for (const auto& [control, name] : Names) {
    if (form.widget(control) == widget) return name;
  }
  return widget->metaObject()->className();
}
