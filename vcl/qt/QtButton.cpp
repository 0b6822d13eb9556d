// TButton and TBitBtn as QPushButtons; a bitmap button shows the style's
// glyph for its kind.
#include <QPushButton>
#include <QStyle>

#include "vcl/Buttons.h"
#include "vcl/EventDispatch.h"
#include "vcl/qt/QtWidgetSet.h"

namespace vcl_qt {

namespace {

class QtButton : public QtControl<QPushButton> {
public:
    QtButton(TButton& button, QtFormWindow& parent) : QtControl(button, parent, new QPushButton), Button(button) {
        Window->setText(QString::fromStdString(button.Caption));
        // Being the default button (Enter) is QPushButton's own "default".
        Window->setDefault(button.Default);
        // Click runs inside run_event_handler, which the backend's contract asks of each call that
        // comes back from the user's actions.
        QObject::connect(Window, &QPushButton::clicked, [this] { run_event_handler([this] { Button.Click(); }); });
    }

protected:
    // Only a new caption is taken up here. Default has no TChange value, so the window keeps what
    // the constructor read from the component.
    void changed(TChange what) override {
        if (what == TChange::Caption) Window->setText(QString::fromStdString(Button.Caption));
    }

    // Used by each click and caption change, so the component must outlive this peer's use of it.
    TButton& Button;
};

class QtBitBtn : public QtButton {
public:
    QtBitBtn(TBitBtn& button, QtFormWindow& parent) : QtButton(button, parent) {
        switch (button.Kind()) {
        case TBitBtnKind::bkOK: setGlyph(QStyle::SP_DialogOkButton); break;
        case TBitBtnKind::bkCancel: setGlyph(QStyle::SP_DialogCancelButton); break;
        // No glyph: the button shows its caption alone, like a plain one.
        case TBitBtnKind::bkCustom: break;
        }
    }

private:
    void setGlyph(QStyle::StandardPixmap glyph) {
        // The icon comes from the widget's own style and is fetched once, at construction; a later
        // change of style does not replace it.
        Window->setIcon(Window->style()->standardIcon(glyph, nullptr, Window));
    }
};

}  // namespace

std::unique_ptr<TPeer> QtWidgetSet::CreateButton(TButton& button, TFormPeer& parent) {
    return std::make_unique<QtButton>(button, form_window(parent));
}

std::unique_ptr<TPeer> QtWidgetSet::CreateBitBtn(TBitBtn& button, TFormPeer& parent) {
    return std::make_unique<QtBitBtn>(button, form_window(parent));
}

}  // namespace vcl_qt
