// Style sheets of the program's own widgets, added once to the screen's
// styles at application priority.
#pragma once

namespace platform {

// Adds `css` the first time it is given; later calls with the same text do
// nothing. The text must live as long as the program (a literal).
void AddScreenStyle(const char* css);

}  // namespace platform
