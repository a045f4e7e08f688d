/*
 * Turns GIF, BMP or icon file bytes into a Picture through WIC: the format is sniffed from the
 * leading bytes, a decoder is opened over the bytes in memory, and each frame is converted to
 * premultiplied 32-bit BGRA. GIFs are composed frame by frame onto a canvas with their delays and
 * disposal, while BMPs and icons keep only their largest image. DecodePicture ties these steps
 * together and reports which stage failed.
 */
#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <cstring>

#include "common/com_ptr.h"
#include "ui/picture.h"

namespace qh::ui {
namespace {

enum class Format { Gif, Bmp, Icon, Other };

Format Sniff(std::string_view bytes) {
  // Bytes matching none of these three signatures are refused before any COM object is made.
  if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return Format::Gif;
  if (bytes.starts_with("BM")) return Format::Bmp;
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "\0\0\1\0", 4) == 0) return Format::Icon;
  return Format::Other;
}

struct Decoder {
  ComPtr<IWICImagingFactory> factory;
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapDecoder> decoder;
};

// Needs COM initialised on the calling thread, else CoCreateInstance fails and false is returned.
// The stream reads the caller's bytes in place, so they must outlive the Decoder; the const_cast
// only satisfies the API's non-const pointer.
bool Open(std::string_view bytes, Decoder& d) {
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IWICImagingFactory, reinterpret_cast<void**>(d.factory.put()))))
    return false;
  if (FAILED(d.factory->CreateStream(d.stream.put()))) return false;
  auto* data = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
  if (FAILED(d.stream->InitializeFromMemory(data, static_cast<DWORD>(bytes.size())))) return false;
  return SUCCEEDED(d.factory->CreateDecoderFromStream(d.stream.get(), nullptr, WICDecodeMetadataCacheOnLoad,
                                                      d.decoder.put()));
}

std::optional<Pixels> FramePixels(IWICImagingFactory& factory, IWICBitmapFrameDecode& frame) {
  ComPtr<IWICFormatConverter> converter;
  if (FAILED(factory.CreateFormatConverter(converter.put()))) return std::nullopt;
  // Converting to premultiplied BGRA gives the layout Picture draws, whatever the source format.
  if (FAILED(converter->Initialize(&frame, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr,
                                   0.0, WICBitmapPaletteTypeCustom)))
    return std::nullopt;
  UINT width = 0, height = 0;
  converter->GetSize(&width, &height);
  if (width == 0 || height == 0) return std::nullopt;
  Pixels pixels;
  pixels.width = static_cast<int>(width);
  pixels.height = static_cast<int>(height);
  pixels.pixels.resize(static_cast<size_t>(width) * height);
  if (FAILED(converter->CopyPixels(nullptr, width * 4, width * height * 4,
                                   reinterpret_cast<BYTE*>(pixels.pixels.data()))))
    return std::nullopt;
  return pixels;
}

unsigned ReadNumber(IWICMetadataQueryReader* reader, const wchar_t* name, unsigned fallback) {
  if (!reader) return fallback;
  PROPVARIANT value;
  PropVariantInit(&value);
  unsigned result = fallback;
  if (SUCCEEDED(reader->GetMetadataByName(name, &value))) {
    // Only unsigned 8, 16 and 32-bit values are read; any other type, a missing name or a null
    // reader yields the fallback.
    if (value.vt == VT_UI1) result = value.bVal;
    else if (value.vt == VT_UI2) result = value.uiVal;
    else if (value.vt == VT_UI4) result = value.ulVal;
  }
  PropVariantClear(&value);
  return result;
}

ComPtr<IWICMetadataQueryReader> MetadataOf(IWICBitmapFrameDecode& frame) {
  ComPtr<IWICMetadataQueryReader> reader;
  // The reader stays null when the frame has no metadata; ReadNumber then answers its fallbacks.
  frame.GetMetadataQueryReader(reader.put());
  return reader;
}

// GIF frames are patches over a canvas; each is shown composed, then disposed
// of as the frame asks (kept, cleared, or the previous canvas restored).
std::optional<Picture> DecodeGif(Decoder& d) {
  ComPtr<IWICMetadataQueryReader> screen;
  d.decoder->GetMetadataQueryReader(screen.put());
  UINT count = 0;
  d.decoder->GetFrameCount(&count);
  int width = static_cast<int>(ReadNumber(screen.get(), L"/logscrdesc/Width", 0));
  int height = static_cast<int>(ReadNumber(screen.get(), L"/logscrdesc/Height", 0));
  std::vector<DWORD> canvas;
  std::vector<Picture::Frame> frames;
  for (UINT index = 0; index < count; ++index) {
    ComPtr<IWICBitmapFrameDecode> frame;
    // A frame that fails stops the loop while keeping the frames before it; with none, FromFrames
    // returns nothing.
    if (FAILED(d.decoder->GetFrame(index, frame.put()))) break;
    auto patch = FramePixels(*d.factory.get(), *frame.get());
    if (!patch) break;
    auto metadata = MetadataOf(*frame.get());
    int left = static_cast<int>(ReadNumber(metadata.get(), L"/imgdesc/Left", 0));
    int top = static_cast<int>(ReadNumber(metadata.get(), L"/imgdesc/Top", 0));
    // GIF delays are in hundredths of a second; a missing delay becomes 100 ms.
    unsigned delay = ReadNumber(metadata.get(), L"/grctlext/Delay", 10) * 10;
    unsigned disposal = ReadNumber(metadata.get(), L"/grctlext/Disposal", 0);
    // A GIF without a logical screen size takes the first frame's offset plus size, and later
    // frames keep it.
    if (width <= 0 || height <= 0) {
      width = left + patch->width;
      height = top + patch->height;
    }
    if (canvas.empty()) canvas.assign(static_cast<size_t>(width) * height, 0);
    // The canvas is copied only for disposal 3, which puts it back after this frame is shown.
    std::vector<DWORD> previous = disposal == 3 ? canvas : std::vector<DWORD>();
    for (int y = 0; y < patch->height; ++y)
      for (int x = 0; x < patch->width; ++x) {
        int cx = left + x, cy = top + y;
        if (cx >= width || cy >= height) continue;
        DWORD pixel = patch->pixels[static_cast<size_t>(y) * patch->width + x];
        // Fully transparent patch pixels leave the canvas underneath showing, and parts past the
        // canvas edge are skipped.
        if (pixel >> 24) canvas[static_cast<size_t>(cy) * width + cx] = pixel;
      }
    // Very short delays are what browsers slow down to a tenth of a second too.
    frames.push_back({{width, height, canvas}, delay < 20 ? 100 : delay});
    if (disposal == 2) {
      for (int y = top; y < std::min(top + patch->height, height); ++y)
        for (int x = left; x < std::min(left + patch->width, width); ++x)
          canvas[static_cast<size_t>(y) * width + x] = 0;
    } else if (disposal == 3) {
      canvas = std::move(previous);
    }
  }
  return Picture::FromFrames(std::move(frames));
}

// Of an icon's images the largest is kept.
std::optional<Picture> DecodeLargestFrame(Decoder& d) {
  UINT count = 0;
  d.decoder->GetFrameCount(&count);
  std::optional<Pixels> best;
  for (UINT index = 0; index < count; ++index) {
    ComPtr<IWICBitmapFrameDecode> frame;
    if (FAILED(d.decoder->GetFrame(index, frame.put()))) continue;
    auto pixels = FramePixels(*d.factory.get(), *frame.get());
    // A strictly larger area wins, so among equal sizes the first decoded stays; 16x16 (256) loses
    // to 48x48 (2304).
    if (pixels && (!best || pixels->width * pixels->height > best->width * best->height)) best = std::move(pixels);
  }
  if (!best) return std::nullopt;
  return Picture::FromPixels(std::move(*best));
}

}  // namespace

std::optional<Picture> DecodePicture(std::string_view bytes, std::wstring* error) {
  auto fail = [error](const wchar_t* message) -> std::optional<Picture> {
    if (error) *error = message;
    return std::nullopt;
  };
  Format format = Sniff(bytes);
  if (format == Format::Other) return fail(L"Not a GIF, BMP or icon picture");
  Decoder decoder;
  if (!Open(bytes, decoder)) return fail(L"The picture cannot be read");
  auto picture = format == Format::Gif ? DecodeGif(decoder) : DecodeLargestFrame(decoder);
  if (!picture) return fail(L"The picture cannot be decoded");
  return picture;
}

}  // namespace qh::ui
