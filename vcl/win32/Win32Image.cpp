// TImage as a STATIC showing a bitmap: the picture decoded by the Windows
// Imaging Component, at its natural size.
#include "vcl/ExtCtrls.h"
#include "vcl/win32/WicJpeg.h"
#include "vcl/win32/Win32WidgetSet.h"

namespace vcl_win32 {

namespace {

// The caller owns the bitmap that comes back, since release() gives up the handle. A failed
// decoding leaves as EInvalidGraphic, with the picture's name in its message.
HBITMAP decoded(const TPictureData& picture) {
    try {
        return decode_jpeg(picture.Bytes).release();
    } catch (const Exception& error) {
        throw EInvalidGraphic("Cannot show the picture " + picture.Name + ": " + error.Message);
    }
}

class Win32Image : public Win32Control {
public:
    Win32Image(TImage& image, Win32Form& form, HBITMAP bitmap)
        : Win32Control(image, form, "STATIC", SS_BITMAP), Bitmap(bitmap) {
        SendMessageA(Window, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(Bitmap));
        BITMAP info{};
        GetObjectA(Bitmap, sizeof info, &info);
        // The component learns the bitmap's size first, as place() then lays out the window from
        // the component.
        image.AdjustSizeFromWindow(info.bmWidth, info.bmHeight);
        place();
    }
    ~Win32Image() override {
        // Takes the bitmap out of the control first, so that the STATIC is not left with a deleted
        // handle.
        SendMessageA(Window, STM_SETIMAGE, IMAGE_BITMAP, 0);
        DeleteObject(Bitmap);
    }

private:
    HBITMAP Bitmap;
};

}  // namespace

std::unique_ptr<TPeer> Win32WidgetSet::CreateImage(TImage& image, TFormPeer& parent) {
    HBITMAP bitmap = decoded(image.Picture);
    // If the constructor throws, ~Win32Image does not run, so the bitmap must be deleted here.
    try {
        return std::make_unique<Win32Image>(image, form_window(parent), bitmap);
    } catch (...) {
        DeleteObject(bitmap);
        throw;
    }
}

}  // namespace vcl_win32
