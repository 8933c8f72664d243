#include "view/pattern_read.h"

#include "app/command_ids.h"
#include "app/document_globals.h"
#include "app/layers.h"
#include "app/model_table.h"
#include "app/notifications.h"
#include "app/pattern_header.h"
#include "view/bar_commands.h"
#include "view/command_router.h"
#include "view/editor_context.h"
#include "view/view_globals.h"

namespace sq5 {

void RunTemplateOnParameterData(int templateOrigin) {
  if ((g_FileFormat != 421 && g_FileFormat != 422) || !IsModelCode101or201(g_ModelIndex)) return;
  TemplateProvider& templates = Editor().templates();
  templates.ResumeFromParameterData();
  templates.SetTemplateRequest(templateOrigin);
  g_TemplateGuard = 0;
  RouteViewCommand(cmd::kTemplateInput);
  g_TemplateGuard = 1;
  // The start window's request is its own; after a read from the menus the
  // next template command goes on from the data read.
  if (templateOrigin != kTemplateAfterRead && templates.TemplateRequest() != kTemplateAfterRead)
    templates.SetTemplateRequest(0);
}

void FinishPatternRead(int templateOrigin) {
  // Read into layer 2: the file layer 1's save links.
  NoteLayer2File();
  // Layer 1 holds the underlay (a discard on layer 2 does nothing).
  if (g_PatternSettings.bitmapFile[0] == '\0') Editor().inputAids().DiscardBackgroundBitmap();
  ShowDialogBarValues(0);
  Publish(Notice::DocumentChanged, kPatternRead);
  RunTemplateOnParameterData(templateOrigin);
}

}  // namespace sq5
