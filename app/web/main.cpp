#include "clock_random.h"
#include "web/form1.h"

// The page's entry. Form1's elements are on the page already; from here on the program runs on
// the browser's events, and returning leaves it running.
int main() {
  static ClockRandom random;
  static webui::Form1 window(random);
}
