/*
 * Turns JPEG bytes into a bitmap through a chain of imaging objects: a stream over the caller's
 * bytes feeds a decoder, its first frame feeds a pixel converter, and the converter writes into
 * the bitmap's own memory. The bytes are checked for completeness before COM is touched. Each
 * imaging call passes through check(), so the first failure ends the decoding; failing to start
 * COM or to make the bitmap throws a plain Exception instead.
 */
#include "vcl/win32/WicJpeg.h"

#include "vcl/win32/ComApartment.h"
#include "vcl/win32/ComError.h"
#include "vcl/win32/ComPtr.h"
#include "vcl/win32/JpegStructure.h"

#include <wincodec.h>

#include <limits>
#include <string>

namespace vcl_win32 {

namespace {

// The step names what was missing, and the code's own reason follows it in the message. Success
// codes other than S_OK pass.
void check(HRESULT result, const char* step) {
    if (FAILED(result))
        throw EJpegDecodeError(com_error_text(std::string("The picture cannot be decoded: ") + step, result));
}

}  // namespace

DibSection decode_jpeg(std::span<const std::uint8_t> data) {
    // Empty input is refused here too, as it has no start-of-image marker.
    if (const std::string problem = jpeg_structure_problem(data); !problem.empty())
        throw EJpegDecodeError("The picture cannot be decoded: " + problem);
    // The stream takes its length as a DWORD; this keeps the cast below from cutting the size
    // short.
    if (data.size() > std::numeric_limits<DWORD>::max())
        throw EJpegDecodeError("The picture cannot be decoded: more data than a memory stream holds");

    // Declared first, so that every interface below is released before COM
    // is uninitialised.
    const ComApartment apartment;

    ComPtr<IWICImagingFactory> factory;
    check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                           factory.out_void()),
          "no Imaging Component");
    ComPtr<IWICStream> stream;
    check(factory->CreateStream(stream.out()), "no stream");
    // The stream only reads the bytes; the interface is not const-correct.
    check(stream->InitializeFromMemory(const_cast<BYTE*>(data.data()), static_cast<DWORD>(data.size())),
          "no stream over the data");

    ComPtr<IWICBitmapDecoder> decoder;
    check(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.out()),
          "no decoder for the data");
    // The factory chooses a decoder by the content, so the format is confirmed before going on.
    GUID container{};
    check(decoder->GetContainerFormat(&container), "unknown format");
    if (container != GUID_ContainerFormatJpeg) throw EJpegDecodeError("The picture cannot be decoded: not JPEG data");

    ComPtr<IWICBitmapFrameDecode> frame;
    check(decoder->GetFrame(0, frame.out()), "no picture in the data");
    UINT width = 0, height = 0;
    check(frame->GetSize(&width, &height), "no picture size");
    // The sizes arrive unsigned but DibSection takes int, so larger values must be refused before
    // the casts below. DibSection still applies its own limit to the total number of bytes.
    if (width == 0 || height == 0 || width > static_cast<UINT>(std::numeric_limits<int>::max()) ||
        height > static_cast<UINT>(std::numeric_limits<int>::max()))
        throw EJpegDecodeError("The picture cannot be decoded: a size of " + std::to_string(width) + "x" +
                               std::to_string(height) + " pixels");

    ComPtr<IWICFormatConverter> converter;
    check(factory->CreateFormatConverter(converter.out()), "no format converter");
    // This format has the DIB section's byte order of blue, green, red and an unused byte, so the
    // rows can be copied without rearranging. It has no palette, hence the null.
    check(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0.0,
                                WICBitmapPaletteTypeCustom),
          "no conversion to 32-bit pixels");

    DibSection picture(static_cast<int>(width), static_cast<int>(height));
    // The null rectangle means the whole picture. If the copy fails, the exception destroys the
    // bitmap with whatever was already written to it.
    check(converter->CopyPixels(nullptr, picture.stride(), picture.byte_count(), picture.bits()), "damaged data");
    return picture;
}

}  // namespace vcl_win32
