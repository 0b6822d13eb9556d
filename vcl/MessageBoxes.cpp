#include "vcl/MessageBoxes.h"

#include <QMessageBox>

#include "vcl/Application.h"
#include "vcl/ApplicationTexts.h"
#include "vcl/ExecutablePaths.h"

namespace {

std::string title() {
    if (Application != nullptr) return Application->Title;
    try {
        return application_title(executable_path());
    } catch (const Exception&) {
        return {};
    }
}

// Object names let whoever drives the program (tests, accessibility tools)
// tell the two kinds apart.
void show_box(QMessageBox::Icon icon, const char* objectName, const std::string& text) {
    QMessageBox box(icon, QString::fromStdString(title()), QString::fromStdString(text), QMessageBox::Ok);
    box.setObjectName(QString::fromLatin1(objectName));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace

void ShowMessage(const std::string& text) { show_box(QMessageBox::NoIcon, "MessageBox", text); }

void ShowErrorBox(const std::string& message) {
    show_box(QMessageBox::Critical, "ErrorBox", error_box_text(message));
}
