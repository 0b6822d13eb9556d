// The application object: Qt's application, the forms it owns, the main
// window, the message loop and the error box.
#pragma once

#include <QApplication>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include "vcl/Forms.h"
#include "vcl/SysUtils.h"

class TCloseSignals;

class TApplication {
public:
    // Brings up Qt's application object (argc and argv are Qt's to read)
    // and takes the title from the executable's name. One at a time;
    // Application points to it.
    TApplication(int& argc, char** argv);
    // Destroys the forms that are still there, then Qt's application.
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // From here on SIGTERM, SIGINT and SIGHUP close the main window as its
    // close box does (first closing any modal window in front of it), so
    // that the program ends the normal way.
    void Initialize();

    // Creates a form owned by the application. `reference` points to it
    // before its constructor runs, since the constructor may start work that
    // reaches the form through it; it is null again if the constructor
    // throws, and the error passes on. The first form created is the main
    // window.
    template <class Form>
    void CreateForm(Form*& reference);

    // Shows the main window and runs the message loop until the main window
    // is closed. Returns at once without a main window, or when a close was
    // asked for (by a signal) before the loop could start.
    void Run();

    // The error box for an error that reached the process entry.
    void ShowException(const Exception& error);

    // Destroys the forms, the last created first, and sets their references
    // to null.
    void DestroyComponents();

    TForm* MainForm() const { return Main; }

    // Captions the message boxes.
    std::string Title;

private:
    struct Component {
        QWidget* form;
        std::function<void()> forget;  // sets the creator's reference to null
    };

    void Adopt(TForm* form, std::function<void()> forget);
    void CloseOnSignal();

    std::unique_ptr<QApplication> QtApplication;
    std::vector<Component> Components;
    TForm* Main = nullptr;
    std::unique_ptr<TCloseSignals> Signals;
    bool CloseRequested = false;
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
