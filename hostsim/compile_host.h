// The host player's compile-time side, answered from a MovieModel:
//   info callback   10100 -> s0 the global-variable table of (movie, score)
//   compile callback 10046, 10047, 10048, 10049, 10050, 10051, 10066 answered
//                   from the model; 10063 and 10072 recorded.
// The callbacks are plain functions; they find their host by the movie
// handle, so several hosts with different movie handles may coexist.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "compiler/compiler.h"
#include "movie_model.h"

namespace zenhost {

struct LoggedRequest {
  std::int32_t message = 0;
  std::int32_t score = 0;
  std::string name;  // the text sent in Name (empty for numeric requests)
  std::int32_t value1 = 0;
  std::int32_t value2 = 0;
  std::int32_t position = 0;
};

struct LoggedHint {
  std::string text;
  std::int32_t paren_index = 0;
};

class CompileHost {
 public:
  CompileHost(zenprs::CompileState& st, MovieModel model);
  ~CompileHost();
  CompileHost(const CompileHost&) = delete;
  CompileHost& operator=(const CompileHost&) = delete;

  MovieModel model;
  std::vector<LoggedRequest> requests;  // every compile request, in order
  std::vector<LoggedHint> hints;
  int releases = 0;  // 10063 count
  bool answer_tables = true;  // false: leave 10100 unanswered

  // The table handle for a score (made on first use).
  std::int32_t global_table(std::int32_t score);
  const zenprs::VarTable* table(std::int32_t score);

  // Parameters of a compile against this movie.
  zenprs::CompileParams params(std::int32_t score, bool globals_allowed = false,
                               bool header_only = false) const;

  static void HOSTCALL compile_callback(std::int32_t movie, std::int32_t score, std::int32_t message,
                                        void* record);
  static void HOSTCALL info_callback(std::int32_t movie, std::int32_t score, std::int32_t code,
                                     zenprs::InfoRecord* record);

 private:
  void answer(std::int32_t score, std::int32_t message, void* record);
  zenprs::CompileState& st_;
  std::map<std::int32_t, std::int32_t> tables_;  // score -> handle
};

}  // namespace zenhost
