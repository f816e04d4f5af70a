// The one object that holds LxClient's library-wide state. Exports reach it
// through library(); core code receives it as an argument (casts keep the
// address they were created with).
#pragma once

#include <atomic>

#include "cast/cast_registry.h"
#include "client/lookup_link.h"
#include "lxclient.h"
#include "proptext/prop_text.h"

namespace lxclient {

struct Library {
  proptext::TextState text;  // indentation level of every cast's property text
  CastRegistry casts;
  LookupLink lookup;  // client objects and broadcasts
  // The small and big bitmaps, loaded by the DLL's start-up; 0 elsewhere.
  LXSLOT small_icon = 0;
  LXSLOT big_icon = 0;
  // The library's module handle (Windows), and its COM server's live
  // objects and locks.
  void* module = nullptr;
  std::atomic<long> com_objects{0};
  std::atomic<long> com_locks{0};
};

Library& library();

}  // namespace lxclient
