// The Win32 backend of the framework: each component a window of the
// system's own classes (USER32, COMCTL32), pictures through the Windows
// Imaging Component, message boxes through MessageBoxA.
#pragma once

#include <windows.h>

#include <memory>

#include "vcl/WidgetSet.h"
#include "vcl/win32/Win32Form.h"
#include "vcl/win32/Win32Peer.h"

namespace vcl_win32 {

// Only declared here, so the destructor of Win32WidgetSet has to be defined where the class is
// complete: the unique_ptr member needs that to delete it.
class ComApartment;

class Win32WidgetSet : public TWidgetSet {
public:
    Win32WidgetSet();
    ~Win32WidgetSet() override;

    const char* Name() const override { return "win32"; }
    void Initialize(const std::string& programName) override;
    // Unhooks TThread's wake function before the wakeup window goes, and releases COM last.
    // Initialize can then set everything up again.
    void Finalize() override;
    void SetApplicationIcon(const TPictureData& picture) override;
    void WatchCloseRequests(void (*onRequest)()) override;
    void WatchSessionEnd(void (*onEnd)()) override;
    [[noreturn]] void EndProcess() override;
    // Clears TerminateAsked on its way out, so that the loop can be run again.
    void RunMessageLoop() override;
    // Sets the flag and posts WM_NULL to the wakeup window, since a loop waiting for a message
    // would not look at the flag.
    void Terminate() override;
    void WakeMainThread() override;
    void ShowMessageBox(TMessageBoxKind kind, const std::string& caption, const std::string& text) override;
    void CloseMessageBoxes() override;

    std::unique_ptr<TFormPeer> CreateForm(TForm& form) override;
    std::unique_ptr<TPeer> CreateLabel(TLabel& label, TFormPeer& parent) override;
    std::unique_ptr<TPeer> CreateButton(TButton& button, TFormPeer& parent) override;
    std::unique_ptr<TPeer> CreateBitBtn(TBitBtn& button, TFormPeer& parent) override;
    std::unique_ptr<TPeer> CreateBevel(TBevel& bevel, TFormPeer& parent) override;
    std::unique_ptr<TPeer> CreateImage(TImage& image, TFormPeer& parent) override;
    std::unique_ptr<TPeer> CreateComboBox(TComboBox& box, TFormPeer& parent) override;
    std::unique_ptr<TPeer> CreateScrollBar(TScrollBar& bar, TFormPeer& parent) override;
    std::unique_ptr<TPeer> CreateMemo(TMemo& memo, TFormPeer& parent) override;
    std::unique_ptr<TPeer> CreateMainMenu(TMainMenu& menu, TFormPeer& parent) override;
    std::unique_ptr<TPeer> CreateTimer(TTimer& timer) override;

    void (*CloseRequested)() = nullptr;
    // session_ending sets this to null before calling it, so a second notice does not run it
    // again.
    void (*SessionEnded)() = nullptr;
    // Null before Initialize and after Finalize. The timers are set on this window.
    HWND wakeup_window() const { return Wakeup; }

private:
    std::unique_ptr<ComApartment> Com;
    HWND Wakeup = nullptr;
    bool TerminateAsked = false;
};

Win32WidgetSet& win32_widget_set();
// The peer must be a Win32Form; with another kind the cast throws std::bad_cast.
Win32Form& form_window(TFormPeer& peer);

}  // namespace vcl_win32
