// What a backend (a window system: Qt, Win32) gives the framework: a window
// for each form and component ("peer"), the message loop, message boxes,
// and a way to wake the loop from another thread.
//
// The components hold every property themselves; a peer shows them, and is
// told through Changed() when one of them changes. What the user does in a
// window comes back as calls on the component (Click, the user's choice of
// an entry or a position), each made inside run_event_handler.
//
// Exactly one backend is linked into a program; it defines WidgetSet().
#pragma once

#include <memory>
#include <string>

#include "vcl/Graphics.h"

class TForm;
class TLabel;
class TButton;
class TBitBtn;
class TBevel;
class TImage;
class TComboBox;
class TScrollBar;
class TMemo;
class TMainMenu;
class TTimer;

// Which property of a component changed.
enum class TChange { Bounds, Visible, Caption, Font, Items, ItemIndex, Range, Position, Lines, TabOrder, Timer };

class TPeer {
public:
    virtual ~TPeer() = default;
    virtual void Changed(TChange what) = 0;
};

class TFormPeer : public TPeer {
public:
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsShowing() const = 0;
    // Shows the form modal to the application's other windows and runs the
    // message loop until EndModal is called.
    virtual void RunModal() = 0;
    virtual void EndModal() = 0;
};

enum class TMessageBoxKind { Plain, Error };

class TWidgetSet {
public:
    virtual ~TWidgetSet() = default;

    // "qt", "win32": for tests that check a backend's own facts.
    virtual const char* Name() const = 0;

    // Once, before anything else. The program's name as it was started is
    // all the backend is told of its command line: the program reads none,
    // so no argument of the user's may steer the window system either.
    virtual void Initialize(const std::string& programName) = 0;
    virtual void Finalize() = 0;
    // The icon of every window of the program (a PNG picture). A backend
    // whose system takes the icon from the executable's resources may
    // ignore it.
    virtual void SetApplicationIcon(const TPictureData& picture) = 0;
    // Calls onRequest on the main thread, from the message loop, whenever
    // the desktop or the terminal asks the program to end (on Linux:
    // SIGTERM, SIGINT, SIGHUP).
    virtual void WatchCloseRequests(void (*onRequest)()) = 0;
    // Calls onEnd on the main thread when the window system itself goes away
    // (the X server or the Wayland compositor ends) or the desktop session
    // ends for good, while the message loop runs: the process cannot go on,
    // and onEnd ends it (EndProcess). Nothing is called for a session end
    // that may still be cancelled.
    virtual void WatchSessionEnd(void (*onEnd)()) = 0;
    // Ends the process at once with status 0, without touching the window
    // system, which may be gone.
    [[noreturn]] virtual void EndProcess() = 0;
    // Runs the message loop until Terminate.
    virtual void RunMessageLoop() = 0;
    virtual void Terminate() = 0;
    // Any thread: have the message loop call CheckSynchronize soon.
    virtual void WakeMainThread() = 0;

    // Modal; returns when the user has closed the box with OK, or when
    // CloseMessageBoxes closed it.
    virtual void ShowMessageBox(TMessageBoxKind kind, const std::string& caption, const std::string& text) = 0;
    // Closes the message boxes that are open, and the popups (menus, a
    // list) over the windows, which would hold the loop they run in.
    virtual void CloseMessageBoxes() = 0;

    virtual std::unique_ptr<TFormPeer> CreateForm(TForm& form) = 0;
    virtual std::unique_ptr<TPeer> CreateLabel(TLabel& label, TFormPeer& parent) = 0;
    virtual std::unique_ptr<TPeer> CreateButton(TButton& button, TFormPeer& parent) = 0;
    virtual std::unique_ptr<TPeer> CreateBitBtn(TBitBtn& button, TFormPeer& parent) = 0;
    virtual std::unique_ptr<TPeer> CreateBevel(TBevel& bevel, TFormPeer& parent) = 0;
    virtual std::unique_ptr<TPeer> CreateImage(TImage& image, TFormPeer& parent) = 0;
    virtual std::unique_ptr<TPeer> CreateComboBox(TComboBox& box, TFormPeer& parent) = 0;
    virtual std::unique_ptr<TPeer> CreateScrollBar(TScrollBar& bar, TFormPeer& parent) = 0;
    virtual std::unique_ptr<TPeer> CreateMemo(TMemo& memo, TFormPeer& parent) = 0;
    virtual std::unique_ptr<TPeer> CreateMainMenu(TMainMenu& menu, TFormPeer& parent) = 0;
    // A timer of the main thread's message loop; told Changed(TChange::Timer)
    // when it is switched on or off or its interval changes.
    virtual std::unique_ptr<TPeer> CreateTimer(TTimer& timer) = 0;
};

TWidgetSet& WidgetSet();
