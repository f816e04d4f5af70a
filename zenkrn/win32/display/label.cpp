// Labels: word-wrapped GDI text in a rectangle of the back surface.
#include <cstddef>

#include "display/label_font.h"
#include "draw.h"
#include "surfaces.h"

namespace zenkrn::display {
namespace {

// Codes 11, 13 and 14 come from checks made before the surface's device context is taken, so none
// of them leaves anything to release.
constexpr int32_t kMissingStyle = 11;
constexpr int32_t kNothingVisible = 13;
constexpr int32_t kNoFont = 14;

// The host's font description is GDI's own, so it converts field by field.
static_assert(sizeof(TLabelFont) == sizeof(LOGFONTA), "TLabelFont has LOGFONTA's layout");
static_assert(offsetof(TLabelFont, italic) == offsetof(LOGFONTA, lfItalic), "TLabelFont has LOGFONTA's layout");
static_assert(offsetof(TLabelFont, face_name) == offsetof(LOGFONTA, lfFaceName), "TLabelFont has LOGFONTA's layout");

LOGFONTA to_logfont(const TLabelFont& f) {
  // Zeroing the whole structure is what terminates the face name: the loop below writes at most 31
  // of the 32 bytes and stops early at a terminator in the source.
  LOGFONTA lf{};
  lf.lfHeight = f.height;
  lf.lfWidth = f.width;
  lf.lfEscapement = f.escapement;
  lf.lfOrientation = f.orientation;
  lf.lfWeight = f.weight;
  lf.lfItalic = f.italic;
  lf.lfUnderline = f.underline;
  lf.lfStrikeOut = f.strike_out;
  lf.lfCharSet = f.char_set;
  lf.lfOutPrecision = f.out_precision;
  lf.lfClipPrecision = f.clip_precision;
  lf.lfQuality = f.quality;
  lf.lfPitchAndFamily = f.pitch_and_family;
  // The caller's name may fill all 32 bytes: the copy is always terminated.
  for (size_t i = 0; i + 1 < sizeof lf.lfFaceName && f.face_name[i]; ++i) lf.lfFaceName[i] = f.face_name[i];
  return lf;
}

// A GDI object deleted when it goes out of scope.
struct Owned {
  HGDIOBJ object;
  ~Owned() {
    if (object) DeleteObject(object);
  }
};

// The opaque background: the rectangle outlined and filled in its colour.
void fill_background(HDC dc, const RECT& r, COLORREF colour) {
  // The pen has the brush's colour, so the outline merges with the fill. Rectangle leaves out the
  // right and bottom edges: left 10 and right 50 paint columns 10 to 49.
  Owned pen{CreatePen(PS_SOLID, 1, colour)}, brush{CreateSolidBrush(colour)};
  HGDIOBJ old_pen = SelectObject(dc, pen.object), old_brush = SelectObject(dc, brush.object);
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
  // The old objects go back first because GDI does not delete a pen or brush still selected into a
  // device context, and both Owned destructors run on return.
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
}

int32_t label(TZenDDraw* d, const TLabelStyle* style, const TZenRect* rect, const char* text) {
  if (!d || !d->back) return kMissing;
  if (!style || !rect) return kMissingStyle;
  // One region serves both as the visibility test and as the clip for drawing. With a clip of
  // 0,0,100,100, a rectangle starting at x = 100 gives kNothingVisible, since right and bottom are
  // exclusive.
  Owned region{CreateRectRgn(d->clip.left, d->clip.top, d->clip.right, d->clip.bottom)};
  RECT r = win_rect(*rect);
  if (!RectInRegion(static_cast<HRGN>(region.object), &r)) return kNothingVisible;
  const LOGFONTA lf = to_logfont(style->font);
  Owned font{CreateFontIndirectA(&lf)};
  if (!font.object) return kNoFont;
  HDC dc = nullptr;
  IDirectDrawSurface2* back = surface2(d->back);
  // GetDC keeps the surface locked until ReleaseDC, so the steps that can fail come before it and
  // nothing below returns early.
  const HRESULT hr = back->GetDC(&dc);
  if (FAILED(hr)) return hr;
  HGDIOBJ old_font = SelectObject(dc, font.object);
  SelectClipRgn(dc, static_cast<HRGN>(region.object));
  // Painted before the text, which would otherwise be covered.
  if (style->background_mode == OPAQUE) fill_background(dc, r, style->background_colour);
  SetMapMode(dc, MM_TEXT);
  SetBkMode(dc, style->background_mode);
  SetTextColor(dc, style->text_colour);
  SetBkColor(dc, style->background_colour);
  // A null text draws no characters, yet an opaque background has already been filled by then.
  DrawTextA(dc, text ? text : "", -1, &r, DT_WORDBREAK);
  // Deselected here so that the font's Owned destructor can really delete it.
  SelectObject(dc, old_font);
  SelectClipRgn(dc, nullptr);
  return back->ReleaseDC(dc);
}

}  // namespace
}  // namespace zenkrn::display

namespace d = zenkrn::display;

extern "C" {

int32_t ZENCALL DDLabel(TZenDDraw* display, const TLabelStyle* style, const TZenRect* rect, const char* text) {
  return d::guarded([&] { return d::label(display, style, rect, text); });
}

// Builds a temporary style from the loose arguments and goes through label(), so its checks and
// result codes match DDLabel's.
int32_t ZENCALL DDQuickLabel(TZenDDraw* display, const char* text, const char* face_name, int32_t size,
                             uint8_t italic, int32_t bold, uint8_t underline, const TZenRect* rect,
                             int16_t background_mode, uint32_t text_colour, uint32_t background_colour) {
  return d::guarded([&] {
    TLabelStyle style;
    style.background_mode = background_mode;
    style.text_colour = text_colour;
    style.background_colour = background_colour;
    style.font = d::quick_label_font(face_name, size, italic, bold, underline);
    return d::label(display, &style, rect, text);
  });
}

}  // extern "C"
