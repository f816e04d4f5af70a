// The tables a lookup client cast offers to scripts (they replace the
// base tables).
#pragma once
#include "lxclient.h"

namespace lxclient {

enum ClientProperty : int {
  kClientPropName = 100,
  kClientPropEnabled = 200,
  kClientPropClientInfo = 201,
  kClientPropBook = 203,
  kClientPropAutoConnect = 204,
};

enum ClientFunction : int {
  kClientEventOnInfo = -1,
  kClientMethodBroadCast = 500,
  kClientMethodConnect = 501,
};

extern const LXPROPTABLE kClientPropertyTable;
extern const LXFUNCTABLE kClientEventTable;
extern const LXFUNCTABLE kClientMethodTable;

}  // namespace lxclient
