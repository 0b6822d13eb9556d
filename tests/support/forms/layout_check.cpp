/*
 * Collects the form's visible direct child widgets and checks them in the form widget's own
 * coordinates. Each is held against the client rectangle, a label also against its size hint, and
 * then each pair against one another. Findings are gathered as text, so one call reports them all
 * instead of stopping at the first.
 */
#include "layout_check.h"

#include <QLabel>

#include "vcl/ExtCtrls.h"
#include "vcl/qt/QtAccess.h"
#include "vcl/qt/QtForm.h"

namespace {

QRect client_rect(const TForm& tform, const QWidget* form) {
    const QPoint origin = dynamic_cast<const vcl_qt::QtForm&>(*tform.Peer()).clientOrigin();
    // A QRect made from two points includes both, hence the - 1: a form of 200x100 with its origin
    // at 0,20 gives 200x80.
    return QRect(origin, QPoint(form->width() - 1, form->height() - 1));
}

QString name_of(const QWidget* w) { return w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName(); }

}  // namespace

QStringList layout_problems(const TForm& tform) {
    const QWidget* form = vcl_qt::qt_widget(tform);
    auto is_bevel = [&tform](const QWidget* w) {
        return dynamic_cast<const TBevel*>(tform.FindComponent(w->objectName().toStdString())) != nullptr;
    };
    QStringList problems;
    const QRect client = client_rect(tform, form);
    QList<QWidget*> shown;
    // isVisibleTo tells whether the child would show if the form did, so the form itself need not
    // be on screen.
    for (QWidget* child : form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisibleTo(form) && !child->inherits("QMenuBar")) shown.append(child);

    for (const QWidget* w : shown) {
        if (!client.contains(w->geometry()))
            problems << QStringLiteral("%1 at %2,%3 size %4x%5 reaches outside the client area")
                            .arg(name_of(w))
                            .arg(w->x())
                            .arg(w->y())
                            .arg(w->width())
                            .arg(w->height());
        if (auto* label = qobject_cast<const QLabel*>(w)) {
            const QSize needed = label->sizeHint();
            if (needed.width() > label->width() || needed.height() > label->height())
                problems << QStringLiteral("%1 cuts its text off: needs %2x%3, has %4x%5")
                                .arg(name_of(w))
                                .arg(needed.width())
                                .arg(needed.height())
                                .arg(label->width())
                                .arg(label->height());
        }
    }
    for (int i = 0; i < shown.size(); ++i) {
        for (int j = i + 1; j < shown.size(); ++j) {
            const QRect a = shown[i]->geometry(), b = shown[j]->geometry();
            // Touching is no overlap: x 0 to 9 beside x 10 to 19 share no pixel.
            if (!a.intersects(b)) continue;
            // A frame drawn around others is meant to hold them.
            const bool framed = (is_bevel(shown[i]) && a.contains(b)) || (is_bevel(shown[j]) && b.contains(a));
            if (!framed) problems << QStringLiteral("%1 and %2 overlap").arg(name_of(shown[i]), name_of(shown[j]));
        }
    }
    return problems;
}
