#include "content/picture_decoder.h"

#include <windows.h>
#include <shlwapi.h>
#include <wincodec.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

// libjpeg's header wants size_t and FILE declared first.
#include <jpeglib.h>
#include <png.h>

#include "common/com_ptr.h"
#include "content/gif_layout.h"
#include "content/icon_file.h"

namespace qh {
namespace {

constexpr uint64_t kMaxPixels = uint64_t{1} << 26;
// What a picture may hold while it decodes, its frame and the decoding
// library's own buffers together, 272 MiB: the frame at the largest size
// (256 MiB), and 16 MiB for the library's working rows.
constexpr uint64_t kPictureBytes = kMaxPixels * 4;
constexpr uint64_t kLibraryWorkingBytes = uint64_t{16} << 20;
constexpr uint64_t kDecodingBytes = kPictureBytes + kLibraryWorkingBytes;
// What one animation frame costs at the least, in pixels of work, whatever its
// size: composing, converting and keeping a frame has a price of its own, so a
// canvas of one pixel may not buy millions of frames. Caps an animation at
// 1,024 frames.
constexpr uint64_t kFrameCost = uint64_t{1} << 16;

bool StartsWith(std::string_view bytes, std::string_view signature) { return bytes.starts_with(signature); }

bool SizeAllowed(uint64_t width, uint64_t height) {
  return width > 0 && height > 0 && width * height <= kMaxPixels;
}

uint32_t Premultiplied(uint32_t bgra) {
  uint32_t alpha = bgra >> 24;
  if (alpha == 255) return bgra;
  if (alpha == 0) return 0;
  auto scale = [alpha](uint32_t channel) { return (channel * alpha + 127) / 255; };
  return alpha << 24 | scale((bgra >> 16) & 0xFF) << 16 | scale((bgra >> 8) & 0xFF) << 8 | scale(bgra & 0xFF);
}

// One frame of width x height pixels, or nothing when the memory is not there.
DecodedFrame* NewFrame(DecodedImage& image, uint32_t width, uint32_t height) {
  try {
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    DecodedFrame& frame = image.frames.emplace_back();
    frame.pixels.resize(size_t{width} * height);
    frame.changed = {0, 0, image.width, image.height};
    return &frame;
  } catch (const std::bad_alloc&) {
    image.frames.clear();
    return nullptr;
  }
}

// The ancillary chunks the picture needs: transparency, and what the colour
// handling reads (iCCP, as it asks whether the profile is the sRGB one). Every
// other one (text, XMP, suggested palettes, private chunks) is skipped unread,
// before the library sees it: a file of a thousand compressed text chunks
// would otherwise be inflated and kept whole, and the library refuses any
// chunk longer than the most it may keep, whether it would keep it or not.
// Critical chunks all reach it, known or not.
bool PngChunkNeeded(std::string_view type) {
  const bool ancillary = type.size() == 4 && (static_cast<unsigned char>(type[0]) & 0x20);
  return !ancillary || type == "tRNS" || type == "gAMA" || type == "sRGB" || type == "iCCP" || type == "cHRM";
}

// The file as the library reads it: the chunks it does not need left out
// whole (length, type, data and checksum), so what it reads is a sound file.
// libpng reports a damaged file by jumping back to the reader's setjmp: only
// plain data lives between the two, so nothing is left undone by the jump.
struct PngSource {
  const png_byte* next;
  size_t left;
  size_t chunkLeft = 8;  // of the chunk being read, the signature first

  // At a chunk's start: past every chunk the picture does not need. A chunk
  // that says it runs past the file is handed over, for the library to refuse.
  void SkipUnneeded() {
    while (left >= 12) {
      const size_t length = size_t{next[0]} << 24 | size_t{next[1]} << 16 | size_t{next[2]} << 8 | next[3];
      const size_t whole = length + 12;
      if (length > PNG_UINT_31_MAX || whole > left ||
          PngChunkNeeded({reinterpret_cast<const char*>(next + 4), 4})) {
        chunkLeft = std::min(whole, left);
        return;
      }
      next += whole;
      left -= whole;
    }
    chunkLeft = left;
  }
};

void ReadPngBytes(png_structp png, png_bytep out, size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  while (length > 0) {
    if (source->chunkLeft == 0) source->SkipUnneeded();
    if (source->chunkLeft == 0) png_error(png, "file ends early");
    const size_t part = std::min(length, source->chunkLeft);
    std::memcpy(out, source->next, part);
    source->next += part;
    source->left -= part;
    source->chunkLeft -= part;
    out += part;
    length -= part;
  }
}

[[noreturn]] void JumpOnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// The most one chunk that is read may take, inflated: far beyond any colour
// profile, far below what a crafted one could ask. Chunks left out above never
// reach the library, so this holds for the chunks kept alone.
constexpr png_alloc_size_t kLargestPngChunk = png_alloc_size_t{4} << 20;
void IgnorePngWarning(png_structp, png_const_charp) {}

class PngReader {
public:
  PngReader() {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpOnPngError, IgnorePngWarning);
    if (png_) info_ = png_create_info_struct(png_);
  }
  ~PngReader() {
    if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
  }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  // Straight (not premultiplied) 8-bit BGRA into a new frame of `image`,
  // whatever the file's colour type, bit depth and interlacing; `rows` points
  // into the frame. False when the file is damaged or too large.
  bool Read(PngSource& source, DecodedImage& image, std::vector<png_bytep>& rows) {
    if (!info_) return false;
    png_set_read_fn(png_, &source, ReadPngBytes);
    if (setjmp(png_jmpbuf(png_))) return false;
    png_set_chunk_malloc_max(png_, kLargestPngChunk);
    png_read_info(png_, info_);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0;
    png_get_IHDR(png_, info_, &width, &height, &depth, &colour, nullptr, nullptr, nullptr);
    if (!SizeAllowed(width, height)) return false;
    png_set_expand(png_);    // palettes, grey below 8 bits and transparency keys
    png_set_scale_16(png_);  // rounded, not cut
    if (!(colour & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png_);
    // Samples are taken as the file says they are encoded (gAMA, or sRGB and a
    // recognised sRGB profile, which set it too); a file that says nothing is
    // shown as it is, whatever its depth: 16 bits are no sign of linear light.
    png_fixed_point fileGamma = 0;
    if (png_get_gAMA_fixed(png_, info_, &fileGamma) && fileGamma > 0)
      png_set_gamma_fixed(png_, PNG_DEFAULT_sRGB, fileGamma);
    png_set_filler(png_, 0xFF, PNG_FILLER_AFTER);  // opaque where the file has no alpha
    png_set_bgr(png_);
    png_set_interlace_handling(png_);
    png_read_update_info(png_, info_);
    if (png_get_rowbytes(png_, info_) != size_t{width} * 4) return false;
    DecodedFrame* frame = NewFrame(image, width, height);
    if (!frame) return false;
    try {
      rows.resize(height);
    } catch (const std::bad_alloc&) {
      return false;
    }
    for (png_uint_32 y = 0; y < height; ++y)
      rows[y] = reinterpret_cast<png_bytep>(frame->pixels.data() + size_t{y} * width);
    png_read_image(png_, rows.data());
    return true;
  }

private:
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

std::optional<DecodedImage> DecodePng(std::string_view bytes) {
  PngSource source{reinterpret_cast<const png_byte*>(bytes.data()), bytes.size()};
  DecodedImage image;
  std::vector<png_bytep> rows;
  PngReader reader;
  if (!reader.Read(source, image, rows)) return std::nullopt;
  for (uint32_t& pixel : image.frames.back().pixels) pixel = Premultiplied(pixel);
  return image;
}

struct JpegFailure {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void JumpOnJpegError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1);
}
void IgnoreJpegMessage(j_common_ptr) {}

// Each scan of a progressive JPEG passes over the whole frame, however few
// bytes it takes: a small file of a thousand scans over a large frame would
// hold the window for a minute. Pictures from encoders use a dozen or so, so
// the scans allowed shrink with the frame's area, to a few seconds' work at
// most whatever the frame: a frame of 16 megapixels still has the 32 scans
// of any encoder, one of 64 has 8.
constexpr int kMaxJpegScans = 256;
constexpr unsigned long long kJpegScanPixelBudget = 1ull << 29;

int JpegScansAllowed(unsigned width, unsigned height) {
  const unsigned long long pixels = std::max(1ull, 1ull * width * height);
  return static_cast<int>(std::clamp<unsigned long long>(kJpegScanPixelBudget / pixels, 1, kMaxJpegScans));
}

void RefuseEndlessScans(j_common_ptr info) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > JpegScansAllowed(decompress->image_width, decompress->image_height))
    JumpOnJpegError(info);
}

// The library reports errors by a long jump back here: nothing in this frame
// between the jump's start and its target has a destructor to skip, and the
// picture being filled belongs to the caller.
//
// A progressive picture is held whole as coefficients, two bytes a sample,
// before its first row comes out: 8192 x 8192 declared in a few bytes makes
// 384 MB of them. The library may take what the frame leaves of the picture's
// bytes; past that it refuses the picture (it has nowhere else to put them),
// before the frame is made.
bool DecodeJpegInto(std::string_view bytes, DecodedImage* image) {
  jpeg_decompress_struct info;
  std::memset(&info, 0, sizeof(info));  // destroying it is safe before it is created
  JpegFailure failure;
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = JumpOnJpegError;
  failure.manager.output_message = IgnoreJpegMessage;
  jpeg_progress_mgr progress{};
  progress.progress_monitor = RefuseEndlessScans;
  if (setjmp(failure.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  info.progress = &progress;
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_BGRA;  // alpha comes out opaque
  if (!SizeAllowed(info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  const uint64_t frameBytes = uint64_t{info.image_width} * info.image_height * 4;
  info.mem->max_memory_to_use = static_cast<long>(kDecodingBytes - frameBytes);
  jpeg_start_decompress(&info);
  DecodedFrame* frame = NewFrame(*image, info.output_width, info.output_height);
  if (!frame) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(frame->pixels.data() + size_t{info.output_scanline} * info.output_width);
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

std::optional<DecodedImage> DecodeJpeg(std::string_view bytes) {
  DecodedImage image;
  if (!DecodeJpegInto(bytes, &image)) return std::nullopt;
  return image;
}

// Whether an animation of so many frames over a canvas of so many pixels is
// within the picture's budget: each frame handed out is the whole canvas.
bool FramesAllowed(uint64_t canvas, uint64_t frames) { return (canvas + kFrameCost) * frames <= kMaxPixels; }

// The platform's decoder decodes every frame a GIF declares whole, wherever it
// lies (Wine's holds them all at once; Windows' decodes each to reach the
// next): a small file of frames declaring 8192 x 8192 pixels each on a screen
// of one pixel costs gigabytes. Its blocks are read first, and the frames it
// declares must fit the picture's budget together, as must the frames it would
// hand out, before the decoder sees a byte. A GIF whose frames lie within its
// screen is never refused for this: its frames declare no more than the
// canvases it hands out.
bool GifAllowed(std::string_view bytes) {
  const GifLayout layout = ReadGifLayout(bytes);
  return layout.declaredPixels <= kMaxPixels &&
         FramesAllowed(uint64_t{layout.width} * layout.height, layout.frames);
}

// GIF, BMP and icons: the platform's imaging component.
class Imaging {
public:
  Imaging() {
    IWICImagingFactory* factory = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_PPV_ARGS(&factory))))
      factory_ = ComPtr<IWICImagingFactory>::Adopt(factory);
  }

  std::optional<DecodedImage> Decode(std::string_view bytes) {
    if (!factory_ || bytes.size() > UINT_MAX) return std::nullopt;
    auto stream = ComPtr<IStream>::Adopt(SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size())));
    IWICBitmapDecoder* rawDecoder = nullptr;
    if (!stream || FAILED(factory_->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnLoad,
                                                             &rawDecoder)))
      return std::nullopt;
    auto decoder = ComPtr<IWICBitmapDecoder>::Adopt(rawDecoder);
    GUID container{};
    UINT frames = 0;
    if (FAILED(decoder->GetContainerFormat(&container)) || FAILED(decoder->GetFrameCount(&frames)) || frames == 0)
      return std::nullopt;
    return container == GUID_ContainerFormatGif ? Animation(decoder.get(), frames) : Largest(decoder.get(), frames);
  }

private:
  struct Pixels {
    UINT width = 0, height = 0;
    std::vector<uint32_t> bgra;  // premultiplied
  };

  // The frame's pixels, or only its top left `maxWidth` x `maxHeight` of them.
  std::optional<Pixels> Convert(IWICBitmapFrameDecode* frame, UINT maxWidth = UINT_MAX, UINT maxHeight = UINT_MAX) {
    Pixels pixels;
    if (FAILED(frame->GetSize(&pixels.width, &pixels.height)) || !SizeAllowed(pixels.width, pixels.height))
      return std::nullopt;
    pixels.width = std::min(pixels.width, maxWidth);
    pixels.height = std::min(pixels.height, maxHeight);
    if (pixels.width == 0 || pixels.height == 0) return Pixels{};
    IWICFormatConverter* rawConverter = nullptr;
    if (FAILED(factory_->CreateFormatConverter(&rawConverter))) return std::nullopt;
    auto converter = ComPtr<IWICFormatConverter>::Adopt(rawConverter);
    if (FAILED(converter->Initialize(frame, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
      return std::nullopt;
    try {
      pixels.bgra.resize(size_t{pixels.width} * pixels.height);
    } catch (const std::bad_alloc&) {
      return std::nullopt;
    }
    // Within the pixel limit both fit a UINT; taken in 64 bits all the same.
    const uint64_t stride = uint64_t{pixels.width} * 4;
    const uint64_t size = stride * pixels.height;
    if (size > UINT_MAX) return std::nullopt;
    WICRect part{0, 0, static_cast<INT>(pixels.width), static_cast<INT>(pixels.height)};
    if (FAILED(converter->CopyPixels(&part, static_cast<UINT>(stride), static_cast<UINT>(size),
                                     reinterpret_cast<BYTE*>(pixels.bgra.data()))))
      return std::nullopt;
    return pixels;
  }

  ComPtr<IWICBitmapFrameDecode> Frame(IWICBitmapDecoder* decoder, UINT index) {
    IWICBitmapFrameDecode* frame = nullptr;
    if (FAILED(decoder->GetFrame(index, &frame))) return nullptr;
    return ComPtr<IWICBitmapFrameDecode>::Adopt(frame);
  }

  // An icon file holds one picture in several sizes: the largest is kept.
  std::optional<DecodedImage> Largest(IWICBitmapDecoder* decoder, UINT frames) {
    UINT best = 0;
    uint64_t bestArea = 0;
    for (UINT i = 0; i < frames; ++i) {
      UINT width = 0, height = 0;
      auto frame = Frame(decoder, i);
      if (frame && SUCCEEDED(frame->GetSize(&width, &height)) && uint64_t{width} * height > bestArea) {
        best = i;
        bestArea = uint64_t{width} * height;
      }
    }
    auto frame = Frame(decoder, best);
    std::optional<Pixels> pixels = frame ? Convert(frame.get()) : std::nullopt;
    if (!pixels) return std::nullopt;
    DecodedImage image;
    image.width = static_cast<int>(pixels->width);
    image.height = static_cast<int>(pixels->height);
    image.frames.push_back({std::move(pixels->bgra), 0});
    return image;
  }

  static UINT Number(IWICMetadataQueryReader* reader, const wchar_t* query, UINT fallback) {
    PROPVARIANT value;
    PropVariantInit(&value);
    UINT result = fallback;
    if (reader && SUCCEEDED(reader->GetMetadataByName(query, &value))) {
      if (value.vt == VT_UI1) result = value.bVal;
      else if (value.vt == VT_UI2) result = value.uiVal;
      else if (value.vt == VT_UI4) result = value.ulVal;
    }
    PropVariantClear(&value);
    return result;
  }

  static ComPtr<IWICMetadataQueryReader> Metadata(IWICBitmapDecoder* decoder, IWICBitmapFrameDecode* frame) {
    IWICMetadataQueryReader* reader = nullptr;
    HRESULT result = frame ? frame->GetMetadataQueryReader(&reader) : decoder->GetMetadataQueryReader(&reader);
    return ComPtr<IWICMetadataQueryReader>::Adopt(SUCCEEDED(result) ? reader : nullptr);
  }

  // The frames of a GIF are patches over one canvas: each is drawn at its place
  // over what the previous frame left, after that frame's disposal (keep it,
  // clear its patch, or restore what was under it). Every frame handed out is
  // the whole canvas, as a viewer shows it, with the area that changed.
  //
  // A large canvas around small frames costs one canvas: what a frame that
  // restores will cover is saved for that frame alone, and the last frame
  // takes the canvas itself rather than a copy.
  std::optional<DecodedImage> Animation(IWICBitmapDecoder* decoder, UINT frames) {
    auto screen = Metadata(decoder, nullptr);
    auto first = Frame(decoder, 0);
    UINT firstWidth = 0, firstHeight = 0;
    if (!first || FAILED(first->GetSize(&firstWidth, &firstHeight))) return std::nullopt;
    UINT width = Number(screen.get(), L"/logscrdesc/Width", firstWidth);
    UINT height = Number(screen.get(), L"/logscrdesc/Height", firstHeight);
    if (!SizeAllowed(width, height) || !FramesAllowed(uint64_t{width} * height, frames)) return std::nullopt;
    DecodedImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    std::vector<uint32_t> canvas, saved;
    try {
      canvas.assign(size_t{width} * height, 0);
    } catch (const std::bad_alloc&) {
      return std::nullopt;
    }
    PixelArea previous{};
    UINT previousDisposal = 0;
    auto rows = [&](const PixelArea& area, auto work) {
      for (int y = area.top; y < area.bottom; ++y)
        work(canvas.begin() + (size_t{static_cast<UINT>(y)} * width + area.left), area.right - area.left);
    };
    for (UINT i = 0; i < frames; ++i) {
      if (previousDisposal == 2) {
        rows(previous, [](auto row, int count) { std::fill_n(row, count, 0); });
      } else if (previousDisposal == 3 && !saved.empty()) {
        auto from = saved.begin();
        rows(previous, [&](auto row, int count) {
          std::copy_n(from, count, row);
          from += count;
        });
        saved.clear();
      }
      auto frame = Frame(decoder, i);
      if (!frame) return std::nullopt;
      auto metadata = Metadata(decoder, frame.get());
      UINT left = std::min(width, Number(metadata.get(), L"/imgdesc/Left", 0));
      UINT top = std::min(height, Number(metadata.get(), L"/imgdesc/Top", 0));
      UINT disposal = Number(metadata.get(), L"/grctlext/Disposal", 0);
      UINT delay = Number(metadata.get(), L"/grctlext/Delay", 0);
      // Only the part of a frame that lands on the canvas is converted: the
      // budget above counts the canvas, and a frame may declare any size.
      std::optional<Pixels> patch = Convert(frame.get(), width - left, height - top);
      if (!patch) return std::nullopt;
      const PixelArea area{static_cast<int>(left), static_cast<int>(top), static_cast<int>(left + patch->width),
                           static_cast<int>(top + patch->height)};
      if (disposal == 3) {
        saved.reserve(size_t{patch->width} * patch->height);
        rows(area, [&](auto row, int count) { saved.insert(saved.end(), row, row + count); });
      }
      for (UINT y = 0; y < patch->height; ++y) {
        const uint32_t* from = patch->bgra.data() + size_t{y} * patch->width;
        uint32_t* to = canvas.data() + size_t{top + y} * width + left;
        for (UINT x = 0; x < patch->width; ++x)
          if (from[x] >> 24) to[x] = from[x];  // GIF pixels are opaque or not there
      }
      const bool previousUndone = previousDisposal == 2 || previousDisposal == 3;
      DecodedFrame shown{{}, delay * 10,
                         i == 0           ? PixelArea{0, 0, image.width, image.height}
                         : previousUndone ? Union(previous, area)
                                          : area};
      try {
        shown.pixels = i + 1 == frames ? std::move(canvas) : canvas;
      } catch (const std::bad_alloc&) {
        return std::nullopt;
      }
      image.frames.push_back(std::move(shown));
      previous = area;
      previousDisposal = disposal;
    }
    return image;
  }

  // The smallest area holding both; an empty one adds nothing.
  static PixelArea Union(const PixelArea& a, const PixelArea& b) {
    if (a.right <= a.left || a.bottom <= a.top) return b;
    if (b.right <= b.left || b.bottom <= b.top) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
  }

  ComPtr<IWICImagingFactory> factory_;
};

// The system's icon decoder trusts the headers inside the file and reads past
// its buffer when they lie, so it only ever sees one bitmap picture whose
// headers were checked here; a PNG picture takes our own road.
std::optional<DecodedImage> DecodeIcon(std::string_view bytes) {
  std::optional<std::vector<IconPicture>> pictures = ReadIconFile(bytes);
  if (!pictures) return std::nullopt;
  const IconPicture* largest = nullptr;
  for (const IconPicture& picture : *pictures) {
    if (!SizeAllowed(picture.width, picture.height)) return std::nullopt;
    if (!largest || uint64_t{picture.width} * picture.height > uint64_t{largest->width} * largest->height)
      largest = &picture;
  }
  if (largest->png) return DecodePng(largest->bytes);
  return Imaging().Decode(SinglePictureIcon(*largest));
}

}  // namespace

std::optional<DecodedImage> DecodePicture(std::string_view bytes) {
  if (StartsWith(bytes, "\x89PNG\r\n\x1A\n")) return DecodePng(bytes);
  if (StartsWith(bytes, "\xFF\xD8\xFF")) return DecodeJpeg(bytes);
  bool gif = StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a");
  bool bmp = StartsWith(bytes, "BM");
  if (StartsWith(bytes, std::string_view("\0\0\1\0", 4))) return DecodeIcon(bytes);
  if (gif && !GifAllowed(bytes)) return std::nullopt;
  if (gif || bmp) return Imaging().Decode(bytes);
  return std::nullopt;
}

}  // namespace qh
