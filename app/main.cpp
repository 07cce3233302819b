// Vextramo: a tabbed web browser with tab groups.
#include "app/MorlentApp.h"
#include "frame/MainFrame.h"
#include "groups/GroupStore.h"
#include "groups/OneView.h"
#include "platform/AccessibleActions.h"
#include "platform/MessageBox.h"
#include "platform/webcontrol/EngineModule.h"

int main(int argc, char** argv) {
  platform::DeferAccessibleActions();
  // The window shows first; the engine is loaded and made once it is on the
  // screen.
  platform::EngineModule::Hold();
  platform::SetWebControlFactory(platform::EngineModule::MakeControl);
  platform::SetIconLookUp(platform::EngineModule::LookUpIcon);
  platform::SetDownloadsShower(platform::EngineModule::ShowDownloads);
  // A broken entry met while the group store is walked is shown, once.
  groups::SetEnumErrorReporter(platform::ShowEnumError);
  // The menus are filled once the start page is under way.
  // The group pane's pictures load while the window is made.
  CMorlentApp app([] { return std::make_unique<CMainFrame>(true); },
                  [] { COneView::LoadImagesAhead(); });
  return app.Run(argc, argv);
}
