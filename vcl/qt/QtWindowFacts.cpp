// The window facts under Qt, read from the widgets themselves.
#include <QAbstractButton>
#include <QLabel>

#include "vcl/Forms.h"
#include "vcl/WindowFacts.h"
#include "vcl/qt/QtAccess.h"
#include "vcl/qt/QtForm.h"

namespace {

// The Qt class the backend's widget is made of: the first Qt class among its
// bases (our own subclasses carry no Q_OBJECT).
std::string qt_class_of(const QWidget* w) {
    // A subclass without Q_OBJECT reports its base's meta-object, so a LabelWidget gives QLabel at
    // the first step.
    for (const QMetaObject* meta = w->metaObject(); meta != nullptr; meta = meta->superClass())
        if (meta->className()[0] == 'Q') return meta->className();
    return {};
}

}  // namespace

TWindowFacts window_facts(const TControl& control) {
    QWidget* w = vcl_qt::qt_widget(control);
    QWidget* form = w->window();
    auto* formPeer = dynamic_cast<vcl_qt::QtForm*>(control.Parent()->Peer());
    // Undoes the offset that place() adds: with a client origin of (0, 20), a control with Top 5
    // sits at y 25 in the window and is reported as 5 again.
    const QPoint topLeft = w->mapTo(form, QPoint(0, 0)) - formPeer->clientOrigin();
    TWindowFacts facts;
    facts.WindowClass = qt_class_of(w);
    facts.Left = topLeft.x();
    facts.Top = topLeft.y();
    facts.Width = w->width();
    facts.Height = w->height();
    if (auto* label = qobject_cast<QLabel*>(w)) facts.Caption = label->text().toStdString();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) facts.Caption = button->text().toStdString();
    // Asks whether the control would show if the form did, so a form not yet shown does not make
    // its controls count as hidden.
    facts.Visible = w->isVisibleTo(form);
    return facts;
}

TFormFacts form_facts(const TForm& form) {
    QWidget* w = vcl_qt::qt_widget(form);
    auto* peer = dynamic_cast<vcl_qt::QtForm*>(form.Peer());
    TFormFacts facts;
    facts.Caption = w->windowTitle().toStdString();
    facts.Left = w->frameGeometry().left();
    // The position includes the window frame, while the client sizes below leave it out.
    facts.Top = w->frameGeometry().top();
    facts.ClientWidth = w->width();
    // The widget's height includes the menu bar: 300 with a client origin at y 20 gives 280.
    facts.ClientHeight = w->height() - peer->clientOrigin().y();
    // A window of fixed size has equal minimum and maximum sizes.
    facts.Resizable = w->minimumSize() != w->maximumSize();
    const Qt::WindowFlags flags = w->windowFlags();
    facts.HasCloseBox = flags.testFlag(Qt::WindowCloseButtonHint);
    facts.HasMinimizeBox = flags.testFlag(Qt::WindowMinimizeButtonHint);
    facts.HasMaximizeBox = flags.testFlag(Qt::WindowMaximizeButtonHint);
    return facts;
}

std::vector<std::string> tab_order(const TForm& form) {
    QWidget* window = vcl_qt::qt_widget(form);
    std::vector<std::string> names;
    // The focus chain is a ring, so the walk ends on coming back to the window. Widgets without a
    // name or without Tab focus are passed over; hidden or disabled ones are still listed.
    for (QWidget* w = window->nextInFocusChain(); w != nullptr && w != window; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->window() == window && !w->objectName().isEmpty())
            names.push_back(w->objectName().toStdString());
    return names;
}
