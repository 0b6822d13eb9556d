// The small controls of the stored layouts: labels, buttons and bevels.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "vcl/Forms.h"

// A label that fits itself to its text (autoSize, on by default, keeps its
// top-left corner) and reports a click like a button does: press and
// release of the left button over it.
class TLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(bool autoSize READ autoSize WRITE setAutoSize)

public:
    explicit TLabel(QWidget* parent = nullptr);

    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool on);
    // Fits the label to its text now; the form does it once it is loaded.
    void AdjustBounds();

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_autoSize = true;
    bool m_pressed = false;
};

// A push button that can close its form with a modal result (modalResult)
// and be the form's cancel button (cancel: Esc clicks it). Being the default
// button (Enter) is QPushButton's own "default".
class TButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(int modalResult READ modalResult WRITE setModalResult)
    Q_PROPERTY(bool cancel READ cancel WRITE setCancel)

public:
    explicit TButton(QWidget* parent = nullptr);

    TModalResult modalResult() const { return m_modalResult; }
    void setModalResult(TModalResult result) { m_modalResult = result; }
    bool cancel() const { return m_cancel; }
    void setCancel(bool on) { m_cancel = on; }

private:
    TModalResult m_modalResult = mrNone;
    bool m_cancel = false;
};

// A button of a standard kind, which brings its glyph, its caption (unless
// it has one of its own) and its role: bkOK is the default button closing
// with mrOk, bkCancel the cancel button closing with mrCancel.
class TBitBtn : public TButton {
    Q_OBJECT
    Q_PROPERTY(Kind kind READ kind WRITE setKind)

public:
    enum Kind { bkCustom, bkOK, bkCancel };
    Q_ENUM(Kind)

    explicit TBitBtn(QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);

private:
    Kind m_kind = bkCustom;
};

// A bevelled frame or line drawn in the palette's light and dark shades.
class TBevel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(Shape shape READ shape WRITE setShape)
    Q_PROPERTY(BevelStyle bevelStyle READ bevelStyle WRITE setBevelStyle)

public:
    enum Shape { bsBox, bsFrame, bsTopLine };
    Q_ENUM(Shape)
    enum BevelStyle { bsLowered, bsRaised };
    Q_ENUM(BevelStyle)

    explicit TBevel(QWidget* parent = nullptr);

    Shape shape() const { return m_shape; }
    void setShape(Shape shape);
    BevelStyle bevelStyle() const { return m_style; }
    void setBevelStyle(BevelStyle style);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Shape m_shape = bsBox;
    BevelStyle m_style = bsLowered;
};
