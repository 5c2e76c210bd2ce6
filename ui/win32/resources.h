#pragma once

// The window's resources, shared by form1.rc and the code that loads them.
#define IDI_FORM1 1  // the first icon is also the program's own
#define IDB_TITLE 101
