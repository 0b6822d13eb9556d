#include "form_inspection.h"

#include <QAbstractButton>
#include <QLabel>

QStringList tab_chain(QWidget* form) {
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

QString component_mismatch(QWidget* form, const QString& name, const QString& className, const QRect& geometry,
                           const QString& caption) {
    QWidget* w = form->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
    if (!w) return QStringLiteral("no component %1").arg(name);
    QStringList differences;
    if (QString::fromLatin1(w->metaObject()->className()) != className)
        differences << QStringLiteral("class %1").arg(QString::fromLatin1(w->metaObject()->className()));
    if (w->pos() != geometry.topLeft()) differences << QStringLiteral("at %1,%2").arg(w->x()).arg(w->y());
    const auto* label = qobject_cast<const QLabel*>(w);
    const QSize expected = label ? label->sizeHint() : geometry.size();
    if (w->size() != expected)
        differences << QStringLiteral("size %1x%2 instead of %3x%4")
                           .arg(w->width()).arg(w->height()).arg(expected.width()).arg(expected.height());
    if (caption_of(w) != caption) differences << QStringLiteral("caption \"%1\"").arg(caption_of(w));
    return differences.isEmpty() ? QString() : name + ": " + differences.join(", ");
}
