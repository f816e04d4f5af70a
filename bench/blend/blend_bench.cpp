// Blit blend and rectangle blend on 1024 x 768 in each pixel format, against
// the plain rule (named anchor "reference"), memcpy of the same bytes and,
// when built with it, pixman compositing the same images with OVER through a
// constant alpha. Prints bytes per second per case and then the ratios.
// Each case runs for at least 0.2 s of CPU time (0.05 s with ZEN_BENCH_QUICK);
// --benchmark_min_time overrides it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench_result.h"
#include "blend/blend.h"

#if ZEN_BENCH_PIXMAN
#include <pixman.h>
#endif

namespace {

using zenkrn::blend::PixelFormat;

// The width is a multiple of four, so a row of any whole number of bytes per pixel ends on a
// four-byte boundary without padding. pixman needs such a pitch, and copy_memcpy can take the
// image as one block.
constexpr int32_t kWidth = 1024, kHeight = 768;
constexpr int32_t kLevel = 40;  // weights 40 and 24: no power-of-two shortcut
// Red is in the low byte, as rect_pixman unpacks it: 0x99 red, 0x66 green, 0x33 blue.
constexpr uint32_t kColour = 0x00336699;

// The name becomes the middle part of each case name and the bits column of the table; main and
// print_ratios both walk kFormats, so their names agree.
struct Format {
  const char* name;
  PixelFormat format;
};
const Format kFormats[] = {{"15", PixelFormat::Rgb555},
                           {"16", PixelFormat::Rgb565},
                           {"24", PixelFormat::Rgb888},
                           {"32", PixelFormat::Rgbx8888}};

// The pair of images one case works on, built before the timed loop and freed after it.
struct Images {
  int32_t pitch;
  std::vector<uint8_t> source, dest;
  explicit Images(PixelFormat f) : pitch(kWidth * zenkrn::blend::bytes_per_pixel(f)) {
    // The fixed seed gives every case of one format the same bytes, so fast, reference and pixman
    // start from equal images.
    std::mt19937 rng(7);
    source.resize(size_t(pitch) * kHeight);
    dest.resize(source.size());
    for (auto& b : source) b = uint8_t(rng());
    for (auto& b : dest) b = uint8_t(rng());
  }
  int64_t bytes() const { return int64_t(pitch) * kHeight; }
};

// The destination is not refilled between iterations: each blend works on the result of the one
// before, as in the other blend cases.
void blit_fast(benchmark::State& st, PixelFormat f) {
  Images im(f);
  for (auto _ : st) {
    zenkrn::blend::blend_blt(f, kLevel, im.dest.data(), im.source.data(), kWidth, kHeight, im.pitch, im.pitch);
    // Makes the compiler treat the pixels as read here, so that it cannot drop the writes of an
    // iteration whose result nobody uses.
    benchmark::ClobberMemory();
  }
  // Counts the destination once per iteration, although a blit also reads as many source bytes;
  // the memcpy case counts the same way, so the rates compare.
  st.SetBytesProcessed(st.iterations() * im.bytes());
}

void blit_reference(benchmark::State& st, PixelFormat f) {
  Images im(f);
  for (auto _ : st) {
    zenkrn::blend::reference::blend_blt(f, kLevel, im.dest.data(), im.source.data(), kWidth, kHeight, im.pitch,
                                        im.pitch);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * im.bytes());
}

void rect_fast(benchmark::State& st, PixelFormat f) {
  Images im(f);
  for (auto _ : st) {
    zenkrn::blend::blend_rect(f, kLevel, im.dest.data(), kWidth, kHeight, im.pitch, kColour);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * im.bytes());
}

void rect_reference(benchmark::State& st, PixelFormat f) {
  Images im(f);
  for (auto _ : st) {
    zenkrn::blend::reference::blend_rect(f, kLevel, im.dest.data(), kWidth, kHeight, im.pitch, kColour);
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * im.bytes());
}

void copy_memcpy(benchmark::State& st, PixelFormat f) {
  Images im(f);
  for (auto _ : st) {
    std::memcpy(im.dest.data(), im.source.data(), im.source.size());
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * im.bytes());
}

#if ZEN_BENCH_PIXMAN
// These layouts have no alpha channel, so pixman takes their pixels as opaque and the weight comes
// from the mask or the fill colour alone.
pixman_format_code_t pixman_format(PixelFormat f) {
  switch (f) {
    case PixelFormat::Rgb555: return PIXMAN_x1r5g5b5;
    case PixelFormat::Rgb565: return PIXMAN_r5g6b5;
    case PixelFormat::Rgb888: return PIXMAN_r8g8b8;
    case PixelFormat::Rgbx8888: break;
  }
  return PIXMAN_x8r8g8b8;
}

// The source weight (64 - L) / 64 as a pixman alpha.
uint16_t source_alpha() { return uint16_t((64 - kLevel) * 0xFFFF / 64); }

void blit_pixman(benchmark::State& st, PixelFormat f) {
  Images im(f);
  // pixman only wraps the vector's memory and does not own it, so im must outlive the images; they
  // are released before the function returns.
  pixman_image_t* src = pixman_image_create_bits(pixman_format(f), kWidth, kHeight,
                                                 reinterpret_cast<uint32_t*>(im.source.data()), im.pitch);
  pixman_image_t* dst = pixman_image_create_bits(pixman_format(f), kWidth, kHeight,
                                                 reinterpret_cast<uint32_t*>(im.dest.data()), im.pitch);
  // Only the alpha of the mask counts. At level 40 it is 24 * 65535 / 64 = 24575, so OVER gives
  // about 0.375 of the source plus 0.625 of the destination.
  const pixman_color_t alpha{0, 0, 0, source_alpha()};
  pixman_image_t* mask = pixman_image_create_solid_fill(&alpha);
  for (auto _ : st) {
    pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(mask);
  pixman_image_unref(dst);
  pixman_image_unref(src);
  st.SetBytesProcessed(st.iterations() * im.bytes());
}

void rect_pixman(benchmark::State& st, PixelFormat f) {
  Images im(f);
  pixman_image_t* dst = pixman_image_create_bits(pixman_format(f), kWidth, kHeight,
                                                 reinterpret_cast<uint32_t*>(im.dest.data()), im.pitch);
  const uint32_t a = source_alpha();
  // OVER expects colours already multiplied by alpha. The factor 257 widens 8 bits to 16 (0xFF to
  // 0xFFFF); red 0x99 becomes 39321 and then 39321 * 24575 / 65535 = 14745. Even 0xFF keeps the
  // product within 32 bits.
  auto premultiplied = [&](uint32_t c8) { return uint16_t(c8 * 257 * a / 0xFFFF); };
  const pixman_color_t colour{premultiplied(kColour & 0xFF), premultiplied((kColour >> 8) & 0xFF),
                              premultiplied((kColour >> 16) & 0xFF), uint16_t(a)};
  pixman_image_t* fill = pixman_image_create_solid_fill(&colour);
  for (auto _ : st) {
    // No mask here: the weight is already in the fill colour, and a mask would apply it twice.
    pixman_image_composite32(PIXMAN_OP_OVER, fill, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(fill);
  pixman_image_unref(dst);
  st.SetBytesProcessed(st.iterations() * im.bytes());
}
#endif

// Remembers each case's time per iteration for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Keyed by the case name as main registers it, such as "BlitBlend/16/fast".
  std::map<std::string, double> seconds;  // CPU seconds per iteration

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // Skips failed runs and the mean or median rows that repetitions add; with repetitions the
      // last single run is the one kept.
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      // CPU time: the machine may be shared, and each case runs on one thread.
      const double s = r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
      seconds[r.run_name.function_name] = s;  // the name without /min_time:...
    }
  }
};

// One line of the ratio table.
struct Row {
  // Both texts point to literals, so rows may be kept without copying them.
  const char* op;
  const char* bits;
  double gbps, memcpy, pixman, fast;  // the three times in seconds per image
};

void print_ratios(const RatioReporter& rep) {
  std::vector<Row> results;
  // A case that did not run, because of a filter or a build without pixman, reads as 0, which the
  // code below takes as "no figure".
  auto t = [&](const std::string& n) {
    auto it = rep.seconds.find(n);
    return it == rep.seconds.end() ? 0.0 : it->second;
  };
  std::printf("\n%-6s %-5s %10s %12s %12s %12s\n", "op", "bits", "fast GB/s", "vs memcpy", "vs reference",
              "vs pixman");
  for (const char* op : {"BlitBlend", "RectBlend"}) {
    for (const Format& f : kFormats) {
      const std::string base = std::string(op) + "/" + f.name;
      const double fast = t(base + "/fast");
      // Every ratio divides by the fast time, so without it there is no row.
      if (fast <= 0) continue;
      const double bytes = double(kHeight) * kWidth * zenkrn::blend::bytes_per_pixel(f.format);
      const double memcpy_t = t(std::string("Memcpy/") + f.name);
      const double ref_t = t(base + "/reference");
      const double pix_t = t(base + "/pixman");
      // vs memcpy: the share of memcpy's bandwidth; the others: how many times faster.
      char mem[32] = "-", ref[32] = "-", pix[32] = "-";
      // With memcpy at 50 us and the blend at 200 us this prints 25%; a reference at 800 us would
      // print 4.0x on the next line.
      if (memcpy_t > 0) std::snprintf(mem, sizeof mem, "%.0f%%", 100.0 * memcpy_t / fast);
      if (ref_t > 0) std::snprintf(ref, sizeof ref, "%.1fx", ref_t / fast);
      if (pix_t > 0) std::snprintf(pix, sizeof pix, "%.2fx", pix_t / fast);
      const char* short_op = op == std::string("BlitBlend") ? "blit" : "rect";
      std::printf("%-6s %-5s %10.2f %12s %12s %12s\n", short_op, f.name, bytes / fast / 1e9, mem, ref, pix);
      results.push_back({short_op, f.name, bytes / fast / 1e9, memcpy_t, pix_t, fast});
    }
  }
  // The result lines wait until the table is complete, so they do not break it up.
  for (const Row& r : results) {
    const std::string name = std::string("blend.") + r.op + r.bits;
    const std::string figure = bench::text("%s %s-bit %.2f GB/s", r.op, r.bits, r.gbps);
    // gbps * fast is the image size, and dividing it by the anchor's time gives the anchor's rate:
    // 10 GB/s at 200 us against 400 us is 5 GB/s, ratio 2.
    if (r.pixman > 0) bench::result(name + "-pixman", figure, bench::text("pixman OVER %.2f GB/s", r.gbps * r.fast / r.pixman), r.pixman / r.fast);
    if (r.memcpy > 0) bench::result(name + "-memcpy", figure, bench::text("memcpy %.2f GB/s", r.gbps * r.fast / r.memcpy), r.memcpy / r.fast);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool min_time_given = false;
  // Has to look before Initialize, which removes the options it knows from argv.
  for (int i = 1; i < argc; ++i) min_time_given = min_time_given || std::strstr(argv[i], "--benchmark_min_time");
  const double min_time = bench::quick() ? 0.05 : 0.2;
  auto add = [&](const std::string& name, void (*fn)(benchmark::State&, PixelFormat), PixelFormat pf) {
    auto* b = benchmark::RegisterBenchmark(name.c_str(), fn, pf)->Unit(benchmark::kMicrosecond);
    // A minimum time set on a case wins over the command line, so it is set only when the option
    // is absent.
    if (!min_time_given) b->MinTime(min_time);
  };
  for (const Format& f : kFormats) {
    const std::string n = f.name;
    // print_ratios rebuilds these names to find the times; a name changed only here would lose its
    // figure without an error.
    add("BlitBlend/" + n + "/fast", blit_fast, f.format);
    add("BlitBlend/" + n + "/reference", blit_reference, f.format);
    add("RectBlend/" + n + "/fast", rect_fast, f.format);
    add("RectBlend/" + n + "/reference", rect_reference, f.format);
    add("Memcpy/" + n, copy_memcpy, f.format);
#if ZEN_BENCH_PIXMAN
    add("BlitBlend/" + n + "/pixman", blit_pixman, f.format);
    add("RectBlend/" + n + "/pixman", rect_pixman, f.format);
#endif
  }
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
  std::printf("note: built without optimisation or with sanitizers; the timings mean little\n");
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  // The reporter must be passed in, since print_ratios reads the times it gathers during this
  // call.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_ratios(reporter);
  benchmark::Shutdown();
  return 0;
}
