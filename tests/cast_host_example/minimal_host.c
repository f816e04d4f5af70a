/* The smallest host of a cast plug-in: creates a cast, starts it, asks for
 * its rectangle, and frees it. Shown in the README ("Writing a host for
 * cast plug-ins"); built in both presets so that it keeps compiling. */
#include <stdio.h>

#include "lxclient.h"

/* The cast calls back here; this host has its stage at (0, 0) and no grid. */
static void ZENCALL on_info(int32_t movie, int32_t score, int32_t code, LXSLOT* record) {
  (void)movie;
  (void)score;
  if (code == LXINFO_ORIGIN) {
    record[0] = 0;
    record[1] = 0;
  }
}

int main(void) {
  LXCAST** cell = NULL;
  LXCAST* cast;
  LXMESSAGE start = {0};
  LXRECT bounds;

  if (_CreatePLUGINCastVersion("Lookup", 1, 1, 0, 0, on_info, 0, 2, &cell) != 1) return 1;
  cast = *cell;
  start.Message = LXMSG_START;
  cast->lpVtbl->PlayMessage(cast, &start);
  cast->lpVtbl->GetBoundsRect(cast, &bounds);
  printf("%s cast \"%s\" at %d,%d-%d,%d\n", GetCastName(), cast->lpVtbl->GetName(cast), (int)bounds.Left,
         (int)bounds.Top, (int)bounds.Right, (int)bounds.Bottom);
  cast->lpVtbl->FreeCast(cast, cell);
  return 0;
}
