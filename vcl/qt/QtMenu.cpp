// TMainMenu as the form's QMenuBar: a QMenu for each menu on it, a QAction
// for each item, named as the components are.
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "vcl/EventDispatch.h"
#include "vcl/Menus.h"
#include "vcl/qt/QtForm.h"
#include "vcl/qt/QtWidgetSet.h"

namespace vcl_qt {

namespace {

// Fills the form's menu bar once, when the peer is constructed, by walking the component's items
// from the top menus downwards. An item with children becomes a submenu and is filled by
// recursion; its own Click is not connected. A leaf becomes an action whose trigger runs the
// item's Click through run_event_handler. The actions keep plain pointers to the items, so an item
// must outlive its action. Later changes to the items are not carried over.
void add_items(QMenu* menu, const std::vector<TMenuItem*>& items) {
    for (TMenuItem* item : items) {
        if (!item->Items.empty()) {
            QMenu* sub = menu->addMenu(QString::fromStdString(item->Caption));
            sub->setObjectName(QString::fromStdString(item->Name));
            add_items(sub, item->Items);
            continue;
        }
        QAction* action = menu->addAction(QString::fromStdString(item->Caption));
        action->setObjectName(QString::fromStdString(item->Name));
        QObject::connect(action, &QAction::triggered, [item] { run_event_handler([item] { item->Click(); }); });
    }
}

class QtMainMenu : public TPeer, public QtPeer {
public:
    QtMainMenu(TMainMenu& menu, QtForm& parent) : Bar(parent.menuBar()) {
        for (TMenuItem* top : menu.Items) {
            QMenu* sub = Bar->addMenu(QString::fromStdString(top->Caption));
            sub->setObjectName(QString::fromStdString(top->Name));
            add_items(sub, top->Items);
        }
        parent.menuBarFilled();
    }
    ~QtMainMenu() override {
        // The bar belongs to the form's window; the pointer is null if that went first.
        if (Bar) Bar->clear();
    }

    QWidget* widget() const override { return Bar.data(); }
    void Changed(TChange) override {}

private:
    QPointer<QMenuBar> Bar;
};

}  // namespace

std::unique_ptr<TPeer> QtWidgetSet::CreateMainMenu(TMainMenu& menu, TFormPeer& parent) {
    return std::make_unique<QtMainMenu>(menu, dynamic_cast<QtForm&>(parent));
}

}  // namespace vcl_qt
