#include "form_inspection.h"

#include <QAbstractButton>
#include <QLabel>

#include "vcl/Controls.h"
#include "vcl/qt/QtAccess.h"
#include "vcl/qt/QtForm.h"

QStringList tab_chain(const TForm& tform) {
    QWidget* form = vcl_qt::qt_widget(tform);
    QStringList chain;
    for (QWidget* w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->window() == form) chain << w->objectName();
    return chain;
}

QString caption_of(const QWidget* component) {
    if (auto* label = qobject_cast<const QLabel*>(component)) return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(component)) return button->text();
    return QString();
}

QWidget* widget_of(const TForm& form, const char* name) {
    auto* control = dynamic_cast<TControl*>(form.FindComponent(name));
    return control != nullptr && control->Peer() != nullptr ? vcl_qt::qt_widget(*control) : nullptr;
}

QString component_mismatch(const TForm& form, const QString& name, const QString& className, const QRect& geometry,
                           const QString& caption) {
    auto* control = dynamic_cast<TControl*>(form.FindComponent(name.toStdString()));
    if (!control) return QStringLiteral("no component %1").arg(name);
    QWidget* w = vcl_qt::qt_widget(*control);
    const QPoint origin = dynamic_cast<const vcl_qt::QtForm&>(*form.Peer()).clientOrigin();
    QStringList differences;
    if (QString::fromLatin1(control->ClassName()) != className)
        differences << QStringLiteral("class %1").arg(QString::fromLatin1(control->ClassName()));
    if (w->parentWidget() != vcl_qt::qt_widget(form)) differences << QStringLiteral("not on the form itself");
    if (w->pos() - origin != geometry.topLeft())
        differences << QStringLiteral("at %1,%2").arg(w->x() - origin.x()).arg(w->y() - origin.y());
    const auto* label = qobject_cast<const QLabel*>(w);
    const QSize expected = label ? label->sizeHint() : geometry.size();
    if (w->size() != expected)
        differences << QStringLiteral("size %1x%2 instead of %3x%4")
                           .arg(w->width())
                           .arg(w->height())
                           .arg(expected.width())
                           .arg(expected.height());
    if (caption_of(w) != caption) differences << QStringLiteral("caption \"%1\"").arg(caption_of(w));
    return differences.isEmpty() ? QString() : name + ": " + differences.join(", ");
}
