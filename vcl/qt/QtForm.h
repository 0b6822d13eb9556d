// A form's window under Qt: a dialog window (also for the main window, which
// is shown without modality), of fixed size, with the menu bar above the
// client area.
#pragma once

#include <QDialog>
#include <QPointer>

#include "vcl/Forms.h"
#include "vcl/qt/QtPeer.h"

class QMenuBar;

namespace vcl_qt {

class FormWidget;

class QtForm : public QtFormWindow {
public:
    explicit QtForm(TForm& form);
    ~QtForm() override;

    QWidget* widget() const override;
    QPoint clientOrigin() const override { return ClientOrigin; }
    QMenuBar* menuBar() const { return Bar; }
    // The menu bar has its menus: the client area goes below it.
    void menuBarFilled();

    void Changed(TChange what) override;
    void Show() override;
    void Hide() override;
    bool IsShowing() const override;
    void RunModal() override;
    void EndModal() override;

private:
    void placeForShowing();

    TForm& Form;
    QPointer<FormWidget> Window;
    QMenuBar* Bar = nullptr;
    QPoint ClientOrigin;
};

}  // namespace vcl_qt
