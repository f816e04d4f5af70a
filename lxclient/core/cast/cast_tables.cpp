/*
 * Describes to scripts what a base cast offers, pairing each script name with its identifier and,
 * for properties, a value type. The entry arrays stay private here; other code reaches them
 * through count-and-pointer tables.
 */
#include "cast/cast_tables.h"

namespace lxclient {

namespace {

const LXPROPENTRY kProperties[] = {
    {"Name", kPropName, LXVT_STRING, 0},
    {"CanHaveFocus", kPropCanHaveFocus, LXVT_BOOLEAN, 0},
    {"HasFocus", kPropHasFocus, LXVT_BOOLEAN, 0},
    {"Height", kPropHeight, LXVT_INTEGER, 0},
    {"Left", kPropLeft, LXVT_INTEGER, 0},
    {"Moveable", kPropMoveable, LXVT_BOOLEAN, 0},
    {"Top", kPropTop, LXVT_INTEGER, 0},
    {"Transparent", kPropTransparent, LXVT_INTEGER, 0},
    {"Visible", kPropVisible, LXVT_BOOLEAN, 0},
    {"Width", kPropWidth, LXVT_INTEGER, 0},
    {"EventHandlers", kPropEventHandlers, LXVT_STRING, 0},
};

const LXFUNCENTRY kMethods[] = {{"SetFocus", kMethodSetFocus, nullptr}};

}  // namespace

const LXPROPTABLE kBasePropertyTable = {sizeof kProperties / sizeof kProperties[0], kProperties};
const LXFUNCTABLE kBaseEventTable = {0, nullptr};
// This count is written by hand, so it must grow with kMethods.
const LXFUNCTABLE kBaseMethodTable = {1, kMethods};

}  // namespace lxclient
