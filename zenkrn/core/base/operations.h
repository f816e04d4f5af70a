// The archive base operations behind the exports. Each answers a result
// code (format.h) and throws nothing but std::bad_alloc.
#pragma once
#include <cstdint>
#include <string>

#include "platform/file.h"
#include "state.h"
#include "zenkrn.h"

namespace zenkrn::base {

bool is_base(const char* path);
bool is_index_base(const char* path);
bool get_base_id(const char* path, std::uint8_t& id);
bool set_base_id(BaseState& state, const char* path, std::uint8_t id);

// Lookup in one base, no fallback: 1 found (whatever its size), 20, 201, 203.
std::int32_t lookup(BaseState& state, const char* base, const char* name, TBaseFileInfo& info,
                    bool* file_base = nullptr);
// Lookup with the fallback over the configured bases; "FILE NOT FOUND"
// goes to the debug channel when the name is nowhere.
std::int32_t lookup_with_fallback(BaseState& state, const char* base, const char* name, TBaseFileInfo& info);
// The file that holds a found item (by its where byte); null when none.
const char* holder_of(const BaseState& state, const char* base, std::uint8_t where);

std::int32_t get_file(BaseState& state, const char* base, const char* name, TBaseFileInfo& info);
std::int32_t add_file(BaseState& state, const char* base, const char* source_path, IStream* source);
std::int32_t add_index_entry(BaseState& state, const char* base, const char* name, const TBaseFileInfo& entry);
using ProgressFn = void (*)(void* user, std::int32_t handled);
std::int32_t add_multiple_files(BaseState& state, const char* base, const char* const* paths, std::int32_t last,
                                std::int32_t& replaced, std::int32_t& added, ProgressFn progress, void* user);
std::int32_t extract_file(BaseState& state, const char* base, const char* name, const char* destination);
std::int32_t delete_file(BaseState& state, const char* base, const char* name);
std::int32_t copy_file(BaseState& state, const char* source_base, const char* destination_base, const char* name);

std::int32_t get_index(BaseState& state, const char* base, IStream* const** listing);
void remove_index(BaseState& state);
using EnumFn = void (*)(void* user, const char* plain_name, std::int32_t size);
std::int32_t enum_index(BaseState& state, const char* base, std::int32_t* count, EnumFn fn, void* user);

// The item's base opened read-only; 1 or 20. The file is not positioned.
std::int32_t open_item(BaseState& state, const char* base, const char* name, TBaseFileInfo& info,
                       platform::File& out);
std::int32_t open_item_stream(BaseState& state, const char* base, const char* name, IStream** stream,
                              TBaseFileInfo& info);
void close_item_stream(IStream* stream);

}  // namespace zenkrn::base
