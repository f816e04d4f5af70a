/*
 * Describes to scripts what a lookup client cast offers. The identifiers listed here are the ones
 * that SetProp, GetProp, SetEventCode and CallMethod switch on, so an entry needs its case there.
 */
#include "cast/lxclient_tables.h"

namespace lxclient {

namespace {

const LXPROPENTRY kProperties[] = {
    {"Name", kClientPropName, LXVT_STRING, 0},
    {"Enabled", kClientPropEnabled, LXVT_BOOLEAN, 0},
    {"ClientInfo", kClientPropClientInfo, LXVT_STRING, 0},
    {"Book", kClientPropBook, LXVT_STRING, 0},
    {"AutoConnect", kClientPropAutoConnect, LXVT_BOOLEAN, 0},
};

const LXFUNCENTRY kEvents[] = {{"OnInfo", kClientEventOnInfo, "s"}};
// The parameter text must match what CallMethod pops: one value for BroadCast, none for Connect.
const LXFUNCENTRY kMethods[] = {{"BroadCast", kClientMethodBroadCast, "s"}, {"Connect", kClientMethodConnect, nullptr}};

}  // namespace

const LXPROPTABLE kClientPropertyTable = {sizeof kProperties / sizeof kProperties[0], kProperties};
const LXFUNCTABLE kClientEventTable = {1, kEvents};
const LXFUNCTABLE kClientMethodTable = {2, kMethods};

}  // namespace lxclient
