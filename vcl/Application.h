// The application object: the forms it owns, the main window, the message
// loop and the error box, over the backend's window system.
#pragma once

#include <functional>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "vcl/Forms.h"
#include "vcl/SysUtils.h"

class TApplication {
public:
    // Brings up the window system and takes the title from the executable's
    // name. Of the command line only the program's name is looked at: the
    // program reads no arguments, and passes none to the window system. One at a time;
    // Application points to it.
    TApplication(int& argc, char** argv);
    // Destroys the forms that are still there, then the window system.
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // From here on a request of the desktop to end the program (on Linux:
    // SIGTERM, SIGINT, SIGHUP) is a CloseRequest, and the end of the window
    // system or of the session an EndSession.
    void Initialize();

    // Creates a form owned by the application. `reference` points to it
    // before its constructor runs, since the constructor may start work that
    // reaches the form through it; it is null again if the constructor
    // throws, and the error passes on. The first form created is the main
    // window.
    template <class Form>
    void CreateForm(Form*& reference);

    // Shows the main window and runs the message loop until the main window
    // is closed. Returns at once without a main window, or when the end was
    // asked for before the loop could start.
    void Run();
    // Ends the message loop (the main window's Close does this).
    void Terminate();
    bool Terminated() const { return TerminateCalled; }

    // The desktop asked the program to end: every modal window and message
    // box is closed, none opens any more (their texts go to standard error
    // instead), and the main window is closed, so that the handler under
    // way returns and the program ends the normal way.
    void CloseRequest();
    bool CloseRequested() const { return EndAsked; }

    // The window system or the desktop session has gone, and the process
    // must end now, from wherever the main thread is (a modal window's loop
    // included): each form, the last created first, does the work of its
    // end (BeforeDestruction; the program's main window stops the reader,
    // closes the port and writes the settings) without touching the window
    // system, and the process ends with status 0. No return.
    void EndSession();

    // The error box for an error that reached the process entry.
    void ShowException(const Exception& error);

    // Destroys the forms, the last created first, and sets their references
    // to null.
    void DestroyComponents();

    TForm* MainForm() const { return Main; }

    // The icon of the program's windows, as a PNG picture.
    void SetIcon(const TPictureData& picture);

    // Kept by TForm::ShowModal: the forms shown modally, innermost last.
    void ModalStarted(TForm* form);
    void ModalEnded(TForm* form);

    // Captions the message boxes.
    std::string Title;

private:
    struct Component {
        TForm* form;
        std::function<void()> forget;  // sets the creator's reference to null
    };

    void Adopt(TForm* form, std::function<void()> forget);

    std::vector<Component> Components;
    std::vector<TForm*> ModalForms;
    TForm* Main = nullptr;
    bool EndAsked = false;
    bool TerminateCalled = false;
};

extern TApplication* Application;

template <class Form>
void TApplication::CreateForm(Form*& reference) {
    static_assert(std::is_base_of_v<TForm, Form>, "the application creates forms only");
    static_assert(alignof(Form) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    // Allocated first and constructed in place, so that the reference is
    // already set while the constructor runs. Deleting the form later frees
    // the storage as a plain new would have.
    void* storage = ::operator new(sizeof(Form));
    reference = static_cast<Form*>(storage);
    try {
        reference = ::new (storage) Form();
    } catch (...) {
        reference = nullptr;
        ::operator delete(storage);
        throw;
    }
    Adopt(reference, [&reference] { reference = nullptr; });
}
