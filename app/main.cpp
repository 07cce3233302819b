// Vextramo: a tabbed web browser with tab groups.
#include "app/MorlentApp.h"
#include "frame/MainFrame.h"
#include "groups/GroupStore.h"
#include "platform/AccessibleActions.h"
#include "platform/MessageBox.h"
#include "platform/webcontrol/WebEngine.h"
#include "platform/webcontrol/WebKitControl.h"

int main(int argc, char** argv) {
  platform::DeferAccessibleActions();
  platform::SetWebControlFactory(platform::MakeWebKitControl);
  // The window shows first; the engine is made once it is on the screen.
  platform::WebEngine::Hold();
  // A broken entry met while the group store is walked is shown, once.
  groups::SetEnumErrorReporter(platform::ShowEnumError);
  CMorlentApp app([] { return std::make_unique<CMainFrame>(); });
  return app.Run(argc, argv);
}
