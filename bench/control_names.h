#pragma once

#include <QWidget>
#include <string>

#include "form1.h"

// The control a widget of the window stands for, by its name ("Label11"); any other widget by
// its Qt class.
std::string ControlNameOf(const Form1& form, const QWidget* widget);
