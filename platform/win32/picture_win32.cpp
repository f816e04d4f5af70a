// Pictures through the Windows Imaging Component (Windows XP SP3 and later,
// and Wine); where it is missing, or cannot read the data, our own reader
// of Windows bitmaps. COM must be initialised on the calling thread.
#include <windows.h>
#include <wincodec.h>

#include "platform/picture.h"

namespace platform {
namespace {

// Owns one COM reference and releases it at scope end, so each early return in decode_wic gives
// back what it had acquired. Call out() only while p is null, since a reference already held would
// be overwritten without a Release.
template <class T>
struct Com {
  T* p = nullptr;
  ~Com() {
    if (p) p->Release();
  }
  T** out() { return &p; }
  T* operator->() const { return p; }
};

// Chains stream, decoder, first frame and converter. The result is built in a local Picture and
// moved to out last, so a failure leaves out unchanged for decode_bmp.
bool decode_wic(const void* data, std::size_t size, Picture& out) {
  if (size > 0x7FFFFFFF) return false;
  Com<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(factory.out()))))
    return false;
  Com<IWICStream> stream;
  Com<IWICBitmapDecoder> decoder;
  Com<IWICBitmapFrameDecode> frame;
  Com<IWICFormatConverter> converter;
  UINT width = 0, height = 0;
  if (FAILED(factory->CreateStream(stream.out())) ||
      FAILED(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(data)), static_cast<DWORD>(size))) ||
      FAILED(factory->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnDemand, decoder.out())) ||
      FAILED(decoder->GetFrame(0, frame.out())) || FAILED(frame->GetSize(&width, &height)) ||
      FAILED(factory->CreateFormatConverter(converter.out())) ||
      FAILED(converter->Initialize(frame.p, GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom)))
    return false;
  // The product is taken in 64 bits; in 32 bits 65536 x 65536 would wrap to 0 and pass the limit.
  if (width == 0 || height == 0 || std::int64_t{width} * height > kMaximumPicturePixels) return false;
  Picture p;
  p.width = static_cast<std::int32_t>(width);
  p.height = static_cast<std::int32_t>(height);
  p.pixels.resize(std::size_t(width) * height);
  // Rows are packed at four bytes a pixel, without padding.
  if (FAILED(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(p.pixels.size() * 4),
                                   reinterpret_cast<BYTE*>(p.pixels.data()))))
    return false;
  // The fourth byte of this format carries no colour, so it is cleared to give equal colours equal
  // values.
  for (auto& px : p.pixels) px &= 0x00FFFFFF;
  out = std::move(p);
  return true;
}

}  // namespace

bool decode_picture(const void* data, std::size_t size, Picture& out) {
  return decode_wic(data, size, out) || decode_bmp(data, size, out);
}

}  // namespace platform
