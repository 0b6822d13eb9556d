#include "vcl/Application.h"

#include <QDialog>

#include "vcl/ApplicationTexts.h"
#include "vcl/CloseSignals.h"
#include "vcl/ExecutablePaths.h"
#include "vcl/MessageBoxes.h"

TApplication* Application = nullptr;

namespace {

std::string title_for(const char* argv0) {
    try {
        return application_title(executable_path());
    } catch (const Exception&) {
        return application_title(argv0 != nullptr ? argv0 : "");
    }
}

// Each close takes the window off the modal stack at once; the bound only
// guards against a window that refuses to close.
void close_modal_windows() {
    for (int i = 0; i < 32; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) return;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
}

}  // namespace

TApplication::TApplication(int& argc, char** argv)
    : Title(title_for(argc > 0 ? argv[0] : nullptr)), QtApplication(std::make_unique<QApplication>(argc, argv)) {
    Application = this;
}

TApplication::~TApplication() {
    DestroyComponents();
    Signals.reset();
    QtApplication.reset();
    Application = nullptr;
}

void TApplication::Initialize() {
    if (!Signals) Signals = std::make_unique<TCloseSignals>([this] { CloseOnSignal(); });
}

void TApplication::Adopt(TForm* form, std::function<void()> forget) {
    Components.push_back({form, std::move(forget)});
    if (Main == nullptr) Main = form;
}

void TApplication::Run() {
    if (Main == nullptr || CloseRequested) return;
    Main->show();
    QApplication::exec();
}

void TApplication::ShowException(const Exception& error) { ShowErrorBox(error.Message); }

void TApplication::DestroyComponents() {
    while (!Components.empty()) {
        Component last = std::move(Components.back());
        Components.pop_back();
        if (last.form == Main) Main = nullptr;
        delete last.form;
        last.forget();
    }
    CloseRequested = false;
}

void TApplication::CloseOnSignal() {
    CloseRequested = true;
    close_modal_windows();
    if (Main != nullptr) Main->close();
}
