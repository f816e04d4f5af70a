// The base tables a TCast_02 offers to scripts.
#pragma once
#include "lxclient.h"

namespace lxclient {

// Property identifiers of the base.
enum BaseProperty : int {
  kPropName = 100,
  kPropCanHaveFocus = 101,
  kPropHasFocus = 102,
  kPropHeight = 103,
  kPropLeft = 104,
  kPropMoveable = 105,
  kPropTop = 106,
  kPropTransparent = 107,
  kPropVisible = 108,
  kPropWidth = 109,
  kPropEventHandlers = 110,
};

enum BaseMethod : int { kMethodSetFocus = 100 };

extern const LXPROPTABLE kBasePropertyTable;
extern const LXFUNCTABLE kBaseEventTable;
extern const LXFUNCTABLE kBaseMethodTable;

}  // namespace lxclient
