// The record layout a 32-bit host reads: every field 32 bits or narrower,
// addresses 32 bits. Checked only in the 32-bit build; in a 64-bit build
// addresses and slots are 64 bits wide and the record follows the
// compiler's natural alignment of the same declarations.
#include <cstddef>
#include <cstdint>

#include "cast/cast_base.h"

#if UINTPTR_MAX == 0xffffffffu

static_assert(sizeof(LXSLOT) == 4, "32-bit slots");
static_assert(sizeof(LXMESSAGE) == 28 && offsetof(LXMESSAGE, Message) == 4 && offsetof(LXMESSAGE, Param1) == 8 &&
                  offsetof(LXMESSAGE, X) == 20 && offsetof(LXMESSAGE, Y) == 24,
              "message record: seven 32-bit fields");
static_assert(sizeof(LXPROPENTRY) == 16 && sizeof(LXFUNCENTRY) == 12 && sizeof(LXPROPTABLE) == 8,
              "table entries");
static_assert(sizeof(LXCASTINFO) == 20 && offsetof(LXCASTINFO, NumberA) == 12 && offsetof(LXCASTINFO, Unused) == 16,
              "SetCastInfo record");
static_assert(offsetof(LXCAST, HostData) == 4 && offsetof(LXCAST, Owner) == 8 && offsetof(LXCAST, HostFlag) == 12 &&
                  offsetof(LXCAST, Name) == 16 && offsetof(LXCAST, HostValue1) == 28 &&
                  offsetof(LXCAST, EventHandlers) == 40 && offsetof(LXCAST, EventMember) == 48 &&
                  offsetof(LXCAST, Locked) == 52 && offsetof(LXCAST, PressX) == 56 &&
                  offsetof(LXCAST, FillColor) == 64 && offsetof(LXCAST, HostValue3) == 72 &&
                  offsetof(LXCAST, Bounds) == 76 && offsetof(LXCAST, UpdateArea) == 92 &&
                  offsetof(LXCAST, CastType) == 108 && offsetof(LXCAST, Left) == 110 &&
                  offsetof(LXCAST, Height) == 116 && offsetof(LXCAST, Visible) == 118 &&
                  offsetof(LXCAST, CanHaveFocus) == 121 && offsetof(LXCAST, PropertyTable) == 124 &&
                  offsetof(LXCAST, EventTable) == 136 && offsetof(LXCAST, Playing) == 144 &&
                  offsetof(LXCAST, NumberA) == 146 && offsetof(LXCAST, HasFocus) == 150 &&
                  offsetof(LXCAST, Repaint) == 152 && offsetof(LXCAST, Score) == 156 &&
                  offsetof(LXCAST, Movie) == 160 && offsetof(LXCAST, InfoCallback) == 164 &&
                  offsetof(LXCAST, SmallIcon) == 168 && offsetof(LXCAST, LibraryState) == 176 &&
                  sizeof(LXCAST) == 180,
              "cast record as a 32-bit host reads it");

#endif
