/* A small C host built from the host developer's kit alone: it calls one
 * export of each import library, so every library's names and stdcall byte
 * counts are resolved, and uses zenkrn and zenprs the way a host does. */
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include "lxclient.h"
#include "lxserverdll.h"
#include "zenkrn.h"
#include "zenprs.h"

static int fail(const char* what) {
  printf("host: %s failed\n", what);
  return 1;
}

int main(void) {
  char folder[MAX_PATH], base[MAX_PATH], item[MAX_PATH];
  TBaseFileInfo info;
  TCodeObject* code = NULL;
  TInterpretObject* interpreter;
  const char* source = NULL;
  int32_t table;
  FILE* f;

  /* zenkrn: an archive base with one item, read back. */
  GetTempPathA(MAX_PATH, folder);
  snprintf(base, sizeof base, "%shostkit_%lu.zb", folder, GetCurrentProcessId());
  snprintf(item, sizeof item, "%shostkit_%lu.txt", folder, GetCurrentProcessId());
  f = fopen(item, "wb");
  if (!f) return fail("writing the item");
  fputs("hello", f);
  fclose(f);
  if (AddFile(base, item, NULL) != 1) return fail("AddFile");
  memset(&info, 0, sizeof info);
  if (GetFile(base, strrchr(item, '\\') + 1, &info) != 1 || info.size != 5) return fail("GetFile");
  DeleteFileA(base);
  DeleteFileA(item);

  /* zenprs: the objects a host owns, made and freed through the exports. */
  interpreter = CreateInterpretObject();
  table = CreateParseObject();
  if (!interpreter || !table) return fail("CreateInterpretObject/CreateParseObject");
  if (CreateParseModule(7, "begin end.", &code, 1, 1) != 1 || !code) return fail("CreateParseModule");
  if (GetSource(code, &source) != 1 || !source || strcmp(source, "begin end.") != 0) return fail("GetSource");
  DestroyCode(&code);
  EraseParseObject(&table);
  EraseInterpretObject(&interpreter);
  if (code || table || interpreter) return fail("freeing");

  /* LxClient and LxServerDLL: texts that need no set-up. */
  if (!GetCastName() || !GetInfo()) return fail("GetCastName/GetInfo");

  printf("host: ok (cast \"%s\")\n", GetCastName());
  return 0;
}
