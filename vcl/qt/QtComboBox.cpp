// TComboBox as a QComboBox; a drop-down list is one that cannot be edited.
#include <QComboBox>

#include "vcl/EventDispatch.h"
#include "vcl/StdCtrls.h"
#include "vcl/qt/QtWidgetSet.h"

namespace vcl_qt {

namespace {

class QtComboBox : public QtControl<QComboBox> {
public:
    QtComboBox(TComboBox& box, QtFormWindow& parent) : QtControl(box, parent, new QComboBox), Box(box) {
        Window->setEditable(box.Style == TComboBoxStyle::csDropDown);
        showItems();
        // Every change of the list's own, by the user or by whatever drives
        // it (accessibility tools, tests), goes back to the component; the
        // component's own changes are only shown.
        QObject::connect(Window, &QComboBox::currentIndexChanged, [this](int index) {
            if (!Showing) run_event_handler([this, index] { Box.SelectFromWindow(index); });
        });
    }

protected:
    void changed(TChange what) override {
        if (what == TChange::Items) showItems();
        if (what == TChange::ItemIndex) {
            Showing = true;
            Window->setCurrentIndex(Box.ItemIndex);
            Showing = false;
        }
    }

private:
    void showItems() {
        Showing = true;
        Window->clear();
        for (int i = 0; i < Box.Items.Count(); ++i) Window->addItem(QString::fromStdString(Box.Items[i]));
        Window->setCurrentIndex(Box.ItemIndex);
        Showing = false;
    }

    TComboBox& Box;
    bool Showing = false;
};

}  // namespace

std::unique_ptr<TPeer> QtWidgetSet::CreateComboBox(TComboBox& box, TFormPeer& parent) {
    return std::make_unique<QtComboBox>(box, form_window(parent));
}

}  // namespace vcl_qt
