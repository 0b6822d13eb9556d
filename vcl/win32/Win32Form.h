// A form's window under Win32: a top-level window of our own dialog class
// (its messages end in DefDlgProc, which gives the keyboard of a dialog:
// Tab, the default button, Esc), of fixed size, with the menu bar above the
// client area when the form has one.
#pragma once

#include <windows.h>

#include <map>

#include "vcl/Forms.h"
#include "vcl/win32/Win32Peer.h"

namespace vcl_win32 {

class Win32Form : public TFormPeer, public Win32Peer {
public:
    explicit Win32Form(TForm& form);
    ~Win32Form() override;

    HWND handle() const override { return Window; }
    TForm& form() const { return Form; }

    void Changed(TChange what) override;
    void Show() override;
    void Hide() override;
    bool IsShowing() const override;
    void RunModal() override;
    void EndModal() override;

    // The controls on the form, by their child window identifier.
    int adopt(Win32Control* control);
    void release(Win32Control* control);
    // A menu item's command identifier, and the item it stands for.
    int adoptCommand(TMenuItem* item);
    // The menu bar is there: the window grows by its height, so that the
    // client area keeps its size.
    void menuBarSet();

    // The window procedure of every form.
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
    static void RegisterWindowClass();

private:
    LRESULT dispatch(UINT message, WPARAM w, LPARAM l, bool& handled);
    void fitWindowToClientArea();
    void applyTabOrder();
    Win32Control* controlOf(HWND child) const;

    TForm& Form;
    HWND Window = nullptr;
    std::map<int, Win32Control*> Controls;
    std::map<int, TMenuItem*> Commands;
    int NextId = 100;
    int NextCommand = 1000;
    bool ModalEnded = false;
};

// The forms' windows, for the message loop: IsDialogMessage needs the form
// a message is for.
bool is_form_window(HWND window);

}  // namespace vcl_win32
