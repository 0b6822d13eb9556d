#include "vcl/Forms.h"

#include <QKeyEvent>
#include <QMenuBar>

#include "vcl/Controls.h"

namespace {

// The layouts name the Windows sans fonts. Where they are missing, fonts with
// the same metrics keep the text to its designed size; the desktop's default
// sans (DejaVu Sans, as a rule) runs wider.
void substitute_windows_fonts() {
    static const bool done = [] {
        const QStringList sameMetrics = {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                                         QStringLiteral("Arimo")};
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), sameMetrics);
        QFont::insertSubstitutions(QStringLiteral("Microsoft Sans Serif"), sameMetrics);
        return true;
    }();
    (void)done;
}

// The layouts give their fonts in points as designed at 96 pixels per inch,
// so that 8 points meant a character height of 11 pixels. Fixing that pixel
// height keeps the text in the place it was designed for, whatever logical
// dpi the screen reports.
void fix_designed_font(QWidget* widget) {
    if (!widget->testAttribute(Qt::WA_SetFont)) return;
    QFont font = widget->font();
    if (font.pointSizeF() <= 0) return;  // already in pixels
    font.setPixelSize(qRound(font.pointSizeF() * 96.0 / 72.0));
    widget->setFont(font);
}

QWidget* first_tab_stop(QWidget* form) {
    for (QWidget* w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->window() == form && w->isVisibleTo(form) && w->isEnabled())
            return w;
    }
    return nullptr;
}

}  // namespace

TForm::TForm(QWidget* owner) : QDialog(owner) {
    substitute_windows_fonts();
    applyWindowFlags();
}

TModalResult TForm::ShowModal() {
    // Every way of closing other than a button with a result (the close box,
    // a close request from the desktop, QDialog::reject) ends as 0.
    const int result = exec();
    return result == mrNone ? mrCancel : result;
}

QPoint TForm::ClientOrigin() const { return m_clientOrigin; }

void TForm::setBorderStyle(BorderStyle style) {
    m_borderStyle = style;
    applyWindowFlags();
}

void TForm::setBorderIcons(BorderIcons icons) {
    m_borderIcons = icons;
    applyWindowFlags();
}

void TForm::setPosition(Position position) { m_position = position; }

void TForm::setDesignedPosition(QPoint topLeft) { m_designedPosition = topLeft; }

void TForm::applyWindowFlags() {
    Qt::WindowFlags flags = m_borderStyle == bsDialog ? Qt::Dialog : Qt::Window;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
    if (m_borderIcons & biSystemMenu) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        // A dialog frame has no minimise or maximise box.
        if (m_borderStyle == bsSingle && (m_borderIcons & biMinimize)) flags |= Qt::WindowMinimizeButtonHint;
        if (m_borderStyle == bsSingle && (m_borderIcons & biMaximize)) flags |= Qt::WindowMaximizeButtonHint;
    }
    setWindowFlags(flags);
}

void TForm::Loaded() {
    fix_designed_font(this);
    for (QWidget* child : findChildren<QWidget*>()) fix_designed_font(child);

    for (TLabel* label : findChildren<TLabel*>())
        if (label->autoSize()) label->AdjustBounds();

    for (TButton* button : findChildren<TButton*>()) {
        if (button->cancel()) m_cancelButton = button;
        connect(button, &QAbstractButton::clicked, this, [this, button] {
            if (button->modalResult() != mrNone) done(button->modalResult());
        });
    }

    if (auto* bar = findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly)) installMenuBar(bar);
    setFixedSize(size() + QSize(0, m_clientOrigin.y()));

    if (m_position == poDesigned) move(m_designedPosition);
    // poScreenCenter: a dialog that has not been moved is centred on the
    // screen by QDialog itself when it is shown without an owner.
}

void TForm::installMenuBar(QMenuBar* bar) {
    m_clientOrigin = QPoint(0, bar->sizeHint().height());
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child != bar) child->move(child->pos() + m_clientOrigin);
    bar->setGeometry(0, 0, width(), m_clientOrigin.y());
}

void TForm::keyPressEvent(QKeyEvent* event) {
    // Esc belongs to the cancel button; a form without one (the main window,
    // the About box) ignores it instead of closing as a QDialog would.
    if (event->matches(QKeySequence::Cancel)) {
        if (m_cancelButton && m_cancelButton->isVisible() && m_cancelButton->isEnabled()) m_cancelButton->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm::showEvent(QShowEvent* event) {
    if (!focusWidget())
        if (QWidget* first = first_tab_stop(this)) first->setFocus(Qt::TabFocusReason);
    QDialog::showEvent(event);
}
