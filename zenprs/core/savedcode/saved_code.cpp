/*
 * Turns a compiled node list into a flat byte image and rebuilds a list from one. Saving checks
 * the whole list, then numbers the nodes, then writes the records, because a record's jump byte is
 * its target's number. Loading reads the records in order and links nodes and jumps only when all
 * of them exist. Both directions clear run-time caches through one helper, so what is written and
 * what is loaded follow the same rule.
 */
#include "savedcode/saved_code.h"

#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "compiler/variables.h"

namespace zenprs::savedcode {

namespace {

// Shifting puts the lowest byte first whatever the machine's own byte order: 0x01020304 becomes 04
// 03 02 01.
void put_u32(std::string& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void put_i32(std::string& b, std::int32_t v) { put_u32(b, static_cast<std::uint32_t>(v)); }

void put_f64(std::string& b, double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

// Each byte is widened to unsigned 32 bits before its shift; a byte of 0x80 or more shifted by 24
// would not fit a signed int.
std::uint32_t get_u32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::int32_t get_i32(const unsigned char* p) { return static_cast<std::int32_t>(get_u32(p)); }

double get_f64(const unsigned char* p) {
  std::uint64_t bits = 0;
  // Starts at byte 7, the highest, which undoes the order put_f64 writes.
  for (int i = 7; i >= 0; --i) bits = bits << 8 | p[i];
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Reads exactly n bytes: 1 done, 0 the stream ended first, -1 it failed.
int read_exact(ByteStream& in, void* buffer, std::size_t n) {
  auto* p = static_cast<unsigned char*>(buffer);
  // A stream may deliver less than asked without being at its end, so the rest is asked for again.
  // A record cut after 5 of its 16 bytes gives 0, just like one with no bytes at all.
  while (n) {
    const std::int64_t got = in.read(p, n);
    if (got < 0) return -1;
    if (got == 0) return 0;
    p += got;
    n -= static_cast<std::size_t>(got);
  }
  return 1;
}

// The kind a node is saved as: a member that keep-alias rewrote goes back
// to the name it was resolved from.
NodeKind saved_kind(const TokenTypeEdit& t) {
  return t.RunTimeAlias && t.Kind == NodeKind::Property ? NodeKind::ObjMember : t.Kind;
}

// The run-time caches of a node of kind k (see code/code.h), as a compile
// leaves them.
void clear_caches(NodeKind k, std::int32_t& code, double& value) {
  // Works on whatever the caller passes: saving hands in copies of the two fields, loading the new
  // node's own.
  if (k == NodeKind::CastObject || k == NodeKind::ScoreRef || k == NodeKind::ObjMember) code = 0;
  if (k == NodeKind::ObjMember) value = 0.0;
}

// The nodes of a list being loaded, freed unless handed over.
struct NodeOwner {
  std::vector<TokenTypeEdit*> nodes;
  // Covers each early return of load_code and an exception on the way; the list is emptied once a
  // code object has taken the nodes.
  ~NodeOwner() {
    for (TokenTypeEdit* n : nodes) delete n;
  }
};

}  // namespace

const char* result_text(std::int32_t result) {
  switch (result) {
    case kOk: return "";
    case kFailed: return "the stream failed or the file ends inside a record";
    case kNothingToSave: return "no compiled code to save";
    case kNotSavedCode: return "the stream does not hold saved code";
    case kBadHeader: return "the file's node count or slot counts are out of range";
    case kBadJump: return "a jump leads outside the list";
    case kBadKind: return "a node has an invalid kind";
    case kJumpOutOfReach: return "a jump target lies beyond node 127";
    case kTextTooLong: return "a kept text is longer than 127 bytes";
    default: return "the code list can not be saved or loaded";
  }
}

std::int32_t host_load_result(std::int32_t result) {
  return result == kOk || result == kNotSavedCode ? result : kFailed;
}

std::int32_t save_code_image(CodeObject* code, std::string& bytes) {
  bytes.clear();
  if (!code || !code->Head) return kNothingToSave;

  // Check everything before changing anything.
  std::unordered_map<const TokenTypeEdit*, std::size_t> index;
  std::size_t n = 0;
  // The numbers go into a map first, so a refusal leaves every node's Index as it was.
  for (const TokenTypeEdit* t = code->Head; t; t = t->Next) index.emplace(t, n++);
  if (n > static_cast<std::size_t>(INT32_MAX)) return kJumpOutOfReach;
  for (const TokenTypeEdit* t = code->Head; t; t = t->Next) {
    if (!is_valid_node_kind(static_cast<int>(t->Kind))) return kBadKind;
    // Judged by the kind that will be written, not the one in memory, so that this check and the
    // clearing below agree on which texts count.
    if (keeps_text(saved_kind(*t)) && t->Text.size() > kMaxText) return kTextTooLong;
    if (t->Jump) {
      auto it = index.find(t->Jump);
      // Index 0 reads as "no jump", and a target outside the list has no index.
      if (it == index.end() || it->second == 0 || it->second > kMaxJumpIndex) return kJumpOutOfReach;
    }
  }

  std::size_t size = kHeaderSize;
  std::size_t i = 0;
  for (TokenTypeEdit* t = code->Head; t; t = t->Next, ++i) {
    // The number wraps at 16 bits, so node 65536 gets 0 again. Jumps are not affected, since their
    // targets were limited to index 127 above.
    t->Index = static_cast<std::int16_t>(static_cast<std::uint16_t>(i & 0xFFFF));
    if (!keeps_text(saved_kind(*t))) {
      t->Text.clear();
      t->Text.shrink_to_fit();
    }
    // Added after the clearing, so the size is exact: two nodes, one with a 5-byte text, give 19 +
    // 2 * 16 + 5 = 56.
    size += kRecordSize + t->Text.size();
  }

  bytes.reserve(size);
  bytes.append(kMagic, sizeof kMagic);
  put_i32(bytes, static_cast<std::int32_t>(n));
  put_i32(bytes, code->LocalSlots);
  put_i32(bytes, code->GlobalSlots);
  for (const TokenTypeEdit* t = code->Head; t; t = t->Next) {
    const NodeKind kind = saved_kind(*t);
    std::int32_t code_field = t->Code;
    double value = t->Value;
    clear_caches(kind, code_field, value);
    bytes.push_back(static_cast<char>(kind));
    bytes.push_back(static_cast<char>(static_cast<std::uint16_t>(t->Index) & 0xFF));
    put_f64(bytes, value);
    put_i32(bytes, code_field);
    // A jump may lead forward, so its target must already be numbered here; that is why numbering
    // is a pass of its own.
    bytes.push_back(t->Jump ? static_cast<char>(static_cast<std::uint16_t>(t->Jump->Index) & 0xFF) : '\0');
    // At most 127 at this point, so the byte reads back as the same length when taken as signed.
    bytes.push_back(static_cast<char>(t->Text.size()));
    bytes.append(t->Text);
  }
  return kOk;
}

std::int32_t save_code(ByteStream& out, CodeObject* code) {
  std::string bytes;
  const std::int32_t r = save_code_image(code, bytes);
  if (r != kOk) return r;
  return out.write(bytes.data(), bytes.size()) ? kOk : kFailed;
}

std::int32_t load_code(ByteStream& in, std::int32_t owner, CodeObject** handle) {
  if (!handle) return kFailed;
  const std::int64_t start = in.position();
  char magic[sizeof kMagic];
  const int got_magic = read_exact(in, magic, sizeof magic);
  if (got_magic < 0) return kFailed;
  if (got_magic == 0 || std::memcmp(magic, kMagic, sizeof kMagic) != 0) {
    // A stream that could not tell its position stays where the read left it.
    if (start >= 0) in.seek(start);
    return kNotSavedCode;
  }

  unsigned char header[12];
  // The magic has matched, so a stream that ends from here on is a failure, not foreign data, and
  // the position is no longer restored.
  if (read_exact(in, header, sizeof header) != 1) return kFailed;
  const std::int32_t count = get_i32(header);
  const std::int32_t local_slots = get_i32(header + 4);
  const std::int32_t global_slots = get_i32(header + 8);
  // A compile never makes more slots than a variable table can hold.
  if (count < 1 || local_slots < 0 || global_slots < 0 || local_slots > VarTable::kMaxSlots ||
      global_slots > VarTable::kMaxSlots)
    return kBadHeader;
  // A count the rest of the stream cannot hold is a cut file; knowing that
  // up front keeps a lying count from reserving memory.
  const std::int64_t left = in.remaining();
  // With 40 bytes left there is room for two 16-byte records, so a count of 3 is refused. Texts
  // are not counted here; a cut inside one shows when it is read.
  if (left >= 0 && static_cast<std::uint64_t>(count) > static_cast<std::uint64_t>(left) / kRecordSize)
    return kFailed;

  NodeOwner made;
  // When the length is unknown nothing is reserved, and the vector grows only with records that
  // were really read.
  made.nodes.reserve(left >= 0 ? static_cast<std::size_t>(count) : 0);
  for (std::int32_t i = 0; i < count; ++i) {
    unsigned char rec[kRecordSize];
    if (read_exact(in, rec, sizeof rec) != 1) return kFailed;
    if (!is_valid_node_kind(rec[0])) return kBadKind;
    // Taken as signed, so bytes 128 to 255 turn negative and are refused. In a list of 5 nodes, 1
    // to 4 are valid targets and 0 means none.
    const std::int32_t jump = static_cast<std::int8_t>(rec[14]);
    if (jump != 0 && (jump < 1 || jump > count - 1)) return kBadJump;
    const std::int32_t length = static_cast<std::int8_t>(rec[15]);

    auto node = std::make_unique<TokenTypeEdit>();
    node->Kind = static_cast<NodeKind>(rec[0]);
    node->Value = get_f64(rec + 2);
    node->Code = get_i32(rec + 10);
    clear_caches(node->Kind, node->Code, node->Value);
    // Holds the jump target until the linking loop below, as the target may not have been read
    // yet. It is not the node's own number, which saving assigns afresh.
    node->Index = static_cast<std::int16_t>(jump);
    if (length > 0) {
      node->Text.resize(static_cast<std::size_t>(length));
      if (read_exact(in, &node->Text[0], node->Text.size()) != 1) return kFailed;
    }
    // Stored before it is released: if push_back throws, the unique_ptr still frees the node.
    made.nodes.push_back(node.get());
    node.release();
  }

  for (std::size_t i = 0; i < made.nodes.size(); ++i) {
    TokenTypeEdit* t = made.nodes[i];
    t->Next = i + 1 < made.nodes.size() ? made.nodes[i + 1] : nullptr;
    if (t->Index != 0) t->Jump = made.nodes[static_cast<std::size_t>(t->Index)];
  }

  // Allocated while the nodes still belong to their owner, so a throw here frees them. The count
  // is at least 1, so a first node exists.
  auto code = std::make_unique<CodeObject>();
  code->Head = made.nodes.front();
  code->Owner = owner;
  code->LocalSlots = local_slots;
  code->GlobalSlots = global_slots;
  code->Compiled = kCompiledFull;
  // Ownership has passed to the code object; without this the destructor would free the nodes the
  // handle leads to.
  made.nodes.clear();
  *handle = code.release();
  return kOk;
}

}  // namespace zenprs::savedcode
