// The lookup link over COM: client objects are LxZentro objects made by
// their class identifier, broadcasts go to the active "LxServer.LxComm".
#pragma once
#include "client/lookup_link.h"

namespace lxclient {

void install_com_link(LookupLink& link);

}  // namespace lxclient
