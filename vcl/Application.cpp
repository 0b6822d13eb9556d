/*
 * Carries the program from start to end over the window system: the constructor brings it up,
 * Initialize routes the desktop's requests here, Adopt takes in the created forms, and Run shows
 * the first and loops. A close request cancels the modal forms and closes the main one, so that
 * control unwinds normally; the end of a session runs the forms' BeforeDestruction and ends the
 * process in place.
 */
#include "vcl/Application.h"

#include <algorithm>

#include "vcl/ApplicationTexts.h"
#include "vcl/ExecutablePaths.h"
#include "vcl/MessageBoxes.h"
#include "vcl/TThread.h"

TApplication* Application = nullptr;

namespace {

std::string title_for(const char* argv0) {
    try {
        return application_title(executable_path());
    } catch (const Exception&) {
        return application_title(argv0 != nullptr ? argv0 : "");
    }
}

void close_request_from_desktop() {
    // The callback takes no context, so it finds the object through the global, which is null once
    // the destructor has finished.
    if (Application != nullptr) Application->CloseRequest();
}

void session_end_from_desktop() {
    if (Application != nullptr) Application->EndSession();
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : Title(title_for(argc > 0 ? argv[0] : nullptr)) {
    WidgetSet().Initialize(argc > 0 && argv[0] != nullptr ? argv[0] : "penrelay");
    Application = this;
}

TApplication::~TApplication() {
    // Application stays set until the forms are gone, so their destructors can still use it.
    DestroyComponents();
    WidgetSet().Finalize();
    Application = nullptr;
}

void TApplication::Initialize() {
    WidgetSet().WatchCloseRequests(&close_request_from_desktop);
    WidgetSet().WatchSessionEnd(&session_end_from_desktop);
}

void TApplication::Adopt(TForm* form, std::function<void()> forget) {
    Components.push_back({form, std::move(forget)});
    if (Main == nullptr) Main = form;
}

void TApplication::Run() {
    // A close request that came while the forms were being created had no loop to end; EndAsked
    // keeps one from starting.
    if (Main == nullptr || EndAsked || TerminateCalled) return;
    Main->Show();
    WidgetSet().RunMessageLoop();
}

void TApplication::Terminate() {
    TerminateCalled = true;
    WidgetSet().Terminate();
}

void TApplication::CloseRequest() {
    EndAsked = true;
    // Innermost first; each ends its own loop when control gets back to it.
    for (auto it = ModalForms.rbegin(); it != ModalForms.rend(); ++it) (*it)->ModalResult = mrCancel;
    WidgetSet().CloseMessageBoxes();
    if (Main != nullptr) Main->Close();
}

void TApplication::EndSession() {
    EndAsked = true;  // nothing is shown any more; the texts go to standard error
    for (auto it = Components.rbegin(); it != Components.rend(); ++it) it->form->BeforeDestruction();
    WidgetSet().EndProcess();
}

void TApplication::SetIcon(const TPictureData& picture) { WidgetSet().SetApplicationIcon(picture); }

void TApplication::ShowException(const Exception& error) { ShowErrorBox(error.Message); }

void TApplication::DestroyComponents() {
    while (!Components.empty()) {
        // The entry leaves the list before its form is deleted, so the list holds no dead pointer.
        // The moved copy keeps forget for afterwards: the creator's reference stays set while the
        // destructor runs.
        Component last = std::move(Components.back());
        Components.pop_back();
        if (last.form == Main) Main = nullptr;
        delete last.form;
        // Work queued for the form must not reach it once it is gone.
        TThread::RemoveQueuedEvents(last.form);
        last.forget();
    }
    ModalForms.clear();
    // With either flag still set, Run would return at once for forms created later.
    EndAsked = false;
    TerminateCalled = false;
}

void TApplication::ModalStarted(TForm* form) { ModalForms.push_back(form); }

void TApplication::ModalEnded(TForm* form) {
    // A form that is not in the list is no error: DestroyComponents may have emptied it first.
    ModalForms.erase(std::remove(ModalForms.begin(), ModalForms.end(), form), ModalForms.end());
}
