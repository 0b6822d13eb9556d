// Forms: windows built from a stored layout (a Qt Designer .ui file whose root
// is a TForm), shown modally as dialogs or non-modally as the main window.
#pragma once

#include <QDialog>
#include <QPoint>

class QAbstractButton;
class QMenuBar;

// What a modal showing ended with.
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;

class TForm : public QDialog {
    Q_OBJECT
    Q_PROPERTY(BorderStyle borderStyle READ borderStyle WRITE setBorderStyle)
    Q_PROPERTY(BorderIcons borderIcons READ borderIcons WRITE setBorderIcons)
    Q_PROPERTY(Position position READ position WRITE setPosition)
    Q_PROPERTY(QPoint designedPosition READ designedPosition WRITE setDesignedPosition)

public:
    // Both styles give a window of fixed size: bsDialog a dialog frame,
    // bsSingle an ordinary top-level window.
    enum BorderStyle { bsDialog, bsSingle };
    Q_ENUM(BorderStyle)

    enum BorderIcon { biNone = 0, biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
    Q_DECLARE_FLAGS(BorderIcons, BorderIcon)
    Q_FLAG(BorderIcons)

    // poDesigned opens the window at designedPosition; poScreenCenter in the
    // middle of the screen.
    enum Position { poDesigned, poScreenCenter };
    Q_ENUM(Position)

    explicit TForm(QWidget* owner = nullptr);

    // Shows the form as an application-modal window and waits until it is
    // closed: by a button that carries a modal result (that result), by its
    // cancel button or Esc (mrCancel), or by any other close request, such as
    // the title bar's close box (mrCancel).
    TModalResult ShowModal();

    // Where the client area starts inside the window: below the menu bar when
    // the form has one. Components are laid out in client coordinates.
    QPoint ClientOrigin() const;

    BorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(BorderStyle style);
    BorderIcons borderIcons() const { return m_borderIcons; }
    void setBorderIcons(BorderIcons icons);
    Position position() const { return m_position; }
    void setPosition(Position position);
    QPoint designedPosition() const { return m_designedPosition; }
    void setDesignedPosition(QPoint topLeft);

protected:
    // To be called by each form right after setupUi: turns what the layout
    // stored into the running form (fonts at their designed pixel heights,
    // labels fitted to their text, default, cancel and modal-result buttons,
    // the menu bar above the client area, the fixed client size and the
    // opening position).
    void Loaded();

    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyWindowFlags();
    void installMenuBar(QMenuBar* bar);

    BorderStyle m_borderStyle = bsDialog;
    BorderIcons m_borderIcons = biSystemMenu;
    Position m_position = poDesigned;
    QPoint m_designedPosition;
    QAbstractButton* m_cancelButton = nullptr;
    QPoint m_clientOrigin;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TForm::BorderIcons)
