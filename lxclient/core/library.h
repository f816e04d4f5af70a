// The one object that holds LxClient's library-wide state. Exports reach it
// through library(); core code receives it as an argument.
#pragma once

namespace lxclient {

struct Library {
  // Each subsystem adds its state here as it arrives.
};

Library& library();

}  // namespace lxclient
