// Actions that assistive technologies run on controls (press a button,
// choose a menu item) return at once and the control's command runs from
// the main loop, as it does after a click. A command that shows a modal
// dialog would otherwise run the dialog inside the accessibility request,
// and the program could answer no further request until the dialog closed:
// the dialog itself could not be read or used.
#pragma once

namespace platform {

// Installs the rule for the toolkit's buttons, menu items and other
// controls with an action. Safe to call more than once.
void DeferAccessibleActions();

}  // namespace platform
