// What the settings box and the tray menu do beyond showing and hiding the
// form: the interval choice and the about link.
#pragma once
#include <string>

#include "lookup/ports.h"
#include "server_state.h"

namespace lxserver {

// cbIntervalChange: `item` is the selected item, -1 when text was typed.
void on_interval_change(Ports& ports, int item);

// Om1 and a click on the picture: open the about link. An empty link, one
// that is refused or one the shell cannot open gives no message.
void on_about(const ServerState& state, Ports& ports);

// The link comes from the machine's configuration; still, it is only opened
// as a web address or a document, never as a program or with arguments.
bool about_link_is_openable(const std::string& link);

}  // namespace lxserver
