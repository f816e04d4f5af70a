// Saved code: a compiled code list written to a byte stream and read back,
// so that a player can run scripts without their source.
//
// Layout (little-endian): the 7 bytes "ZB 2.00", node count N, LocalSlots
// and GlobalSlots (signed 32-bit each), then N records in list order:
//   Kind (u8), low byte of the node's index (u8, ignored on load),
//   Value (64-bit float), Code (i32), jump (u8: the target's index, 0 for
//   none), text length L (i8), then L text bytes when L > 0.
// The one-byte fields limit what a file can hold: jump targets at index
// 1..127 and kept texts of at most 127 bytes. A list beyond that is refused
// rather than written in a form that would load back as a different list.
#pragma once
#include <cstdint>
#include <string>

#include "code/code.h"
#include "savedcode/byte_stream.h"

namespace zenprs::savedcode {

// What load_code and save_code report. A host sees 0, 1, 100, 101 from
// loading (host_load_result) and the save codes as they stand; the other
// load codes say why a file was refused, for the debug output channel.
enum Result : std::int32_t {
  kFailed = 0,            // the stream failed, or the file ends inside a record
  kOk = 1,
  kNothingToSave = 100,   // no code object, or it has no list
  kNotSavedCode = 101,    // the stream does not start with the magic (position restored)
  kBadHeader = 102,       // node count below 1, or a slot count out of range
  kBadJump = 103,         // a jump index outside 1..N-1
  kBadKind = 104,         // a node kind no node may have (also refused when saving)
  kJumpOutOfReach = 105,  // saving: a jump target the one-byte index cannot name
  kTextTooLong = 106,     // saving: a kept text longer than 127 bytes
};

// Why a load or save gave `result`, in words ("" for kOk).
const char* result_text(std::int32_t result);

// The answer a host gets for a load's result: 1 and 101 as they are, every
// other refusal 0 (a host that tests for 0 must not carry on with a stale
// handle).
std::int32_t host_load_result(std::int32_t result);

constexpr char kMagic[7] = {'Z', 'B', ' ', '2', '.', '0', '0'};
constexpr std::size_t kHeaderSize = 19;
constexpr std::size_t kRecordSize = 16;
constexpr std::size_t kMaxJumpIndex = 127;
constexpr std::size_t kMaxText = 127;

// Writes the code object's list. First refuses (writing nothing) what the
// format cannot hold; then, as a compile does, clears the texts of nodes
// whose kind does not keep one and numbers the nodes (Index), and writes
// the file in one piece. What runs cached in the list means nothing to
// another session and is written as a compile leaves it: the Code of
// CastObject and ScoreRef nodes and the Code and Value of ObjMember nodes
// as 0, and a member a run rewrote into Property (keep-alias) as the
// ObjMember it was. The list in memory keeps its caches.
std::int32_t save_code(ByteStream& out, CodeObject* code);

// The image save_code would write, or its refusal code (bytes left empty).
std::int32_t save_code_image(CodeObject* code, std::string& bytes);

// Reads one saved list and stores a new compiled code object without
// source in *handle (what the handle held is not destroyed). Nothing in the
// file is trusted: every count, kind, jump and length is checked, and on
// any refusal nothing is left allocated and *handle is unchanged. Run-time
// caches a file may still carry (written elsewhere) are cleared as saving
// clears them, so the loaded list asks its host again.
std::int32_t load_code(ByteStream& in, std::int32_t owner, CodeObject** handle);

}  // namespace zenprs::savedcode
